#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/pendocument.h"
#include "penfile/renderer.h"
#include "platform/recordingdc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Points = std::vector<POINT>;
using Kind = CRecordingDC::Kind;

constexpr COLORREF kRed = RGB(255, 0, 0);

CLineStyle StyleOf(std::initializer_list<Bytes> passes)
{
    CLineStyle style;
    for (const Bytes& p : passes)
        style.AddPass(CLinePass(p.begin(), p.end()));
    return style;
}

// A call as its kind and points, which is what bending changes.
struct Drawn {
    Kind kind;
    Points points;
    friend bool operator==(const Drawn&, const Drawn&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Drawn& d)
    {
        static const char* const kNames[] = {"line", "polygon", "polyline", "region", "rect"};
        os << kNames[static_cast<int>(d.kind)];
        for (const POINT& p : d.points)
            os << " " << p.x << "," << p.y;
        return os;
    }
};
Drawn Line(POINT a, POINT b) { return {Kind::Line, {a, b}}; }
Drawn Polygon(Points p) { return {Kind::Polygon, std::move(p)}; }
Drawn Polyline(Points p) { return {Kind::Polyline, std::move(p)}; }

std::vector<Drawn> DrawnBy(const CRecordingDC& dc)
{
    std::vector<Drawn> out;
    for (const auto& c : dc.calls)
        out.push_back({c.kind, c.points});
    return out;
}

std::vector<Drawn> DrawAlong(const Bytes& pass, const std::vector<PathPoint>& points, bool closed, int scale = 1)
{
    const CPolylinePath path(points, closed);
    CRecordingDC dc;
    DrawLineStyleAlong(StyleOf({pass}), &dc, path, scale, kRed, 1);
    return DrawnBy(dc);
}

// Right, then down the screen: a right-angle corner at (10, 0) turning to the traveller's right.
const std::vector<PathPoint> kCorner = {{0, 0}, {10, 0}, {10, 10}};
const std::vector<PathPoint> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct BentCase {
    const char* name;
    Bytes pass;
    std::vector<PathPoint> path;
    bool closed;
    std::vector<Drawn> expected;
};

void PrintTo(const BentCase& c, std::ostream* os) { *os << c.name; }

class BentRendering : public ::testing::TestWithParam<BentCase> {};

} // namespace

TEST_P(BentRendering, DrawsExactlyThese)
{
    const BentCase& c = GetParam();
    EXPECT_EQ(DrawAlong(c.pass, c.path, c.closed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BentRendering,
    ::testing::Values(
        BentCase{"DrawAcrossACornerIsTwoPiecesMeetingThere", {1}, kCorner, false,
                 {Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})}},
        // One running distance over the whole path: the dash from 8 to 13 turns the corner.
        BentCase{"DashPatternRunsOnAcrossTheCorner", {2, 5, 3, 3}, kCorner, false,
                 {Line({0, 0}, {5, 0}), Line({8, 0}, {10, 0}), Line({10, 0}, {10, 3}), Line({10, 6}, {10, 10})}},
        // Going down the screen the traveller's left is to the right: 2 above lands at x 12.
        BentCase{"TickOnTheSecondSegmentStandsAcrossIt", {3, 15, 4, 0x32}, kCorner, false,
                 {Line({12, 5}, {7, 5})}},
        BentCase{"TickOnTheVertexStandsOnTheSegmentStartingThere", {3, 10, 4, 0x11}, kCorner, false,
                 {Line({11, 0}, {9, 0}), Line({11, 10}, {9, 10})}},
        BentCase{"AngleTickTurnsWithItsSegment", {3, 15, 13, 0x22}, kCorner, false,
                 {Line({12, 7}, {10, 5}), Line({10, 5}, {8, 7})}},
        // Upper edge out round the corner to the mitre point, lower edge back inside it.
        BentCase{"PolygonAcrossTheVertexFollowsBothSegments",
                 {3, 5, 22, 16, 1, 2, 4, 17, 10, 2, 4, 15}, kCorner, false,
                 {Polygon({{5, -2}, {12, -2}, {12, 5}, {8, 5}, {8, 2}, {5, 2}})}},
        BentCase{"PolylineAcrossTheVertexFollowsBothSegments", {3, 6, 18, 1, 2, 19, 8, 2, 15}, kCorner, false,
                 {Polyline({{6, -2}, {12, -2}, {12, 4}})}},
        BentCase{"AboveIsLeftGoingLeft", {18, 1, 3, 19, 10, 3, 15}, {{20, 0}, {0, 0}}, false,
                 {Polyline({{20, 3}, {10, 3}})}},
        BentCase{"AboveIsLeftGoingUp", {4, 0x02, 3, 5, 4, 0x03, 15}, {{0, 20}, {0, 0}}, false,
                 {Line({-2, 20}, {0, 20}), Line({-3, 15}, {0, 15})}},
        // Past the end an open line runs straight on: the last polygon reaches beyond it.
        BentCase{"OpenLineRunsOnBeyondItsEnd", {3, 16, 22, 16, 1, 1, 2, 17, 8, 1, 2}, kCorner, false,
                 {Polygon({{11, 6}, {11, 14}, {9, 14}, {9, 6}})}},
        BentCase{"RingDrawnToEndClosesAtItsStart", {1}, kSquare, true,
                 {Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10}), Line({10, 10}, {0, 10}), Line({0, 10}, {0, 0})}},
        // From 36 on the closing side round the start to 44 = 4 on the first side.
        BentCase{"RingPatternRunsOnAcrossItsStart", {3, 36, 18, 1, 0, 19, 8, 0}, kSquare, true,
                 {Polyline({{0, 4}, {0, 0}, {4, 0}})}}),
    [](const ::testing::TestParamInfo<BentCase>& info) { return std::string(info.param.name); });

