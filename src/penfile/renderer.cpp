#include "penfile/renderer.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "penfile/linepass.h"
#include "penfile/linestyle.h"
#include "penfile/passcodes.h"

// ---- CPenCache ------------------------------------------------------------------------------

CPenCache::~CPenCache()
{
    if (!m_dc)
        return;
    Release(m_pen, BLACK_PEN);
    Release(m_brush, BLACK_BRUSH);
}

void CPenCache::Release(HGDIOBJ& held, HGDIOBJ stock)
{
    if (!held)
        return;
    if (m_dc->GetCurrentPenHandle() == held || m_dc->GetCurrentBrushHandle() == held)
        m_dc->SelectStockObject(stock);
    m_dc->DeleteObject(held);
    held = 0;
}

void CPenCache::SelectPen(CDC* dc, COLORREF color, int width)
{
    if (color == m_penColor && width == m_penWidth)
        return;
    m_penColor = color;
    m_penWidth = width;
    if (color == RGB(255, 255, 255) && width <= 1) {
        dc->SelectStockObject(WHITE_PEN);
        return;
    }
    if (m_pen && m_dc)
        Release(m_pen, BLACK_PEN);
    m_dc = dc;
    m_pen = dc->CreatePen(color, width);
    dc->SelectObject(m_pen);
}

void CPenCache::SelectBrush(CDC* dc, COLORREF color)
{
    if (m_brushSelected && color == m_brushColor)
        return;
    m_brushSelected = true;
    m_brushColor = color;
    if (color == RGB(0, 0, 0)) {
        dc->SelectStockObject(BLACK_BRUSH);
        return;
    }
    if (color == RGB(255, 255, 255)) {
        dc->SelectStockObject(WHITE_BRUSH);
        return;
    }
    if (color == kNoColor) {
        dc->SelectStockObject(HOLLOW_BRUSH);
        return;
    }
    if (m_brush && m_dc)
        Release(m_brush, BLACK_BRUSH);
    m_dc = dc;
    m_brush = dc->CreateSolidBrush(color);
    dc->SelectObject(m_brush);
}

// ---- Executing a pass -----------------------------------------------------------------------

namespace {

int Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }
int TickAbove(std::uint8_t packed) { return packed & 0x0F; }
int TickBelow(std::uint8_t packed) { return packed >> 4; }

