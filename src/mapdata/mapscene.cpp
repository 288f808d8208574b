/*
 * Draws the line features of map layers through a CDC, each with the line style its pen's pattern
 * selects, and finds features by area or under a point. A scene keeps pointers into the MapData it
 * was made from, so that data must outlive it unchanged, and builds a grid index for each layer. A
 * drawing works out how far the styles may reach from a line, grows the wanted area by that, takes
 * the candidates from the indexes and tests them more narrowly before painting. Candidates come
 * layer by layer in file order, so later features cover earlier ones.
 */
#include "mapdata/mapscene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "penfile/linepass.h"
#include "penfile/linepath.h"
#include "penfile/passcodes.h"
#include "penfile/passstream.h"
#include "penfile/linestyle.h"
#include "penfile/renderer.h"
#include "platform/dc.h"

namespace {

// Far beyond any picture, with room for every offset a line style adds.
constexpr double kCoordinateLimit = 1 << 26;
// A line longer than this on the picture (deep zoom, a tiny extent) is cut to the picture first,
// so that drawing stays bounded; below it the pattern runs from the line's own start.
constexpr double kMaxPathLength = 1 << 18;

// The nearest pixel, halves upwards, as the renderer rounds.
int Pixel(double v)
{
    // Written as a negated comparison so that a value that is not a number lands here too; it
    // becomes 0, while a real value below the limit becomes the limit. Casting either straight to
    // int would be undefined.
    if (!(v > -kCoordinateLimit))
        return v == v ? static_cast<int>(-kCoordinateLimit) : 0;
    if (v >= kCoordinateLimit)
        return static_cast<int>(kCoordinateLimit);
    // floor(v + 0.5) rounds halves the same way on both sides of zero: 2.5 gives 3 and -2.5 gives
    // -2, where std::round would give -3.
    return static_cast<int>(std::floor(v + 0.5));
}

// The renderer draws a pixel at each whole coordinate; a point in pixel-edge coordinates lies in
// the pixel whose centre is half a pixel further on.
PathPoint RendererPoint(const CMapTransform& view, MapPoint p)
{
    const PathPoint q = view.ToPixel(p);
    // With the shift, edge coordinates from 10.0 up to just under 11.0 become 9.5 to just under
    // 10.5, and Pixel turns all of them into 10.
    return {q.x - 0.5, q.y - 0.5};
}

// At scale 1 the width passes through as it is, 0 included. At a larger scale a width of 0 counts
// as 1 before it is multiplied, so at scale 4 it becomes 4 and the thinnest line grows with the
// picture.
int DeviceWidth(int width, int scale) { return scale == 1 ? width : std::max(width, 1) * scale; }

double PathLength(const std::vector<PathPoint>& points, bool ring)
{
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    // A ring of two points gets no closing stretch, as it would only run back over the same
    // segment. Line and ClipPolyline close rings under the same condition.
    if (ring && points.size() > 2)
        length += std::hypot(points.front().x - points.back().x, points.front().y - points.back().y);
    return length;
}

struct Box {
    double x0, y0, x1, y1;
};

// The pieces of a polyline inside box (Liang-Barsky on each segment), as open lines.
std::vector<std::vector<PathPoint>> ClipPolyline(std::vector<PathPoint> points, bool ring, const Box& box)
{
    // The points are taken by value because the ring's closing segment is added to them here;
    // after this the ring is clipped like any open line.
    if (ring && points.size() > 2)
        points.push_back(points.front());
    std::vector<std::vector<PathPoint>> pieces;
    std::vector<PathPoint> current;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const PathPoint a = points[i - 1], b = points[i];
        // t0 and t1 bound the part of the segment inside the box, as fractions of the way from a
        // to b. They start as the whole segment, and each of the four box sides can only narrow
        // them.
        double t0 = 0, t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
        bool inside = true;
        for (int k = 0; k < 4 && inside; ++k) {
            if (p[k] == 0) {
                // The segment runs parallel to this side, so there is no crossing to work out: it
                // is either wholly on the inner side or wholly out.
                inside = q[k] >= 0;
            } else {
                // A negative p means the segment enters across this side, so r can raise t0; a
                // positive one means it leaves, so r can lower t1. From (-10, 5) to (10, 5) with
                // the left side at 0, p is -20 and q is -10: t0 becomes 0.5 and the piece starts
                // at (0, 5).
                const double r = q[k] / p[k];
                if (p[k] < 0)
                    t0 = std::max(t0, r);
                else
                    t1 = std::min(t1, r);
                inside = t0 <= t1;
            }
        }
        if (!inside) {
            if (current.size() >= 2)
                pieces.push_back(std::move(current));
            current.clear();
            continue;
        }
        const PathPoint s{a.x + t0 * dx, a.y + t0 * dy}, e{a.x + t1 * dx, a.y + t1 * dy};
        // With t0 at 0 the segment starts inside, where the last one ended, and its end is simply
        // added to the current piece. A larger t0 means the line came in from outside, so a new
        // piece begins at the entry point.
        if (current.empty() || t0 > 0) {
            if (current.size() >= 2)
                pieces.push_back(std::move(current));
            current = {s};
        }
        current.push_back(e);
        // The line leaves the box within this segment, which ends the piece. The clear is needed
        // because a moved-from vector is left in an unspecified state.
        if (t1 < 1) {
            pieces.push_back(std::move(current));
            current.clear();
        }
    }
    if (current.size() >= 2)
        pieces.push_back(std::move(current));
    return pieces;
}

