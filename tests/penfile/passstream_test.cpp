// The stream of a pass played against what the renderer draws: every piece, tick, polygon and
// polyline of the stream is one drawing call of the renderer, in the same order, at the places
// the stream names and with the pen and brush its changes ask for, and nothing else is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/passstream.h"
#include "penfile/pendocument.h"
#include "penfile/renderer.h"
#include "platform/recordingdc.h"

static void PrintTo(const POINT& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = CRecordingDC::Kind;

constexpr COLORREF kRed = RGB(255, 0, 0);

struct Expected {
    Kind kind;
    std::vector<POINT> points;
    COLORREF penColor;
    int penWidth;
    bool hollow = false;
    COLORREF brushColor = 0;
};

int Pixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// What the stream says must be drawn, worked out from its events alone: a straight piece from
// where the last drawing left the line to its end, bent where the path bends; ticks across the
// segment under them; groups through their points.
class CExpectedCalls : public PassStreamEvents {
public:
    CExpectedCalls(const ILinePath& path, int scale, COLORREF userColor, int userWidth)
        : m_path(path),
          m_scale(scale),
          m_userColor(userColor),
          m_userWidth(userWidth)
    {
    }

    std::vector<Expected> calls;

    void Piece(const PassOp&, double, double to)
    {
        std::vector<PathPoint> bends;
        if (m_path.HasBends())
            m_path.AppendBends(m_at * m_scale, 0, to * m_scale, 0, bends);
        POINT from = Device(m_at, 0);
        for (const PathPoint& b : bends) {
            const POINT p{Pixel(b.x), Pixel(b.y)};
            Line(from, p);
            from = p;
        }
        Line(from, Device(to, 0));
        m_at = to;
    }
    void Move(const PassOp&, double, double to) { m_at = to; }
    void Tick(const PassOp& op, double at)
    {
        Line(Across(at, 0, op.above), Across(at, 0, -op.below));
        m_at = at;
    }
    void AngleTick(const PassOp& op, double at, int dir)
    {
        Line(Across(at, dir * op.above, dir * op.above), Across(at, 0, 0));
        Line(Across(at, 0, 0), Across(at, dir * op.below, -dir * op.below));
        m_at = at;
    }
    void Pen(const PassOp&, const PenState& pen) { m_pen = pen; }
    void Brush(const PassOp&, const FillState& fill) { m_fill = fill; }
    void Polygon(const PassGroup& g) { Group(Kind::Polygon, g, true); }
    void Polyline(const PassGroup& g) { Group(Kind::Polyline, g, false); }

private:
    POINT Device(double along, double above) const
    {
        const PathPoint p = m_path.PointAt(along * m_scale, above * m_scale);
        return {Pixel(p.x), Pixel(p.y)};
    }
    POINT Across(double at, double along, double above) const
    {
        const PathFrame f = m_path.FrameAt(at * m_scale);
        const double s = m_scale;
        return {Pixel(f.at.x + along * (f.dx * s) + above * (f.dy * s)),
                Pixel(f.at.y + along * (f.dy * s) + above * (-f.dx * s))};
    }
    COLORREF PenColor() const { return m_pen.ColorFor(m_userColor); }
    int PenWidth() const
    {
        const int w = m_pen.WidthFor(m_userWidth);
        return m_scale == 1 ? w : std::max(w, 1) * m_scale;
    }
    void Line(POINT a, POINT b) { calls.push_back({Kind::Line, {a, b}, PenColor(), PenWidth()}); }
    void Group(Kind kind, const PassGroup& g, bool closed)
    {
        Expected e{kind, {}, PenColor(), PenWidth()};
        for (std::size_t i = 0; i < g.points.size(); ++i) {
            e.points.push_back(Device(g.points[i].along, g.points[i].above));
            if (!m_path.HasBends() || (i + 1 == g.points.size() && !closed))
                continue;
            const PassPoint& n = g.points[(i + 1) % g.points.size()];
            std::vector<PathPoint> bends;
            m_path.AppendBends(g.points[i].along * m_scale, g.points[i].above * m_scale, n.along * m_scale,
                               n.above * m_scale, bends);
            for (const PathPoint& b : bends)
                e.points.push_back({Pixel(b.x), Pixel(b.y)});
        }
        e.hollow = m_fill.kind == FillState::None;
        e.brushColor = m_fill.kind == FillState::Own ? m_fill.color : m_userColor;
        calls.push_back(e);
        m_at = g.end;
    }

    const ILinePath& m_path;
    const int m_scale;
    const COLORREF m_userColor;
    const int m_userWidth;
    double m_at = 0;
    PenState m_pen{};
    FillState m_fill;
};

// The stock white pen stands in for a thin white one; a black or white brush is a stock one.
void ExpectSameCall(const CRecordingDC::Call& got, const Expected& want)
{
    ASSERT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.pen.color, want.penColor);
    if (!(want.penColor == RGB(255, 255, 255) && want.penWidth <= 1)) {
        EXPECT_EQ(got.pen.width, want.penWidth);
    }
    if (got.kind == Kind::Polygon) {
        EXPECT_EQ(got.brush.hollow, want.hollow);
        if (!want.hollow) {
            EXPECT_EQ(got.brush.color, want.brushColor);
        }
    }
}

