#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/renderer.h"
#include "platform/recordingdc.h"

// Readable points in failure messages (found by argument lookup, POINT is global).
static void PrintTo(const POINT& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kY = 20;

// EXPECT_EQ compares whole vectors of these, so the order of drawing counts, and the stream
// operator puts readable coordinates into a failure.
struct Segment {
    int x1, y1, x2, y2;
    friend bool operator==(const Segment&, const Segment&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Segment& s)
    {
        return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
    }
};

CLineStyle StyleOf(std::initializer_list<Bytes> passes)
{
    CLineStyle style;
    for (const Bytes& p : passes)
        style.AddPass(CLinePass(p.begin(), p.end()));
    return style;
}

// Keeps the order in which the lines were drawn; ticks are recorded as lines too and appear among
// the straight pieces.
std::vector<Segment> Segments(const CRecordingDC& dc)
{
    std::vector<Segment> out;
    for (const auto& c : dc.Of(CRecordingDC::Kind::Line))
        out.push_back({c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y});
    return out;
}

// A horizontal piece of the line at kY.
Segment H(int from, int to) { return {from, kY, to, kY}; }
// A vertical tick at x from t above to b below the line.
Segment Tick(int x, int t, int b) { return {x, kY - t, x, kY + b}; }

struct SegmentCase {
    const char* name;
    Bytes pass;
    int x0, x1;
    std::vector<Segment> expected;
};

// Without this, GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class RendererSegments : public ::testing::TestWithParam<SegmentCase> {};

} // namespace

TEST_P(RendererSegments, DrawsExactlyTheseLines)
{
    const SegmentCase& c = GetParam();
    CRecordingDC dc;
    // Codes 23 and 24 measure from the end: with x1 = 60, the pair 23, 6 draws up to 54 and 24, 4
    // skips to 56. A tick exactly on x1 is still drawn, so skips of 10 from x = 10 give ticks at
    // 20, 30 and 40 for x1 = 40 as well as for 45.
    StyleOf({c.pass}).Draw(&dc, c.x0, c.x1, kY, kRed, 1);
    EXPECT_EQ(Segments(dc), c.expected);
}