namespace {

std::vector<std::uint8_t> SampleFile()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/res/samples/sample.pen", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(BentRenderingPaths, TwoPointPolylineDrawsWhatTheStraightLineDraws)
{
    CPenDocument doc;
    doc.Load(SampleFile());
    ASSERT_GT(doc.LineStyleCount(), 10);
    for (int i = 0; i < doc.LineStyleCount(); ++i) {
        const CLineStyle& style = *doc.LineStyleAt(i);
        CRecordingDC straight;
        style.Draw(&straight, 5, 395, 17, kRed, 2);
        CRecordingDC along;
        const PathPoint ends[] = {{5, 17}, {395, 17}};
        DrawLineStyleAlong(style, &along, CPolylinePath(ends, false), 1, kRed, 2);
        EXPECT_EQ(DrawnBy(along), DrawnBy(straight)) << "line style " << i;
        EXPECT_EQ(along.PensCreated(), straight.PensCreated());
    }
}

TEST(BentRenderingPaths, LargerScalesKeepTheFractionsOfBentPoints)
{
    // A tick 3 units along a line at 30 degrees: at 4 pixels to the unit its foot lies at
    // 12 cos 30 = 10.39, not at four times the rounded 2.6.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const std::vector<PathPoint> slope = {{0, 0}, {400 * c, -400 * s}};
    const auto drawn = DrawAlong({3, 3, 4, 0x00, 15}, slope, false, 4);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points[1], (POINT{10, -6}));
    const auto once = DrawAlong({3, 3, 4, 0x00, 15}, slope, false, 1);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].points[1], (POINT{3, -1}));
}

TEST(BentRenderingPaths, ScaleMagnifiesLengthsOffsetsAndPens)
{
    struct Case {
        int userWidth, scale, penWidth;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{0, 3, 3}, Case{1, 3, 3}, Case{2, 3, 6}}) {
        CRecordingDC dc;
        const CStraightPath path(10, 20, 60);
        DrawLineStyleAlong(StyleOf({{2, 5, 3, 5, 4, 0x21}}), &dc, path, c.scale, kRed, c.userWidth);
        const auto lines = dc.Of(Kind::Line);
        ASSERT_GE(lines.size(), 2u);
        const int u = c.scale;
        EXPECT_EQ(lines[0].points, (Points{{10, 20}, {10 + 5 * u, 20}}));
        EXPECT_EQ(lines[1].points, (Points{{10 + 10 * u, 20 - u}, {10 + 10 * u, 20 + 2 * u}}));
        EXPECT_EQ(lines[0].pen.width, c.penWidth) << c.userWidth << " at " << c.scale;
    }
}

TEST(BentRenderingPaths, SharpCornersDrawOffsetPointsInToTwiceTheOffset)
{
    // Zigzag with 30-degree corners: the exact mitre would lie almost four offsets out.
    const double rise = std::tan(75 * M_PI / 180) * 10;
    const std::vector<PathPoint> zigzag = {{0, 0}, {10, -rise}, {20, 0}};
    const CPolylinePath path(zigzag, false);
    const double corner = path.Length() / 2;
    for (const double v : {-3.0, 3.0}) {
        const PathPoint p = path.PointAt(corner, v);
        EXPECT_NEAR(std::hypot(p.x - 10, p.y + rise), 2 * std::abs(v), 1e-9);
    }
    // A right angle keeps its exact mitre: the corner of the offset lines.
    const CPolylinePath right(kCorner, false);
    EXPECT_EQ(right.PointAt(10, 2), (PathPoint{12, -2}));
    EXPECT_EQ(right.PointAt(10, -2), (PathPoint{8, 2}));
}

TEST(BentRenderingPaths, DegeneratePathsDrawNothingAndTinyRingsEnd)
{
    for (const std::vector<PathPoint>& points :
         {std::vector<PathPoint>{}, std::vector<PathPoint>{{5, 5}}, std::vector<PathPoint>{{5, 5}, {5.001, 5}}}) {
        const CPolylinePath path(points, false);
        EXPECT_EQ(path.Length(), 0);
        CRecordingDC dc;
        DrawLineStyleAlong(StyleOf({{1}, {3, 2, 4, 0x11}}), &dc, path, 2, kRed, 1);
        EXPECT_TRUE(dc.calls.empty());
        EXPECT_EQ(dc.LiveObjectCount(), 0);
    }
    // A ring a tenth of a pixel round under a polygon 255 units long: it ends, bent a bounded
    // number of times.
    const std::vector<PathPoint> tiny = {{0, 0}, {0.05, 0}, {0.05, 0.05}};
    CRecordingDC dc;
    DrawLineStyleAlong(StyleOf({{16, 1, 2, 4, 17, 255, 2, 4}}), &dc, CPolylinePath(tiny, true), 8, kRed, 1);
    const auto polygons = dc.Of(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_LE(polygons[0].points.size(), 4u + 2 * (std::size_t{1} << 18));
}
