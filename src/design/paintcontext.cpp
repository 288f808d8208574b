/*
 * Turns grid units into canvas pixels and fills there for a layer's objects.
 */
#include "design/paintcontext.h"

#include "design/designobject.h"
#include "platform/dc.h"

void LayerPaintContext::PaintShapeAt(const CRegion& region, int x, int row)
{
    if (region.IsEmpty())
        return;
    m_dc.FillRgn(region.Translated(x * kUnitPixels, m_itemTop + row * kUnitPixels));
}

void LayerPaintContext::PaintDot(int x, int row)
{
    // Grid point 0 covers pixels 7 and 8, straddling the cell corner.
    const int left = x * kUnitPixels + 7;
    const int top = m_itemTop + row * kUnitPixels + 7;
    m_dc.FillRgn(CRegion(RECT{left, top, left + 2, top + 2}));
}
