// Decoding passes into layers, the status texts, and the byte bookkeeping of the layer.

#include <gtest/gtest.h>

#include "design/drawtoolsobject.h"
#include "design/lineobjects.h"
#include "layerfixture.h"

namespace {

// One row of the decoding table. The rows fill it by position, so the order of the fields matters:
// pass holds the raw bytes, words the text expected for each object in order, and length the total
// of the Draw and Skip lengths and the steps between points.
struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> pass;
    Words words;
    int length;
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DescribesEveryObjectInByteOrder)
{
    const DecodeCase& c = GetParam();
    LayerFixture f(c.pass);
    EXPECT_EQ(f.Words(), c.words);
    EXPECT_EQ(f.layer->GetLength(), c.length);
    // The pass is rebuilt as a CLinePass from the case's own vector, so the comparison is with the
    // input bytes and not with anything the layer has touched.
    EXPECT_EQ(f.bytes, CLinePass(c.pass.begin(), c.pass.end())) << "decoding never changes the pass";
}

// In DrawsAndSkip the x of an object is the sum of what precedes it: Draw 5 and Skip 2 put the
// last Draw at 7, and its length 1 makes the total 8. In TickNibbles 0x53 gives top 3 from the low
// nibble and bottom -5 from the high one, while code 14 reads them the other way round. The lambda
// turns each name into part of a test name, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Passes, DecodeTest,
    testing::Values(
        DecodeCase{"Empty", {}, {}, 0},
        DecodeCase{"DrawsAndSkip", {2, 5, 3, 2, 2, 1}, {"Draw, x: 0, len: 5", "SKIP, Len: 2", "Draw, x: 7, len: 1"}, 8},
        DecodeCase{"LongDraw", {2, 200, 4, 0x22}, {"Draw, x: 0, len: 200", "Tick Mark, x: 200, top: 2, bottom: -2"}, 200},
        DecodeCase{"TickNibbles", {4, 0x53, 4, 0x03, 14, 0x53},
                   {"Tick Mark, x: 0, top: 3, bottom: -5", "Tick Mark, x: 0, top: 3, bottom: 0",
                    "Angle Tick '>', x: 0, top: 5, bottom: -3"},
                   0},
        DecodeCase{"PolygonTickShowsItsOwnX", {3, 10, 16, 1, 2, 4, 17, 3, 2, 4},
                   {"SKIP, Len: 10", "Polygon Begin, x: 10, top: 2, bottom: -2", "Polygon Tick, x: 13, top: 2, bottom: -2"},
                   13},
        DecodeCase{"Polyline", {2, 9, 18, 1, 2, 19, 3, 0xFD},
                   {"Draw, x: 0, len: 9", "Polyline Begin, x: 9, y: 2", "Polyline Point, x: 12, y: -3"}, 12},
        DecodeCase{"SettingsRunIsOneObject", {6, 2, 7, 0, 0, 255, 2, 3}, {"Draw Tools, x: 0", "Draw, x: 0, len: 3"}, 3},
        DecodeCase{"EndMarkersAndLoop", {2, 3, 5, 23, 4, 3, 4, 24, 0},
                   {"Draw, x: 0, len: 3", "Loop, x: 3", "Draw to End, x: 3", "SKIP, Len: 4", "Skip to End, x: 7"}, 7},
        // Unassigned bytes make nothing; the objects after them keep their true positions.
        DecodeCase{"UnassignedBytesAreSteppedOver", {0, 2, 5, 200, 3, 1}, {"Draw, x: 0, len: 5", "SKIP, Len: 1"}, 6},
        // A last code without its operands stands for nothing.
        DecodeCase{"IncompleteLastCode", {2, 5, 16, 1, 2}, {"Draw, x: 0, len: 5"}, 5},
        DecodeCase{"IncompleteSetting", {2, 5, 7, 255}, {"Draw, x: 0, len: 5"}, 5},
        // An unassigned byte between settings splits the run, so that each run is contiguous.
        DecodeCase{"UnassignedByteSplitsSettings", {9, 0, 8, 2, 1}, {"Draw Tools, x: 0", "Draw Tools, x: 0", "Draw, x: 0, len: 1"}, 1}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(LayerTest, EmptyPassGivesTheSmallestLayer)
{
    LayerFixture f({});
    EXPECT_TRUE(f.layer->IsEmpty());
    // The layer is itself a node of the ring, so with no objects both links lead back to it and no
    // null link has to be handled.
    EXPECT_EQ(f.layer->GetNext(), f.layer.get());
    EXPECT_EQ(f.layer->GetPrev(), f.layer.get());
    EXPECT_EQ(f.layer->GetTop(), 4);
    EXPECT_EQ(f.layer->GetBottom(), 4);
    // The right edge is 3 + (length + 1) * 8 + 1, which is 12 for length 0; the hit test below has
    // length 3 and gets 36 the same way.
    EXPECT_EQ(f.layer->GetBounds(0), (RECT{3, 3, 12, 76}));
    EXPECT_EQ(f.layer->GetWidth(), 14);
    EXPECT_EQ(f.layer->GetStatusText(), "Layer, len: 0");
    EXPECT_EQ(f.layer->GetSelection(), f.layer.get());
}

TEST(LayerTest, RingLinksAndPositions)
{
    // Codes 6 and 7 with their operands take 2 + 4 bytes and merge into one Draw Tools object, so
    // the Draw starts at byte 6 and not at byte 2.
    LayerFixture f({6, 2, 7, 0, 0, 255, 2, 3});
    CDesignObject* tools = f.At(0);
    CDesignObject* draw = f.At(1);
    EXPECT_EQ(tools->GetKind(), DesignKind::DrawTools);
    EXPECT_EQ(tools->GetPos(), 0);
    EXPECT_EQ(tools->GetByteCount(), 6);
    EXPECT_EQ(draw->GetPos(), 6);
    EXPECT_EQ(draw->GetPrev(), tools);
    EXPECT_EQ(draw->GetNext(), f.layer.get());
    EXPECT_EQ(f.layer->GetPrev(), draw);
    EXPECT_EQ(draw->GetLayer(), f.layer.get());
    EXPECT_EQ(f.layer->GetLayer(), f.layer.get());
    // The layer stands for no byte of the pass, and -1 keeps it apart from the object at position
    // 0.
    EXPECT_EQ(f.layer->GetPos(), -1);
}

TEST(LayerTest, EndMarkerRule)
{
    // In the last case the 1 is the length of the Skip, not a Draw to End, so there is no marker.
    // A search over raw bytes instead of decoded objects would get this wrong.
    const struct {
        std::vector<std::uint8_t> pass;
        int markerIndex;   // -1 = none
    } cases[] = {
        {{5, 1}, 1},          // a Draw to End beats a Loop
        {{1, 5}, 0},
        {{5, 5}, 0},          // the first Loop
        {{2, 3, 15, 1}, 1},   // the first Draw or Skip to End
        {{2, 3, 3, 1}, -1},
    };
    for (const auto& c : cases) {
        LayerFixture f(c.pass);
        CDesignObject* expected = c.markerIndex < 0 ? nullptr : f.At(c.markerIndex);
        EXPECT_EQ(f.layer->GetEndMarker(), expected);
        // The marker set by decoding is cleared first; otherwise the second check would pass even
        // if FindEndMarker did nothing.
        f.layer->SetEndMarker(nullptr);
        f.layer->FindEndMarker();
        EXPECT_EQ(f.layer->GetEndMarker(), expected) << "FindEndMarker applies the same rule";
    }
}

TEST(LayerTest, RowsFollowTheReachOfTheObjects)
{
    // The rows are the reach plus one, held between 4 and 15. The first polygon reaches 9 up,
    // giving 10, and 3 down, giving 4. A plain Draw reaches nowhere and gets the minimum of 4 on
    // both sides.
    const struct {
        std::vector<std::uint8_t> pass;
        int top, bottom;
    } cases[] = {
        {{16, 1, 9, 12, 17, 1, 9, 12}, 10, 4},   // polygon top 9, height 12: lower edge at -3
        {{18, 1, 0, 19, 2, 0xF2}, 4, 15},         // polyline point at -14
        {{4, 0xF5}, 6, 15},                       // 1 - (-15) = 16, capped at 15
        {{13, 0x3C}, 13, 4},                      // Angle Tick '<': upper arm 12
        {{14, 0x3C}, 4, 13},                      // Angle Tick '>': nibbles swapped
        {{2, 5}, 4, 4},
    };
    for (const auto& c : cases) {
        LayerFixture f(c.pass);
        EXPECT_EQ(f.layer->GetTop(), c.top);
        EXPECT_EQ(f.layer->GetBottom(), c.bottom);
    }
}

TEST(LayerTest, InheritedPenAndBrush)
{
    // Read by code, the pass is Draw, pen colour red, Draw, code 22 for no brush, Draw, own width
    // 0, Draw, user width plus 2, brush 1,2,3, Draw. Each Draw thus sees the settings of all runs
    // before it, with later ones replacing earlier ones of the same sort.
    LayerFixture f({2, 1, 7, 255, 0, 0, 2, 1, 22, 2, 1, 6, 0, 2, 1, 10, 2, 20, 1, 2, 3, 2, 1});
    // The width is set after the fixture is built and the Draws still report it, so a change of
    // the user's pen needs no new decoding.
    f.canvas.m_lineWidth = 3;
    const auto draws = [&f] {
        std::vector<CDesignObject*> out;
        // Only Draws are collected, so the indices below count Draws and are not shifted by the
        // Draw Tools objects between them.
        for (CDesignObject* o : f.layer->GetObjects())
            if (o->GetKind() == DesignKind::Draw)
                out.push_back(o);
        return out;
    }();
    // This has to be an ASSERT, because the lines below index up to draws[4] and must not run on a
    // shorter list.
    ASSERT_EQ(draws.size(), 5u);
    const COLORREF blue = RGB(0, 0, 255);
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(draws[0]->GetPenWidth(), 3);
    EXPECT_EQ(draws[0]->GetPenColor(), blue);
    EXPECT_EQ(draws[0]->GetBrushColor(), blue);
    EXPECT_EQ(draws[1]->GetPenWidth(), 3) << "a pen colour alone keeps the user width";
    EXPECT_EQ(draws[1]->GetPenColor(), red);
    EXPECT_EQ(draws[2]->GetBrushColor(), kNoColor);
    EXPECT_EQ(draws[2]->GetPenColor(), red) << "a brush alone keeps the pen";
    EXPECT_EQ(draws[3]->GetPenWidth(), 1) << "own width 0 counts as 1";
    EXPECT_EQ(draws[4]->GetPenWidth(), 5) << "user width plus 2";
    EXPECT_EQ(draws[4]->GetBrushColor(), RGB(1, 2, 3));
}

TEST(LayerTest, EndPositionOfTheLayerIsTheStartOfThePass)
{
    // The two leading zeros belong to no object. Inserting after the layer must still write at
    // byte 0, ahead of them, which moves the old Draw from byte 2 to byte 4.
    LayerFixture f({0, 0, 2, 5});
    EXPECT_EQ(f.layer->GetEndPosition(), 0);
    ASSERT_NE(f.layer->InsertAfter(PassCode::Draw), nullptr);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 1, 0, 0, 2, 5}));
    EXPECT_EQ(f.At(1)->GetPos(), 4);
}

