#include "platform/region.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

struct Run {
    int left, right;
    friend bool operator==(const Run&, const Run&) = default;
};

// The rectangles of the band that covers row y, from cursor on (which moves past the bands
// above y); an empty span when no band covers it.
std::span<const RECT> BandCovering(std::span<const RECT> rects, std::size_t& cursor, int y)
{
    while (cursor < rects.size() && rects[cursor].bottom <= y)
        ++cursor;
    if (cursor == rects.size() || rects[cursor].top > y)
        return {};
    std::size_t end = cursor;
    while (end < rects.size() && rects[end].top == rects[cursor].top)
        ++end;
    return rects.subspan(cursor, end - cursor);
}

void AppendRun(std::vector<Run>& runs, Run run)
{
    if (run.left >= run.right)
        return;
    if (!runs.empty() && run.left <= runs.back().right)
        runs.back().right = std::max(runs.back().right, run.right);
    else
        runs.push_back(run);
}

void UniteRuns(std::span<const RECT> a, std::span<const RECT> b, std::vector<Run>& out)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const bool fromA = j == b.size() || (i < a.size() && a[i].left <= b[j].left);
        const RECT& r = fromA ? a[i++] : b[j++];
        AppendRun(out, {r.left, r.right});
    }
}

void SubtractRuns(std::span<const RECT> a, std::span<const RECT> b, std::vector<Run>& out)
{
    std::size_t j = 0;
    for (const RECT& r : a) {
        int left = r.left;
        while (j < b.size() && b[j].right <= left)
            ++j;
        for (std::size_t k = j; k < b.size() && b[k].left < r.right; ++k) {
            AppendRun(out, {left, b[k].left});
            left = std::max(left, b[k].right);
        }
        AppendRun(out, {left, r.right});
    }
}

// Builds banded rectangles band by band: a band with the same runs as the one just above,
// and touching it, only makes that one taller.
class CBandWriter {
public:
    explicit CBandWriter(std::vector<RECT>& out) : m_out(out) {}

    void Add(int top, int bottom, const std::vector<Run>& runs)
    {
        if (runs.empty() || top >= bottom)
            return;
        if (top == m_bottom && runs == m_previous) {
            for (std::size_t k = m_start; k < m_out.size(); ++k)
                m_out[k].bottom = bottom;
        } else {
            m_start = m_out.size();
            for (const Run& run : runs)
                m_out.push_back(RECT{run.left, top, run.right, bottom});
            m_previous = runs;
        }
        m_bottom = bottom;
    }

private:
    std::vector<RECT>& m_out;
    std::vector<Run> m_previous;
    std::size_t m_start = 0;
    int m_bottom = 0;
};

} // namespace

CRegion::CRegion(const RECT& rect)
{
    if (!rect.IsEmpty())
        m_bounds = rect;
}

CRegion CRegion::FromBands(std::vector<RECT> bands)
{
    CRegion region;
    if (bands.size() == 1)
        region.m_bounds = bands.front();
    else
        region.m_rects = std::move(bands);
    region.MeasureBounds();
    return region;
}

// Cuts the union into horizontal bands between the distinct top and bottom edges; in each band
// the covering rectangles give sorted, merged runs, and equal neighbouring bands join.
CRegion CRegion::UnionOf(std::span<const RECT> rects)
{
    // Scratch kept between calls: outlines are built one at a time, often.
    thread_local std::vector<RECT> byTop;
    byTop.clear();
    std::copy_if(rects.begin(), rects.end(), std::back_inserter(byTop), [](const RECT& r) { return !r.IsEmpty(); });
    std::sort(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::vector<RECT> bands;
    // Rectangles that share no rows (the cells of a thin tick or slanted line) are bands already;
    // only touching ones of the same width join.
    if (std::adjacent_find(byTop.begin(), byTop.end(), [](const RECT& a, const RECT& b) { return b.top < a.bottom; })
        == byTop.end()) {
        for (const RECT& r : byTop) {
            if (!bands.empty() && bands.back().bottom == r.top && bands.back().left == r.left && bands.back().right == r.right)
                bands.back().bottom = r.bottom;
            else
                bands.push_back(r);
        }
        return FromBands(std::move(bands));
    }

    thread_local std::vector<int> edges;
    edges.clear();
    for (const RECT& r : byTop) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    thread_local std::vector<RECT> active;
    active.clear();
    thread_local std::vector<Run> runs;
    CBandWriter writer(bands);
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i];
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
        for (const RECT& r : active)
            AppendRun(runs, {r.left, r.right});
        writer.Add(y0, edges[i + 1], runs);
    }
    return FromBands(std::move(bands));
}

void CRegion::MeasureBounds()
{
    if (m_rects.empty())
        return;
    m_bounds = RECT{m_rects.front().left, m_rects.front().top, m_rects.front().right, m_rects.back().bottom};
    for (const RECT& r : m_rects) {
        m_bounds.left = std::min(m_bounds.left, r.left);
        m_bounds.right = std::max(m_bounds.right, r.right);
    }
}

