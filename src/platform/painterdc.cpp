#include "platform/painterdc.h"

#include <algorithm>
#include <optional>

#include <QPen>

// The painter strokes round ends and joins through curves, several times slower than plain
// lines. GDI's wide pen is every piece widened with a disc at each end, so we draw it that way:
// up to 3 pixels the disc covers the same pixels as a square end; wider pieces are drawn flat
// and get a stamped disc at each end. Very wide pens are left to the painter's round ends.
namespace {

enum class Ends { Thin, Square, Disc, Round };

constexpr int kSquareEndsMaxWidth = 3;
constexpr int kDiscEndsMaxWidth = 32;
constexpr std::size_t kMaxStamps = 16;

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
QPoint StampOrigin(QPoint p, int width) { return QPoint(p.x() - width / 2, p.y() - width / 2); }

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

QImage MakeDisc(COLORREF color, int width)
{
    QImage disc(width, width, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    const QRgb rgb = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    const double r = width / 2.0;
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - r;
            const double dy = y + 0.5 - r;
            if (dx * dx + dy * dy <= r * r)
                disc.setPixel(x, y, rgb);
        }
    return disc;
}

} // namespace

CPainterDC::CPainterDC(QPainter& painter) : m_painter(painter) {}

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

const QImage& CPainterDC::DiscOf(const Pen& pen)
{
    for (const Stamp& s : m_stamps)
        if (s.color == pen.color && s.width == pen.width)
            return s.image;
    if (m_stamps.size() >= kMaxStamps)
        m_stamps.clear();
    m_stamps.push_back({pen.color, pen.width, MakeDisc(pen.color, pen.width)});
    return m_stamps.back().image;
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

void CPainterDC::StrokeLines(const QLine* lines, int count, const Pen& pen)
{
    const Ends ends = EndsOf(pen);
    if (ends == Ends::Round) {
        ApplyPen(pen);
        m_painter.drawLines(lines, count);
        return;
    }
    m_bands.clear();
    m_slanted.clear();
    for (int i = 0; i < count; ++i) {
        if (const auto band = AxisBand(lines[i], pen.width, ends)) {
            if (!band->isEmpty())
                m_bands.push_back(*band);
        } else {
            m_slanted.push_back(lines[i]);
        }
    }
    if (!m_bands.empty()) {
        ApplyPen(Pen{0, 0, true});
        ApplyBrush(Brush{pen.color, false});
        m_painter.drawRects(m_bands.data(), static_cast<int>(m_bands.size()));
    }
    if (!m_slanted.empty()) {
        ApplyPen(pen);
        m_painter.drawLines(m_slanted.data(), static_cast<int>(m_slanted.size()));
    }
    if (ends != Ends::Disc)
        return;
    const QImage& disc = DiscOf(pen);
    for (int i = 0; i < count; ++i) {
        m_painter.drawImage(StampOrigin(lines[i].p1(), pen.width), disc);
        m_painter.drawImage(StampOrigin(lines[i].p2(), pen.width), disc);
    }
}

void CPainterDC::StrokeOutline(int count, bool closed, const Pen& pen)
{
    m_edges.clear();
    for (int i = 0; i + 1 < count; ++i)
        m_edges.emplace_back(m_scratch[static_cast<std::size_t>(i)], m_scratch[static_cast<std::size_t>(i + 1)]);
    if (closed)
        m_edges.emplace_back(m_scratch[static_cast<std::size_t>(count - 1)], m_scratch[0]);
    StrokeLines(m_edges.data(), static_cast<int>(m_edges.size()), pen);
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
    if (!m_lines.empty() && !(pen == m_linesPen))
        Flush();
    m_linesPen = pen;
    m_lines.push_back(line);
}

void CPainterDC::DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush)
{
    Flush();
    CopyPoints(points, count);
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

void CPainterDC::DoFillRegion(const QRegion& region, COLORREF color)
{
    Flush();
    const QColor c = ToQColor(color);
    for (const QRect& r : region)
        m_painter.fillRect(r, c);
}

void CPainterDC::DoFillRect(const RECT& rect, COLORREF color)
{
    Flush();
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}
