// The design window from the keyboard: the keys of the New Object menu as it shows them, moving
// objects and layers, Esc cancelling a drag, the way back from a dock, and the status bar telling
// why an edit did not happen.
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>

#include "app/linepreviewdock.h"
#include "designfixture.h"
#include "editor/dialogs/propertydlg.h"
#include "editor/history.h"

using namespace Cmd;

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

// Test fixture that drives the canvas with real Qt events and judges the result on three levels:
// the pass bytes, the decoded objects and the undo stack. Key, Type and Mouse each run the event
// loop before they return, so a test can read state on the next line.
class DesignKeysTest : public DesignTest {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Canvas(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(char c)
    {
        QTest::keyClick(Canvas(), c);
        QApplication::processEvents();
    }
    // Copies the pass into a plain vector, which can be compared with a literal and kept as a
    // snapshot across an edit. The begin and end iterators come from two separate calls, so this
    // relies on Pass giving a reference to one and the same container.
    Bytes PassBytes(int index = 0) const { return Bytes(Pass(index).begin(), Pass(index).end()); }
    // The stack's count includes steps that were undone and can still be redone, so it does not
    // fall after an undo. Tests therefore read it before they run ID_EDIT_UNDO.
    int Steps() const { return Doc()->History().Stack()->count(); }
    QString UndoText() const { return Doc()->History().Stack()->undoText(); }
    // Takes a point in the current layer's coordinates and sends it to the viewport as widget and
    // global positions. In Qt a move has no causing button, so button is NoButton there and only
    // buttons tells that the left one is held; a release names the left button but passes buttons
    // without it.
    void Mouse(QEvent::Type type, POINT layer, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = Canvas()->LayerToWidget(Canvas()->GetCurSel(), layer);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(Canvas()->viewport()->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(Canvas()->viewport(), &event);
        QApplication::processEvents();
    }
    // The middle of the selection's right side, where a drag changes the length. Read it once
    // before the press: the rectangle follows the object while it is dragged.
    POINT RightEdge() const
    {
        const RECT r = Layer()->GetSelRect();
        return POINT{r.right, (r.top + r.bottom) / 2};
    }
};

TEST_F(DesignKeysTest, EveryNewObjectItemShowsTheKeyThatAddsIt)
{
    using namespace PassCode;
    struct Case {
        int command;
        char key;
        int kind;
    };
    // The rows share one open design and build on each other: each key acts on the selection the
    // previous one left, so ':' arrives with a Polygon Tick selected by ';'. The two Begin rows
    // expect the kind of a point, as that is what ends up selected.
    const Case cases[] = {
        {ID_NEW_DRAW, '-', DesignKind::Draw},
        {ID_NEW_TICK_MARK, '|', DesignKind::TickMark},
        {ID_NEW_ANGLE_TICK_LEFT, '>', DesignKind::AngleTickLeft},
        {ID_NEW_ANGLE_TICK_RIGHT, '<', DesignKind::AngleTickRight},
        {ID_NEW_POLYGON_BEGIN, ';', DesignKind::PolygonTick},
        {ID_NEW_POLYGON_TICK, ':', DesignKind::PolygonTick},
        {ID_NEW_POLYLINE_BEGIN, ',', DesignKind::PolylinePoint},
        {ID_NEW_POLYLINE_POINT, '.', DesignKind::PolylinePoint},
    };
    OpenDesign({CLinePass{Draw, 2}});
    Key(Qt::Key_Tab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString text = Frame()->Action(c.command)->text();
        // The key stands after the tab in the menu text. Without a tab indexOf gives -1, mid
        // starts at 0 and the whole label is compared, so a missing key fails here too.
        EXPECT_EQ(text.mid(text.indexOf(QLatin1Char('\t')) + 1), QString(QLatin1Char(c.key)));
        // The counts are taken anew for each row because steps pile up in the shared design: the
        // last of the eight rows goes from 7 to 8.
        const int steps = Steps();
        const std::size_t size = Pass().size();
        Type(c.key);
        EXPECT_EQ(Layer()->GetSelection()->GetKind(), c.kind);
        EXPECT_GT(Pass().size(), size);
        EXPECT_EQ(Steps(), steps + 1);
    }
}

TEST_F(DesignKeysTest, LeftAndRightMoveTheSelectionOneUnitAStep)
{
    using namespace PassCode;
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Bytes after;
    };
    // The Tick Mark starts at 5 + 4 = 9. A plain move takes from one gap what it gives to the
    // other, so Right turns 4 and 3 into 5 and 2 and the sum stays 7. With Shift the gap after it
    // keeps its 3 and the pass grows by one unit.
    const Case cases[] = {
        {"Right into the gap after it", Qt::Key_Right, Qt::NoModifier, {Draw, 5, Skip, 5, TickMark, 0x22, Skip, 2}},
        {"Left into the gap before it", Qt::Key_Left, Qt::NoModifier, {Draw, 5, Skip, 3, TickMark, 0x22, Skip, 4}},
        {"Shift+Right with what follows", Qt::Key_Right, Qt::ShiftModifier, {Draw, 5, Skip, 5, TickMark, 0x22, Skip, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({CLinePass{Draw, 5, Skip, 4, TickMark, 0x22, Skip, 3}});
        // The first Tab selects the Draw, the second the Tick Mark; the Skip between them is no
        // stop.
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        ASSERT_EQ(Layer()->GetSelection()->GetKind(), DesignKind::TickMark);
        Key(c.key, c.modifiers);
        EXPECT_EQ(PassBytes(), c.after);
        EXPECT_EQ(Layer()->GetSelection()->GetKind(), DesignKind::TickMark);
        EXPECT_EQ(Steps(), 1);
        EXPECT_EQ(UndoText(), QStringLiteral("Move Tick Mark"));
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(PassBytes(), (Bytes{Draw, 5, Skip, 4, TickMark, 0x22, Skip, 3}));
        // Rebuilds the fixture by hand so that the next row starts with an empty history, which
        // the absolute step count above needs. The closing SetUp also leaves the framework
        // something to tear down after the last row.
        TearDown();
        SetUp();
    }
}

TEST_F(DesignKeysTest, CtrlUpAndDownMoveTheCurrentLayer)
{
    // The second byte marks each pass, so the order can be read from the bytes: 1 2 3 becomes 2 1
    // 3, then 2 3 1, and Ctrl+Up brings back 2 1 3. The selection must travel with the pass marked
    // 1.
    OpenDesign({CLinePass{2, 1}, CLinePass{2, 2}, CLinePass{2, 3}});
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(PassBytes(0), (Bytes{2, 2}));
    EXPECT_EQ(PassBytes(1), (Bytes{2, 1}));
    EXPECT_EQ(Canvas()->GetCurSel(), 1);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(UndoText(), QStringLiteral("Move Layer"));
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(PassBytes(2), (Bytes{2, 1}));
    EXPECT_EQ(Canvas()->GetCurSel(), 2);
    // At the bottom there is nowhere to go: no step.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Steps(), 2);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(PassBytes(1), (Bytes{2, 1}));
    EXPECT_EQ(Canvas()->GetCurSel(), 1);
    EXPECT_EQ(Steps(), 3);
    // Plain Up and Down still step through the layers.
    Key(Qt::Key_Up);
    EXPECT_EQ(Canvas()->GetCurSel(), 0);
    EXPECT_EQ(Steps(), 3);
}

TEST_F(DesignKeysTest, EscDuringADragPutsTheBytesBack)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 5, Skip, 9, Draw, 2}});
    Key(Qt::Key_Tab);
    const POINT edge = RightEdge();
    Mouse(QEvent::MouseMove, edge, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    // 24 layer units make three units of the pass, so 8 go to one: the Draw grows from 5 to 8 and
    // the Skip shrinks from 9 to 6. The assertion proves the drag had changed the bytes before Esc
    // is pressed.
    Mouse(QEvent::MouseMove, POINT{edge.x + 24, edge.y}, Qt::LeftButton);
    ASSERT_EQ(PassBytes(), (Bytes{Draw, 8, Skip, 6, Draw, 2}));
    Key(Qt::Key_Escape);
    EXPECT_EQ(PassBytes(), (Bytes{Draw, 5, Skip, 9, Draw, 2}));
    // The layer keeps decoded objects beside the bytes, so restoring the bytes alone would not do:
    // the Draw must be 5 long again as well.
    EXPECT_EQ(Layer()->GetObjects().front()->GetLength(), 5);
    // The rest of the drag does nothing, and leaves no step.
    Mouse(QEvent::MouseMove, POINT{edge.x + 40, edge.y}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, POINT{edge.x + 40, edge.y}, Qt::NoButton);
    // A drag still alive would have made five units of the 40 and left Draw 10, Skip 4.
    EXPECT_EQ(PassBytes(), (Bytes{Draw, 5, Skip, 9, Draw, 2}));
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(DesignKeysTest, EscAndF6FromADockGoBackToTheCanvas)
{
    OpenDesign({CLinePass{2, 5}});
    // A widget has the keyboard focus only while its window is the active one, so without this the
    // hasFocus checks could not hold.
    Frame()->activateWindow();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F6}) {
        QSpinBox* width = Frame()->LinePreview()->WidthBox();
        width->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(width->hasFocus());
        // Sent to the spin box itself, as Key() would hand the key straight to the canvas and
        // bypass the way back.
        QTest::keyClick(width, key);
        QApplication::processEvents();
        EXPECT_TRUE(Canvas()->hasFocus()) << key;
    }
}

