#pragma once

#include "design/shapeobject.h"

// A tick byte holds two lengths 0..15: low nibble and high nibble. What they mean (top or
// bottom) depends on the kind; the Angle Tick '>' has them swapped.
class CTickMarkObject : public CShapeObject {
public:
    using CShapeObject::CShapeObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
    void Describe(std::string& text) const override;
    bool IsMark() const override { return true; }
    bool MoveVertically(int delta) override;
    bool ChangeTop(int delta) override;
    bool ChangeBottom(int delta) override;
    int HitTest(const RECT& bounds, POINT point) const override;
    void GetExtent(int out[2]) const override;

    // The lengths above and below the centre line.
    virtual int GetTop() const { return GetByte(1) & 15; }
    virtual int GetBottom() const { return GetByte(1) >> 4; }
    virtual void SetTopBottom(int top, int bottom) { SetByte(1, static_cast<std::uint8_t>(bottom * 16 + top)); }
};

class CAngleTickLeftObject : public CTickMarkObject {
public:
    using CTickMarkObject::CTickMarkObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
};

class CAngleTickRightObject : public CTickMarkObject {
public:
    using CTickMarkObject::CTickMarkObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
    int GetTop() const override { return GetByte(1) >> 4; }
    int GetBottom() const override { return GetByte(1) & 15; }
    void SetTopBottom(int top, int bottom) override { SetByte(1, static_cast<std::uint8_t>(top * 16 + bottom)); }
};
