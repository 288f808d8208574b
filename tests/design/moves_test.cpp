// Lengths, gaps and moves along the line.

#include <gtest/gtest.h>

#include "layerfixture.h"

namespace {

// The operations ending in All pass true, which lets the rest of the line shift. The other three
// must leave the length of the line as it was.
enum class Op { MoveAlone, MoveAll, ResizeAlone, ResizeAll, ResizeLeft };

struct MoveCase {
    const char* name;
    std::vector<std::uint8_t> pass;
    int object;   // index in the ring
    Op op;
    // Signed units: positive moves right or grows, negative moves left or shrinks. For ResizeLeft
    // a positive value pushes the left edge outwards, so 2 turns Skip 3, Draw 2 into Skip 1, Draw
    // 4.
    int delta;
    // The change really made, as the call returns it, and 0 when it is refused. It can fall short
    // of delta: a Draw of 250 asked to grow by 10 returns 5 and stops at 255, the most its length
    // byte holds.
    int result;
    Bytes after;
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, ChangesTheBytesAsExpected)
{
    const MoveCase& c = GetParam();
    LayerFixture f(c.pass);
    CDesignObject* o = f.At(c.object);
    const int lengthBefore = f.layer->GetLength();
    int r = 0;
    switch (c.op) {
    case Op::MoveAlone: r = o->MoveBy(c.delta, false); break;
    case Op::MoveAll: r = o->MoveBy(c.delta, true); break;
    case Op::ResizeAlone: r = o->ResizeBy(c.delta, false); break;
    case Op::ResizeAll: r = o->ResizeBy(c.delta, true); break;
    case Op::ResizeLeft: r = o->ResizeLeftBy(c.delta); break;
    }
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(f.Bytes(), c.after);
    // A lone edit pays for its change out of the gaps around the object, so the total stays: in
    // DrawAloneIntoBothGaps 2 + 3 + 2 becomes 4 + 3. Refused edits pass this check too, since
    // their bytes do not change.
    if (c.op == Op::MoveAlone || c.op == Op::ResizeAlone || c.op == Op::ResizeLeft) {
        EXPECT_EQ(f.layer->GetLength(), lengthBefore) << "the objects after it stay where they are";
    }
}

// In these passes 2, n is a Draw of n units, 3, n a Skip of n, and 4 a tick with one byte of
// heights. Moving the tick of the first case by -2 cuts the Skip before it from 3 to 1 and puts a
// new Skip of 2 after it. The last argument names the tests after the cases, so case names must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Edits, MoveTest,
    testing::Values(
        MoveCase{"TickLeftOutOfTheSkip", {2, 5, 3, 3, 4, 0x22}, 2, Op::MoveAlone, -2, -2, {2, 5, 3, 1, 4, 0x22, 3, 2}},
        MoveCase{"TickLeftPastZeroIsRefused", {2, 5, 3, 3, 4, 0x22}, 2, Op::MoveAlone, -4, 0, {2, 5, 3, 3, 4, 0x22}},
        MoveCase{"TickLeftUsesTheWholeSkip", {2, 5, 3, 3, 4, 0x22}, 2, Op::MoveAlone, -3, -3, {2, 5, 4, 0x22, 3, 3}},
        MoveCase{"TickRightWithoutGapIsRefused", {2, 5, 4, 0x22, 2, 2}, 1, Op::MoveAlone, 1, 0, {2, 5, 4, 0x22, 2, 2}},
        MoveCase{"TickRightMovesTheRestToo", {2, 5, 4, 0x22, 2, 2}, 1, Op::MoveAll, 1, 1, {2, 5, 3, 1, 4, 0x22, 2, 2}},
        MoveCase{"MarkPassesMarksRight", {3, 2, 4, 0x11, 4, 0x22, 3, 4}, 1, Op::MoveAlone, 1, 1,
                 {3, 2, 4, 0x22, 3, 1, 4, 0x11, 3, 3}},
        MoveCase{"MarkPassesMarksLeft", {3, 2, 4, 0x11, 4, 0x22, 3, 4}, 2, Op::MoveAlone, -1, -1,
                 {3, 1, 4, 0x22, 3, 1, 4, 0x11, 3, 4}},
        MoveCase{"MarkPassesALongerMark", {3, 2, 23, 3, 4, 0x22, 3, 3}, 1, Op::MoveAlone, 1, 1,
                 {3, 2, 4, 0x22, 3, 1, 23, 3, 3, 2}},
        MoveCase{"DrawAloneIntoBothGaps", {3, 2, 2, 3, 3, 2}, 1, Op::MoveAlone, 2, 2, {3, 4, 2, 3}},
        MoveCase{"LastObjectCannotMoveRight", {3, 2, 2, 3}, 1, Op::MoveAlone, 1, 0, {3, 2, 2, 3}},
        MoveCase{"LastObjectMovesLeftLeavingAGap", {3, 2, 2, 3}, 1, Op::MoveAlone, -1, -1, {3, 1, 2, 3, 3, 1}},
        MoveCase{"PointMovesByItsStep", {16, 2, 2, 4, 17, 2, 2, 4, 17, 2, 2, 4}, 1, Op::MoveAlone, 1, 1,
                 {16, 2, 2, 4, 17, 3, 2, 4, 17, 1, 2, 4}},
        MoveCase{"PointMovesTheRestWithIt", {16, 2, 2, 4, 17, 2, 2, 4, 17, 2, 2, 4}, 1, Op::MoveAll, 1, 1,
                 {16, 2, 2, 4, 17, 3, 2, 4, 17, 2, 2, 4}},
        MoveCase{"PointStepMayBecomeZero", {16, 2, 2, 4, 17, 2, 2, 4, 17, 2, 2, 4}, 1, Op::MoveAlone, -2, -2,
                 {16, 2, 2, 4, 17, 0, 2, 4, 17, 4, 2, 4}},
        MoveCase{"DrawGrowsToTheCap", {2, 250}, 0, Op::ResizeAll, 10, 5, {2, 255}},
        MoveCase{"DrawCannotBecomeEmpty", {2, 250}, 0, Op::ResizeAll, -250, 0, {2, 250}},
        MoveCase{"ShrinkBeforeATickLeavesAGap", {2, 4, 4, 0x22}, 0, Op::ResizeAlone, -1, -1, {2, 3, 3, 1, 4, 0x22}},
        MoveCase{"GrowIntoAFollowingTickIsRefused", {2, 4, 4, 0x22}, 0, Op::ResizeAlone, 1, 0, {2, 4, 4, 0x22}},
        MoveCase{"GrowIntoTheSkipAfter", {2, 4, 3, 2, 4, 0x22}, 0, Op::ResizeAlone, 2, 2, {2, 6, 4, 0x22}},
        MoveCase{"GrowPastTheSkipIsRefused", {2, 4, 3, 2, 4, 0x22}, 0, Op::ResizeAlone, 3, 0, {2, 4, 3, 2, 4, 0x22}},
        MoveCase{"LeftEdgeIntoTheSkipBefore", {3, 3, 2, 2}, 1, Op::ResizeLeft, 2, 2, {3, 1, 2, 4}},
        MoveCase{"LeftEdgeAfterAnObjectIsRefused", {4, 0x22, 2, 2}, 1, Op::ResizeLeft, 1, 0, {4, 0x22, 2, 2}},
        MoveCase{"LeftEdgeShrinkLeavesAGap", {4, 0x22, 2, 2}, 1, Op::ResizeLeft, -1, -1, {4, 0x22, 3, 1, 2, 1}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(GapTest, ZeroLengthSkipStaysOnlyAsASeparator)
{
    // Each case cuts a Skip of 1 to 0. Between a polygon's tick and a Draw (first case) it stays
    // as the bytes 3, 0; between the same tick and a tick mark (fourth case) it is removed.
    const struct {
        std::vector<std::uint8_t> pass;
        int skip;
        Bytes after;
    } cases[] = {
        {{16, 1, 2, 4, 17, 1, 2, 4, 3, 1, 2, 2}, 2, {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 2}},
        {{2, 2, 3, 1, 2, 2}, 1, {2, 2, 2, 2}},
        // Draw Tools objects are looked through on both sides.
        {{18, 1, 0, 19, 1, 0, 9, 3, 1, 8, 1}, 3, {18, 1, 0, 19, 1, 0, 9, 3, 0, 8, 1}},
        {{16, 1, 2, 4, 17, 1, 2, 4, 3, 1, 4, 0x22}, 2, {16, 1, 2, 4, 17, 1, 2, 4, 4, 0x22}},
        // After a Loop the pass comes round from its end.
        {{5, 3, 1, 2, 2, 18, 1, 0, 19, 1, 0}, 1, {5, 3, 0, 2, 2, 18, 1, 0, 19, 1, 0}},
        {{5, 3, 1, 2, 2}, 1, {5, 2, 2}},
    };
    for (const auto& c : cases) {
        LayerFixture f(c.pass);
        // skip counts objects, not bytes, so a wrong index in the table stops here before the
        // edit.
        ASSERT_EQ(f.At(c.skip)->GetKind(), DesignKind::Skip);
        f.At(c.skip)->ChangeLength(-1);
        EXPECT_EQ(f.Bytes(), c.after);
    }
}

TEST(GapTest, LimitsOfTheGapAfterAnObject)
{
    LayerFixture f({3, 3, 2, 4});
    CDesignObject* skip = f.At(0);
    CDesignObject* draw = f.At(1);
    EXPECT_EQ(draw->LimitGapChange(-3, true), 0) << "no gap after the last Draw to shrink";
    // A new Skip could be inserted here, up to the 255 its length byte holds. The existing Skip of
    // 3 has room for only 255 - 3 = 252 more.
    EXPECT_EQ(draw->LimitGapChange(300, true), 255);
    EXPECT_EQ(skip->LimitGapChange(-3, true), -3);
    // Shrinking is all or nothing: -4 on a Skip of 3 gives 0, not -3, while growing is cut to what
    // fits.
    EXPECT_EQ(skip->LimitGapChange(-4, true), 0);
    EXPECT_EQ(skip->LimitGapChange(300, false), 252);
    EXPECT_EQ(draw->LimitGapChange(-2, false), -2) << "the gap before the Draw is the Skip before it";
    // A Draw must keep at least one unit, so of 4 units 3 may go but not 4.
    EXPECT_EQ(draw->LimitLengthChange(-4), 0);
    EXPECT_EQ(draw->LimitLengthChange(-3), -3);
    // The Limit calls only answer what is possible; the pass must come out untouched.
    EXPECT_EQ(f.Bytes(), (Bytes{3, 3, 2, 4}));
}

TEST(GapTest, ChangeGapGrowsShrinksOrInserts)
{
    LayerFixture f({2, 4, 3, 2, 4, 0x22});
    f.At(0)->ChangeGap(3, true);   // the Draw inserts a new Skip right after it
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 3, 3, 3, 2, 4, 0x22}));
    // The insertion has shifted the indices: the tick was object 2 and is now 3. The two Skips
    // side by side are not merged, and only the nearer one grows, from 2 to 4.
    f.At(3)->ChangeGap(2, false);   // the tick's gap before is the Skip before it
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 3, 3, 3, 4, 4, 0x22}));
    // This takes the whole Skip of 4, which then disappears instead of staying with length 0.
    f.At(2)->ChangeGap(-4, true);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 3, 3, 4, 0x22}));
}

} // namespace