// A ring cut to box (Sutherland-Hodgman): what it encloses inside box is what it encloses.
std::vector<PathPoint> ClipRing(std::vector<PathPoint> ring, const Box& box)
{
    // Cuts the ring along one side of the box and puts the result back into ring, so the next call
    // works on what is left. A crossing point is added wherever two neighbours lie on different
    // sides, and the point before it is dropped if it was outside. The ring is closed by the
    // modulo, not by a repeated point.
    const auto edge = [&](auto inside, auto cross) {
        std::vector<PathPoint> out;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const PathPoint a = ring[i], b = ring[(i + 1) % ring.size()];
            if (inside(b)) {
                if (!inside(a))
                    out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        ring.swap(out);
    };
    const auto atX = [](double x) {
        // Only called for two points on different sides of the line, so b.x and a.x differ and the
        // division is defined. From (-10, 0) to (10, 20) at x = 0 it gives (0, 10).
        return [x](PathPoint a, PathPoint b) { return PathPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](PathPoint a, PathPoint b) { return PathPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    // The four cuts run one after another, each on the result of the last. A ring wholly beyond
    // one side comes out empty, which Fill has to expect.
    edge([&](PathPoint p) { return p.x >= box.x0; }, atX(box.x0));
    edge([&](PathPoint p) { return p.x <= box.x1; }, atX(box.x1));
    edge([&](PathPoint p) { return p.y >= box.y0; }, atY(box.y0));
    edge([&](PathPoint p) { return p.y <= box.y1; }, atY(box.y1));
    return ring;
}

// True as soon as one point lies outside, not only when all do. When it is false the whole line is
// inside, since a box holds every segment between two of its points.
bool OutsideBox(const std::vector<PathPoint>& points, const Box& box)
{
    for (const PathPoint& p : points)
        if (p.x < box.x0 || p.x > box.x1 || p.y < box.y0 || p.y > box.y1)
            return true;
    return false;
}

std::string Count(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The widest pens a pass asks for, from one reading of its stream: its own widths and minimum
// limits, and what it adds to the user width.
class CPenReach : public PassStreamEvents {
public:
    // Widths a pass sets whatever the user's width is; the widest one counts.
    int ownWidth = 0;
    // The most a pass adds to the user's width, kept apart because that width is known only once a
    // pen is.
    int widthPlus = 0;

    void Pen(const PassOp& op, const PenState&)
    {
        if (op.code == PassCode::PenWidthOwn || op.code == PassCode::LimitWidthMin)
            ownWidth = std::max(ownWidth, op.n);
        else if (op.code == PassCode::PenWidthUserPlus)
            widthPlus = std::max(widthPlus, op.n);
    }
};

MapStyleReach MeasureStyle(const CLineStyle& style)
{
    MapStyleReach s;
    // The largest value of each kind is taken over all passes, even if they come from different
    // passes. The result is therefore an upper bound, which is what the culling needs.
    for (const auto& pass : style) {
        // Twice the reach, capped: a capped one may reach as far as an offset can.
        const int extent = pass->GetExtentAndFlags() >> 8;
        // An extent of 7 means an offset of 3.5. At 255 the true value may be larger than the
        // field can tell, so the full 255 is used and not 127.5.
        s.offset = std::max(s.offset, extent >= 255 ? 255.0 : extent / 2.0);
        CPenReach pens;
        CPassWalk<CPenReach>(*pass, CPassWalk<CPenReach>::kNoEnd, pens).Sweep();
        s.ownWidth = std::max(s.ownWidth, pens.ownWidth);
        s.widthPlus = std::max(s.widthPlus, pens.widthPlus);
    }
    return s;
}

// The reach of each line style of a drawing, worked out once per drawing.
class CReach {
public:
    static double Pixels(const MapStyleReach* style, int width, int scale)
    {
        // The wider of the user's width with the style's addition and the style's own width. Width
        // 1, an addition of 2 and an offset of 3.5 give a widest pen of 3 and, at scale 1, a reach
        // of 7 + 1.5 + 2 = 10.5 pixels. Without a style, width 1 reaches 2.5.
        const int widest = style ? std::max(width + style->widthPlus, style->ownWidth) : width;
        // An offset point lies as far as twice the offset out at a sharp corner.
        return ((style ? 2 * style->offset : 0) + std::max(widest, 1) / 2.0 + 2) * std::clamp(scale, 1, kMaxRenderScale);
    }

    // widest: the widest pen of any feature drawn.
    CReach(std::span<const std::unique_ptr<CLineStyle>> styles, int scale, int widest)
        : CReach(MeasureStyleReaches(styles), scale, widest)
    {
    }
    CReach(std::vector<MapStyleReach> styles, int scale, int widest) : m_styles(std::move(styles)), m_scale(scale)
    {
        for (const MapStyleReach& s : m_styles)
            m_max = std::max(m_max, Pixels(&s, widest, scale));
        // The plain line counts as well, since a feature whose pattern is not among the styles is
        // drawn with it, and the list of styles may be empty.
        m_max = std::max(m_max, Pixels(nullptr, widest, scale));
    }
    double Of(const MapPen& pen) const
    {
        // The same range test that Draw and DrawIn use to pick the style, so the reach belongs to
        // what is really drawn: a number outside the list means the plain line.
        const bool inFile = pen.pattern >= 0 && pen.pattern < static_cast<int>(m_styles.size());
        return Pixels(inFile ? &m_styles[static_cast<std::size_t>(pen.pattern)] : nullptr, pen.width, m_scale);
    }
    // The farthest any feature may draw from its line.
    double Max() const { return m_max; }

private:
    std::vector<MapStyleReach> m_styles;
    int m_scale;
    double m_max = 0;
};

// One feature's drawing: its fill, then each of its lines with the line style of its pen.
class CFeaturePainter {
public:
    CFeaturePainter(CDC* dc, const CMapTransform& view, int scale, double reach) : m_dc(dc), m_view(view), m_scale(scale)
    {
        // Lines are cut only far outside the picture, beyond anything a line style can reach;
        // all parts of a picture cut them alike, so they join.
        const double margin = reach + 16;
        // The box follows the whole picture, not the part this view shows. For a tile made with
        // view.Part it may therefore lie mostly outside the tile.
        m_box = {view.PictureLeft() - margin, view.PictureTop() - margin,
                 view.PictureLeft() + view.PictureWidth() + margin, view.PictureTop() + view.PictureHeight() + margin};
    }

    void Draw(const MapFeature& feature, const MapPen& pen, const CLineStyle* style)
    {
        // The fill goes first so that the border is drawn over it. Fill also uses m_points and
        // m_device as working space, so it must not be called once a part's points have been
        // collected.
        if (feature.fill)
            Fill(feature, *feature.fill);
        for (const MapPart& part : feature.parts) {
            m_points.clear();
            for (const MapPoint& p : part.points)
                m_points.push_back(RendererPoint(m_view, p));
            // Both conditions are needed: a long line inside the box has nothing to cut, and a
            // short one leaving it is cheap enough to draw whole. Cutting is kept rare because
            // each piece is an open line of its own and starts the pattern anew.
            if (OutsideBox(m_points, m_box) && PathLength(m_points, part.ring) > kMaxPathLength) {
                for (const auto& piece : ClipPolyline(m_points, part.ring, m_box))
                    Line(piece, false, pen, style);
            } else {
                Line(m_points, part.ring, pen, style);
            }
        }
    }

private:
    // Takes points in the renderer's coordinates, as RendererPoint gives them. With a style they
    // stay fractional and go on as a path; only the plain line rounds them to whole pixels here.
    void Line(const std::vector<PathPoint>& points, bool ring, const MapPen& pen, const CLineStyle* style)
    {
        if (style) {
            const CPolylinePath path(points, ring);
            DrawLineStyleAlong(*style, m_dc, path, m_scale, pen.color, pen.width);
            return;
        }
        // A pattern the pen file lacks: the plain solid line.
        m_device.clear();
        for (const PathPoint& p : points)
            m_device.push_back({Pixel(p.x), Pixel(p.y)});
        if (ring && points.size() > 2)
            m_device.push_back(m_device.front());
        const HGDIOBJ created = m_dc->CreatePen(pen.color, DeviceWidth(pen.width, m_scale));
        m_dc->SelectObject(created);
        m_dc->Polyline(m_device.data(), static_cast<int>(m_device.size()));
        // The stock pen takes the created one's place before the delete, since GDI objects must
        // not be deleted while selected into a DC.
        m_dc->SelectStockObject(BLACK_PEN);
        m_dc->DeleteObject(created);
    }

    // Every ring in one polygon filled even-odd, the rings joined through their first points so
    // the joins cancel out: holes stay open.
    void Fill(const MapFeature& feature, COLORREF color)
    {
        m_device.clear();
        POINT anchor{};
        for (const MapPart& part : feature.parts) {
            // Open sections enclose nothing and a ring of fewer than three points has no area, so
            // neither adds to the polygon.
            if (!part.ring || part.points.size() < 3)
                continue;
            m_points.clear();
            for (const MapPoint& p : part.points)
                m_points.push_back(RendererPoint(m_view, p));
            // Clipping a ring is harmless to the fill, as the new edges run along the box, outside
            // the picture. The border is cut by ClipPolyline instead, because those edges would
            // show up as lines there.
            if (OutsideBox(m_points, m_box))
                m_points = ClipRing(m_points, m_box);
            if (m_points.size() < 3)
                continue;
            // Remembers where this ring begins in the shared point list, so that it can be closed
            // on its own first point before the path goes back to the anchor.
            const std::size_t start = m_device.size();
            for (const PathPoint& p : m_points)
                m_device.push_back({Pixel(p.x), Pixel(p.y)});
            m_device.push_back(m_device[start]);
            // With an outer ring a and a hole b the list reads a0 a1 a2 a0 b0 b1 b2 b0 a0. The
            // join from a0 to b0 is walked once each way, so it adds two crossings and leaves the
            // even-odd result alone. Each further ring starts from a0 and returns to it in the
            // same way.
            if (start == 0)
                anchor = m_device[0];
            else
                m_device.push_back(anchor);
        }
        if (m_device.size() < 3)
            return;
        const HGDIOBJ brush = m_dc->CreateSolidBrush(color);
        m_dc->SelectObject(brush);
        // Without a pen neither the ring edges nor the joins between rings are outlined; only the
        // interior is painted.
        m_dc->SelectStockObject(NULL_PEN);
        m_dc->Polygon(m_device.data(), static_cast<int>(m_device.size()));
        m_dc->SelectStockObject(BLACK_PEN);
        m_dc->SelectStockObject(BLACK_BRUSH);
        m_dc->DeleteObject(brush);
    }

    CDC* m_dc;
    // Held by reference, so the view must live as long as the painter.
    const CMapTransform& m_view;
    const int m_scale;
    Box m_box{};
    // Working space kept between features to save allocations. It makes a painter usable by one
    // thread only, which is why each drawing call creates its own.
    std::vector<PathPoint> m_points;
    std::vector<POINT> m_device;
};

double SegmentDistance(PathPoint p, PathPoint a, PathPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is where the foot of the perpendicular from p falls along a to b, and the clamp moves it
    // to the nearer end when it falls outside. For a (0, 0) and b (10, 0), the point (13, 4) gives
    // 1.3, cut to 1, and a distance of 5. A segment of no length is measured from a.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

// ---- Settings and report --------------------------------------------------------------------

MapPen MapDrawSettings::PenOf(const MapFeature& feature) const
{
    // A pen for all features wins over everything, its pattern included. A pattern for all
    // replaces only the pattern and keeps the width and colour of the feature's own or the default
    // pen.
    MapPen pen = penForAll ? *penForAll : feature.PenOr(defaultPen);
    if (patternForAll && !penForAll)
        pen.pattern = *patternForAll;
    return pen;
}

// Puts the counters gathered by Draw into sentences and leaves out those that are zero. Three
// features whose pattern 26 has no style give "pattern 26: 3 features, not in this pen file".
std::vector<std::string> MapDrawReport::Lines(const MapPen& defaultPen) const
{
    std::vector<std::string> lines;
    for (const auto& [pattern, n] : drawn) {
        std::string line = "pattern " + std::to_string(pattern) + ": " + Count(n, "feature", "features");
        if (missing.count(pattern))
            line += ", not in this pen file";
        lines.push_back(line);
    }
    if (withoutPen)
        lines.push_back(Count(withoutPen, "feature", "features") + " without a pen of " + (withoutPen == 1 ? "its" : "their")
                        + " own, drawn with " + MapPenText(defaultPen));
    if (points)
        lines.push_back("skipped: " + Count(points, "feature", "features") + ", points are not drawn");
    if (texts)
        lines.push_back("skipped: " + Count(texts, "feature", "features") + ", text is not drawn");
    if (empty)
        lines.push_back("skipped: " + Count(empty, "feature", "features") + ", no line to draw");
    return lines;
}

// ---- The index ------------------------------------------------------------------------------

// A grid over the layer's bounds; each cell lists the features whose bounds meet it, in file
// order. A feature that would fill many cells is kept apart and tested on its own.
class CMapScene::CIndex {
public:
    explicit CIndex(const MapLayer& layer) : m_layer(layer)
    {
        const auto& features = layer.features;
        // Features without bounds have no place on the grid, so no query ever returns them. Draw
        // counts the empty ones separately for that reason.
        for (int i = 0; i < static_cast<int>(features.size()); ++i)
            if (!features[static_cast<std::size_t>(i)].bounds.IsEmpty())
                m_located.push_back(i);
        m_bounds = layer.bounds;
        const double n = static_cast<double>(m_located.size());
        // Aims at about four features a cell: 400 located features give a side of 10 and so 100
        // cells. The upper limit of 512 keeps the grid at 262144 cells however large the layer is.
        const int side = static_cast<int>(std::clamp(std::sqrt(n / 4), 1.0, 512.0));
        m_cols = m_rows = side;
        if (m_bounds.IsEmpty() || !(m_bounds.Width() > 0 || m_bounds.Height() > 0)) {
            m_cols = m_rows = 1;
        }
        // A layer with no extent in one direction, such as a single horizontal line, gets a cell
        // size of 1 there, as Cell divides by it.
        m_cellW = m_bounds.Width() > 0 ? m_bounds.Width() / m_cols : 1;
        m_cellH = m_bounds.Height() > 0 ? m_bounds.Height() / m_rows : 1;
        m_cells.resize(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows));
        constexpr long kLargeCells = 64;
        for (int i : m_located) {
            const MapBounds& b = features[static_cast<std::size_t>(i)].bounds;
            const auto [c0, c1, r0, r1] = CellRange(b);
            // A feature covering 9 by 8 cells would be listed 72 times, so it goes to m_large
            // instead, which each query that gets as far as the cells tests in full.
            if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kLargeCells) {
                m_large.push_back(i);
                continue;
            }
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    m_cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c)].push_back(i);
        }
    }

    // The features meeting area, in file order.
    void Query(const MapBounds& area, std::vector<int>& out) const
    {
        out.clear();
        if (!area.Intersects(m_bounds))
            return;
        if (area.minX <= m_bounds.minX && area.minY <= m_bounds.minY && area.maxX >= m_bounds.maxX
            && area.maxY >= m_bounds.maxY) {
            // The area covers the whole layer, so everything located is in it. The list was built
            // in file order and without repeats, so it needs no sorting.
            out = m_located;
            return;
        }
        const auto [c0, c1, r0, r1] = CellRange(area);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                for (int i : m_cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c)])
                    if (m_layer.features[static_cast<std::size_t>(i)].bounds.Intersects(area))
                        out.push_back(i);
        for (int i : m_large)
            if (m_layer.features[static_cast<std::size_t>(i)].bounds.Intersects(area))
                out.push_back(i);
        // A feature listed in several cells is found once for each of them, and the large ones are
        // added at the end. Sorting restores file order, on which the drawing order rests, and
        // brings repeats together so that unique can drop them.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    struct Range {
        int c0, c1, r0, r1;
    };
    int Cell(double v, double origin, double size, int count) const
    {
        const double k = std::floor((v - origin) / size);
        // A value on the far edge belongs to the last cell: with 10 cells of size 10 from 0, 100
        // gives 10 and is cut to 9. An area reaching beyond the layer is cut to the border cells.
        // The clamp comes before the cast, so a huge quotient cannot overflow int.
        return static_cast<int>(std::clamp(k, 0.0, double(count - 1)));
    }
    Range CellRange(const MapBounds& b) const
    {
        return {Cell(b.minX, m_bounds.minX, m_cellW, m_cols), Cell(b.maxX, m_bounds.minX, m_cellW, m_cols),
                Cell(b.minY, m_bounds.minY, m_cellH, m_rows), Cell(b.maxY, m_bounds.minY, m_cellH, m_rows)};
    }

    // A reference into the caller's data; the index stores only feature numbers and reads their
    // bounds from here.
    const MapLayer& m_layer;
    MapBounds m_bounds;
    int m_cols = 1, m_rows = 1;
    double m_cellW = 1, m_cellH = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_large;
    std::vector<int> m_located;   // every feature with a place, in file order
};

