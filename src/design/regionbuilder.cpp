#include "design/regionbuilder.h"

#include <algorithm>

// Cuts the union into horizontal bands between the distinct top and bottom edges; in each band
// the covering rectangles give sorted, merged runs, and equal neighbouring bands join. That is
// the banded form QRegion keeps, so it can take the rectangles as they are.
QRegion CRegionBuilder::ToRegion() const
{
    if (m_rects.empty())
        return QRegion();
    if (m_rects.size() == 1)
        return QRegion(ToQRect(m_rects.front()));

    // Scratch buffers kept between calls: outlines are built one at a time, often.
    static std::vector<RECT> byTop;
    byTop.assign(m_rects.begin(), m_rects.end());
    std::sort(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    static std::vector<QRect> out;
    out.clear();

    // Rectangles that share no rows (the cells of a thin tick or slanted line) are bands already;
    // only touching ones of the same width join.
    if (std::adjacent_find(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return b.top < a.bottom; })
        == byTop.end()) {
        for (const RECT& r : byTop) {
            if (!out.empty() && out.back().bottom() + 1 == r.top && out.back().left() == r.left
                && out.back().right() + 1 == r.right)
                out.back().setBottom(r.bottom - 1);
            else
                out.push_back(ToQRect(r));
        }
        QRegion region;
        region.setRects(out.data(), static_cast<int>(out.size()));
        return region;
    }

    static std::vector<int> edges;
    edges.clear();
    for (const RECT& r : m_rects) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    struct Run {
        int left, right;
        bool operator==(const Run&) const = default;
    };
    static std::vector<RECT> active;
    active.clear();
    std::size_t next = 0;

    static std::vector<Run> runs;
    static std::vector<Run> previous;
    previous.clear();
    int previousBottom = 0;
    std::size_t previousStart = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i];
        const int y1 = edges[i + 1];
        // Every rectangle begun by now and not yet ended covers the whole band; the active
        // ones are kept in order of their left edges.
        while (next < byTop.size() && byTop[next].top <= y0) {
            const RECT& r = byTop[next++];
            active.insert(std::upper_bound(active.begin(), active.end(), r,
                                           [](const RECT& a, const RECT& b) { return a.left < b.left; }),
                          r);
        }
        std::erase_if(active, [y0](const RECT& r) { return r.bottom <= y0; });
        runs.clear();
        for (const RECT& r : active) {
            if (!runs.empty() && r.left <= runs.back().right)
                runs.back().right = std::max(runs.back().right, r.right);
            else
                runs.push_back({r.left, r.right});
        }
        if (runs.empty()) {
            previous.clear();
            continue;
        }
        if (runs == previous && previousBottom == y0) {
            for (std::size_t k = previousStart; k < out.size(); ++k)
                out[k].setBottom(y1 - 1);
        } else {
            previousStart = out.size();
            for (const Run& run : runs)
                out.push_back(QRect(run.left, y0, run.right - run.left, y1 - y0));
            previous = runs;
        }
        previousBottom = y1;
    }
    QRegion region;
    region.setRects(out.data(), static_cast<int>(out.size()));
    return region;
}

// Both sides are unions of tall strips whose extents overlap (strips reach far beyond any
// outline), so at every x each side covers one interval: from the highest top to the lowest
// bottom of its strips there. The intersection is then one interval per stretch of x between
// strip edges.
void CRegionBuilder::IntersectionOf(const CRegionBuilder& a, const CRegionBuilder& b)
{
    m_rects.clear();
    static std::vector<int> xs;
    xs.clear();
    for (const CRegionBuilder* side : {&a, &b})
        for (const RECT& r : side->m_rects) {
            xs.push_back(r.left);
            xs.push_back(r.right);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    const auto cover = [](const CRegionBuilder& side, int x0, int x1, int& top, int& bottom) {
        bool any = false;
        for (const RECT& r : side.m_rects)
            if (r.left <= x0 && r.right >= x1) {
                top = any ? std::min(top, r.top) : r.top;
                bottom = any ? std::max(bottom, r.bottom) : r.bottom;
                any = true;
            }
        return any;
    };
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        int aTop = 0, aBottom = 0, bTop = 0, bBottom = 0;
        if (!cover(a, xs[i], xs[i + 1], aTop, aBottom) || !cover(b, xs[i], xs[i + 1], bTop, bBottom))
            continue;
        const RECT r{xs[i], std::max(aTop, bTop), xs[i + 1], std::min(aBottom, bBottom)};
        if (!m_rects.empty() && m_rects.back().right == r.left && m_rects.back().top == r.top
            && m_rects.back().bottom == r.bottom)
            m_rects.back().right = r.right;
        else
            Add(r);
    }
}
