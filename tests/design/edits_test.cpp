// The design window's edit commands on a layer: New Object, Delete and stepping the selection.

#include <gtest/gtest.h>

#include "design/propertyeditor.h"
#include "layerfixture.h"
#include "layerinvariants.h"
#include "randompass.h"

namespace {

using namespace PassCode;

struct InsertCase {
    const char* name;
    std::vector<std::uint8_t> pass;
    int selected;   // ring index; -1 the layer itself
    int code;
    Bytes after;
    int selectedX;   // GetX: a point's own step is not counted
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertTest, AddsTheObjectAfterTheSelectionAndSelectsIt)
{
    const InsertCase& c = GetParam();
    LayerFixture f(c.pass);
    f.layer->Select(c.selected < 0 ? static_cast<CDesignObject*>(f.layer.get()) : f.At(c.selected));
    CDesignObject* o = f.layer->InsertObject(c.code);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(f.Bytes(), c.after);
    EXPECT_EQ(f.layer->GetSelection(), o);
    EXPECT_EQ(o->GetX(), c.selectedX);
    EXPECT_GT(f.canvas.m_changes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    NewObject, InsertTest,
    testing::Values(
        // A Tick has no length: the Skip after the Draw keeps its 6 units.
        InsertCase{"TickAfterDraw", {Draw, 5, Skip, 6, TickMark, 0x22}, 0, TickMark,
                   {Draw, 5, TickMark, 0x22, Skip, 6, TickMark, 0x22}, 5},
        // The gap gives up the unit the new Draw takes: the old Tick stays at x 11.
        InsertCase{"DrawShrinksTheGap", {Draw, 5, Skip, 6, TickMark, 0x22}, 0, Draw,
                   {Draw, 5, Draw, 1, Skip, 5, TickMark, 0x22, }, 5},
        // A gap of one unit never disappears: the rest moves right.
        InsertCase{"OneUnitGapStays", {Draw, 5, Skip, 1, TickMark, 0x22}, 0, Draw,
                   {Draw, 5, Draw, 1, Skip, 1, TickMark, 0x22}, 5},
        // Two marks in a row stand one unit apart.
        InsertCase{"MarkAfterMarkIsSpaced", {TickMark, 0x22, Skip, 4, Draw, 1}, 0, AngleTickLeft,
                   {TickMark, 0x22, Skip, 1, AngleTickLeft, 0x22, Skip, 3, Draw, 1}, 1},
        // A group comes with its first point, which is selected.
        InsertCase{"PolygonBeginWithItsPoint", {Draw, 3}, 0, PolygonBegin,
                   {Draw, 3, PolygonBegin, 1, 2, 4, PolygonTick, 1, 2, 4}, 3},
        InsertCase{"PolylinePointCopiesItsPredecessor", {PolylineBegin, 1, 0xFE, PolylinePoint, 2, 3}, 1, PolylinePoint,
                   {PolylineBegin, 2, 0xFE, PolylinePoint, 2, 3, PolylinePoint, 1, 3}, 2},
        InsertCase{"AfterTheLayerComesFirst", {Draw, 3}, -1, DrawToEnd, {DrawToEndShort, 3, Draw, 3}, 0},
        InsertCase{"DrawToolsSetsTheUserWidth", {Draw, 3}, 0, PenWidthUser, {Draw, 3, PenWidthUser}, 3},
        // A Draw after a polygon needs the zero-length Skip that ends the figure.
        InsertCase{"DrawAfterAFigureGetsItsSeparator", {PolygonBegin, 1, 2, 4, PolygonTick, 2, 2, 4}, 1, Draw,
                   {PolygonBegin, 1, 2, 4, PolygonTick, 2, 2, 4, Skip, 0, Draw, 1}, 2}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST(EditsTest, InsideAGroupOnlyItsOwnPointsCanBeAdded)
{
    LayerFixture f({Draw, 3, PolygonBegin, 2, 2, 4, PolygonTick, 1, 2, 4, PolygonTick, 1, 2, 4, DrawToEnd});
    const std::vector<int> kinds = {DesignKind::Draw, DesignKind::TickMark, DesignKind::AngleTickLeft,
                                    DesignKind::AngleTickRight, DesignKind::PolygonBegin, DesignKind::PolygonTick,
                                    DesignKind::PolylineBegin, DesignKind::PolylinePoint, DesignKind::DrawToEnd,
                                    DesignKind::SkipToEnd, DesignKind::Loop, DesignKind::DrawTools};
    const auto offered = [&](int selected) {
        f.layer->Select(f.At(selected));
        std::vector<int> yes;
        for (int kind : kinds)
            if (f.layer->CanInsert(kind))
                yes.push_back(kind);
        return yes;
    };
    using DK = std::vector<int>;
    EXPECT_EQ(offered(1), (DK{DesignKind::PolygonTick}));   // the Begin
    EXPECT_EQ(offered(2), (DK{DesignKind::PolygonTick}));   // a point with another after it
    // The last point: anything but a polyline point, and no second end marker.
    EXPECT_EQ(offered(3), (DK{DesignKind::Draw, DesignKind::TickMark, DesignKind::AngleTickLeft, DesignKind::AngleTickRight,
                              DesignKind::PolygonBegin, DesignKind::PolygonTick, DesignKind::PolylineBegin, DesignKind::DrawTools}));
    EXPECT_FALSE(f.layer->CanInsert(DesignKind::Skip));

    // Deleting the end marker offers the end markers again.
    f.layer->Select(f.At(4));
    ASSERT_TRUE(f.layer->DeleteSelection());
    EXPECT_EQ(f.layer->GetEndMarker(), nullptr);
    f.layer->Select(f.At(0));
    EXPECT_TRUE(f.layer->CanInsert(DesignKind::Loop));
}

// Draws before a polygon at the end of the pass; the pass is draws * 2 + 8 bytes long.
std::vector<std::uint8_t> DrawsThenPolygon(int draws)
{
    std::vector<std::uint8_t> pass;
    for (int i = 0; i < draws; ++i)
        pass.insert(pass.end(), {Draw, 1});
    pass.insert(pass.end(), {PolygonBegin, 1, 2, 4, PolygonTick, 2, 2, 4});
    return pass;
}

TEST(EditsTest, AnInsertThatWouldNotFitIsRefusedWhole)
{
    // A Draw after the polygon takes two bytes and its separator two more.
    LayerFixture fits(DrawsThenPolygon(121));
    fits.layer->Select(fits.At(122));
    EXPECT_TRUE(fits.layer->CanInsert(DesignKind::Draw));
    ASSERT_NE(fits.layer->InsertObject(Draw), nullptr);
    EXPECT_EQ(fits.bytes.size(), kMaxPassBytes);

    LayerFixture full(DrawsThenPolygon(122));
    full.layer->Select(full.At(123));
    const CLinePass before = full.bytes;
    EXPECT_FALSE(full.layer->CanInsert(DesignKind::Draw));
    EXPECT_EQ(full.layer->InsertObject(Draw), nullptr);
    EXPECT_EQ(full.bytes, before);
    EXPECT_EQ(full.canvas.m_changes, 0);
    // A Tick needs no separator: two bytes still fit.
    EXPECT_TRUE(full.layer->CanInsert(DesignKind::TickMark));
    // Spacing a mark after a mark costs a Skip too.
    std::vector<std::uint8_t> tickThenDraws = {TickMark, 0x22};
    for (int i = 0; i < 125; ++i)
        tickThenDraws.insert(tickThenDraws.end(), {Draw, 1});
    LayerFixture marks(tickThenDraws);
    marks.layer->Select(marks.At(0));
    EXPECT_FALSE(marks.layer->CanInsert(DesignKind::TickMark));
    EXPECT_TRUE(marks.layer->CanInsert(DesignKind::Draw));
}

struct DeleteCase {
    const char* name;
    std::vector<std::uint8_t> pass;
    int selected;
    Bytes after;
    Words words;   // the objects left, with the x of each
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteTest : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteTest, RemovesTheObjectAndKeepsTheLengthInPlace)
{
    const DeleteCase& c = GetParam();
    LayerFixture f(c.pass);
    const int length = f.layer->GetLength();
    f.layer->Select(f.At(c.selected));
    ASSERT_TRUE(f.layer->DeleteSelection());
    EXPECT_EQ(f.Bytes(), c.after);
    EXPECT_EQ(f.Words(), c.words);
    EXPECT_EQ(f.layer->GetLength(), length);
}

INSTANTIATE_TEST_SUITE_P(
    Delete, DeleteTest,
    testing::Values(
        DeleteCase{"GapsBecomeOneSkip", {Skip, 2, Draw, 3, Skip, 4, TickMark, 0x22}, 1, {Skip, 9, TickMark, 0x22},
                   {"SKIP, Len: 9", "Tick Mark, x: 9, top: 2, bottom: -2"}},
        DeleteCase{"BetweenDrawsASkip", {Draw, 1, Draw, 3, Draw, 2}, 1, {Draw, 1, Skip, 3, Draw, 2},
                   {"Draw, x: 0, len: 1", "SKIP, Len: 3", "Draw, x: 4, len: 2"}},
        // More than one Skip can hold: the Tick stays at x 400.
        DeleteCase{"LongGapsKeepEveryUnit", {Skip, 200, Draw, 100, Skip, 100, TickMark, 0x22}, 1,
                   {Skip, 255, Skip, 145, TickMark, 0x22},
                   {"SKIP, Len: 255", "SKIP, Len: 145", "Tick Mark, x: 400, top: 2, bottom: -2"}},
        DeleteCase{"LongDrawBetweenDrawsTwoSkips", {Skip, 200, Draw, 255, Draw, 1}, 1, {Skip, 255, Skip, 200, Draw, 1},
                   {"SKIP, Len: 255", "SKIP, Len: 200", "Draw, x: 455, len: 1"}},
        DeleteCase{"TheOnlyPointTakesItsBegin", {Draw, 2, PolygonBegin, 1, 2, 4, PolygonTick, 3, 2, 4, Draw, 1}, 2,
                   {Draw, 2, Skip, 3, Draw, 1}, {"Draw, x: 0, len: 2", "SKIP, Len: 3", "Draw, x: 5, len: 1"}},
        DeleteCase{"ABeginTakesItsPointsAndLeavesTheirLength",
                   {Draw, 2, PolygonBegin, 2, 2, 4, PolygonTick, 3, 2, 4, PolygonTick, 4, 2, 4, Skip, 1, Draw, 1}, 1,
                   {Draw, 2, Skip, 8, Draw, 1}, {"Draw, x: 0, len: 2", "SKIP, Len: 8", "Draw, x: 10, len: 1"}},
        // The next point takes over the step of the deleted one and stays in place.
        DeleteCase{"APointHandsItsStepOn", {PolylineBegin, 3, 0, PolylinePoint, 2, 1, PolylinePoint, 3, 2, PolylinePoint, 1, 3}, 2,
                   {PolylineBegin, 2, 0, PolylinePoint, 2, 1, PolylinePoint, 4, 3},
                   {"Polyline Begin, x: 0, y: 0", "Polyline Point, x: 2, y: 1", "Polyline Point, x: 6, y: 3"}},
        // A step the next point cannot take whole stays as a gap after the figure.
        DeleteCase{"AStepBeyondOnePointGoesAfterTheFigure",
                   {PolylineBegin, 2, 0, PolylinePoint, 200, 1, PolylinePoint, 100, 2, Draw, 1}, 1,
                   {PolylineBegin, 1, 0, PolylinePoint, 255, 2, Skip, 45, Draw, 1},
                   {"Polyline Begin, x: 0, y: 0", "Polyline Point, x: 255, y: 2", "SKIP, Len: 45", "Draw, x: 300, len: 1"}}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST(EditsTest, DeleteSelectsWhatFollowsAndNeverTheLayerItselfByChoice)
{
    LayerFixture f({Draw, 1, TickMark, 0x22, Skip, 2, Draw, 3});
    f.layer->Select(f.At(1));
    ASSERT_TRUE(f.layer->DeleteSelection());
    EXPECT_EQ(f.layer->GetSelection(), f.At(2));   // over the Skip to the Draw
    f.layer->Select(f.At(2));
    ASSERT_TRUE(f.layer->DeleteSelection());   // the last: round to the first
    EXPECT_EQ(f.layer->GetSelection(), f.At(0));
    EXPECT_FALSE((f.layer->Select(f.layer.get()), f.layer->DeleteSelection()));
}

TEST(EditsTest, SelectNeighbourStepsOverSkipsThroughTheLayer)
{
    LayerFixture f({Skip, 1, Draw, 1, Skip, 2, TickMark, 0x22, Skip, 3});
    CLayer* layer = f.layer.get();
    layer->SelectNeighbour(true);
    EXPECT_EQ(layer->GetSelection(), f.At(1));
    layer->SelectNeighbour(true);
    EXPECT_EQ(layer->GetSelection(), f.At(3));
    layer->SelectNeighbour(true);
    EXPECT_EQ(layer->GetSelection(), layer);
    layer->SelectNeighbour(false);
    EXPECT_EQ(layer->GetSelection(), f.At(3));

    LayerFixture skips({Skip, 1, Skip, 2});
    const int repaints = skips.canvas.m_invalidations;
    skips.layer->SelectNeighbour(true);
    skips.layer->SelectNeighbour(false);
    EXPECT_EQ(skips.layer->GetSelection(), skips.layer.get());
    EXPECT_EQ(skips.canvas.m_invalidations, repaints);
}

// Plays the editor's dialogs: an OK that sets the first operand, and the layer dialog's call.
class CFakePropertyEditor : public IPropertyEditor {
public:
    bool EditObject(CDesignObject& object) override
    {
        ++objectDialogs;
        if (newValue < 0)
            return false;
        object.SetByte(1, static_cast<std::uint8_t>(newValue));
        return true;
    }
    void EditLayer(CLayer&, bool showSkips) override { layerDialogs.push_back(showSkips); }

    int newValue = -1;   // -1: Cancel
    int objectDialogs = 0;
    std::vector<bool> layerDialogs;
};

TEST(EditsTest, EditSelectionRunsTheCanvasDialogs)
{
    LayerFixture f({Draw, 3, TickMark, 0x22});
    f.layer->Select(f.At(0));
    f.layer->EditSelection(false);   // a canvas without dialogs: nothing happens
    EXPECT_EQ(f.Bytes(), (Bytes{Draw, 3, TickMark, 0x22}));

    CFakePropertyEditor editor;
    f.canvas.m_propertyEditor = &editor;
    f.layer->EditSelection(false);
    EXPECT_EQ(editor.objectDialogs, 1);
    EXPECT_EQ(f.canvas.m_changes, 0);   // Cancel

    editor.newValue = 7;
    f.layer->EditSelection(false);
    EXPECT_EQ(f.Bytes(), (Bytes{Draw, 7, TickMark, 0x22}));
    EXPECT_EQ(f.canvas.m_changes, 1);
    EXPECT_EQ(f.layer->GetStatusText(), "Draw, x: 0, len: 7");

    f.layer->Select(f.layer.get());
    f.layer->EditSelection(true);
    EXPECT_EQ(editor.layerDialogs, std::vector<bool>{true});
}

TEST(EditsTest, ReloadAfterTheBytesChangedEqualsAFreshDecode)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        CRandomPass random(seed);
        LayerFixture f(random.Next());
        const std::vector<CDesignObject*> objects = f.layer->GetObjects();
        int selected = -1;
        for (int i = 0; i < static_cast<int>(objects.size()); ++i)
            if (objects[static_cast<std::size_t>(i)]->GetKind() != DesignKind::Skip && random.Chance(30))
                selected = i;
        f.layer->Select(selected < 0 ? static_cast<CDesignObject*>(f.layer.get()) : objects[static_cast<std::size_t>(selected)]);

        // Another pass in the same bytes, as an undo puts it back.
        const std::vector<std::uint8_t> other = random.Next();
        f.bytes.assign(other.begin(), other.end());
        f.layer->Reload();
        // A random pass may carry any tail length: the ring and a fresh decode are what count.
        ASSERT_EQ(LayerInvariants::CheckRing(*f.layer, true), "") << "seed " << seed;
        ASSERT_EQ(LayerInvariants::CheckFreshDecode(*f.layer), "") << "seed " << seed;
        EXPECT_EQ(f.bytes, CLinePass(other.begin(), other.end())) << "reloading never changes the pass";
        LayerFixture fresh(other);
        ASSERT_EQ(f.Words(), fresh.Words()) << "seed " << seed;
        ASSERT_EQ(f.layer->GetEndMarker() != nullptr, fresh.layer->GetEndMarker() != nullptr);
        if (f.layer->GetEndMarker()) {
            EXPECT_EQ(f.layer->GetEndMarker()->GetPos(), fresh.layer->GetEndMarker()->GetPos()) << "seed " << seed;
        }

        // The selection stays at its place in the ring where an object that can be selected is.
        const std::vector<CDesignObject*> now = f.layer->GetObjects();
        const bool kept = selected >= 0 && selected < static_cast<int>(now.size())
            && now[static_cast<std::size_t>(selected)]->GetKind() != DesignKind::Skip;
        EXPECT_EQ(f.layer->GetSelection(), kept ? now[static_cast<std::size_t>(selected)] : f.layer.get()) << "seed " << seed;
        EXPECT_EQ(f.layer->GetStatusText(), StatusTextOf(*f.layer->GetSelection()));
    }
}

TEST(EditsTest, ADragStepLeavesEveryOutlineAsAFreshDecodeDrawsIt)
{
    // Tick, polygon point and polygon Begin moved up a row, alone and with the rest of the row.
    for (const bool moveFollowing : {false, true}) {
        for (const int selected : {1, 3, 2}) {
            LayerFixture f({Draw, 2, TickMark, 0x22, PolygonBegin, 1, 2, 4, PolygonTick, 2, 2, 4});
            CDesignObject* s = f.At(selected);
            f.layer->Select(s);
            const int oldX = s->GetX();
            ASSERT_TRUE(s->MoveVertically(-1)) << selected;
            f.layer->ApplyDragChange(false, moveFollowing, oldX);
            LayerFixture fresh(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.end()));
            for (int i = 0; i < 4; ++i) {
                CRegion edited, decoded;
                f.At(i)->GetShapeAt(edited, f.At(i)->GetX(), f.layer->GetTop());
                fresh.At(i)->GetShapeAt(decoded, fresh.At(i)->GetX(), fresh.layer->GetTop());
                EXPECT_EQ(edited, decoded) << "object " << i << " after moving " << selected << (moveFollowing ? " with the rest" : "");
            }
            EXPECT_EQ(f.canvas.m_changes, 1);
        }
    }
}

} // namespace
