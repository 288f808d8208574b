// Ticks, polygons and polylines: their bytes, reach and vertical edits.

#include <gtest/gtest.h>

#include "design/groupobjects.h"
#include "design/tickobjects.h"
#include "layerfixture.h"

namespace {

// The sign follows the edge: a positive delta moves the top up, but the bottom or the whole object
// down.
enum class Edit { Top, Bottom, Move };

struct VerticalCase {
    const char* name;
    std::vector<std::uint8_t> pass;
    int object;
    Edit edit;
    int delta;
    // Whether the call reports a change. When it is false, after is left empty and the test
    // compares with the original pass instead, so a refused edit must leave every byte alone.
    bool done;
    Bytes after;
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.name; }

class VerticalTest : public testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalTest, StoresTheNewValuesOrChangesNothing)
{
    const VerticalCase& c = GetParam();
    LayerFixture f(c.pass);
    CDesignObject* o = f.At(c.object);
    // Each case makes a single call on a fresh layer, so no case depends on another.
    const bool done = c.edit == Edit::Top ? o->ChangeTop(c.delta) : c.edit == Edit::Bottom ? o->ChangeBottom(c.delta)
                                                                                          : o->MoveVertically(c.delta);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(f.Bytes(), c.done ? c.after : Bytes(c.pass.begin(), c.pass.end()));
}

// A tick keeps its top in the low nibble and its bottom in the high one, both 0 to 15 and not both
// 0. Moving 0x22 down by 2 gives top 0 and bottom 4, so 0x40; by 3 the top would be -1, which is
// refused. Code 14 has the nibbles the other way round. A polygon edge stores a signed top and a
// height: raising top 2 by 13 gives 15, and the height grows from 4 to 17 to hold the bottom at
// -2. Moving it down by 11 stores -9 as 0xF7.
INSTANTIATE_TEST_SUITE_P(
    Edits, VerticalTest,
    testing::Values(
        VerticalCase{"TickTopUp", {4, 0x22}, 0, Edit::Top, 3, true, {4, 0x25}},
        VerticalCase{"TickTopDownToZero", {4, 0x22}, 0, Edit::Top, -2, true, {4, 0x20}},
        VerticalCase{"TickTopPastZero", {4, 0x22}, 0, Edit::Top, -3, false, {}},
        VerticalCase{"TickTopPast15", {4, 0x2D}, 0, Edit::Top, 3, false, {}},
        VerticalCase{"TickBothZeroRefused", {4, 0x20}, 0, Edit::Bottom, -2, false, {}},
        VerticalCase{"TickTopZeroWhileBottomZero", {4, 0x02}, 0, Edit::Top, -2, false, {}},
        VerticalCase{"TickMovesDown", {4, 0x22}, 0, Edit::Move, 2, true, {4, 0x40}},
        VerticalCase{"TickMoveOutOfRange", {4, 0x22}, 0, Edit::Move, 3, false, {}},
        VerticalCase{"TickMovesUp", {4, 0x22}, 0, Edit::Move, -2, true, {4, 0x04}},
        VerticalCase{"AngleRightTopIsTheHighNibble", {14, 0x31}, 0, Edit::Top, 1, true, {14, 0x41}},
        VerticalCase{"AngleRightBottomIsTheLowNibble", {14, 0x31}, 0, Edit::Bottom, 2, true, {14, 0x33}},
        VerticalCase{"AngleLeftMoves", {13, 0x13}, 0, Edit::Move, 1, true, {13, 0x22}},
        VerticalCase{"PolygonTopUpKeepsTheBottom", {16, 1, 2, 4, 17, 1, 2, 4}, 0, Edit::Top, 13, true,
                     {16, 1, 15, 17, 17, 1, 2, 4}},
        VerticalCase{"PolygonTopPast15", {16, 1, 2, 4, 17, 1, 2, 4}, 0, Edit::Top, 14, false, {}},
        VerticalCase{"PolygonTopBelowItsBottom", {16, 1, 2, 4, 17, 1, 2, 4}, 1, Edit::Top, -5, false, {}},
        VerticalCase{"PolygonBottomPastMinus15", {16, 1, 2, 4, 17, 1, 2, 4}, 1, Edit::Bottom, 14, false, {}},
        VerticalCase{"PolygonBottomDown", {16, 1, 2, 4, 17, 1, 2, 4}, 1, Edit::Bottom, 13, true, {16, 1, 2, 4, 17, 1, 2, 17}},
        VerticalCase{"PolygonMovesWithItsHeight", {16, 1, 2, 4, 17, 1, 2, 4}, 1, Edit::Move, 11, true,
                     {16, 1, 2, 4, 17, 1, 0xF7, 4}},
        VerticalCase{"PolygonMoveTooLow", {16, 1, 2, 4, 17, 1, 2, 4}, 1, Edit::Move, 14, false, {}},
        VerticalCase{"PolylineAtTheBottom", {18, 1, 0xF1, 19, 1, 0}, 0, Edit::Move, 1, false, {}},
        VerticalCase{"PolylineAllTheWayUp", {18, 1, 0xF1, 19, 1, 0}, 0, Edit::Move, -30, true, {18, 1, 15, 19, 1, 0}},
        VerticalCase{"PolylineHasNoEdges", {18, 1, 0, 19, 1, 0}, 1, Edit::Top, 1, false, {}},
        VerticalCase{"DrawHasNoHeight", {2, 3}, 0, Edit::Move, 1, false, {}},
        VerticalCase{"MarkerHasNoHeight", {1}, 0, Edit::Top, 1, false, {}}),
    [](const testing::TestParamInfo<VerticalCase>& info) { return info.param.name; });

