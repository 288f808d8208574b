#pragma once

#include <span>
#include <vector>

#include "platform/geometry.h"

// A set of pixels as banded rectangles: sorted by top, then left; the rectangles of one band
// share their top and bottom and neither touch nor overlap; neighbouring bands with the same
// runs are joined. This is the form QRegion keeps, so a region converts to one as it is; it is
// our own so that the layers and what checks them need no Qt Gui.
class CRegion {
public:
    CRegion() = default;
    explicit CRegion(const RECT& rect);
    // Rectangles that already are in banded form, such as another region's.
    static CRegion FromBands(std::vector<RECT> bands);
    // The pixels inside a polygon under the non-zero winding rule, scan-converted as the X11
    // region code does (and QRegion with Qt::WindingFill after it).
    static CRegion FromPolygon(std::span<const POINT> points);

    bool IsEmpty() const { return m_rects.empty(); }
    // Empty (all zero) for an empty region.
    const RECT& BoundingRect() const { return m_bounds; }
    const std::vector<RECT>& Rects() const { return m_rects; }

    void Translate(int dx, int dy);
    CRegion Translated(int dx, int dy) const;
    CRegion United(const CRegion& other) const;
    CRegion Subtracted(const CRegion& other) const;
    CRegion& operator+=(const CRegion& other) { return *this = United(other); }

    friend bool operator==(const CRegion& a, const CRegion& b) { return a.m_rects == b.m_rects; }

private:
    enum class Op { Union, Subtract };
    CRegion Combined(const CRegion& other, Op op) const;
    void MeasureBounds();

    std::vector<RECT> m_rects;
    RECT m_bounds;
};
