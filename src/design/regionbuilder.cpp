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
    static std::vector<RECT> byTop;
    byTop.assign(m_rects.begin(), m_rects.end());
    std::sort(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    static std::vector<RECT> active;
    active.clear();
    std::size_t next = 0;

    static std::vector<QRect> out;
    static std::vector<Run> runs;
    static std::vector<Run> previous;
    out.clear();
    previous.clear();
    int previousBottom = 0;
    std::size_t previousStart = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i];
        const int y1 = edges[i + 1];
        // Every rectangle begun by now and not yet ended covers the whole band.
        while (next < byTop.size() && byTop[next].top <= y0)
            active.push_back(byTop[next++]);
        std::erase_if(active, [y0](const RECT& r) { return r.bottom <= y0; });
        runs.clear();
        for (const RECT& r : active)
            runs.push_back({r.left, r.right});
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.left < b.left; });
        std::size_t merged = 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            if (merged > 0 && runs[k].left <= runs[merged - 1].right)
                runs[merged - 1].right = std::max(runs[merged - 1].right, runs[k].right);
            else
                runs[merged++] = runs[k];
        }
        runs.resize(merged);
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

void CRegionBuilder::IntersectionOf(const CRegionBuilder& a, const CRegionBuilder& b)
{
    m_rects.clear();
    for (const RECT& r : a.m_rects)
        for (const RECT& q : b.m_rects)
            Add(RECT{std::max(r.left, q.left), std::max(r.top, q.top), std::min(r.right, q.right),
                     std::min(r.bottom, q.bottom)});
}
