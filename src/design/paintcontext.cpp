/*
 * Converts grid units to canvas pixels, adding the top of the layer's item, and fills the result
 * through the device context.
 */
#include "design/paintcontext.h"

#include "design/designobject.h"
#include "platform/dc.h"

void LayerPaintContext::PaintShapeAt(const QRegion& region, int x, int row)
{
    if (region.isEmpty())
        return;
    m_dc.FillRgn(region.translated(x * kUnitPixels, m_itemTop + row * kUnitPixels));
}

void LayerPaintContext::PaintDot(int x, int row)
{
    m_dc.FillRgn(QRegion(x * kUnitPixels + 7, m_itemTop + row * kUnitPixels + 7, 2, 2));
}