TEST_F(DesignKeysTest, TheStatusBarSaysWhyAnEditDidNotHappen)
{
    using namespace PassCode;
    // A pass of 248 bytes: a polygon needs 8 more, only 6 are left.
    CLinePass full;
    // 124 pairs of two bytes make the 248; with the 6 that are left the limit comes to 254.
    for (int i = 0; i < 124; ++i) {
        full.push_back(Draw);
        full.push_back(1);
    }
    struct Case {
        const char* what;
        CLinePass pass;
        int tabs;
        std::function<void()> act;
        const char* status;
    };
    // The lambdas look up the canvas and layer when they are called, so each acts on the design
    // opened for its own row. Two Tabs in the polygon row go past the Draw to a point inside the
    // group, where '-' is refused.
    const Case cases[] = {
        {"a Polygon Begin in a nearly full pass", full, 1, [&] { Type(';'); }, "A Polygon Begin needs 8 bytes; 6 are left"},
        {"a Draw moved right with no gap after it", CLinePass{Draw, 2, TickMark, 0x22}, 1, [&] { Key(Qt::Key_Right); },
         "No room after the Draw: move what follows first, or hold Shift to move it along"},
        {"a Draw inside a polygon", CLinePass{Draw, 2, PolygonBegin, 1, 2, 4, PolygonTick, 1, 2, 4, PolygonTick, 1, 2, 4}, 2,
         [&] { Type('-'); }, "Only a Polygon Tick can be added here, inside its group"},
        {"a Draw's right edge dragged with no gap after it", CLinePass{Draw, 2, TickMark, 0x22}, 1,
         [&] {
             const POINT edge = RightEdge();
             // Nine layer units are just over one unit of the pass, enough to ask for a Draw of 3.
             // The Tick Mark follows at once and Shift is not held, so there is no gap to take it
             // from.
             Mouse(QEvent::MouseMove, edge, Qt::NoButton);
             Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
             Mouse(QEvent::MouseMove, POINT{edge.x + 9, edge.y}, Qt::LeftButton);
             Mouse(QEvent::MouseButtonRelease, POINT{edge.x + 9, edge.y}, Qt::NoButton);
         },
         "No room after the Draw: drag with Shift to move what follows along"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({c.pass});
        for (int i = 0; i < c.tabs; ++i)
            Key(Qt::Key_Tab);
        const Bytes before = PassBytes();
        c.act();
        EXPECT_EQ(PassBytes(), before);
        EXPECT_EQ(Steps(), 0);
        if (*c.status != 0) {
            EXPECT_EQ(Frame()->PaneText(0), QString::fromLatin1(c.status));
        } else {
            EXPECT_FALSE(Frame()->PaneText(0).contains(QStringLiteral("No room"))) << Frame()->PaneText(0).toStdString();
        }
        TearDown();
        SetUp();
    }
}

// A dialog's OK whose values the layer could not take as typed: the status bar says what became
// of them and why, and the bytes and history are what the edit itself leaves.
TEST_F(DesignKeysTest, TheStatusBarSaysWhatADialogCouldNotApply)
{
    using namespace PassCode;
    struct Case {
        const char* what;
        CLinePass pass;
        int tabs;   // Tab presses that select the object; none: the layer
        std::vector<std::pair<int, QString>> fields;
        bool moveAll;
        const char* status;   // empty: nothing to tell
        int steps;
        int x;   // the selected object's x afterwards; -1: not checked
    };
    constexpr int kPosition = PropertyControl::IDC_POSITION;
    // Ids reach the dialog only through Control<QLineEdit>(id), so this number must match the id
    // of the length box.
    constexpr int kLength = 1017;
    // A value may be refused whole or applied in part. Position 3 lies inside the Draw, which ends
    // at 5, so the Tick Mark moves from 9 to 5 and one step is recorded although the status bar
    // speaks up. Position 6 fits the gap and leaves nothing to tell. Length 10 is below the 28 in
    // use, so nothing changes.
    const Case cases[] = {
        {"a Draw lengthened with a Tick Mark right after it", CLinePass{Draw, 2, TickMark, 0x22}, 1,
         {{kLength, QStringLiteral("20")}}, false, "No room after the Draw: move the Tick Mark first or tick Move all", 0, 0},
        {"the same with Move all", CLinePass{Draw, 2, TickMark, 0x22}, 1, {{kLength, QStringLiteral("20")}}, true, "", 1, 0},
        {"a Tick Mark moved left past a Draw's end", CLinePass{Draw, 5, Skip, 4, TickMark, 0x22}, 2,
         {{kPosition, QStringLiteral("3")}}, false, "No room before the Tick Mark: it stops at 5", 1, 5},
        {"a Tick Mark moved left into a gap", CLinePass{Draw, 5, Skip, 4, TickMark, 0x22}, 2,
         {{kPosition, QStringLiteral("6")}}, false, "", 1, 6},
        {"a layer shortened below its objects", CLinePass{Draw, 28}, 0, {{kLength, QStringLiteral("10")}}, false,
         "The layer's objects reach 28: it cannot be shorter", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({c.pass});
        for (int i = 0; i < c.tabs; ++i)
            Key(Qt::Key_Tab);
        const Bytes before = PassBytes();
        // Must be in place before the command below opens the dialog, since the callback fills it
        // in and closes it in the user's stead.
        CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
            for (const auto& [id, text] : c.fields)
                dialog.Control<QLineEdit>(id)->setText(text);
            // The box is set either way, not just ticked, so a row does not depend on its initial
            // state; a dialog without one is passed over.
            if (auto* box = dialog.Control<QCheckBox>(PropertyControl::IDC_MOVE_ALL))
                box->setChecked(c.moveAll);
            dialog.accept();
            // The dialog itself takes these values: they are cut back or refused only when the
            // edit is applied, which is why the status bar has to tell.
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            return dialog.result();
        });
        ASSERT_TRUE(Run(ID_EDIT_PROPERTY));
        QApplication::processEvents();
        EXPECT_EQ(Steps(), c.steps);
        if (c.steps == 0) {
            EXPECT_EQ(PassBytes(), before);
        }
        if (c.x >= 0) {
            EXPECT_EQ(Layer()->GetSelection()->GetX(), c.x);
        }
        if (*c.status != 0) {
            EXPECT_EQ(Frame()->PaneText(0), QString::fromLatin1(c.status));
        } else {
            EXPECT_FALSE(Frame()->PaneText(0).contains(QStringLiteral("No room"))) << Frame()->PaneText(0).toStdString();
        }
        TearDown();
        SetUp();
    }
}
