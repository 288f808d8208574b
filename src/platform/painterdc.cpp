#include "platform/painterdc.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QPaintEngine>
#include <QPen>

// The painter strokes round ends and joins through curves, several times slower than plain
// lines. GDI's wide pen is every piece widened with a disc at each end, so we draw it that way:
// up to 3 pixels the disc covers the same pixels as a square end; wider pieces are drawn flat
// and get a stamped disc at each end. Very wide pens are left to the painter's round ends.
namespace {

enum class Ends { Thin, Square, Disc, Round };

constexpr int kSquareEndsMaxWidth = 3;
constexpr int kDiscEndsMaxWidth = 32;

// A batch reaches the painter once it holds this many lines, and rectangles are filled once this
// many wait: a line style may draw millions of pieces with one pen, and memory must not grow with
// them. Same-coloured opaque pixels come out the same in any grouping; a multiple of 16 keeps the
// groups the painter strokes wide lines in.
constexpr std::size_t kMaxBatchedLines = 4096;
constexpr std::size_t kMaxPendingRects = 16384;

Ends EndsOf(const CDC::Pen& pen)
{
    if (pen.width <= 1)
        return Ends::Thin;
    if (pen.width <= kSquareEndsMaxWidth)
        return Ends::Square;
    return pen.width <= kDiscEndsMaxWidth ? Ends::Disc : Ends::Round;
}

// A line of width w covers, across it, the pixels from p - w/2 to p - w/2 + w - 1; its end disc
// covers the same square's pixels whose centres lie within w/2 of the square's centre.
QPoint DiscOrigin(QPoint p, int width) { return QPoint(p.x() - width / 2, p.y() - width / 2); }

// The pixels a line along an axis covers, as one rectangle (filling rectangles is several times
// cheaper than drawing lines); nothing for a slanted line. An empty rectangle when the line
// covers no pixel. Wide bands cover what the painter's own lines of those ends cover.
std::optional<QRect> AxisBand(const QLine& line, int width, Ends ends)
{
    const bool horizontal = line.y1() == line.y2();
    if (!horizontal && line.x1() != line.x2())
        return std::nullopt;
    const int a = horizontal ? std::min(line.x1(), line.x2()) : std::min(line.y1(), line.y2());
    const int b = horizontal ? std::max(line.x1(), line.x2()) : std::max(line.y1(), line.y2());
    const int across = horizontal ? line.y1() : line.x1();
    int from = a;
    int to = b - 1;
    if (ends == Ends::Thin) {
        // As in GDI: from the start point on, without the end point, in either direction.
        const int start = horizontal ? line.x1() : line.y1();
        const int end = horizontal ? line.x2() : line.y2();
        if (start == end)
            return QRect();
        from = start < end ? start : end + 1;
        to = start < end ? end - 1 : start;
    } else if (ends == Ends::Square) {
        from = a - width / 2;
        to = b + (width - 1) / 2;
    }
    const int thickness = ends == Ends::Thin ? 1 : width;
    const int first = ends == Ends::Thin ? across : across - width / 2;
    const int last = first + thickness - 1;
    return horizontal ? QRect(QPoint(from, first), QPoint(to, last)) : QRect(QPoint(first, from), QPoint(last, to));
}

// The pixels of a thin slanted line the way the straight ones are drawn: from the start point on,
// without the end point, whichever way it runs (the painter leaves out the right-hand end
// instead). One rectangle per run of pixels along the major axis.
void AppendThinSlantedLine(const QLine& line, std::vector<QRect>& out)
{
    const int dx = line.x2() - line.x1();
    const int dy = line.y2() - line.y1();
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const QPoint start = line.p1();
    const auto pixel = [&](int i, int m) {
        return xMajor ? QPoint(start.x() + i * majorStep, start.y() + m * minorStep)
                      : QPoint(start.x() + m * minorStep, start.y() + i * majorStep);
    };
    int runStart = 0;
    int runMinor = 0;
    for (int i = 1; i <= major; ++i) {
        // The minor coordinate rounded to the nearest pixel, halves away from the start.
        const int m = i < major ? static_cast<int>((2LL * i * minor + major) / (2LL * major)) : -1;
        if (m == runMinor)
            continue;
        const QPoint a = pixel(runStart, runMinor);
        const QPoint b = pixel(i - 1, runMinor);
        out.emplace_back(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        runStart = i;
        runMinor = m;
    }
}

// The rectangle the points outline when they run once around it along its sides, with no step
// back and no empty edge (points in between on a side are fine); nothing for any other shape, an
// empty rectangle included. Corners are points of the outline, so right and bottom are the far
// sides themselves.
std::optional<QRect> AxisRectangle(const std::vector<QPoint>& points)
{
    const std::size_t n = points.size();
    if (n < 4)
        return std::nullopt;
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    if (left == right || top == bottom)
        return std::nullopt;
    int turns = 0;
    QPoint before = points[n - 1] - points[n - 2];
    for (std::size_t i = 0; i < n; ++i) {
        const QPoint from = points[i == 0 ? n - 1 : i - 1];
        const QPoint to = points[i];
        const QPoint step = to - from;
        const bool alongTopOrBottom = step.y() == 0 && step.x() != 0 && (to.y() == top || to.y() == bottom);
        const bool alongLeftOrRight = step.x() == 0 && step.y() != 0 && (to.x() == left || to.x() == right);
        if (!alongTopOrBottom && !alongLeftOrRight)
            return std::nullopt;
        if (QPoint::dotProduct(step, before) < 0)
            return std::nullopt;
        turns += QPoint::dotProduct(step, before) == 0;
        before = step;
    }
    if (turns != 4)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The pixels of a disc of the given width as rectangles, one per run of equal rows, relative to
// the disc's top left: filled along with the bands, they cost next to nothing.
std::vector<QRect> DiscRects(int width)
{
    std::vector<QRect> rects;
    const double r = width / 2.0;
    for (int y = 0; y < width; ++y) {
        const double dy = y + 0.5 - r;
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - r;
            if (dx * dx + dy * dy <= r * r) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        if (!rects.empty() && rects.back().left() == first && rects.back().right() == last &&
            rects.back().bottom() == y - 1)
            rects.back().setBottom(y);
        else
            rects.emplace_back(QPoint(first, y), QPoint(last, y));
    }
    return rects;
}

} // namespace

CPainterDC::CPainterDC(QPainter& painter) : m_painter(painter)
{
    SetDrawingBudget(dynamic_cast<CDrawingBudget*>(painter.device()));
}

CPainterDC::~CPainterDC() { Flush(); }

void CPainterDC::SetLineBatching(bool on)
{
    if (!on)
        Flush();
    m_batching = on;
}

void CPainterDC::Flush()
{
    if (m_lines.empty())
        return;
    StrokeLines(m_lines.data(), static_cast<int>(m_lines.size()), m_linesPen);
    m_lines.clear();
}

void CPainterDC::ApplyPen(const Pen& pen)
{
    if (pen == m_appliedPen)
        return;
    m_appliedPen = pen;
    if (pen.null) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    QPen qpen(ToQColor(pen.color));
    qpen.setWidth(pen.width);
    switch (EndsOf(pen)) {
    case Ends::Thin:
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
        break;
    case Ends::Square: qpen.setCapStyle(Qt::SquareCap); break;
    case Ends::Disc: qpen.setCapStyle(Qt::FlatCap); break;
    case Ends::Round:
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    m_painter.setPen(qpen);
}

const std::vector<QRect>& CPainterDC::DiscOf(int width)
{
    const std::size_t index = static_cast<std::size_t>(width);
    if (m_discs.size() <= index)
        m_discs.resize(index + 1);
    if (m_discs[index].empty())
        m_discs[index] = DiscRects(width);
    return m_discs[index];
}

void CPainterDC::ApplyBrush(const Brush& brush)
{
    if (m_brushApplied && brush == m_appliedBrush)
        return;
    m_brushApplied = true;
    m_appliedBrush = brush;
    if (brush.hollow)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(ToQColor(brush.color));
}

void CPainterDC::FillRects(std::span<const QRect> rects, COLORREF color)
{
    if (rects.empty() || FillRectsInImage(rects, color))
        return;
    ApplyPen(Pen{0, 0, true});
    ApplyBrush(Brush{color, false});
    m_painter.drawRects(rects.data(), static_cast<int>(rects.size()));
}

void CPainterDC::SetClipRect(const QRect& rect)
{
    Flush();
    m_painter.setClipRect(rect);
    m_target.reset();
}

void CPainterDC::SetClipRegion(const QRegion& region)
{
    Flush();
    m_painter.setClipRegion(region);
    m_target.reset();
}

const CPainterDC::ImageTarget& CPainterDC::Target()
{
    if (m_target)
        return *m_target;
    // Spelled out: clang will not default-construct a nested aggregate inside its own class here.
    m_target.emplace(ImageTarget{nullptr, {}});
    QPaintDevice* device = m_painter.device();
    if (!device || device->devType() != QInternal::Image)
        return *m_target;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return *m_target;
    // Writing into a shared image would detach it from the painter's buffer.
    if (!image->isDetached() || !m_painter.deviceTransform().isIdentity() ||
        m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0)
        return *m_target;
    QRegion clip(image->rect());
    if (m_painter.hasClipping())
        clip &= m_painter.clipRegion();
    m_target->image = image;
    m_target->clip.assign(clip.begin(), clip.end());
    return *m_target;
}

bool CPainterDC::FillRectsInImage(std::span<const QRect> rects, COLORREF color)
{
    const ImageTarget& target = Target();
    if (!target.image)
        return false;
    const quint32 pixel = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    uchar* const bits = target.image->bits();
    const qsizetype stride = target.image->bytesPerLine();
    for (const QRect& clip : target.clip)
        for (const QRect& rect : rects) {
            const int left = std::max(rect.left(), clip.left());
            const int right = std::min(rect.right(), clip.right());
            const int top = std::max(rect.top(), clip.top());
            const int bottom = std::min(rect.bottom(), clip.bottom());
            if (left > right)
                continue;
            for (int y = top; y <= bottom; ++y) {
                auto* row = reinterpret_cast<quint32*>(bits + y * stride);
                std::fill(row + left, row + right + 1, pixel);
            }
        }
    return true;
}

void CPainterDC::StrokeLines(const QLine* lines, int count, const Pen& pen)
{
    const Ends ends = EndsOf(pen);
    if (ends == Ends::Round) {
        ApplyPen(pen);
        m_painter.drawLines(lines, count);
        return;
    }
    // Each end of a wide line is a disc of rectangles, paid for on top of the line.
    if (ends == Ends::Disc && DrawingBudget()
        && !DrawingBudget()->Spend(std::int64_t{count} * 2 * static_cast<std::int64_t>(DiscOf(pen.width).size())))
        return;
    m_bands.clear();
    m_slanted.clear();
    // On pixels thin slanted lines follow the rule of the straight ones; elsewhere (SVG) they
    // stay lines.
    const bool thinAsPixels = ends == Ends::Thin && m_painter.paintEngine()
        && m_painter.paintEngine()->type() == QPaintEngine::Raster;
    for (int i = 0; i < count; ++i) {
        if (m_bands.size() >= kMaxPendingRects) {
            FillRects(m_bands, pen.color);
            m_bands.clear();
        }
        if (const auto band = AxisBand(lines[i], pen.width, ends)) {
            if (!band->isEmpty())
                m_bands.push_back(*band);
        } else if (thinAsPixels) {
            AppendThinSlantedLine(lines[i], m_bands);
        } else {
            m_slanted.push_back(lines[i]);
        }
    }
    // The discs are of the lines' own colour, so they can go with the bands before the slanted
    // lines: the pixels come out the same in any order.
    if (ends == Ends::Disc) {
        const std::vector<QRect>& disc = DiscOf(pen.width);
        for (int i = 0; i < count; ++i)
            for (const QPoint end : {lines[i].p1(), lines[i].p2()}) {
                const QPoint origin = DiscOrigin(end, pen.width);
                for (const QRect& r : disc)
                    m_bands.push_back(r.translated(origin));
            }
    }
    FillRects(m_bands, pen.color);
    if (!m_slanted.empty()) {
        ApplyPen(pen);
        m_painter.drawLines(m_slanted.data(), static_cast<int>(m_slanted.size()));
    }
}

void CPainterDC::StrokeOutline(int count, bool closed, const Pen& pen)
{
    // Batched, the edges join the lines of the same pen that follow.
    std::vector<QLine>& edges = m_batching ? m_lines : m_edges;
    if (m_batching) {
        Flush();
        m_linesPen = pen;
    }
    edges.clear();
    for (int i = 0; i + 1 < count; ++i)
        edges.emplace_back(m_scratch[static_cast<std::size_t>(i)], m_scratch[static_cast<std::size_t>(i + 1)]);
    if (closed)
        edges.emplace_back(m_scratch[static_cast<std::size_t>(count - 1)], m_scratch[0]);
    if (!m_batching)
        StrokeLines(edges.data(), static_cast<int>(edges.size()), pen);
}

void CPainterDC::CopyPoints(const POINT* points, int count)
{
    m_scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_scratch[static_cast<std::size_t>(i)] = ToQPoint(points[i]);
}

void CPainterDC::DoLine(POINT from, POINT to, const Pen& pen)
{
    const QLine line(from.x, from.y, to.x, to.y);
    if (!m_batching) {
        StrokeLines(&line, 1, pen);
        return;
    }
    if (!m_lines.empty() && (!(pen == m_linesPen) || m_lines.size() >= kMaxBatchedLines))
        Flush();
    m_linesPen = pen;
    m_lines.push_back(line);
}

void CPainterDC::DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush)
{
    Flush();
    CopyPoints(points, count);
    const Ends ends = EndsOf(pen);
    if (const auto box = AxisRectangle(m_scratch); box && (pen.null || ends != Ends::Round)) {
        DrawRectangle(*box, pen, brush);
        return;
    }
    if (pen.null || EndsOf(pen) == Ends::Thin || EndsOf(pen) == Ends::Round) {
        ApplyPen(pen);
        ApplyBrush(brush);
        m_painter.drawPolygon(m_scratch.data(), count, Qt::OddEvenFill);
        return;
    }
    if (!brush.hollow) {
        ApplyPen(Pen{0, 0, true});
        ApplyBrush(brush);
        m_painter.drawPolygon(m_scratch.data(), count, Qt::OddEvenFill);
    }
    StrokeOutline(count, true, pen);
}

void CPainterDC::DrawRectangle(const QRect& box, const Pen& pen, const Brush& brush)
{
    // The painter fills the pixels inside the outline; a thin outline covers all four sides.
    const QPoint a = box.topLeft();
    const QPoint b = box.bottomRight();
    if (!brush.hollow) {
        const QRect inside(a, b - QPoint(1, 1));
        FillRects({&inside, 1}, brush.color);
    }
    if (pen.null)
        return;
    if (EndsOf(pen) != Ends::Thin) {
        StrokeOutline(static_cast<int>(m_scratch.size()), true, pen);
        return;
    }
    const QRect sides[] = {QRect(a, QPoint(b.x(), a.y())), QRect(QPoint(a.x(), b.y()), b),
                           QRect(QPoint(a.x(), a.y() + 1), QPoint(a.x(), b.y() - 1)),
                           QRect(QPoint(b.x(), a.y() + 1), QPoint(b.x(), b.y() - 1))};
    FillRects({sides, b.y() - a.y() > 1 ? 4u : 2u}, pen.color);
}

void CPainterDC::DoPolyline(const POINT* points, int count, const Pen& pen)
{
    Flush();
    CopyPoints(points, count);
    if (EndsOf(pen) == Ends::Thin || EndsOf(pen) == Ends::Round) {
        ApplyPen(pen);
        m_painter.drawPolyline(m_scratch.data(), count);
        return;
    }
    StrokeOutline(count, false, pen);
}

void CPainterDC::DoFillRegion(const CRegion& region, COLORREF color)
{
    Flush();
    // The design canvas fills its cells as regions of many rectangles.
    m_regionRects.clear();
    for (const RECT& r : region.Rects())
        m_regionRects.push_back(ToQRect(r));
    FillRects(m_regionRects, color);
}

void CPainterDC::DoFillRect(const RECT& rect, COLORREF color)
{
    Flush();
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}