// In these passes 1 draws to the end, 2 and 3 draw or skip as many pixels as the next byte says,
// and 5 marks where repeats begin. The byte after 4 holds a tick's height above the line in its
// low half and the depth below in its high half: 0x21 is 1 up and 2 down. From 10 to 32, {2, 5, 3,
// 5} draws 10-15 and 20-25, and the third dash is cut to 30-32. A sweep that does not move forward
// is the last one, as it would otherwise repeat forever.
INSTANTIATE_TEST_SUITE_P(
    Passes, RendererSegments,
    ::testing::Values(
        SegmentCase{"EmptyPass", {}, 10, 60, {}},
        SegmentCase{"NarrowItemDrawsNothing", {1}, 60, 60, {}},
        SegmentCase{"ReversedLineDrawsNothing", {1}, 60, 10, {}},
        SegmentCase{"DrawToEndIsSolid", {1}, 10, 60, {H(10, 60)}},
        SegmentCase{"DashesEndAtTheEnd", {2, 5, 3, 5}, 10, 32, {H(10, 15), H(20, 25), H(30, 32)}},
        SegmentCase{"LoopFirstIsTheSame", {5, 2, 5, 3, 5}, 10, 32, {H(10, 15), H(20, 25), H(30, 32)}},
        SegmentCase{"LoopAtEndLeavesNothingToRepeat", {2, 5, 5}, 10, 60, {H(10, 15)}},
        SegmentCase{"CodesBeforeLoopRunOnce", {2, 10, 5, 2, 3, 3, 3}, 10, 35,
                    {H(10, 20), H(20, 23), H(26, 29), H(32, 35)}},
        SegmentCase{"TickOnTheEndIsDrawn", {3, 10, 4, 0x33}, 10, 40, {Tick(20, 3, 3), Tick(30, 3, 3), Tick(40, 3, 3)}},
        SegmentCase{"NoTickBeyondTheEnd", {3, 10, 4, 0x33}, 10, 45, {Tick(20, 3, 3), Tick(30, 3, 3), Tick(40, 3, 3)}},
        SegmentCase{"TickWithoutMovementStops", {4, 0x21}, 10, 60, {Tick(10, 1, 2)}},
        SegmentCase{"ShortEndThenTicks", {23, 6, 4, 0x22, 3, 6, 4, 0x22}, 10, 60,
                    {H(10, 54), Tick(54, 2, 2), Tick(60, 2, 2)}},
        SegmentCase{"SkipToEndShortThenDraw", {24, 4, 1}, 10, 60, {H(56, 60)}},
        SegmentCase{"AngleTickOpensForwards", {13, 0x21}, 10, 60, {{11, 19, 10, 20}, {10, 20, 12, 22}}},
        SegmentCase{"AngleTickOpensBackwards", {14, 0x21}, 10, 60, {{9, 21, 10, 20}, {10, 20, 8, 18}}},
        // After a group the next straight piece starts on the line at the running point.
        SegmentCase{"DrawAfterPolygonStartsOnTheLine", {22, 16, 1, 2, 4, 17, 10, 2, 4, 2, 5, 15}, 10, 60, {H(20, 25)}},
        SegmentCase{"DrawAfterPolylineStartsOnTheLine", {18, 1, 0, 19, 10, 3, 2, 5, 15}, 10, 60, {H(20, 25)}},
        // Operand bytes missing at the end: the code is absent, nothing past the pass is read.
        SegmentCase{"IncompleteSkipIsAbsent", {2, 5, 3}, 10, 22, {H(10, 15), H(15, 20), H(20, 22)}},
        SegmentCase{"IncompleteDrawIsAbsent", {4, 0x11, 2}, 10, 60, {Tick(10, 1, 1)}},
        SegmentCase{"NonCodesDoNothing", {0, 30, 255, 1}, 10, 60, {H(10, 60)}}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(Renderer, IncompleteLastCodesNeverChangeState)
{
    // An own colour or a polygon cut off inside its operands leaves everything as it was.
    for (const Bytes& pass : {Bytes{2, 5, 7, 0, 255}, Bytes{2, 5, 16, 1, 2}, Bytes{2, 5, 18, 1}, Bytes{2, 5, 6}}) {
        CRecordingDC dc;
        StyleOf({pass}).Draw(&dc, 10, 20, kY, kRed, 1);
        const auto lines = dc.Of(CRecordingDC::Kind::Line);
        // The draw of 5 fits twice between 10 and 20. The second line follows the cut-off code of
        // the first sweep, so its pen shows whether the missing operands changed anything.
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& l : lines)
            EXPECT_EQ(l.pen, (CDC::Pen{kRed, 1, false}));
        EXPECT_TRUE(dc.Of(CRecordingDC::Kind::Polygon).empty());
    }
}

TEST(Renderer, MembersOutsideAGroupAreIgnored)
{
    // Stray ticks and points, and groups without members, must neither draw nor write anywhere.
    for (const Bytes& pass : {Bytes{17, 10, 2, 4, 17, 10, 2, 4}, Bytes{19, 10, 3}, Bytes{16, 0, 2, 4, 17, 10, 2, 4},
                              Bytes{18, 0, 3, 19, 5, 1, 19, 5, 1}, Bytes{16, 1, 2, 4, 19, 5, 1, 17, 5, 2, 4, 17, 5, 2, 4, 15}}) {
        CRecordingDC dc;
        StyleOf({pass}).Draw(&dc, 10, 60, kY, kRed, 1);
        // Only the last pass opens a polygon group with room for a tick. It also contains a
        // polyline point and one tick more than announced, so a single polygon is the most that
        // may come out.
        EXPECT_LE(dc.Of(CRecordingDC::Kind::Polygon).size(), 1u);
        EXPECT_TRUE(dc.Of(CRecordingDC::Kind::Polyline).empty());
    }
}

TEST(Renderer, UserWidthRaisedByMinimumOnEverySweep)
{
    CRecordingDC dc;
    StyleOf({{9, 11, 3, 2, 10}}).Draw(&dc, 10, 40, kY, kRed, 1);
    EXPECT_EQ(Segments(dc), (std::vector<Segment>{H(10, 20), H(20, 30), H(30, 40)}));
    for (const auto& l : dc.Of(CRecordingDC::Kind::Line))
        EXPECT_EQ(l.pen.width, 3);
    // The width codes run again in each of the three sweeps, but a pen that already fits is not
    // created anew.
    EXPECT_EQ(dc.PensCreated(), 1);
}

TEST(Renderer, PenSettingsCarryOverSweepsButNotPasses)
{
    CRecordingDC dc;
    // The own colour and width set in the first sweep stay for the repeats; the second pass
    // starts again from the user's colour and width.
    StyleOf({{7, 0, 128, 0, 6, 4, 5, 2, 5, 3, 5}, {1}}).Draw(&dc, 0, 20, kY, kRed, 2);
    const auto lines = dc.Of(CRecordingDC::Kind::Line);
    // Two dashes, 0-5 and 10-15, come from the first pass and one line from the second. Colour and
    // width stand before the loop code 5, so they run once and hold for the second dash without
    // being set again.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pen, (CDC::Pen{RGB(0, 128, 0), 4, false}));
    EXPECT_EQ(lines[1].pen, (CDC::Pen{RGB(0, 128, 0), 4, false}));
    EXPECT_EQ(lines[2].pen, (CDC::Pen{kRed, 2, false}));
    EXPECT_EQ(dc.PensCreated(), 2);
}

TEST(Renderer, PolygonsRepeatAlongTheLine)
{
    CRecordingDC dc;
    StyleOf({{22, 16, 1, 2, 4, 17, 10, 2, 4}}).Draw(&dc, 10, 55, kY, kRed, 1);
    const auto polygons = dc.Of(CRecordingDC::Kind::Polygon);
    // The fifth starts at 50, before the end, and is drawn whole although it reaches 60.
    ASSERT_EQ(polygons.size(), 5u);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const int left = 10 + 10 * static_cast<int>(i);
        // The operands 2, 4 give a top 2 above the line and a total height of 4, hence y = 20 - 2
        // = 18 and 18 + 4 = 22.
        EXPECT_EQ(polygons[i].points, (std::vector<POINT>{{left, 18}, {left + 10, 18}, {left + 10, 22}, {left, 22}}));
        EXPECT_TRUE(polygons[i].brush.hollow);
        EXPECT_EQ(polygons[i].pen, (CDC::Pen{kRed, 1, false}));
    }
    // Code 22 selects the hollow stock brush, so nothing has to be created.
    EXPECT_EQ(dc.BrushesCreated(), 0);
}