TEST(LayerTest, InsertAfterWritesTheDefaultBytes)
{
    // Each code goes between a Draw of 3 and a tick, so the new object is always at byte 2 and x
    // 3. The two group openers start with a count of 0, since no point has been added yet.
    const struct {
        int code;
        Bytes bytes;
        const char* words;
    } cases[] = {
        {PassCode::DrawToEnd, {2, 3, 1, 4, 0x22}, "Draw to End, x: 3"},
        {PassCode::Draw, {2, 3, 2, 1, 4, 0x22}, "Draw, x: 3, len: 1"},
        {PassCode::TickMark, {2, 3, 4, 0x22, 4, 0x22}, "Tick Mark, x: 3, top: 2, bottom: -2"},
        {PassCode::AngleTickLeft, {2, 3, 13, 0x22, 4, 0x22}, "Angle Tick '<', x: 3, top: 2, bottom: -2"},
        {PassCode::AngleTickRight, {2, 3, 14, 0x22, 4, 0x22}, "Angle Tick '>', x: 3, top: 2, bottom: -2"},
        {PassCode::Loop, {2, 3, 5, 4, 0x22}, "Loop, x: 3"},
        {PassCode::PenWidthUser, {2, 3, 9, 4, 0x22}, "Draw Tools, x: 3"},
        {PassCode::SkipToEnd, {2, 3, 15, 4, 0x22}, "Skip to End, x: 3"},
        {PassCode::PolygonBegin, {2, 3, 16, 0, 2, 4, 4, 0x22}, "Polygon Begin, x: 3, top: 2, bottom: -2"},
        {PassCode::PolylineBegin, {2, 3, 18, 0, 0, 4, 0x22}, "Polyline Begin, x: 3, y: 0"},
    };
    for (const auto& c : cases) {
        LayerFixture f({2, 3, 4, 0x22});
        CDesignObject* o = f.At(0)->InsertAfter(c.code);
        ASSERT_NE(o, nullptr) << c.code;
        EXPECT_EQ(f.Bytes(), c.bytes) << c.code;
        EXPECT_EQ(DescribeInWords(*o), c.words);
        EXPECT_EQ(o->GetPos(), 2);
        // The tick is the last object and two bytes long, so it must start two bytes before the
        // end: after inserting a Draw the pass has 6 bytes and the tick is at 4.
        EXPECT_EQ(f.At(2)->GetPos(), static_cast<int>(c.bytes.size()) - 2) << "the tick after it shifted";
    }
}

