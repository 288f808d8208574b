#include "penfile/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "penfile/linepass.h"
#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/passstream.h"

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

// Far from any window, yet with room for every offset a code can add without overflowing.
constexpr int kCoordinateLimit = std::numeric_limits<int>::max() / 4;
int Bounded(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// The nearest pixel, halves upwards. Without a library call to floor: this runs for every point.
int DevicePixel(double v)
{
    if (!(v > -kCoordinateLimit))
        return v == v ? -kCoordinateLimit : 0;
    if (v >= kCoordinateLimit)
        return kCoordinateLimit;
    const double r = v + 0.5;
    const int i = static_cast<int>(r);
    return i - (r < i ? 1 : 0);
}
POINT DevicePoint(PathPoint p) { return {DevicePixel(p.x), DevicePixel(p.y)}; }

// One pass drawn: the consumer of its stream that turns the events into device calls. Units
// along the line and offsets from it become device points through the path, scale device
// pixels to the unit.
class CPassPainter : public PassStreamEvents {
public:
    // Along the straight line from x0 to x1 at height y, one unit to the pixel.
    CPassPainter(CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth)
        : m_straight(x0, y, static_cast<double>(x1) - x0), m_path(m_straight), m_scale(1), m_dc(dc), m_cache(cache),
          m_end(m_straight.Length()), m_userColor(userColor), m_userWidth(userWidth), m_color(userColor),
          m_width(userWidth), m_fill(userColor)
    {
    }
    CPassPainter(CDC* dc, const ILinePath& path, int scale, CPenCache& cache, COLORREF userColor, int userWidth)
        : m_straight(0, 0, 0), m_path(path), m_scale(scale), m_dc(dc), m_cache(cache), m_end(path.Length() / scale),
          m_userColor(userColor), m_userWidth(userWidth), m_color(userColor), m_width(userWidth), m_fill(userColor)
    {
    }

    void Run(std::span<const std::uint8_t> pass) { CPassWalk<CPassPainter>(pass, m_end, *this).Run(); }

    // ---- The events ----

    void Piece(const PassOp&, double, double to)
    {
        Pen();
        m_device.clear();
        AppendBends({m_at, 0}, {to, 0}, m_device);
        for (const POINT& p : m_device)
            m_dc->LineTo(p);
        m_dc->LineTo(Device({to, 0}));
        m_at = to;
    }
    void Move(const PassOp&, double, double to) { MoveAlong(to); }

    void Tick(const PassOp& op, double at)
    {
        Pen();
        const TickFrame f = TickAt(at);
        m_dc->MoveTo(TickPoint(f, 0, op.above));
        m_dc->LineTo(TickPoint(f, 0, -op.below));
        m_dc->MoveTo(TickPoint(f, 0, 0));
        m_at = at;
    }

    // dir 1 opens the angle forwards ('<'), -1 backwards ('>', the point reflection of '<').
    void AngleTick(const PassOp& op, double at, int dir)
    {
        Pen();
        const TickFrame f = TickAt(at);
        m_dc->MoveTo(TickPoint(f, dir * op.above, dir * op.above));
        m_dc->LineTo(TickPoint(f, 0, 0));
        m_dc->LineTo(TickPoint(f, dir * op.below, -dir * op.below));
        m_dc->MoveTo(TickPoint(f, 0, 0));
        m_at = at;
    }

    void Pen(const PassOp&, const PenState& pen)
    {
        m_color = pen.ColorFor(m_userColor);
        m_width = pen.WidthFor(m_userWidth);
    }
    void Brush(const PassOp&, const FillState& fill)
    {
        m_fill = fill.kind == FillState::Own ? fill.color : fill.kind == FillState::User ? m_userColor : kNoColor;
    }

    void Polygon(const PassGroup& g)
    {
        Pen();
        m_cache.SelectBrush(m_dc, m_fill);
        DeviceOutline(g.points, true);
        m_dc->Polygon(m_device.data(), static_cast<int>(m_device.size()));
        MoveAlong(g.end);
    }
    void Polyline(const PassGroup& g)
    {
        Pen();
        DeviceOutline(g.points, false);
        m_dc->Polyline(m_device.data(), static_cast<int>(m_device.size()));
        MoveAlong(g.end);
    }

    bool Stopped() const { return m_dc->BudgetSpent(); }

private:
    POINT Device(PassPoint p) const { return DevicePoint(m_path.PointAt(p.along * m_scale, p.above * m_scale)); }
    // A pen of width 0 or 1 is one pixel; magnified it is as wide as a unit.
    int DeviceWidth() const { return m_scale == 1 ? m_width : std::max(m_width, 1) * m_scale; }
    void Pen() { m_cache.SelectPen(m_dc, m_color, DeviceWidth()); }

    // Appends the device points where the piece from a to b bends with the line.
    void AppendBends(PassPoint a, PassPoint b, std::vector<POINT>& out)
    {
        if (!m_hasBends)
            return;
        m_bends.clear();
        m_path.AppendBends(a.along * m_scale, a.above * m_scale, b.along * m_scale, b.above * m_scale, m_bends);
        for (const PathPoint& p : m_bends)
            out.push_back(DevicePoint(p));
    }

    // After a group too, so a straight piece after it starts from the running point, not from a far corner.
    void MoveAlong(double to)
    {
        m_dc->MoveTo(Device({to, 0}));
        m_at = to;
    }

    // A tick stands across the segment under it, whatever the bends nearby.
    struct TickFrame {
        PathPoint at;
        double alongX, alongY;   // one unit along the segment
        double aboveX, aboveY;   // one unit to its left
    };
    TickFrame TickAt(double along) const
    {
        const PathFrame f = m_path.FrameAt(along * m_scale);
        const double s = m_scale;
        return {f.at, f.dx * s, f.dy * s, f.dy * s, -f.dx * s};
    }
    POINT TickPoint(const TickFrame& f, double along, double above) const
    {
        return DevicePoint({f.at.x + along * f.alongX + above * f.aboveX, f.at.y + along * f.alongY + above * f.aboveY});
    }

    // The group's points on the device, every edge bent with the line.
    void DeviceOutline(std::span<const PassPoint> points, bool closed)
    {
        const std::size_t count = points.size();
        m_device.clear();
        for (std::size_t i = 0; i < count; ++i) {
            m_device.push_back(Device(points[i]));
            if (i + 1 < count || closed)
                AppendBends(points[i], points[(i + 1) % count], m_device);
        }
    }

    const CStraightPath m_straight;   // the path of the straight constructor
    const ILinePath& m_path;
    const bool m_hasBends = m_path.HasBends();
    const int m_scale;
    CDC* m_dc;
    CPenCache& m_cache;
    double m_at = 0;   // where the context's current position lies on the line
    const double m_end;
    const COLORREF m_userColor;
    const int m_userWidth;
    COLORREF m_color;
    int m_width;
    COLORREF m_fill;
    std::vector<POINT> m_device;     // device points of the piece or group being drawn
    std::vector<PathPoint> m_bends;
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

void DrawLineStyleAlong(const CLineStyle& style, CDC* dc, const ILinePath& path, int scale, COLORREF userColor,
                        int userWidth)
{
    if (!dc)
        return;
    scale = std::clamp(scale, 1, kMaxRenderScale);
    CPenCache cache;
    for (const auto& pass : style) {
        dc->MoveTo(DevicePoint(path.PointAt(0, 0)));
        if (path.Length() > 0)
            CPassPainter(dc, path, scale, cache, userColor, userWidth).Run(*pass);
    }
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(BLACK_BRUSH);
}