TEST(Renderer, PolygonFilledWithOwnBrushCreatesOneBrush)
{
    CRecordingDC dc;
    StyleOf({{20, 0, 0, 255, 16, 1, 2, 4, 17, 10, 2, 4}}).Draw(&dc, 10, 60, kY, kRed, 1);
    const auto polygons = dc.Of(CRecordingDC::Kind::Polygon);
    ASSERT_EQ(polygons.size(), 5u);
    for (const auto& p : polygons)
        EXPECT_EQ(p.brush, (CDC::Brush{RGB(0, 0, 255), false}));
    // The brush code runs in every sweep, yet the same colour keeps the brush already selected.
    EXPECT_EQ(dc.BrushesCreated(), 1);
}

TEST(Renderer, PolygonOfSeveralTicksRunsForwardOnTopAndBackBelow)
{
    CRecordingDC dc;
    // Two ticks: tops 3, 5 and 1 above the line, each 4 high.
    StyleOf({{16, 2, 3, 4, 17, 5, 5, 4, 17, 5, 1, 4}}).Draw(&dc, 10, 60, kY, kRed, 1);
    const auto polygons = dc.Of(CRecordingDC::Kind::Polygon);
    ASSERT_FALSE(polygons.empty());
    // The third edge has its top 1 above the line, at 19, and its bottom 4 lower, at 23. The
    // bottom points come in reverse order so that the outline does not cross itself.
    EXPECT_EQ(polygons[0].points,
              (std::vector<POINT>{{10, 17}, {15, 15}, {20, 19}, {20, 23}, {15, 19}, {10, 21}}));
}

TEST(Renderer, PolygonPassingTheEndBeforeItsLastTickIsNotDrawn)
{
    CRecordingDC dc;
    // The group's edges would lie at 10, 20 and 30. Here the second one is past 15 with another
    // still to come, which drops the polygon; in PolygonsRepeatAlongTheLine only the last edge
    // passes the end, and the polygon is kept.
    StyleOf({{16, 2, 2, 4, 17, 10, 2, 4, 17, 10, 2, 4}}).Draw(&dc, 10, 15, kY, kRed, 1);
    EXPECT_TRUE(dc.Of(CRecordingDC::Kind::Polygon).empty());
}

TEST(Renderer, PolylineThroughItsPoints)
{
    CRecordingDC dc;
    // Heights are signed: 0xFC is -4 and puts the first point below the line, at 24. Then 6 gives
    // 14 and 0 gives 20, each point 5 further right.
    StyleOf({{18, 2, 0xFC, 19, 5, 6, 19, 5, 0}}).Draw(&dc, 10, 60, kY, kRed, 1);
    const auto polylines = dc.Of(CRecordingDC::Kind::Polyline);
    ASSERT_EQ(polylines.size(), 5u);
    EXPECT_EQ(polylines[0].points, (std::vector<POINT>{{10, 24}, {15, 14}, {20, 20}}));
    EXPECT_EQ(polylines[4].points, (std::vector<POINT>{{50, 24}, {55, 14}, {60, 20}}));
}