// ---- The scene ------------------------------------------------------------------------------

CMapScene::CMapScene(const MapData& data)
{
    std::vector<const MapLayer*> layers;
    for (const MapLayer& layer : data.layers)
        layers.push_back(&layer);
    Init(data, layers);
}

CMapScene::CMapScene(const MapData& data, const std::vector<std::string>& names)
{
    std::vector<const MapLayer*> layers;
    // Layers are drawn in the order of the names, not in that of the data. A name that is not
    // found is passed over.
    for (const std::string& name : names)
        if (const MapLayer* layer = data.FindLayer(name))
            layers.push_back(layer);
    Init(data, layers);
}

// Defined here because destroying the indexes needs the complete CIndex, which only this file has.
CMapScene::~CMapScene() = default;

int CMapScene::WidestPen(const MapDrawSettings& settings) const
{
    if (settings.penForAll)
        return settings.penForAll->width;
    // The default pen counts even if each feature has its own. The result may be too wide, which
    // costs some extra candidates but loses none.
    return std::max(m_widestPen, settings.defaultPen.width);
}

void CMapScene::Init(const MapData&, const std::vector<const MapLayer*>& layers)
{
    m_layers = layers;
    for (const MapLayer* layer : m_layers)
        for (const MapFeature& feature : layer->features)
            if (feature.pen)
                m_widestPen = std::max(m_widestPen, feature.pen->width);
    // Kept in step with m_layers: FeaturesIn uses one position for both, and a FeatureRef's layer
    // is a position in m_layers, not in the data's list.
    for (const MapLayer* layer : m_layers)
        m_indexes.push_back(std::make_unique<CIndex>(*layer));
}