TEST(VerticalTest, ExtentAndDescriptionFollowTheNibbles)
{
    const struct {
        std::vector<std::uint8_t> pass;
        // Heights about the centre line, positive above it. The tick byte 0x53 gives 3 and -5; the
        // polygon's top byte 0xFE is -2, and its height of 3 puts the low end at -5.
        int high, low;
        const char* words;
    } cases[] = {
        {{4, 0x53}, 3, -5, "Tick Mark, x: 0, top: 3, bottom: -5"},
        {{13, 0x53}, 3, -5, "Angle Tick '<', x: 0, top: 3, bottom: -5"},
        {{14, 0x31}, 3, -1, "Angle Tick '>', x: 0, top: 3, bottom: -1"},
        {{16, 1, 0xFE, 3, 17, 1, 0xFE, 3}, -2, -5, "Polygon Begin, x: 0, top: -2, bottom: -5"},
        {{18, 1, 0xFD, 19, 1, 0}, -3, -3, "Polyline Begin, x: 0, y: -3"},
    };
    for (const auto& c : cases) {
        LayerFixture f(c.pass);
        int extent[2];
        // The top comes first, then the bottom. A polyline's point has a single height, so both
        // are equal and its description gives one y.
        f.At(0)->GetExtent(extent);
        EXPECT_EQ(extent[0], c.high);
        EXPECT_EQ(extent[1], c.low);
        EXPECT_EQ(DescribeInWords(*f.At(0)), c.words);
    }
}

TEST(VerticalTest, PointsLeadToTheirBegin)
{
    // The objects are a Draw (0), a polygon of Begin and two ticks (1 to 3), and a polyline of
    // Begin and point (4 and 5).
    LayerFixture f({2, 4, 16, 2, 2, 4, 17, 3, 2, 4, 17, 2, 2, 4, 18, 1, 0, 19, 2, 3});
    CDesignObject* begin = f.At(1);
    EXPECT_EQ(f.At(2)->GetGroupHead(), begin);
    EXPECT_EQ(f.At(3)->GetGroupHead(), begin);
    EXPECT_EQ(begin->GetGroupHead(), begin);
    EXPECT_EQ(f.At(5)->GetGroupHead(), f.At(4));
    // An object outside a group is its own head, so callers need no special case for it.
    EXPECT_EQ(f.At(0)->GetGroupHead(), f.At(0));

    // The second tick shows the outline of the whole group, placed at the Begin's x.
    const int top = f.layer->GetTop();
    CRegion fromBegin;
    begin->GetShapeAt(fromBegin, begin->GetX(), top);
    CRegion fromTick;
    // The tick is given its own x, further right than the Begin's. It must take off its distance
    // from the Begin, or the outline would be drawn shifted.
    f.At(3)->GetShapeAt(fromTick, f.At(3)->GetX(), top);
    // Two empty regions would also be equal, so the comparison below needs this check to mean
    // anything.
    EXPECT_FALSE(fromBegin.IsEmpty());
    EXPECT_EQ(fromBegin, fromTick);
    // The Draw before the group is 4 long, so the Begin stands at x 4 and the outline starts at
    // pixel 36.
    EXPECT_EQ(fromBegin.BoundingRect().left, 4 * 8 + 4);
}

} // namespace
