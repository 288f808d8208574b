#pragma once

#include "platform/region.h"

#include "design/designobject.h"
#include "design/regionbuilder.h"

// An object whose outline is a region of cells, cached relative to the object's own origin
// (column 0 at its x, row 0 at the centre line) and rebuilt whenever its bytes or pen change.
class CShapeObject : public CDesignObject {
public:
    RECT GetBounds(int x) const override;
    void GetShapeAt(CRegion& region, int x, int top) const override;
    void Paint(LayerPaintContext& context, int x) const override;

    const CRegion& GetShape() const { return m_shape; }

    // Outline builders, in cells relative to the object, between BeginShape and EndShape; extra
    // collects strips 1000 cells long below (down) or above each block, which polygons
    // intersect into their fill.
    void AddCells(int c, int r, int w, int h, CRegionBuilder* extra = nullptr, bool down = false);
    void AddHorizontalRun(int c, int r, int len, int w, CRegionBuilder* extra = nullptr, bool down = false);
    void AddVerticalRun(int c, int r, int len, int w, CRegionBuilder* extra = nullptr, bool down = false);
    // The segment from grid point (c, v) to (c + dx, v + dy); vertical values count upwards.
    void AddLine(int c, int v, int dx, int dy, int w, CRegionBuilder* extra = nullptr, bool down = false);

protected:
    using CDesignObject::CDesignObject;

    void BeginShape() { Cells().Clear(); }
    void EndShape() { m_shape = Cells().ToRegion(); Cells().Clear(); }
    // Scratch space for the cells of the outline being built; one outline is built at a time.
    static CRegionBuilder& Cells();

    CRegion m_shape;
};


// The hit test of ticks and polygons: their top and bottom edges are the handles.
int EdgeHitTest(const RECT& bounds, POINT point);