MapBounds CMapScene::Bounds() const
{
    MapBounds b;
    for (const MapLayer* layer : m_layers)
        b.Include(layer->bounds);
    return b;
}

const MapFeature& CMapScene::Feature(FeatureRef ref) const
{
    return m_layers[static_cast<std::size_t>(ref.layer)]->features[static_cast<std::size_t>(ref.feature)];
}

std::size_t CMapScene::FeatureCount() const
{
    std::size_t n = 0;
    for (const MapLayer* layer : m_layers)
        n += layer->features.size();
    return n;
}

std::vector<CMapScene::FeatureRef> CMapScene::FeaturesIn(const MapBounds& area) const
{
    std::vector<FeatureRef> out;
    std::vector<int> found;
    for (std::size_t l = 0; l < m_layers.size(); ++l) {
        m_indexes[l]->Query(area, found);
        for (int f : found)
            out.push_back({static_cast<int>(l), f});
    }
    return out;
}

namespace {

// The map area whose features can draw into the picture rectangle (x0, y0)-(x1, y1) when none
// draws farther than reach pixels from its line.
MapBounds AreaNear(const CMapTransform& view, double x0, double y0, double x1, double y1, double reach)
{
    reach += 1;
    // Map y runs up and picture y runs down, so the lower left map corner comes from the left and
    // bottom of the picture rectangle, and the upper right one from its right and top.
    const MapPoint a = view.ToMap(x0 - reach, y1 + reach);
    const MapPoint b = view.ToMap(x1 + reach, y0 - reach);
    return MapBounds{a.x, a.y, b.x, b.y};
}

MapBounds Grown(const MapBounds& b, double by)
{
    return MapBounds{b.minX - by, b.minY - by, b.maxX + by, b.maxY + by};
}

// A region as tiles, with a table of sums so that whether a rectangle meets it costs four
// look-ups, whatever the number of the region's rectangles.
class CTileMask {
public:
    // The region must not be empty, since Meets clamps to the last tile; DrawIn returns before
    // getting here with an empty one. Tiles are counted from the corner of the region's bounding
    // box, so a box 20 pixels wide has three columns.
    explicit CTileMask(const QRegion& region) : m_box(region.boundingRect())
    {
        m_cols = (m_box.width() + kTile - 1) / kTile;
        m_rows = (m_box.height() + kTile - 1) / kTile;
        std::vector<std::uint8_t> marked(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows), 0);
        for (const QRect& r : region) {
            const int c0 = (r.left() - m_box.left()) / kTile, c1 = (r.right() - m_box.left()) / kTile;
            const int r0 = (r.top() - m_box.top()) / kTile, r1 = (r.bottom() - m_box.top()) / kTile;
            for (int row = r0; row <= r1; ++row)
                std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(row) * m_cols + c0, c1 - c0 + 1, 1);
        }
        m_sums.assign(static_cast<std::size_t>(m_cols + 1) * static_cast<std::size_t>(m_rows + 1), 0);
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                Sum(row + 1, col + 1) = marked[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols)
                                               + static_cast<std::size_t>(col)]
                                        + Sum(row, col + 1) + Sum(row + 1, col) - Sum(row, col);
    }

    // Whether the picture rectangle (x0, y0)-(x1, y1) meets a tile of the region.
    bool Meets(double x0, double y0, double x1, double y1) const
    {
        // Coordinates that are not numbers count as a hit, so the feature is drawn rather than
        // lost.
        if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
            return true;
        // QRect's right and bottom name the last pixel inside, so the edge lies one further on.
        if (x1 < m_box.left() || y1 < m_box.top() || x0 > m_box.right() + 1 || y0 > m_box.bottom() + 1)
            return false;
        const auto col = [&](double x) { return static_cast<int>(std::clamp(std::floor((x - m_box.left()) / kTile), 0.0, double(m_cols - 1))); };
        const auto row = [&](double y) { return static_cast<int>(std::clamp(std::floor((y - m_box.top()) / kTile), 0.0, double(m_rows - 1))); };
        const int c0 = col(x0), c1 = col(x1), r0 = row(y0), r1 = row(y1);
        // For columns 2 to 4 of row 1 this is Sum(2, 5) - Sum(1, 5) - Sum(2, 2) + Sum(1, 2). A
        // marked tile may be covered by the region only in part, so a hit can be a near miss; that
        // costs a needless drawing but leaves nothing out.
        return Sum(r1 + 1, c1 + 1) - Sum(r0, c1 + 1) - Sum(r1 + 1, c0) + Sum(r0, c0) > 0;
    }

