#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "platform/geometry.h"

// A set of pixels as banded rectangles: sorted by top, then left; the rectangles of one band
// share their top and bottom and neither touch nor overlap; neighbouring bands with the same
// runs are joined. This is the form QRegion keeps, so a region converts to one as it is; it is
// our own so that the layers and what checks them need no Qt Gui. Most outlines are one
// rectangle, which is kept without an allocation.
class CRegion {
public:
    CRegion() = default;
    explicit CRegion(const RECT& rect);
    // Rectangles that already are in banded form, such as another region's.
    static CRegion FromBands(std::vector<RECT> bands);
    // The union of any rectangles (empty ones count for nothing).
    static CRegion UnionOf(std::span<const RECT> rects);
    // The pixels inside a polygon under the non-zero winding rule, scan-converted as the X11
    // region code does (and QRegion with Qt::WindingFill after it).
    static CRegion FromPolygon(std::span<const POINT> points);

    bool IsEmpty() const { return m_rects.empty() && m_bounds.IsEmpty(); }
    // Empty (all zero) for an empty region.
    const RECT& BoundingRect() const { return m_bounds; }
    std::span<const RECT> Rects() const
    {
        if (!m_rects.empty())
            return m_rects;
        return m_bounds.IsEmpty() ? std::span<const RECT>() : std::span<const RECT>(&m_bounds, 1);
    }

    void Translate(int dx, int dy);
    CRegion Translated(int dx, int dy) const;
    CRegion United(const CRegion& other) const;
    CRegion Subtracted(const CRegion& other) const;
    CRegion& operator+=(const CRegion& other) { return *this = United(other); }

    friend bool operator==(const CRegion& a, const CRegion& b)
    {
        const std::span<const RECT> x = a.Rects(), y = b.Rects();
        return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }

private:
    enum class Op { Union, Subtract };
    CRegion Combined(const CRegion& other, Op op) const;
    void MeasureBounds();

    // Two or more rectangles; none when the region is m_bounds alone or empty.
    std::vector<RECT> m_rects;
    RECT m_bounds;
};
