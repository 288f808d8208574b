#pragma once

#include "design/shapeobject.h"

// Polygon and polyline groups: a Begin with its count, followed directly by that many points.
// The Begin owns the outline of the whole group; the points only lead to it. A point lies at its
// own x plus its step, so positions below use x + GetLength() (0 for a Begin).

class CPolygonBeginObject : public CShapeObject {
public:
    using CShapeObject::CShapeObject;
    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override { return 4; }
    RECT GetBounds(int x) const override;
    void RebuildShape() override;
    void GetShapeAt(CRegion& region, int x, int top) const override;
    void Describe(std::string& text) const override;
    void Paint(LayerPaintContext& context, int x) const override;
    bool MoveVertically(int delta) override;
    bool ChangeTop(int delta) override;
    bool ChangeBottom(int delta) override;
    int HitTest(const RECT& bounds, POINT point) const override;
    void GetExtent(int out[2]) const override;

    int GetCount() const { return GetByte(1); }
    int GetTopValue() const { return GetSignedByte(2); }
    int GetHeightValue() const { return GetSignedByte(3); }
    // The brush-filled part; empty when there is none.
    const CRegion& GetFillShape() const { return m_fillShape; }
    bool HasFillShape() const { return m_hasFill; }

protected:
    CRegion m_fillShape;
    bool m_hasFill = false;
};

class CPolygonTickObject : public CPolygonBeginObject {
public:
    using CPolygonBeginObject::CPolygonBeginObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
    void GetShapeAt(CRegion& region, int x, int top) const override;
    void Paint(LayerPaintContext&, int) const override {}
    int GetLength() const override { return GetByte(1); }
    bool IsContinuation() const override { return true; }
};

class CPolylineBeginObject : public CShapeObject {
public:
    using CShapeObject::CShapeObject;
    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override { return 3; }
    RECT GetBounds(int x) const override;
    void RebuildShape() override;
    void Describe(std::string& text) const override;
    void Paint(LayerPaintContext& context, int x) const override;
    bool MoveVertically(int delta) override;
    void GetExtent(int out[2]) const override;

    int GetCount() const { return GetByte(1); }
    int GetYValue() const { return GetSignedByte(2); }
};

class CPolylinePointObject : public CPolylineBeginObject {
public:
    using CPolylineBeginObject::CPolylineBeginObject;
    int GetKind() const override;
    int GetNameId() const override;
    void RebuildShape() override;
    void GetShapeAt(CRegion& region, int x, int top) const override;
    void Paint(LayerPaintContext&, int) const override {}
    int GetLength() const override { return GetByte(1); }
    bool IsContinuation() const override { return true; }
};

// The colour of the vertex dots: each of red, green, blue turned to 255 below 128, else 0.
COLORREF MarkerColor(COLORREF brush);
