#include "penfile/linepath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSamePoint = 0.01;
// Beyond twice the offset a sharp corner's mitre would reach far out of the line's band.
constexpr double kMitreLimit = 2;
// A piece wrapping a tiny ring thousands of times bends no further after this many points.
constexpr std::size_t kMaxBendsPerPiece = std::size_t{1} << 18;

double Distance(PathPoint a, PathPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

CPolylinePath::CPolylinePath(std::span<const PathPoint> points, bool closed)
{
    std::vector<PathPoint> kept;
    for (const PathPoint& p : points)
        if (kept.empty() || Distance(kept.back(), p) >= kSamePoint)
            kept.push_back(p);
    if (closed && kept.size() > 2 && Distance(kept.back(), kept.front()) < kSamePoint)
        kept.pop_back();
    if (kept.size() < 2) {
        for (const PathPoint& p : kept)
            m_vertices.push_back({p});
        return;
    }
    m_closed = closed;
    if (closed)
        kept.push_back(kept.front());
    const std::size_t n = kept.size();
    m_vertices.resize(n);
    double along = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Vertex& v = m_vertices[i];
        v.p = kept[i];
        v.along = along;
        if (i + 1 < n) {
            const double length = Distance(kept[i], kept[i + 1]);
            v.dx = (kept[i + 1].x - kept[i].x) / length;
            v.dy = (kept[i + 1].y - kept[i].y) / length;
            along += length;
        }
    }
    m_length = along;
    // The last vertex ends the last segment; a ring's goes on along its first.
    Vertex& last = m_vertices.back();
    last.dx = closed ? m_vertices.front().dx : m_vertices[n - 2].dx;
    last.dy = closed ? m_vertices.front().dy : m_vertices[n - 2].dy;

    for (std::size_t i = 0; i < n; ++i) {
        Vertex& v = m_vertices[i];
        const bool bend = closed || (i > 0 && i + 1 < n);
        const Vertex& before = m_vertices[i == 0 ? (closed ? n - 2 : 0) : i - 1];
        // Left normals of the segments into and out of the vertex.
        const double inX = before.dy, inY = -before.dx;
        const double outX = bend || i + 1 < n ? v.dy : inX;
        const double outY = bend || i + 1 < n ? -v.dx : inY;
        if (!bend) {
            v.mitreX = i == 0 ? outX : inX;
            v.mitreY = i == 0 ? outY : inY;
            continue;
        }
        const double s = 1 + inX * outX + inY * outY;   // 1 + cos of the turn
        if (s >= 2 / (kMitreLimit * kMitreLimit)) {
            v.mitreX = (inX + outX) / s;
            v.mitreY = (inY + outY) / s;
            continue;
        }
        const double bx = inX + outX, by = inY + outY;
        const double b = std::hypot(bx, by);
        // Turning straight back the two sides meet only at the vertex itself.
        v.mitreX = b > 1e-9 ? bx / b * kMitreLimit : 0;
        v.mitreY = b > 1e-9 ? by / b * kMitreLimit : 0;
    }
}

std::vector<PathPoint> CPolylinePath::Points() const
{
    std::vector<PathPoint> out;
    for (const Vertex& v : m_vertices)
        out.push_back(v.p);
    if (m_closed)
        out.pop_back();
    return out;
}

double CPolylinePath::Wrapped(double d) const
{
    if (!m_closed || m_length <= 0)
        return d;
    double r = std::fmod(d, m_length);
    if (r < 0)
        r += m_length;
    return r >= m_length ? 0 : r;
}

std::size_t CPolylinePath::SegmentAt(double d) const
{
    // Drawing walks along the line: the segment of the last question, or the next, mostly.
    const std::size_t last = m_vertices.size() - 2;
    for (const std::size_t i : {m_hint, m_hint + 1})
        if (i <= last && (i == 0 || m_vertices[i].along <= d) && (i == last || d < m_vertices[i + 1].along))
            return m_hint = i;
    const auto after = std::upper_bound(m_vertices.begin(), m_vertices.end(), d,
                                        [](double value, const Vertex& v) { return value < v.along; });
    const std::size_t i = after == m_vertices.begin() ? 0 : static_cast<std::size_t>(after - m_vertices.begin()) - 1;
    return m_hint = std::min(i, last);
}

PathPoint CPolylinePath::PointAt(double d, double v) const
{
    if (m_vertices.size() < 2) {
        const PathPoint p = m_vertices.empty() ? PathPoint{} : m_vertices.front().p;
        return {p.x + d, p.y - v};
    }
    d = Wrapped(d);
    const std::size_t i = SegmentAt(d);
    const Vertex& a = m_vertices[i];
    if (d == a.along)
        return Offset(a, v);
    if (d == m_vertices[i + 1].along)
        return Offset(m_vertices[i + 1], v);
    const double along = d - a.along;
    return {a.p.x + along * a.dx + v * a.dy, a.p.y + along * a.dy - v * a.dx};
}

PathFrame CPolylinePath::FrameAt(double d) const
{
    if (m_vertices.size() < 2) {
        const PathPoint p = m_vertices.empty() ? PathPoint{} : m_vertices.front().p;
        return {{p.x + d, p.y}, 1, 0};
    }
    d = Wrapped(d);
    const Vertex& a = m_vertices[SegmentAt(d)];
    const double along = d - a.along;
    return {{a.p.x + along * a.dx, a.p.y + along * a.dy}, a.dx, a.dy};
}

void CPolylinePath::AppendBends(double d0, double v0, double d1, double v1, std::vector<PathPoint>& out) const
{
    if (m_vertices.size() < 3 || d0 == d1 || !(std::isfinite(d0) && std::isfinite(d1)))
        return;
    const bool forwards = d1 > d0;
    const double lo = std::min(d0, d1), hi = std::max(d0, d1);
    // The vertices that bend: all but an open line's two ends; a ring's first stands for its last.
    const std::size_t firstBend = m_closed ? 0 : 1;
    const std::size_t lastBend = m_vertices.size() - 2;
    // Those of one lap strictly between lo and hi, shifted by base along the line.
    const auto appendLap = [&](double base) {
        const double a = lo - base, b = hi - base;
        std::size_t from = SegmentAt(a);
        if (m_vertices[from].along <= a)
            ++from;
        from = std::max(from, firstBend);
        std::size_t to = from;
        while (to <= lastBend && m_vertices[to].along < b)
            ++to;
        const auto bend = [&](std::size_t k) {
            const Vertex& v = m_vertices[k];
            out.push_back(Offset(v, v0 + (v1 - v0) * (base + v.along - d0) / (d1 - d0)));
        };
        if (forwards)
            for (std::size_t k = from; k < to; ++k)
                bend(k);
        else
            for (std::size_t k = to; k-- > from;)
                bend(k);
    };
    if (!m_closed) {
        appendLap(0);
        return;
    }
    const auto firstLap = static_cast<long long>(std::floor(lo / m_length));
    const auto lastLap = static_cast<long long>(std::floor(hi / m_length));
    const std::size_t limit = out.size() + kMaxBendsPerPiece;
    for (long long step = 0; step <= lastLap - firstLap && out.size() < limit; ++step)
        appendLap(static_cast<double>(forwards ? firstLap + step : lastLap - step) * m_length);
}