TEST(Renderer, GroupBufferGrowsForALargerGroup)
{
    CRecordingDC dc;
    // A group of n ticks needs 2 * (n + 1) points, so the first takes 4 and the second 8. The
    // second starts at x = 2, where the first ended.
    StyleOf({{16, 1, 1, 2, 17, 2, 1, 2, 16, 3, 1, 2, 17, 2, 1, 2, 17, 2, 1, 2, 17, 2, 1, 2, 15}})
        .Draw(&dc, 0, 60, kY, kRed, 1);
    const auto polygons = dc.Of(CRecordingDC::Kind::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].points.size(), 4u);
    EXPECT_EQ(polygons[1].points,
              (std::vector<POINT>{{2, 19}, {4, 19}, {6, 19}, {8, 19}, {8, 21}, {6, 21}, {4, 21}, {2, 21}}));
}

TEST(Renderer, FirstBrushRequestSelectsEvenForBlack)
{
    CRecordingDC dc;   // its brush starts white
    // Black is colour 0. If the first request were taken for no change, the polygon would be
    // filled with the context's white brush.
    StyleOf({{20, 0, 0, 0, 16, 1, 2, 4, 17, 10, 2, 4, 15}}).Draw(&dc, 10, 60, kY, kRed, 1);
    const auto polygons = dc.Of(CRecordingDC::Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].brush, (CDC::Brush{0, false}));
}

TEST(Renderer, WhitePenOfWidthOneIsTheStockPen)
{
    struct Case {
        int width;
        int pensCreated;
    };
    // Widths 0 and 1 can both use the white stock pen; from width 2 on a pen has to be created.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
        CRecordingDC dc;
        StyleOf({{1}}).Draw(&dc, 10, 60, kY, RGB(255, 255, 255), c.width);
        const auto lines = dc.Of(CRecordingDC::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen.color, RGB(255, 255, 255));
        EXPECT_EQ(dc.PensCreated(), c.pensCreated) << "width " << c.width;
    }
}

TEST(Renderer, OnePenForManyPiecesAndPassesOfTheSameColour)
{
    CRecordingDC dc;
    StyleOf({{2, 2, 3, 2}, {3, 1, 2, 1, 3, 3}, {1}}).Draw(&dc, 0, 500, kY, kRed, 1);
    // The first pass draws a dash every 4 pixels, 125 in all, the second one every 5, which makes
    // 100, and the third a single line: 226 lines with one pen.
    EXPECT_GT(dc.Of(CRecordingDC::Kind::Line).size(), 200u);
    EXPECT_EQ(dc.PensCreated(), 1);
}

TEST(Renderer, LeavesStockObjectsSelectedAndNothingAlive)
{
    CRecordingDC dc;
    StyleOf({{7, 1, 2, 3, 2, 5, 20, 4, 5, 6, 16, 1, 2, 4, 17, 5, 2, 4, 6, 3, 2, 5}}).Draw(&dc, 0, 100, kY, kRed, 1);
    EXPECT_GT(dc.PensCreated(), 1);
    EXPECT_EQ(dc.BrushesCreated(), 1);
    // Draw must select stock objects before it returns, or the caller's context would still refer
    // to a pen or brush that has been freed.
    EXPECT_EQ(dc.GetCurrentPenHandle(), BLACK_PEN);
    EXPECT_EQ(dc.GetCurrentBrushHandle(), BLACK_BRUSH);
    EXPECT_EQ(dc.LiveObjectCount(), 0);
}

TEST(Renderer, EmptyLineStyleDrawsNothingButResetsTheContext)
{
    for (int passes = 0; passes < 3; ++passes) {
        CLineStyle style;
        for (int i = 0; i < passes; ++i)
            style.AddPass();
        CRecordingDC dc;
        style.Draw(&dc, 10, 60, kY, kRed, 1);
        EXPECT_TRUE(dc.calls.empty());
        EXPECT_EQ(dc.GetCurrentPenHandle(), BLACK_PEN);
        // The recording context starts with a white brush, so finding the black one proves that
        // Draw selects it even when there is nothing to draw.
        EXPECT_EQ(dc.GetCurrentBrushHandle(), BLACK_BRUSH);
    }
}