// Far from any window, yet with room for every offset a code can add without overflowing.
constexpr int kCoordinateLimit = std::numeric_limits<int>::max() / 4;
int Bounded(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// The state of one pass while it is drawn.
class CPassPainter {
public:
    CPassPainter(CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth)
        : m_dc(dc), m_cache(cache), m_x(x0), m_x1(x1), m_y(y), m_userColor(userColor), m_userWidth(userWidth),
          m_color(userColor), m_width(userWidth), m_fill(userColor)
    {
    }

    void Run(std::span<const std::uint8_t> pass)
    {
        // Each repeated sweep must move the running point forward and stay before the end, so
        // the sweeps end after at most x1 - x0 (+ the 255 a short end code can step back).
        for (;;) {
            const int sweepStart = m_x;
            const std::size_t first = m_loopStart;
            bool ended = false;
            ForEachCode(pass.subspan(first), [&](const PassCodeAt& at) {
                if (ended || m_x > m_x1) {
                    ended = true;
                    return;
                }
                // Operand bytes cut off at the end of the pass are never read: the code is absent.
                if (at.complete)
                    Execute(pass.subspan(first + at.pos, static_cast<std::size_t>(at.size)), first + at.pos);
            });
            if (!(m_x > sweepStart && m_x < m_x1))
                return;
        }
    }

private:
    void Pen() { m_cache.SelectPen(m_dc, m_color, m_width); }
    void LineAlong(int to)
    {
        m_x = to;
        Pen();
        m_dc->LineTo(m_x, m_y);
    }
    void MoveAlong(int to)
    {
        m_x = to;
        m_dc->MoveTo(m_x, m_y);
    }

    void Execute(std::span<const std::uint8_t> c, std::size_t pos)
    {
        switch (c[0]) {
        case PassCode::DrawToEnd: LineAlong(m_x1); break;
        case PassCode::Draw: LineAlong(std::min(m_x + c[1], m_x1)); break;
        case PassCode::Skip: MoveAlong(m_x + c[1]); break;
        case PassCode::TickMark:
            Pen();
            m_dc->MoveTo(m_x, m_y - TickAbove(c[1]));
            m_dc->LineTo(m_x, m_y + TickBelow(c[1]));
            m_dc->MoveTo(m_x, m_y);
            break;
        case PassCode::Loop: m_loopStart = pos + 1; break;
        case PassCode::PenWidthOwn: m_width = c[1]; break;
        case PassCode::PenColorOwn: m_color = RGB(c[1], c[2], c[3]); break;
        case PassCode::PenColorUser: m_color = m_userColor; break;
        case PassCode::PenWidthUser: m_width = m_userWidth; break;
        case PassCode::PenWidthUserPlus: m_width = m_userWidth + c[1]; break;
        case PassCode::LimitWidthMin: m_width = std::max<int>(m_width, c[1]); break;
        case PassCode::LimitWidthMax: m_width = std::min<int>(m_width, c[1]); break;
        case PassCode::AngleTickLeft: AngleTick(TickAbove(c[1]), TickBelow(c[1]), 1); break;
        case PassCode::AngleTickRight: AngleTick(TickAbove(c[1]), TickBelow(c[1]), -1); break;
        case PassCode::SkipToEnd: MoveAlong(m_x1); break;
        case PassCode::PolygonBegin: PolygonBegin(c[1], Signed(c[2]), Signed(c[3])); break;
        case PassCode::PolygonTick: PolygonTick(c[1], Signed(c[2]), Signed(c[3])); break;
        case PassCode::PolylineBegin: PolylineBegin(c[1], Signed(c[2])); break;
        case PassCode::PolylinePoint: PolylinePoint(c[1], Signed(c[2])); break;
        case PassCode::BrushColorOwn: m_fill = RGB(c[1], c[2], c[3]); break;
        case PassCode::BrushColorUser: m_fill = m_userColor; break;
        case PassCode::BrushTransparent: m_fill = kNoColor; break;
        case PassCode::DrawToEndShort: LineAlong(m_x1 - c[1]); break;
        case PassCode::SkipToEndShort: MoveAlong(m_x1 - c[1]); break;
        default: break;   // no pass code: a one-byte code that does nothing
        }
    }

    // dir 1 opens the angle forwards ('<'), -1 backwards ('>', the point reflection of '<').
    void AngleTick(int t, int b, int dir)
    {
        Pen();
        m_dc->MoveTo(m_x + dir * t, m_y - dir * t);
        m_dc->LineTo(m_x, m_y);
        m_dc->LineTo(m_x + dir * b, m_y + dir * b);
        m_dc->MoveTo(m_x, m_y);
    }

    // A group is open from its Begin code until its last member. Members outside an open group
    // (or of a group with no members) are ignored, so no write lands outside the points.
    void StartGroup(std::size_t count, bool isPolygon)
    {
        if (m_points.size() < count)
            m_points.resize(count);
        m_count = count;
        m_index = 0;
        m_polygon = isPolygon;
    }

    void PolygonBegin(int k, int top, int height)
    {
        if (k == 0) {
            m_count = 0;
            return;
        }
        const std::size_t m = 2 * static_cast<std::size_t>(k) + 2;
        StartGroup(m, true);
        m_points[0] = {m_x, m_y - top};
        m_points[m - 1] = {m_x, m_y - top + height};
    }

    void PolygonTick(int dx, int top, int height)
    {
        if (!m_polygon || m_count == 0)
            return;
        const std::size_t m = m_count;
        ++m_index;
        m_x += dx;
        m_points[m_index] = {m_x, m_y - top};
        m_points[m - 1 - m_index] = {m_x, m_y - top + height};
        if (m_index == m / 2 - 1) {
            Pen();
            m_cache.SelectBrush(m_dc, m_fill);
            m_dc->Polygon(m_points.data(), static_cast<int>(m));
            EndGroup();
        }
    }

    void PolylineBegin(int k, int s)
    {
        if (k == 0) {
            m_count = 0;
            return;
        }
        StartGroup(static_cast<std::size_t>(k) + 1, false);
        m_points[0] = {m_x, m_y - s};
    }

    void PolylinePoint(int dx, int s)
    {
        if (m_polygon || m_count == 0)
            return;
        ++m_index;
        m_x += dx;
        m_points[m_index] = {m_x, m_y - s};
        if (m_index == m_count - 1) {
            Pen();
            m_dc->Polyline(m_points.data(), static_cast<int>(m_count));
            EndGroup();
        }
    }

    // A straight piece after the group starts from the running point, not from a far corner.
    void EndGroup()
    {
        m_count = 0;
        m_dc->MoveTo(m_x, m_y);
    }

    CDC* m_dc;
    CPenCache& m_cache;
    int m_x;
    const int m_x1;
    const int m_y;
    const COLORREF m_userColor;
    const int m_userWidth;
    COLORREF m_color;
    int m_width;
    COLORREF m_fill;
    std::size_t m_loopStart = 0;
    // The group being built; the buffer lives for the whole pass and only grows.
    std::vector<POINT> m_points;
    std::size_t m_count = 0;   // 0: no group open
    std::size_t m_index = 0;
    bool m_polygon = false;
};

} // namespace

void DrawPass(const CLinePass& pass, CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth)
{
    if (!dc)
        return;
    x0 = Bounded(x0);
    x1 = Bounded(x1);
    y = Bounded(y);
    dc->MoveTo(x0, y);
    if (x0 >= x1)
        return;
    CPassPainter(dc, x0, x1, y, cache, userColor, userWidth).Run(pass);
}