TEST(LayerTest, InsertingAfterTheLayerPutsTheObjectFirst)
{
    LayerFixture f({4, 0x22});
    CDesignObject* draw = f.layer->InsertAfter(PassCode::Draw);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 1, 4, 0x22}));
    EXPECT_EQ(f.At(0), draw);
    EXPECT_EQ(f.At(1)->GetPos(), 2);
}

TEST(LayerTest, InsertingPointsCountsThemInTheirGroup)
{
    // A new point raises the count in its Begin and takes its height from the object it follows.
    // The first tick copies top 2 and height 4, moving it by -3 raises its top to 5, and the
    // second tick then starts with 5 and 4. The count byte after 16 ends at 2.
    LayerFixture f({2, 1});
    CDesignObject* begin = f.At(0)->InsertAfter(PassCode::PolygonBegin);
    CDesignObject* tick = begin->InsertAfter(PassCode::PolygonTick);
    tick->MoveVertically(-3);
    tick->InsertAfter(PassCode::PolygonTick);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 1, 16, 2, 2, 4, 17, 1, 5, 4, 17, 1, 5, 4}));
    // The layer's previous object is the last one in the ring, here the second tick, so the
    // polyline is appended to the end. Moving by 1 goes down, so y turns from 0 to -1, stored as
    // 0xFF.
    CDesignObject* line = f.layer->GetPrev()->InsertAfter(PassCode::PolylineBegin);
    line->MoveVertically(1);
    line->InsertAfter(PassCode::PolylinePoint);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 1, 16, 2, 2, 4, 17, 1, 5, 4, 17, 1, 5, 4, 18, 1, 0xFF, 19, 1, 0xFF}));
    // A point has nowhere to go after an object of another group.
    EXPECT_EQ(f.At(0)->InsertAfter(PassCode::PolygonTick), nullptr);
    EXPECT_EQ(f.At(0)->InsertAfter(PassCode::PolylinePoint), nullptr);
    EXPECT_EQ(f.At(0)->InsertAfter(PassCode::PenColorOwn), nullptr) << "only the editor's codes are inserted";
    // The polygon part takes 14 bytes with the first Draw and the polyline 6, so the three refused
    // inserts have added nothing.
    EXPECT_EQ(f.bytes.size(), 20u);
}