private:
    static constexpr int kTile = 8;
    int& Sum(int row, int col) { return m_sums[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols + 1) + static_cast<std::size_t>(col)]; }
    int Sum(int row, int col) const { return m_sums[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols + 1) + static_cast<std::size_t>(col)]; }

    QRect m_box;
    int m_cols = 0, m_rows = 0;
    std::vector<int> m_sums;
};

// Picture tiles marked one rectangle at a time, made into a region of bands.
class CTileMarks {
public:
    CTileMarks(int width, int height)
        : m_cols((width + kTile - 1) / kTile), m_rows((height + kTile - 1) / kTile),
          m_marked(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows), 0)
    {
    }

    void Mark(double x0, double y0, double x1, double y1)
    {
        // A point that is not a number may be drawn anywhere.
        if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) {
            x0 = y0 = 0;
            x1 = y1 = std::numeric_limits<double>::infinity();
        }
        if (x1 < 0 || y1 < 0 || x0 >= m_cols * kTile || y0 >= m_rows * kTile)
            return;
        // The end indexes are cut to the grid, which also turns the infinity set above into the
        // last column and row.
        const int c0 = Index(x0, m_cols), c1 = Index(x1, m_cols), r0 = Index(y0, m_rows), r1 = Index(y1, m_rows);
        for (int r = r0; r <= r1; ++r)
            std::fill_n(m_marked.begin() + static_cast<std::ptrdiff_t>(r) * m_cols + c0, c1 - c0 + 1, 1);
    }

    // Runs of marked tiles row by row: bands that do not overlap, as QRegion wants them.
    QRegion Region() const
    {
        std::vector<QRect> rects;
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_cols;) {
                if (!Marked(r, c)) {
                    ++c;
                    continue;
                }
                const int start = c;
                while (c < m_cols && Marked(r, c))
                    ++c;
                // The last tiles may stick out of the picture: 100 pixels make 13 tiles, or 104
                // pixels. AreaOfPatterns cuts the region back to the picture.
                rects.push_back(QRect(start * kTile, r * kTile, (c - start) * kTile, kTile));
            }
        }
        QRegion region;
        if (!rects.empty())
            region.setRects(rects.data(), static_cast<int>(rects.size()));
        return region;
    }