void ExpectStreamDrawn(const Bytes& pass, const ILinePath& path, int scale, COLORREF userColor, int userWidth,
                       const CRecordingDC& dc)
{
    CExpectedCalls expected(path, scale, userColor, userWidth);
    if (path.Length() > 0)
        CPassWalk<CExpectedCalls>(pass, path.Length() / scale, expected).Run();
    ASSERT_EQ(dc.calls.size(), expected.calls.size());
    for (std::size_t i = 0; i < dc.calls.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameCall(dc.calls[i], expected.calls[i]);
    }
}

std::vector<Bytes> SamplePasses()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/res/samples/sample.pen", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CPenDocument doc;
    doc.Load(bytes);
    std::vector<Bytes> passes;
    for (int i = 0; i < doc.LineStyleCount(); ++i)
        for (const auto& p : *doc.LineStyleAt(i))
            passes.emplace_back(p->begin(), p->end());
    return passes;
}

// Passes a loaded file cannot hold, beside the sample file's: what the renderer still draws.
const std::vector<Bytes> kOddPasses = {
    {},
    {1},
    {2, 5, 3, 5},
    {5, 2, 5, 3, 5},
    {2, 10, 5, 2, 3, 3, 3},
    {23, 6, 4, 0x22, 3, 6, 4, 0x22},
    {9, 11, 3, 2, 10},
    {3, 10, 4, 0x31, 4, 0x05},
    {22, 16, 1, 2, 4, 17, 10, 2, 4},
    {20, 0, 0, 255, 16, 2, 3, 5, 17, 4, 3, 5, 17, 4, 3, 5},
    {18, 2, 0xFC, 19, 10, 6, 19, 3, 0, 3, 4},
    {7, 255, 255, 255, 6, 1, 2, 4, 3, 4, 6, 0, 2, 4, 12, 0, 3, 2},
    {13, 0x21, 3, 7, 14, 0x21, 3, 7, 24, 9},
    // A group left open by the next Begin, and members outside any group.
    {16, 2, 1, 2, 17, 3, 1, 2, 18, 1, 0, 19, 4, 2, 17, 5, 0, 0, 2, 6},
    // A Draw while a group is open starts where the group began.
    {16, 2, 1, 2, 17, 3, 1, 2, 2, 6, 17, 4, 1, 2, 3, 2},
    // Bytes that are no codes and an incomplete last code.
    {0, 99, 2, 4, 3, 4, 7, 1, 2},
    {10, 3, 11, 9, 12, 4, 2, 6, 3, 1, 8, 21, 16, 1, 0, 3, 17, 2, 0, 3},
};

const std::vector<int> kLengths = {1, 2, 7, 23, 50, 64, 99, 160, 333};

}   // namespace

TEST(PassStream, IsWhatTheRendererDrawsAlongTheStraightLine)
{
    std::vector<Bytes> passes = SamplePasses();
    ASSERT_FALSE(passes.empty());
    passes.insert(passes.end(), kOddPasses.begin(), kOddPasses.end());
    for (const Bytes& pass : passes) {
        for (const int length : kLengths) {
            for (const int userWidth : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "pass of " << pass.size() << " bytes [" << (pass.empty() ? 0 : pass[0])
                             << "...], length " << length << ", user width " << userWidth);
                CLineStyle style;
                style.AddPass(CLinePass(pass.begin(), pass.end()));
                CRecordingDC dc;
                style.Draw(&dc, 7, 7 + length, 30, kRed, userWidth);
                ExpectStreamDrawn(pass, CStraightPath(7, 30, length), 1, kRed, userWidth, dc);
            }
        }
    }
}

TEST(PassStream, IsWhatTheRendererDrawsAlongABentPath)
{
    std::vector<Bytes> passes = SamplePasses();
    passes.insert(passes.end(), kOddPasses.begin(), kOddPasses.end());
    // A zigzag whose legs give the table's lengths at scale 1, and at scale 3 a third of them.
    for (const int length : kLengths) {
        std::vector<PathPoint> points = {{0, 0}};
        for (double done = 0; done < length;) {
            const double leg = std::min(17.0, length - done);
            const PathPoint& last = points.back();
            points.push_back({last.x + leg * 0.6, last.y + (points.size() % 2 ? 0.8 : -0.8) * leg});
            done += leg;
        }
        const CPolylinePath path(points, false);
        for (const int scale : {1, 3}) {
            for (const Bytes& pass : passes) {
                SCOPED_TRACE(testing::Message()
                             << "pass of " << pass.size() << " bytes, length " << length << ", scale " << scale);
                CLineStyle style;
                style.AddPass(CLinePass(pass.begin(), pass.end()));
                CRecordingDC dc;
                DrawLineStyleAlong(style, &dc, path, scale, kRed, 2);
                ExpectStreamDrawn(pass, path, scale, kRed, 2, dc);
            }
        }
    }
}