TEST(LayerTest, RemoveShiftsTheFollowingObjects)
{
    // The objects are a Draw Tools run of two codes, a Draw, a Skip and a tick. Removing the run
    // must take both of its bytes, and removing the Skip brings the tick from byte 6 to byte 4.
    LayerFixture f({9, 8, 2, 4, 3, 2, 4, 0x22});
    f.At(2)->Remove();
    EXPECT_EQ(f.Bytes(), (Bytes{9, 8, 2, 4, 4, 0x22}));
    EXPECT_EQ(f.At(2)->GetPos(), 4);
    f.At(0)->Remove();
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 4, 0x22}));
    EXPECT_EQ(f.At(0)->GetPos(), 0);
    EXPECT_EQ(f.At(0)->GetKind(), DesignKind::Draw);
}

TEST(LayerTest, RemoveForgetsTheSelectionAndTheEndMarker)
{
    // The layer refers to this one object both as selection and as end marker. Removal has to
    // clear both, or they would point to something no longer in the ring; the selection falls back
    // to the layer, not to null.
    LayerFixture f({2, 4, 1});
    CDesignObject* marker = f.At(1);
    f.layer->Select(marker);
    ASSERT_EQ(f.layer->GetEndMarker(), marker);
    marker->Remove();
    EXPECT_EQ(f.layer->GetEndMarker(), nullptr);
    EXPECT_EQ(f.layer->GetSelection(), f.layer.get());
}

