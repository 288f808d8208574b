/*
 * Divides the objects by how they are drawn: those based on CShapeObject keep a prebuilt region,
 * while the others are measured and painted directly from the layer. Draw and Skip read their
 * length from their second byte, which the horizontal edits change to move or resize things.
 */
#pragma once

#include "design/shapeobject.h"

// The objects along the line: dashes, gaps, the end markers and the loop point.

class CDrawToEndObject : public CShapeObject {
public:
    using CShapeObject::CShapeObject;
    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override;
    void RebuildShape() override;
    // Marks can be dragged past one another: MoveBy looks beyond neighbouring marks for the gap to
    // use and swaps places with them.
    bool IsMark() const override { return true; }
};

class CDrawObject : public CShapeObject {
public:
    using CShapeObject::CShapeObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
    void Describe(std::string& text) const override;
    int GetLength() const override { return GetByte(1); }
    // Without moveFollowing the gap behind the dash gives or takes the units, so later objects
    // stay where they are.
    int ResizeBy(int delta, bool moveFollowing) override;
    int HitTest(const RECT& bounds, POINT point) const override;
};

// The gap between visible objects: never selected, never painted.
class CSkipObject : public CDesignObject {
public:
    using CDesignObject::CDesignObject;
    int GetKind() const override;
    int GetNameId() const override { return 0; }
    RECT GetBounds(int x) const override;
    int GetLength() const override { return GetByte(1); }
};

class CSkipToEndObject : public CDesignObject {
public:
    using CDesignObject::CDesignObject;
    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override;
    RECT GetBounds(int x) const override;
    void Paint(LayerPaintContext& context, int x) const override;
    bool IsMark() const override { return true; }
};

class CLoopObject : public CDesignObject {
public:
    using CDesignObject::CDesignObject;
    int GetKind() const override;
    int GetNameId() const override;
    // A Loop is its code alone, with no length byte to change.
    int GetByteCount() const override { return 1; }
    RECT GetBounds(int x) const override;
    void Paint(LayerPaintContext& context, int x) const override;
    bool IsMark() const override { return true; }
};
