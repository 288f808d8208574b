/*
 * Exercises the commands of a design window that insert, delete, step through and change the
 * objects of a layer. A typical test opens a line style given as raw pass bytes, selects an object
 * with Tab keys, runs a command by id or key, and compares the resulting bytes, the selected kind
 * or the status pane text. SelectObject works on the canvas's current layer, so a test with
 * several layers moves to the right one first.
 */
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include "editor/dialogs/drawpropertydlg.h"
#include "editor/dialogs/propertydlg.h"
#include "layerinvariants.h"
#include "designfixture.h"
#include "editor/designview.h"
#include "editor/lineframe.h"

using namespace Cmd;

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

class DesignCommandTest : public DesignTest {
protected:
    // Selects the n-th object that is not a Skip of the current layer with Tab; 0 = the layer.
    void SelectObject(int n)
    {
        // Tab goes round in a ring with the layer itself as one stop, so this loop gets back to a
        // known start. In a layer of two objects other than Skips, a count of 3 would end on the
        // layer again.
        while (Layer(Canvas()->GetCurSel())->GetSelection() != Layer(Canvas()->GetCurSel()))
            Press(Qt::Key_Tab);
        for (int i = 0; i < n; ++i)
            Press(Qt::Key_Tab);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Canvas(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    void Type(char c)
    {
        QTest::keyClick(Canvas(), c);
        QApplication::processEvents();
    }
    int SelectedKind() const { return Layer(Canvas()->GetCurSel())->GetSelection()->GetKind(); }
    // Pass is called once for either iterator, so it must return a reference to the stored pass
    // and not a copy.
    Bytes PassBytes(int index = 0) const { return Bytes(Pass(index).begin(), Pass(index).end()); }
};

TEST_F(DesignCommandTest, InsertsAfterTheSelection)
{
    struct Case {
        const char* what;
        Bytes pass;
        int select;   // n-th non-Skip object; 0 = the layer
        int command;
        Bytes after;
        int selectedKind;
    };
    // Draw, Skip and tick mark are the pairs 2 n, 3 n and 4 b. In the second case the new Draw(1)
    // shortens Skip(6) to 5, so the tick stays at x 11 (5 + 1 + 5). In the third, Skip(1) cannot
    // give up a unit and the tick moves from x 3 to 4. In the fourth, Skip(3) is split into 1
    // before the angle tick and 2 after it.
    const Case cases[] = {
        {"tick after Draw(5) keeps the Skip", {2, 5, 3, 6, 4, 0x22}, 1, ID_NEW_TICK_MARK, {2, 5, 4, 0x22, 3, 6, 4, 0x22}, DesignKind::TickMark},
        {"Draw after Draw(5) takes a unit of the Skip", {2, 5, 3, 6, 4, 0x22}, 1, ID_NEW_DRAW, {2, 5, 2, 1, 3, 5, 4, 0x22}, DesignKind::Draw},
        {"a Skip(1) stays and the rest moves", {2, 2, 3, 1, 4, 0x22}, 1, ID_NEW_DRAW, {2, 2, 2, 1, 3, 1, 4, 0x22}, DesignKind::Draw},
        {"angle tick after a tick is spaced by Skip(1)", {4, 0x22, 3, 3}, 1, ID_NEW_ANGLE_TICK_LEFT, {4, 0x22, 3, 1, 13, 0x22, 3, 2}, DesignKind::AngleTickLeft},
        {"a following Skip(1) is not shrunk", {4, 0x22, 3, 1}, 1, ID_NEW_ANGLE_TICK_RIGHT, {4, 0x22, 3, 1, 14, 0x22, 3, 1}, DesignKind::AngleTickRight},
        {"Polygon Begin comes with its first tick", {}, 0, ID_NEW_POLYGON_BEGIN, {16, 1, 2, 4, 17, 1, 2, 4}, DesignKind::PolygonTick},
        {"Polyline Begin comes with its first point", {}, 0, ID_NEW_POLYLINE_BEGIN, {18, 1, 0, 19, 1, 0}, DesignKind::PolylinePoint},
        {"after the layer means first", {2, 3}, 0, ID_NEW_TICK_MARK, {4, 0x22, 2, 3}, DesignKind::TickMark},
        {"Draw Tools sets the user width", {2, 3}, 1, ID_NEW_DRAW_TOOLS, {2, 3, 9}, DesignKind::DrawTools},
        {"Skip to End", {2, 3}, 0, ID_NEW_SKIP_TO_END, {24, 3, 2, 3}, DesignKind::SkipToEnd},
        {"Loop", {2, 3}, 1, ID_NEW_LOOP, {2, 3, 5}, DesignKind::Loop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({CLinePass(c.pass.begin(), c.pass.end())});
        SelectObject(c.select);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(PassBytes(), c.after);
        EXPECT_EQ(SelectedKind(), c.selectedKind);
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(DesignCommandTest, KeysOfTheTableAddObjectsWithTheAngleTicksCrossed)
{
    OpenDesign({CLinePass{2, 3}});
    SelectObject(1);
    struct Case {
        char key;
        int kind;
    };
    // A key inserts after the object that the key before it left selected. ';' adds a Polygon
    // Begin with its first tick and the selection lands on the tick, hence PolygonTick.
    for (const Case& c : {Case{'<', DesignKind::AngleTickRight}, Case{'>', DesignKind::AngleTickLeft},
                          Case{'|', DesignKind::TickMark}, Case{'-', DesignKind::Draw}, Case{';', DesignKind::PolygonTick}}) {
        Type(c.key);
        EXPECT_EQ(SelectedKind(), c.kind) << c.key;
    }
    // ':' adds one more point to the polygon; ',' a polyline; '.' one more point to it, as the
    // menu says.
    Type(':');
    EXPECT_EQ(SelectedKind(), DesignKind::PolygonTick);
    // Byte 1 of the group's Begin is the number of its points: ';' left it at 1 and ':' raised it
    // to 2.
    EXPECT_EQ(Layer()->GetSelection()->GetGroupHead()->GetByte(1), 2);
    Type(',');
    EXPECT_EQ(SelectedKind(), DesignKind::PolylinePoint);
    EXPECT_EQ(Layer()->GetSelection()->GetGroupHead()->GetByte(1), 1);
    const Bytes before = PassBytes();
    Type('.');
    EXPECT_EQ(SelectedKind(), DesignKind::PolylinePoint);
    EXPECT_EQ(Layer()->GetSelection()->GetGroupHead()->GetByte(1), 2);
    // A point takes three bytes, like the 19 1 0 in the insert cases; the Begin's count changes in
    // place and adds none.
    EXPECT_EQ(PassBytes().size(), before.size() + 3);
}

TEST_F(DesignCommandTest, InsideAGroupOnlyItsPointsCanBeAdded)
{
    OpenDesign({CLinePass{}});
    ASSERT_TRUE(Run(ID_NEW_POLYGON_BEGIN));
    Frame()->UpdateCommandUI();
    // The group's last point selected: everything but Polyline Point.
    for (int id : {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT, ID_NEW_POLYGON_BEGIN,
                   ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN, ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, ID_NEW_LOOP,
                   ID_NEW_DRAW_TOOLS})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ID_NEW_POLYLINE_POINT));
    // The Begin selected: only Polygon Tick; the toolbar buttons follow.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab goes from the polygon's single tick back to its Begin, where any other new object
    // would come between the Begin and its tick.
    ASSERT_EQ(SelectedKind(), DesignKind::PolygonBegin);
    Frame()->UpdateCommandUI();
    for (int id : {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_POLYGON_BEGIN, ID_NEW_POLYLINE_POINT, ID_NEW_LOOP, ID_NEW_DRAW_TOOLS})
        EXPECT_FALSE(Frame()->Action(id)->isEnabled()) << id;
    EXPECT_TRUE(Frame()->Action(ID_NEW_POLYGON_TICK)->isEnabled());
    // An end marker makes the three end commands unavailable.
    Press(Qt::Key_Tab);
    ASSERT_TRUE(Run(ID_NEW_LOOP));
    for (int id : {ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, ID_NEW_LOOP})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(DesignCommandTest, ObjectButtonsWorkOnlyInADesignWindow)
{
    OpenDesign({CLinePass{2, 3}});
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Frame()->Action(ID_NEW_DRAW)->isEnabled());
    // The design window stays open here; the buttons go off because the pen list is now the active
    // window.
    Frame()->MdiArea()->setActiveSubWindow(Doc()->PenListFrame());
    QApplication::processEvents();
    Frame()->UpdateCommandUI();
    for (int id : {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_POLYGON_BEGIN, ID_NEW_LOOP, ID_NEW_DRAW_TOOLS, ID_NEW_LAYER})
        EXPECT_FALSE(Frame()->Action(id)->isEnabled()) << id;
}

TEST_F(DesignCommandTest, DeleteRepairsGroupsGapsAndTheEndMarker)
{
    struct Case {
        const char* what;
        Bytes pass;
        int select;
        Bytes after;
    };
    // A deleted length turns into Skip, so the objects behind it keep their x. First case: 2 + 3 +
    // 4 = 9. Third: the tick's step of 3 is left as Skip(3) once tick and Begin are gone; in the
    // fourth, the steps 3 and 2 make Skip(5). Last: 200 + 3 + 100 = 303 does not fit in one byte,
    // so Skip(203) and Skip(100) stay apart.
    const Case cases[] = {
        {"the gaps around become one Skip", {3, 2, 2, 3, 3, 4, 4, 0x22}, 1, {3, 9, 4, 0x22}},
        {"between Draws the length stays as a Skip", {2, 1, 2, 3, 2, 1}, 2, {2, 1, 3, 3, 2, 1}},
        {"the only tick takes its Begin along", {16, 1, 2, 4, 17, 3, 2, 4, 2, 1}, 2, {3, 3, 2, 1}},
        {"a Begin takes its ticks, their steps stay", {16, 2, 2, 4, 17, 3, 2, 4, 17, 2, 2, 4}, 1, {3, 5}},
        {"a gap past 255 units keeps every later x", {3, 200, 2, 3, 3, 100, 4, 0x22}, 1, {3, 203, 3, 100, 4, 0x22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({CLinePass(c.pass.begin(), c.pass.end())});
        // Taken before the deletion, as the layer must be just as long after it.
        const int length = Layer()->GetLength();
        SelectObject(c.select);
        ASSERT_TRUE(Run(ID_EDIT_DELETE));
        EXPECT_EQ(PassBytes(), c.after);
        EXPECT_EQ(Layer()->GetLength(), length);
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(DesignCommandTest, DeletingTheEndMarkerLetsTheLayerChooseAgain)
{
    // This pass has two end markers: Loop (5) is object 1, the Draw object 2 and Skip to End (15)
    // object 3. GetEndMarker gives the Loop once the Skip to End is deleted, and null when both
    // are gone.
    OpenDesign({CLinePass{5, 2, 1, 15}});
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_NEW_LOOP));
    SelectObject(3);   // the Skip to End
    ASSERT_EQ(SelectedKind(), DesignKind::SkipToEnd);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(Layer()->GetEndMarker()->GetKind(), DesignKind::Loop);
    SelectObject(1);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(Layer()->GetEndMarker(), nullptr);
    EXPECT_TRUE(Enabled(ID_NEW_LOOP));
}

TEST_F(DesignCommandTest, DeleteWithTheLayerSelectedDeletesThePass)
{
    OpenDesign({CLinePass{2, 1}, CLinePass{2, 2}, CLinePass{2, 3}});
    Doc()->History().MarkSaved();
    Press(Qt::Key_End);
    ASSERT_EQ(Canvas()->GetCurSel(), 2);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(Style()->size(), 2u);
    EXPECT_EQ(Canvas()->GetCount(), 2);
    // The last pass is gone, so the current layer moves up to the new last one. Deleting the first
    // pass below keeps index 0, which is then the former second pass.
    EXPECT_EQ(Canvas()->GetCurSel(), 1);
    EXPECT_TRUE(Doc()->IsModified());
    Press(Qt::Key_Home);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(PassBytes(0), (Bytes{2, 2}));
    EXPECT_EQ(Canvas()->GetCurSel(), 0);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    // With no pass left there is no current layer, given as -1; the commands run below must cope
    // with that.
    EXPECT_EQ(Canvas()->GetCurSel(), -1);
    EXPECT_TRUE(Style()->empty());
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QString());
    // Next, Previous and Property do nothing without a layer.
    EXPECT_TRUE(Run(ID_NEXT_OBJECT));
    EXPECT_TRUE(Run(ID_EDIT_PROPERTY));
    // New Layer adds an empty one at the bottom and makes it current.
    ASSERT_TRUE(Run(ID_NEW_LAYER));
    EXPECT_EQ(Canvas()->GetCurSel(), 0);
    EXPECT_EQ(Style()->size(), 1u);
}

TEST_F(DesignCommandTest, TabAndShiftTabStepOverSkipsThroughTheLayer)
{
    // The first layer measures 2 + 1 + 1 + 4 = 8, since a tick mark adds no length. Its stops are
    // the layer, the Draw and the tick; the second layer has only itself.
    OpenDesign({CLinePass{3, 2, 2, 1, 3, 1, 4, 0x22, 3, 4}, CLinePass{3, 5, 3, 6}});
    const auto names = [this] { return Frame()->PaneText(ID_INDICATOR_OBJECT); };
    Frame()->UpdateCommandUI();
    EXPECT_EQ(names(), QStringLiteral("Layer, len: 8"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(SelectedKind(), DesignKind::Draw);
    Press(Qt::Key_Tab);
    EXPECT_EQ(SelectedKind(), DesignKind::TickMark);
    Press(Qt::Key_Tab);
    EXPECT_EQ(SelectedKind(), DesignKind::Layer);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(SelectedKind(), DesignKind::TickMark);
    // A layer of Skips only: nothing to step to.
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    EXPECT_EQ(SelectedKind(), DesignKind::Layer);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(SelectedKind(), DesignKind::Layer);
}

TEST_F(DesignCommandTest, EveryEditIsOneNamedGestureAndRedrawsThePenListCell)
{
    OpenDesign({CLinePass{2, 3, 3, 5}});
    CVurErDoc* doc = Doc();
    doc->History().MarkSaved();
    GestureLog log(*doc);
    SelectObject(1);
    ASSERT_TRUE(Run(ID_NEW_TICK_MARK));
    EXPECT_TRUE(doc->IsModified());
    // The insert left the new tick mark selected, so Delete takes the tick and not the Draw.
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Run(ID_NEW_LAYER));
    {
        // The runner stands in for the dialog's modal run and has to be alive when Return opens
        // the dialog: it enters the length 7 and accepts.
        CPropertyDlg::CScopedRunner runner([](CPropertyDlg& dialog) {
            dialog.Control<QLineEdit>(CDrawPropertyDlg::IDC_LENGTH)->setText(QStringLiteral("7"));
            dialog.accept();
            return dialog.result();
        });
        Press(Qt::Key_Up);
        SelectObject(1);
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // The Skip gives up what the Draw gains: 3 + 5 becomes 7 + 1, and the layer keeps its length
    // of 8.
    EXPECT_EQ(PassBytes(0), (Bytes{2, 7, 3, 1}));
    const std::vector<std::string> expected = {"Add Tick Mark", "Delete Tick Mark", "New Layer", "Draw Properties"};
    EXPECT_EQ(log.labels, expected);
    // Each one told the pen list about line style 0 alone.
    EXPECT_EQ(log.contents, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(DesignCommandTest, NewLayerStopsAtTheLimitOfARecord)
{
    OpenDesign({CLinePass{2, 3}});
    // The ASSERT ends the test if New Layer fails; without it the loop would never finish, as the
    // size would stop growing.
    while (Style()->size() < static_cast<std::size_t>(CLineStyle::kMaxPasses))
        ASSERT_TRUE(Run(ID_NEW_LAYER));
    EXPECT_EQ(Canvas()->GetCount(), 255);
    EXPECT_FALSE(Run(ID_NEW_LAYER));
    EXPECT_EQ(Style()->size(), 255u);
}

TEST_F(DesignCommandTest, WindowKeysCloseAndStepThroughTheWindows)
{
    OpenDesign({CLinePass{2, 3}});
    CLineFrame* design = Frame()->ActiveFrame();
    ASSERT_EQ(WindowCount(), 2);
    QTest::keyClick(Canvas(), Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    // With two windows, a step in either direction leads to the other one. The pen list is active
    // now, so the next key goes to its widget and not to the canvas.
    EXPECT_NE(Frame()->ActiveFrame(), design);
    QTest::keyClick(Frame()->ActiveFrame()->widget(), Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Frame()->ActiveFrame(), design);
    QTest::keyClick(Canvas(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_NE(Frame()->ActiveFrame(), design);
    Frame()->MdiArea()->setActiveSubWindow(design);
    QApplication::processEvents();
    QTest::keyClick(Canvas(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 1);
    // Ctrl+W too; the pen list of an unmodified document closes without a question.
    QTest::keyClick(Frame()->ActiveFrame()->widget(), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(DesignCommandTest, AFullPassRefusesInsertsAndSaysWhy)
{
    // 126 Draws and a Skip: 254 bytes, nothing more fits.
    CLinePass full;
    for (int i = 0; i < 126; ++i)
        full.insert(full.end(), {2, 1});
    full.insert(full.end(), {3, 5});
    OpenDesign({full});
    SelectObject(1);
    Frame()->UpdateCommandUI();
    for (int id : {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_POLYGON_BEGIN, ID_NEW_DRAW_TOOLS, ID_NEW_LOOP})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QStringLiteral("Draw, x: 0, len: 1 - the pass is full (254 bytes)"));
    Type('|');
    EXPECT_EQ(Pass().size(), 254u);
    // The last Draw goes into the Skip after it: two bytes free, and a Draw fits again.
    SelectObject(0);
    // From the layer, Shift+Tab reaches the last Draw at once. Deleting it turns Draw(1) and
    // Skip(5) into Skip(6), so 254 bytes become 252.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_EQ(Pass().size(), 252u);
    EXPECT_TRUE(Enabled(ID_NEW_DRAW));
    EXPECT_FALSE(Frame()->PaneText(ID_INDICATOR_OBJECT).contains(QStringLiteral("full")));
}

TEST_F(DesignCommandTest, BytesChangedBehindTheWindowAreShown)
{
    OpenDesign({CLinePass{2, 3, 3, 5}, CLinePass{4, 0x22}});
    SelectObject(1);
    {
        CRestoreScope restore(*Doc());
        // The leading :: picks the global type, as the fixture's method of the same name hides it
        // here. One pass takes the place of the two.
        Doc()->ReplacePasses(0, ::PassBytes{CLinePass{2, 7, 4, 0x33}});
    }
    QApplication::processEvents();
    ASSERT_EQ(Canvas()->GetCount(), 1);
    EXPECT_EQ(Layer()->GetLength(), 7);
    // The selection stays on the first object; the ring is what the bytes say.
    EXPECT_EQ(SelectedKind(), DesignKind::Draw);
    EXPECT_EQ(LayerInvariants::CheckAll(*Layer()), "");
    // A line style of more passes than a record counts cannot be copied from the pen list.
    CLineStyle* style = Doc()->LineStyleAt(1);
    // kMaxPasses + 1 new passes exceed the limit whatever the line style held before. They are
    // added straight to it, since New Layer stops at 255.
    for (int i = 0; i < CLineStyle::kMaxPasses + 1; ++i)
        style->AddPass(CLinePass{2, 1});
    Frame()->MdiArea()->setActiveSubWindow(Doc()->PenListFrame());
    QApplication::processEvents();
    List()->SetCurSel(1);
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    List()->SetCurSel(0);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
}