TEST(LayerTest, TailLengthFollowsWhatComesAfterTheMarker)
{
    // The short marker 15 becomes the long form 24 with the length of what follows, here 3. That
    // adds a byte, so the Draw moves from 1 to 2. With the Draw gone the tail is 0 and the marker
    // returns to its short form.
    LayerFixture f({15, 2, 3});
    CDesignObject* marker = f.At(0);
    EXPECT_TRUE(marker->UpdateTailLength());
    EXPECT_EQ(f.Bytes(), (Bytes{24, 3, 2, 3}));
    EXPECT_EQ(f.At(1)->GetPos(), 2);
    EXPECT_EQ(marker->GetByteCount(), 2);
    f.At(1)->Remove();
    marker->UpdateTailLength();
    EXPECT_EQ(f.Bytes(), (Bytes{15}));

    // The tail is 200 + 100 + 7 = 307 and is stored as 255. Cutting the Skip to 5 leaves 305, so
    // the stored byte stays the same.
    LayerFixture d({1, 2, 200, 2, 100, 3, 7});
    d.At(0)->UpdateTailLength();
    EXPECT_EQ(d.Bytes(), (Bytes{23, 255, 2, 200, 2, 100, 3, 7})) << "a tail above 255 is stored as 255";
    d.At(3)->ChangeLength(-2);
    d.At(0)->UpdateTailLength();
    EXPECT_EQ(d.Bytes(), (Bytes{23, 255, 2, 200, 2, 100, 3, 5}));

    LayerFixture z({23, 0, 4, 0x22, 2, 6});
    z.At(0)->UpdateTailLength();
    EXPECT_EQ(z.Bytes(), (Bytes{23, 6, 4, 0x22, 2, 6})) << "a long form with 0 just takes the value";
}

TEST(LayerTest, ChangeTopAndBottomStayWithinTheRows)
{
    // The tick reaches 3 both ways, which needs 4 rows, also the minimum. Going down is refused
    // there, and so is going past 15.
    LayerFixture f({4, 0x33});
    ASSERT_EQ(f.layer->GetTop(), 4);
    EXPECT_FALSE(f.layer->ChangeTop(-1));
    EXPECT_TRUE(f.layer->ChangeTop(11));
    EXPECT_EQ(f.layer->GetTop(), 15);
    EXPECT_FALSE(f.layer->ChangeTop(1));
    EXPECT_TRUE(f.layer->ChangeTop(-11));
    EXPECT_EQ(f.layer->GetTop(), 4);
    EXPECT_TRUE(f.layer->ChangeBottom(1));
    EXPECT_EQ(f.layer->GetBottom(), 5);
    // Only the three accepted changes notify the canvas; the two refused ones must stay silent.
    EXPECT_EQ(f.canvas.m_heightChanges, 3);
    EXPECT_EQ(f.layer->GetSelRect(), f.layer->GetBounds(0));
    EXPECT_EQ(f.Bytes(), (Bytes{4, 0x33})) << "rows are display state only";
}