private:
    static constexpr int kTile = 8;
    static int Index(double v, int count) { return static_cast<int>(std::clamp(std::floor(v / kTile), 0.0, double(count - 1))); }
    bool Marked(int r, int c) const { return m_marked[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c)] != 0; }

    int m_cols, m_rows;
    std::vector<std::uint8_t> m_marked;
};

// Each straight piece of a feature's lines on the picture, a ring's closing one included, cut
// so that the box of a piece lies near its line; a line of one point is a piece from it to itself.
template <typename F>
void ForEachPiece(const CMapTransform& view, const MapFeature& feature, F&& piece)
{
    constexpr double kPieceLength = 16;
    constexpr double kMaxCuts = 4096;   // so that a line across a deep zoom stays cheap
    const auto cut = [&](PathPoint a, PathPoint b) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A segment of 40 pixels becomes three pieces of about 13. A long diagonal taken whole
        // would have a box covering far more than its line. A length that is not a number fails
        // the comparison and leaves one piece, which the mask and the marks then treat as being
        // anywhere.
        const int n = length > kPieceLength ? static_cast<int>(std::min(std::ceil(length / kPieceLength), kMaxCuts)) : 1;
        PathPoint from = a;
        for (int i = 1; i <= n; ++i) {
            // Each point is worked out from the segment's ends, so rounding does not add up, and
            // the last piece ends exactly on b.
            const PathPoint to = i == n ? b : PathPoint{a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n};
            piece(from, to);
            from = to;
        }
    };
    for (const MapPart& part : feature.parts) {
        const std::size_t n = part.points.size();
        if (n == 0)
            continue;
        PathPoint previous = view.ToPixel(part.points[0]);
        const PathPoint first = previous;
        if (n == 1)
            piece(first, first);
        for (std::size_t i = 1; i < n; ++i) {
            const PathPoint p = view.ToPixel(part.points[i]);
            cut(previous, p);
            previous = p;
        }
        if (part.ring && n > 2)
            cut(previous, first);
    }
}

