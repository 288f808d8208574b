/*
 * Places a map on a picture by the map position of the picture's top-left corner and one scale.
 * The constructor derives that corner from a centre, Fit derives corner and scale from an extent,
 * and the other members return changed copies, leaving the object they are called on as it was.
 * DefaultMapExtent supplies a padded extent that can be handed to Fit.
 */
#include "mapdata/mapview.h"

#include <algorithm>
#include <cmath>

CMapTransform::CMapTransform(MapPoint centre, double scale, int width, int height)
    : m_scale(std::isfinite(scale) && scale > 0 ? scale : 1), m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
    m_minX = centre.x - m_width / 2.0 / m_scale;
    m_maxY = centre.y + m_height / 2.0 / m_scale;
}

CMapTransform CMapTransform::Fit(const MapBounds& extent, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    MapBounds e = extent;
    if (e.IsEmpty() || !std::isfinite(e.Width()) || !std::isfinite(e.Height()))
        e = MapBounds{0, 0, 1, 1};
    double w = e.Width();
    double h = e.Height();
    // One zero side is allowed: 10 x 0 on a 200 x 100 picture becomes 10 x 5 below, at scale 20.
    if (!(w > 0) && !(h > 0))
        w = h = 1;
    const MapPoint centre{e.minX + (e.maxX - e.minX) / 2, e.minY + (e.maxY - e.minY) / 2};
    // Widen the side that is short for the picture's aspect.
    if (w * height < h * width)
        w = h * width / height;
    else
        h = w * height / width;
    CMapTransform t;
    t.m_width = width;
    t.m_height = height;
    t.m_scale = width / w;
    t.m_minX = centre.x - w / 2;
    t.m_maxY = centre.y + h / 2;
    // An extent that already had the picture's aspect maps its own edges exactly.
    if (std::abs(w - e.Width()) <= 1e-12 * w)
        t.m_minX = e.minX;
    if (std::abs(h - e.Height()) <= 1e-12 * h)
        t.m_maxY = e.maxY;
    return t;
}

MapBounds CMapTransform::Extent() const
{
    const MapPoint a = ToMap(0, m_height);
    const MapPoint b = ToMap(m_width, 0);
    return MapBounds{a.x, a.y, b.x, b.y};
}

CMapTransform CMapTransform::Part(int left, int top, int width, int height) const
{
    CMapTransform t = *this;
    t.m_pictureWidth = PictureWidth();
    t.m_pictureHeight = PictureHeight();
    // Corner and scale stay untouched and only whole-pixel offsets add up, so a part of a part
    // still refers to the whole picture.
    t.m_originX = m_originX + left;
    t.m_originY = m_originY + top;
    t.m_width = std::max(width, 1);
    t.m_height = std::max(height, 1);
    return t;
}

CMapTransform CMapTransform::ZoomedAbout(double x, double y, double zoom) const
{
    // Written as a negated test so that NaN is refused too.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return *this;
    const MapPoint under = ToMap(x, y);
    CMapTransform t = *this;
    t.m_scale = m_scale * zoom;
    // ToMap solved for the corner: with no origin, x = 100 over map 50 at scale 4 gives 25.
    t.m_minX = under.x - (x + m_originX) / t.m_scale;
    t.m_maxY = under.y + (y + m_originY) / t.m_scale;
    return t;
}

CMapTransform CMapTransform::Panned(double dx, double dy) const
{
    CMapTransform t = *this;
    t.m_minX -= dx / m_scale;
    t.m_maxY += dy / m_scale;
    return t;
}

CMapTransform CMapTransform::Resized(int width, int height) const
{
    // The constructor starts without an origin, so resizing a part yields a whole picture about
    // the part's centre.
    return CMapTransform(Centre(), m_scale, width, height);
}

MapBounds DefaultMapExtent(const MapBounds& data)
{
    if (data.IsEmpty() || !std::isfinite(data.Width()) || !std::isfinite(data.Height()))
        return MapBounds{0, 0, 1, 1};
    double w = data.Width();
    double h = data.Height();
    const double cx = data.minX + w / 2;
    const double cy = data.minY + h / 2;
    // A single point becomes a unit square around it; a flat extent keeps its zero side.
    if (!(w > 0) && !(h > 0))
        w = h = 1;
    w *= 1.02;
    h *= 1.02;
    return MapBounds{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}