TEST(LayerTest, RowsAnObjectReachesIntoStayShownAndFollowItsEdits)
{
    // 0xEE reaches 14 up and down, so all 15 rows are needed on both sides and neither can be
    // taken away.
    LayerFixture f({4, 0xEE, 3, 2});
    ASSERT_EQ(f.layer->GetTop(), 15);
    ASSERT_EQ(f.layer->GetBottom(), 15);
    EXPECT_FALSE(f.layer->ChangeTop(-11));
    EXPECT_FALSE(f.layer->ChangeBottom(-1));
    EXPECT_EQ(f.canvas.m_heightChanges, 0);
    // A shorter tick gives the rows back at once; the rows asked for are the floor.
    f.layer->Select(f.At(0));
    ASSERT_TRUE(f.At(0)->ChangeTop(-6));
    f.layer->ApplyDragChange(false, false, 0);
    EXPECT_EQ(f.layer->GetTop(), 9);
    EXPECT_EQ(f.layer->GetBottom(), 15);
    // Moving up by 4 shifts both ends: the top goes from 8 to 12 and the bottom from -14 to -10.
    // That gives 13 and 11 rows and the byte 0xAC.
    ASSERT_TRUE(f.At(0)->MoveVertically(-4));
    f.layer->ApplyDragChange(false, false, 0);
    EXPECT_EQ(f.layer->GetTop(), 13);
    EXPECT_EQ(f.layer->GetBottom(), 11);
    EXPECT_EQ(f.Bytes(), (Bytes{4, 0xAC, 3, 2}));
}

TEST(LayerTest, ResizeByChangesTheTrailingGap)
{
    // The return value is the change really made. Shrinking by more than the gap of 3 yields 0,
    // while shrinking by exactly 3 removes the Skip.
    LayerFixture f({2, 4, 3, 3});
    EXPECT_EQ(f.layer->ResizeBy(-5), 0) << "a shrink past zero is refused, not cut down";
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 3, 3}));
    EXPECT_EQ(f.canvas.m_changes, 0);
    EXPECT_EQ(f.layer->ResizeBy(-3), -3);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4}));
    EXPECT_EQ(f.layer->GetLength(), 4);
    EXPECT_EQ(f.canvas.m_changes, 1);
    EXPECT_EQ(f.layer->GetStatusText(), "Layer, len: 4");
    EXPECT_EQ(f.layer->ResizeBy(-1), 0) << "no gap to shrink after a Draw";
    // Growth is cut down where shrinking is refused: a Skip holds its length in one byte, so 300
    // becomes 255.
    EXPECT_EQ(f.layer->ResizeBy(300), 255);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 4, 3, 255}));
}

TEST(LayerTest, ResizeByKeepsTheTailLengthRight)
{
    // The new gap is a Skip of 2 at the end, which lies behind the Draw to End marker. Its tail is
    // therefore 3 + 2 = 5, and the marker changes to the long form 23.
    LayerFixture f({1, 2, 3});
    EXPECT_EQ(f.layer->ResizeBy(2), 2);
    EXPECT_EQ(f.Bytes(), (Bytes{23, 5, 2, 3, 3, 2}));
}