TEST(PenCache, SelectsOnlyOnChangeAndKeepsOneObjectAlive)
{
    CRecordingDC dc;
    {
        CPenCache cache;
        cache.SelectPen(&dc, kRed, 1);
        cache.SelectPen(&dc, kRed, 1);
        EXPECT_EQ(dc.PensCreated(), 1);
        // A change of either width or colour needs a new pen, so this call and the next bring the
        // count from 1 to 3.
        cache.SelectPen(&dc, kRed, 3);
        cache.SelectPen(&dc, RGB(1, 2, 3), 3);
        EXPECT_EQ(dc.PensCreated(), 3);
        EXPECT_EQ(dc.GetCurrentPen(), (CDC::Pen{RGB(1, 2, 3), 3, false}));
        // White at width 1 comes from stock and leaves the count alone. The pen created last stays
        // alive meanwhile, which is why it still counts among the live objects further down.
        cache.SelectPen(&dc, RGB(255, 255, 255), 1);
        EXPECT_EQ(dc.GetCurrentPenHandle(), WHITE_PEN);

        struct BrushCase {
            COLORREF color;
            HGDIOBJ stock;   // 0: a created brush
        };
        // Order matters: the stock colours come first and create nothing, then blue creates a
        // brush and green replaces it, which gives two created but only one still alive.
        for (const BrushCase c : {BrushCase{0, BLACK_BRUSH}, BrushCase{RGB(255, 255, 255), WHITE_BRUSH},
                                  BrushCase{kNoColor, HOLLOW_BRUSH}, BrushCase{RGB(0, 0, 255), 0},
                                  BrushCase{RGB(0, 255, 0), 0}}) {
            cache.SelectBrush(&dc, c.color);
            if (c.stock)
                EXPECT_EQ(dc.GetCurrentBrushHandle(), c.stock);
            else
                EXPECT_EQ(dc.GetCurrentBrush(), (CDC::Brush{c.color, false}));
        }
        EXPECT_EQ(dc.BrushesCreated(), 2);
        EXPECT_EQ(dc.LiveObjectCount(), 2);   // the last pen and the last brush
    }
    // Destroying the cache frees its objects even while they are still selected.
    EXPECT_EQ(dc.LiveObjectCount(), 0);
}

namespace {

// A pass that repeats as many ticks as it holds at every unit, with a colour change before each
// second one: every kind of cost of a budget.
CLineStyle DenseTicks(int passes)
{
    Bytes pass = {5};
    for (int i = 0; i < 40; ++i) {
        pass.insert(pass.end(), {4, 0x22});
        if (i % 2)
            pass.insert(pass.end(), {7, static_cast<std::uint8_t>(i), 0, 0});
    }
    pass.insert(pass.end(), {3, 1});
    CLineStyle style;
    for (int i = 0; i < passes; ++i)
        style.AddPass(CLinePass(pass.begin(), pass.end()));
    return style;
}

} // namespace

// A budget draws what an unbounded context draws until it is spent, then nothing more, and the
// walk of the passes ends there instead of running on through every unit.
TEST(RendererBudget, DrawingStopsWhereTheBudgetIsSpent)
{
    const CLineStyle style = DenseTicks(3);
    CRecordingDC unbounded;
    style.Draw(&unbounded, 0, 300, kY, kRed, 1);
    const std::size_t all = unbounded.calls.size();
    ASSERT_GT(all, 30000u);

    CRecordingDC ample;
    CDrawingBudget large(1'000'000);
    ample.SetDrawingBudget(&large);
    style.Draw(&ample, 0, 300, kY, kRed, 1);
    EXPECT_FALSE(ample.BudgetSpent());
    EXPECT_EQ(Segments(ample), Segments(unbounded));

    for (const std::int64_t units : {1, 9, 1000, 20000}) {
        CRecordingDC bounded;
        CDrawingBudget small(units);
        bounded.SetDrawingBudget(&small);
        style.Draw(&bounded, 0, 300, kY, kRed, 1);
        EXPECT_TRUE(bounded.BudgetSpent()) << units;
        // Every call costs a unit at least, and they are the first calls of the whole drawing.
        ASSERT_LE(bounded.calls.size(), static_cast<std::size_t>(units)) << units;
        const std::vector<Segment> drawn = Segments(bounded);
        const std::vector<Segment> whole = Segments(unbounded);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), whole.begin())) << units;
        // A colour change costs a group on top of the line drawn with it.
        if (units == 20000) {
            EXPECT_LT(bounded.calls.size(), 20000u * 2 / 3);
        }
    }

    // Along a path too: once spent, the remaining passes draw nothing.
    CRecordingDC along;
    CDrawingBudget few(500);
    along.SetDrawingBudget(&few);
    const CStraightPath path(0, kY, 300);
    DrawLineStyleAlong(style, &along, path, 2, kRed, 1);
    EXPECT_TRUE(along.BudgetSpent());
    EXPECT_LE(along.calls.size(), 500u);
}
