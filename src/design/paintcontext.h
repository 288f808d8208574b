#pragma once

#include "platform/region.h"

#include "platform/geometry.h"

class CDC;

// What an object paints with: the device context, the y of its layer's item on the canvas,
// and the brush the canvas selected (the pen colour in effect).
class LayerPaintContext {
public:
    LayerPaintContext(CDC& dc, int itemTop) : m_dc(dc), m_itemTop(itemTop) {}

    CDC& GetDC() const { return m_dc; }
    int GetItemTop() const { return m_itemTop; }

    // Fills the region, moved by x units right and row units down, with the current brush.
    void PaintShapeAt(const CRegion& region, int x, int row);
    // Fills the 2 by 2 pixels at the grid point (x, row) with the current brush.
    void PaintDot(int x, int row);

private:
    CDC& m_dc;
    int m_itemTop;
};