TEST(LayerTest, HitTestOfTheLayer)
{
    LayerFixture f({2, 3});
    const RECT b = f.layer->GetBounds(0);   // 3, 3, 36, 76
    // An edge can be caught one pixel to either side, but not two: x 37 hits the right edge at 36
    // and x 38 misses. The point 37,2 lies beyond the corner and goes to the right edge. The left
    // edge at x 3 cannot be caught.
    const struct {
        POINT p;
        int part;
    } cases[] = {
        {{36, 40}, HitPart::RightEdge}, {{37, 2}, HitPart::RightEdge}, {{20, 4}, HitPart::TopEdge},
        {{20, 75}, HitPart::BottomEdge}, {{20, 40}, HitPart::None}, {{3, 40}, HitPart::None},
        {{20, 78}, HitPart::None}, {{38, 40}, HitPart::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.layer->HitTest(b, c.p), c.part) << c.p.x << "," << c.p.y;
}

TEST(LayerTest, SelectionRegions)
{
    LayerFixture f({2, 3});
    f.layer->Select(f.At(0));
    EXPECT_EQ(f.layer->GetStatusText(), "Draw, x: 0, len: 3");
    const RECT s = f.layer->GetSelRect();
    CRegion whole;
    f.layer->SelectionRegion(whole);
    EXPECT_EQ(whole.BoundingRect(), (RECT{s.left - 3, s.top - 3, s.right + 3, s.bottom + 3}));
    CRegion frame;
    f.layer->SelectionFrameRegion(frame);
    // A ring 3 pixels wide around the selection: the band above it, the sides, the band below.
    EXPECT_EQ(std::vector<RECT>(frame.Rects().begin(), frame.Rects().end()), (std::vector<RECT>{{s.left - 3, s.top - 3, s.right + 3, s.top},
                                                {s.left - 3, s.top, s.left, s.bottom},
                                                {s.right, s.top, s.right + 3, s.bottom},
                                                {s.left - 3, s.bottom, s.right + 3, s.bottom + 3}}));
    f.layer->SelectAndRepaint(f.layer.get());
    // The counter runs for the whole test, so the plain Select at the start has caused no repaint.
    EXPECT_EQ(f.canvas.m_invalidations, 1);
}

TEST(LayerTest, ChangedRepaintsFixesTheTailAndNotifies)
{
    LayerFixture f({15, 2, 3});
    f.layer->Changed();
    EXPECT_EQ(f.Bytes(), (Bytes{24, 3, 2, 3}));
    EXPECT_EQ(f.canvas.m_changes, 1);
    EXPECT_EQ(f.canvas.m_extentUpdates, 1);
    EXPECT_EQ(f.canvas.m_invalidations, 1);
}

TEST(LayerTest, LayerPropertiesAreApplied)
{
    LayerFixture f({2, 3, 3, 2, 4, 0x22});
    // The length is 5 and 9 is asked for, so 4 is added. The last object is a tick, so a new Skip
    // of 4 goes behind it and the Skip in the middle keeps its length.
    f.layer->ApplyLayerProperties(1, 9, 6, 5);
    EXPECT_EQ(f.layer->GetTop(), 6);
    EXPECT_EQ(f.layer->GetBottom(), 5);
    EXPECT_EQ(f.canvas.m_heightChanges, 2);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 3, 3, 2, 4, 0x22, 3, 4}));
    EXPECT_EQ(f.layer->GetLength(), 9);
    EXPECT_EQ(f.layer->GetSelection(), f.layer.get()) << "the resize selects the layer";
    // With the same values nothing is left to resize, and the first argument now decides the
    // selection. It counts from 0 without Skips: the Draw is 0 and the tick is 1.
    f.layer->ApplyLayerProperties(1, 9, 6, 5);
    EXPECT_EQ(f.layer->GetSelection()->GetKind(), DesignKind::TickMark) << "Skips are not counted";
}

} // namespace

// Each code decodes to the object the code table says shows it.
TEST(LayerDecode, EveryCodeBecomesTheObjectTheTableNames)
{
    for (int c = PassCode::kFirst; c <= PassCode::kLast; ++c) {
        SCOPED_TRACE(c);
        const auto code = static_cast<std::uint8_t>(c);
        // A group of one member, so the member decodes inside its group.
        std::vector<std::uint8_t> pass;
        // A member's code is one above that of its Begin, so c - 1 opens the group, with a count
        // of 1. Code 18 needs only three bytes; the fourth is then an unassigned 0 that decoding
        // steps over.
        if (c == PassCode::PolygonTick || c == PassCode::PolylinePoint)
            pass = {static_cast<std::uint8_t>(c - 1), 1, 0, 0};
        pass.push_back(code);
        // CodeSize includes the code byte, so one less is filled in. The filler is 1 so that a
        // Begin announces exactly one member, which the block below then supplies.
        pass.resize(pass.size() + static_cast<std::size_t>(CodeSize(code) - 1), 1);
        if (c == PassCode::PolygonBegin || c == PassCode::PolylineBegin) {
            pass.push_back(static_cast<std::uint8_t>(c + 1));
            pass.resize(pass.size() + static_cast<std::size_t>(CodeSize(code) - 1), 1);
        }
        const LayerFixture f(pass);
        const int index = c == PassCode::PolygonTick || c == PassCode::PolylinePoint ? 1 : 0;
        const int expected = IsSettingCode(code) ? DesignKind::DrawTools : ShownAs(code);
        // The size is asserted before At is called, so a code that decodes to nothing fails here
        // instead of reading past the objects.
        ASSERT_GT(f.layer->GetObjects().size(), static_cast<std::size_t>(index));
        EXPECT_EQ(f.At(index)->GetKind(), expected);
    }
}