// Whether a feature drawing no farther than reach pixels from its line may draw into the region
// of mask: near one of its pieces, or anywhere in its bounds when it is filled.
bool MeetsRegion(const CMapTransform& view, const MapFeature& feature, double reach, const CTileMask& mask)
{
    reach += 1;
    const PathPoint a = view.ToPixel({feature.bounds.minX, feature.bounds.maxY});
    const PathPoint b = view.ToPixel({feature.bounds.maxX, feature.bounds.minY});
    // One test on the feature's bounds, grown by the reach, spares most distant features the walk
    // along their lines.
    if (!mask.Meets(a.x - reach, a.y - reach, b.x + reach, b.y + reach))
        return false;
    // A fill covers pixels far from any line, so the piece test below could wrongly reject a
    // region in the middle of it.
    if (feature.fill)
        return true;
    bool meets = false;
    ForEachPiece(view, feature, [&](const PathPoint& p, const PathPoint& q) {
        // The walk over the pieces cannot be stopped, but after the first hit the mask is no
        // longer asked.
        meets = meets
            || mask.Meets(std::min(p.x, q.x) - reach, std::min(p.y, q.y) - reach, std::max(p.x, q.x) + reach,
                          std::max(p.y, q.y) + reach);
    });
    return meets;
}

} // namespace

std::vector<MapStyleReach> MeasureStyleReaches(std::span<const std::unique_ptr<CLineStyle>> styles)
{
    std::vector<MapStyleReach> reaches;
    reaches.reserve(styles.size());
    for (const auto& style : styles)
        reaches.push_back(style ? MeasureStyle(*style) : MapStyleReach{});
    return reaches;
}

double CMapScene::ReachOf(const CLineStyle* style, int width, int scale)
{
    if (!style)
        return CReach::Pixels(nullptr, width, scale);
    const MapStyleReach measured = MeasureStyle(*style);
    return CReach::Pixels(&measured, width, scale);
}

// Draws the picture, or the features near area, and counts them in report. With a null dc nothing
// is painted and only the counting is done, which is how EncodeMapPicture gets its report apart
// from the tiled drawing.
void CMapScene::Draw(CDC* dc, const CMapTransform& view, std::span<const std::unique_ptr<CLineStyle>> styles,
                     const MapDrawSettings& settings, MapDrawReport* report, const MapBounds* area) const
{
    const int scale = std::clamp(settings.scale, 1, kMaxRenderScale);
    const CReach reach(styles, scale, WidestPen(settings));
    MapBounds shown = AreaNear(view, 0, 0, view.Width(), view.Height(), reach.Max());
    if (area) {
        // The area as given, grown by the reach of a line style.
        const PathPoint a = view.ToPixel({area->minX, area->maxY});
        const PathPoint b = view.ToPixel({area->maxX, area->minY});
        const MapBounds near = AreaNear(view, a.x, a.y, b.x, b.y, reach.Max());
        // The overlap of both areas. If they do not meet, a minimum ends up above its maximum,
        // which MapBounds takes as empty, and no feature is found.
        shown = MapBounds{std::max(shown.minX, near.minX), std::max(shown.minY, near.minY),
                          std::min(shown.maxX, near.maxX), std::min(shown.maxY, near.maxY)};
    }
    const MapBounds picture = view.Extent();
    CFeaturePainter painter(dc, view, scale, reach.Max());
    for (const FeatureRef ref : FeaturesIn(shown)) {
        const MapFeature& feature = Feature(ref);
        if (feature.kind != MapFeatureKind::Line) {
            if (report)
                (feature.kind == MapFeatureKind::Text ? report->texts : report->points)++;
            continue;
        }
        const MapPen pen = settings.PenOf(feature);
        // Within the widest reach, but not within its own: it draws nothing on the picture.
        if (!area && !Grown(feature.bounds, reach.Of(pen) / view.Scale()).Intersects(picture))
            continue;
        const bool inFile = pen.pattern >= 0 && pen.pattern < static_cast<int>(styles.size());
        const CLineStyle* style = inFile ? styles[static_cast<std::size_t>(pen.pattern)].get() : nullptr;
        if (dc)
            painter.Draw(feature, pen, style);
        if (report) {
            report->drawn[pen.pattern]++;
            if (!style)
                report->missing[pen.pattern]++;
            // Counts features drawn with the default pen. With a pen for all, having none of its
            // own makes no difference to a feature.
            if (!feature.pen && !settings.penForAll)
                report->withoutPen++;
        }
    }
    // Counted over whole layers, as features without bounds are not in the index. They belong to
    // no particular place, so a drawing limited to an area leaves them out.
    if (report && !area)
        for (const MapLayer* layer : m_layers)
            for (const MapFeature& feature : layer->features)
                if (feature.kind == MapFeatureKind::Empty)
                    report->empty++;
}