void CRegion::Translate(int dx, int dy)
{
    if (IsEmpty())
        return;
    for (RECT& r : m_rects)
        r.Offset(dx, dy);
    m_bounds.Offset(dx, dy);
}

CRegion CRegion::Translated(int dx, int dy) const
{
    CRegion moved = *this;
    moved.Translate(dx, dy);
    return moved;
}

CRegion CRegion::United(const CRegion& other) const
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    return Combined(other, Op::Union);
}

CRegion CRegion::Subtracted(const CRegion& other) const
{
    const RECT& a = m_bounds;
    const RECT& b = other.m_bounds;
    if (IsEmpty() || other.IsEmpty() || a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
        return *this;
    return Combined(other, Op::Subtract);
}

// Both regions cut into the bands between every top and bottom either has; each band's runs
// combine on their own.
CRegion CRegion::Combined(const CRegion& other, Op op) const
{
    const std::span<const RECT> mine = Rects(), theirs = other.Rects();
    std::vector<int> edges;
    edges.reserve(2 * (mine.size() + theirs.size()));
    for (const std::span<const RECT> side : {mine, theirs})
        for (const RECT& r : side) {
            edges.push_back(r.top);
            edges.push_back(r.bottom);
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<RECT> bands;
    CBandWriter writer(bands);
    std::vector<Run> runs;
    std::size_t cursorA = 0, cursorB = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const std::span<const RECT> a = BandCovering(mine, cursorA, edges[i]);
        const std::span<const RECT> b = BandCovering(theirs, cursorB, edges[i]);
        runs.clear();
        if (op == Op::Union)
            UniteRuns(a, b, runs);
        else
            SubtractRuns(a, b, runs);
        writer.Add(edges[i], edges[i + 1], runs);
    }
    return FromBands(std::move(bands));
}

namespace {

// One edge of a polygon stepped from scan line to scan line as the X11 region code steps it
// (its BRESINITPGON and BRESINCRPGON), so the spans come out pixel for pixel the same.
struct PolygonEdge {
    int yTop = 0, yBottom = 0;   // the scan lines it crosses: yTop to yBottom - 1
    bool down = false;           // drawn from top to bottom: counts +1 for the winding
    int x = 0, d = 0, m = 0, m1 = 0, incr1 = 0, incr2 = 0;

    PolygonEdge(POINT top, POINT bottom, bool goesDown) : yTop(top.y), yBottom(bottom.y), down(goesDown), x(top.x)
    {
        const int dy = bottom.y - top.y;
        const int dx = bottom.x - top.x;
        m = dx / dy;
        if (dx < 0) {
            m1 = m - 1;
            incr1 = -2 * dx + 2 * dy * m1;
            incr2 = -2 * dx + 2 * dy * m;
            d = 2 * m * dy - 2 * dx - 2 * dy;
        } else {
            m1 = m + 1;
            incr1 = 2 * dx - 2 * dy * m1;
            incr2 = 2 * dx - 2 * dy * m;
            d = -2 * m * dy + 2 * dx;
        }
    }

    void Step()
    {
        if (m1 > 0 ? d > 0 : d >= 0) {
            x += m1;
            d += incr1;
        } else {
            x += m;
            d += incr2;
        }
    }
};

} // namespace

CRegion CRegion::FromPolygon(std::span<const POINT> points)
{
    if (points.size() < 3)
        return CRegion();
    std::vector<PolygonEdge> edges;
    int yMin = points.front().y, yMax = points.front().y;
    POINT previous = points.back();
    for (const POINT& current : points) {
        if (previous.y != current.y) {
            if (previous.y > current.y)
                edges.emplace_back(current, previous, false);
            else
                edges.emplace_back(previous, current, true);
        }
        yMin = std::min(yMin, current.y);
        yMax = std::max(yMax, current.y);
        previous = current;
    }
    std::vector<RECT> bands;
    CBandWriter writer(bands);
    std::vector<PolygonEdge*> active;
    std::vector<Run> runs;
    for (int y = yMin; y < yMax; ++y) {
        active.clear();
        for (PolygonEdge& edge : edges)
            if (edge.yTop <= y && y < edge.yBottom)
                active.push_back(&edge);
        std::stable_sort(active.begin(), active.end(), [](const PolygonEdge* a, const PolygonEdge* b) { return a->x < b->x; });
        runs.clear();
        int winding = 0;
        int start = 0;
        for (const PolygonEdge* edge : active) {
            const int before = winding;
            winding += edge->down ? 1 : -1;
            if (before == 0 && winding != 0)
                start = edge->x;
            else if (before != 0 && winding == 0)
                AppendRun(runs, {start, edge->x});
        }
        writer.Add(y, y + 1, runs);
        for (PolygonEdge* edge : active)
            edge->Step();
    }
    return FromBands(std::move(bands));
}