// Draws each feature that may touch the region, and draws it whole, so pixels outside the region
// may change too. The working objects are local and the scene is only read, so PaintMapImage can
// call it for several tiles at once.
void CMapScene::DrawIn(CDC* dc, const CMapTransform& view, std::span<const std::unique_ptr<CLineStyle>> styles,
                       const MapDrawSettings& settings, const QRegion& region) const
{
    if (!dc || region.isEmpty())
        return;
    const int scale = std::clamp(settings.scale, 1, kMaxRenderScale);
    const QRect box = region.boundingRect();
    const CReach reach(styles, scale, WidestPen(settings));
    const CTileMask mask(region);
    CFeaturePainter painter(dc, view, scale, reach.Max());
    // A first selection by the region's bounding box and the widest reach; MeetsRegion then tests
    // each feature with its own reach against the region's actual shape.
    for (const FeatureRef ref : FeaturesIn(AreaNear(view, box.left(), box.top(), box.right() + 1.0, box.bottom() + 1.0, reach.Max()))) {
        const MapFeature& feature = Feature(ref);
        if (feature.kind != MapFeatureKind::Line)
            continue;
        const MapPen pen = settings.PenOf(feature);
        if (!MeetsRegion(view, feature, reach.Of(pen), mask))
            continue;
        const bool inFile = pen.pattern >= 0 && pen.pattern < static_cast<int>(styles.size());
        painter.Draw(feature, pen, inFile ? styles[static_cast<std::size_t>(pen.pattern)].get() : nullptr);
    }
}

// The part of the picture to redraw when the styles of these patterns change. The styles are the
// new ones, and drawn holds the reaches of those last painted.
QRegion CMapScene::AreaOfPatterns(const std::set<int>& patterns, const CMapTransform& view,
                                  std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                                  std::span<const MapStyleReach> drawn) const
{
    if (patterns.empty())
        return {};
    const int scale = std::clamp(settings.scale, 1, kMaxRenderScale);
    const int widest = WidestPen(settings);
    const CReach reaches(styles, scale, widest);
    const CReach before(std::vector<MapStyleReach>(drawn.begin(), drawn.end()), scale, widest);
    // Tiles of the picture, so that a thousand features make a region of a few bands.
    CTileMarks marks(view.Width(), view.Height());
    for (const FeatureRef ref : FeaturesIn(AreaNear(view, 0, 0, view.Width(), view.Height(), std::max(reaches.Max(), before.Max())))) {
        const MapFeature& feature = Feature(ref);
        if (feature.kind != MapFeatureKind::Line)
            continue;
        const MapPen pen = settings.PenOf(feature);
        if (!patterns.count(pen.pattern))
            continue;
        // The larger of the two reaches: where a style shrinks from 10.5 pixels to 4.5, the band
        // must still cover what the old one left behind, so 11.5 is marked.
        const double reach = std::max(reaches.Of(pen), before.Of(pen)) + 1;
        // Along the line, piece by piece: a region's fill is its brush's, whatever its line style.
        ForEachPiece(view, feature, [&](const PathPoint& a, const PathPoint& b) {
            marks.Mark(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                       std::max(a.y, b.y) + reach);
        });
    }
    return marks.Region() & QRegion(0, 0, view.Width(), view.Height());
}

std::optional<CMapScene::FeatureRef> CMapScene::FeatureAt(const CMapTransform& view, double x, double y,
                                                          double tolerance) const
{
    // The search is widened by the widest pen allowed, because a thick line can be hit well away
    // from its centre; the exact distance is tested below.
    const MapPoint a = view.ToMap(x - tolerance - kMaxMapPenWidth, y + tolerance + kMaxMapPenWidth);
    const MapPoint b = view.ToMap(x + tolerance + kMaxMapPenWidth, y - tolerance - kMaxMapPenWidth);
    const std::vector<FeatureRef> near = FeaturesIn(MapBounds{a.x, a.y, b.x, b.y});
    const PathPoint at{x, y};
    // Backwards through the drawing order, so that of several features under the point the one
    // drawn last, which lies on top, is returned.
    for (auto it = near.rbegin(); it != near.rend(); ++it) {
        const MapFeature& feature = Feature(*it);
        if (feature.kind != MapFeatureKind::Line)
            continue;
        // With a tolerance of 3 pixels and a pen 5 wide, a hit may lie up to 5.5 pixels from the
        // line. A feature without a pen counts as 1 wide.
        const double reach = tolerance + (feature.pen ? feature.pen->width : 1) / 2.0;
        bool inside = false;
        for (const MapPart& part : feature.parts) {
            const std::size_t n = part.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const PathPoint p = view.ToPixel(part.points[i]);
                const PathPoint q = view.ToPixel(part.points[(i + 1) % n]);
                // The modulo also forms a segment from the last point to the first, which is real
                // only for a ring; an open line skips it.
                if ((i + 1 < n || part.ring) && SegmentDistance(at, p, q) <= reach)
                    return *it;
                // Even-odd inside the rings of a filled region.
                if (feature.fill && part.ring && ((p.y > y) != (q.y > y)) && x < p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y))
                    inside = !inside;
            }
        }
        // Judged only after all parts, since each ring flips the same flag: a point in a hole
        // crosses the outer ring and the hole's ring and ends up outside.
        if (inside)
            return *it;
    }
    return std::nullopt;
}
