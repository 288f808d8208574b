// The design window as a user meets it: its menus, its keys and the dialogs they reach.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>

#include "app/linepreviewdock.h"
#include "editor/dialogs/layerpropertydlg.h"
#include "editor/dialogs/propertydlg.h"
#include "designfixture.h"

using namespace Cmd;

namespace {

// A menu as text: items by their text, "-" for a separator, a popup as its title and its items
// in brackets.
QStringList MenuTexts(const QMenu* menu)
{
    // A popup's items come from a further call of this function, so nesting may go to any depth,
    // and the whole popup becomes one entry of the list. That keeps the top-level entries
    // countable by position.
    QStringList out;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else if (action->menu())
            out << action->text() + QStringLiteral(" [") + MenuTexts(action->menu()).join(QStringLiteral("|"))
                    + QStringLiteral("]");
        else
            out << action->text();
    }
    return out;
}

// The title is compared with its ampersand, as in "&Edit". Null comes back both when no title
// matches and when the matching action has no popup, so callers check before they use the result.
const QMenu* MenuTitled(const QMenuBar* bar, const QString& title)
{
    for (const QAction* action : bar->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

// Adds the keyboard to the design fixture: Key() types into the canvas, and OpenedBy() does the
// same while it catches the property dialogs that the key brings up. A design must be open before
// either is used.
class DesignWindowTest : public DesignTest {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the canvas directly, whichever widget has the focus. Pending events are
        // then handled, so the test reads the state after the key's posted work is done.
        QTest::keyClick(Canvas(), key, modifiers);
        QApplication::processEvents();
    }

    // The dialog a key opens: its title and, for the Layer Property dialog, its entries.
    struct Opened {
        // Zero means that no dialog ran, which an empty title alone would not tell.
        int count = 0;
        QString title;
        QStringList entries;
    };
    Opened OpenedBy(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Opened opened;
        // The runner must be in place before the key is sent and stay until the key is handled.
        // Its callback fills the local result by reference, then closes the dialog, so the test
        // never waits for a user.
        CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
            ++opened.count;
            opened.title = dialog.windowTitle();
            // The cast gives null for the property dialogs of single objects, and their entries
            // stay empty.
            if (auto* layer = qobject_cast<CLayerPropertyDlg*>(&dialog))
                for (int i = 0; i < layer->ObjectList()->count(); ++i)
                    opened.entries << layer->ObjectList()->item(i)->text();
            // Rejecting sets the result returned next, so the caller sees a cancelled dialog and
            // has no edit to apply.
            dialog.reject();
            return dialog.result();
        });
        Key(key, modifiers);
        return opened;
    }
};

TEST_F(DesignWindowTest, EditAndObjectsMenusListTheCommandsInTheirOrder)
{
    OpenDesign({CLinePass{2, 5}});
    const QMenuBar* bar = Frame()->menuBar();
    const QMenu* edit = MenuTitled(bar, QStringLiteral("&Edit"));
    const QMenu* objects = MenuTitled(bar, QStringLiteral("&Objects"));
    const QMenu* view = MenuTitled(bar, QStringLiteral("&View"));
    // MenuTexts() dereferences its argument, so a missing menu has to end the test here.
    ASSERT_TRUE(edit && objects && view);
    // Some key texts look like this notation's own marks. In "&Draw\t-|" the dash is the key, not
    // a separator, and in "&Tick Mark\t||" the first bar is the key and the second divides the
    // items.
    const QString newObject = QStringLiteral(
        "New &Object [&Draw\t-|&Tick Mark\t||Angle Tick <\t>|Angle Tick >\t<|-|Polygon Begin\t;|Polygon Tick\t:|"
        "Polyline Begin\t,|Polyline Point\t.|-|Draw to &End|&Skip to End|-|&Loop|Draw Tools]");
    // Undo and Redo stand above the rest.
    EXPECT_EQ(MenuTexts(edit),
              (QStringList{QStringLiteral("&Undo\tCtrl+Z"), QStringLiteral("&Redo\tCtrl+Y"), QStringLiteral("-"),
                           QStringLiteral("Cu&t\tCtrl+X"), QStringLiteral("&Copy\tCtrl+C"), QStringLiteral("&Paste\tCtrl+V"),
                           QStringLiteral("&Delete\tDel"), QStringLiteral("-"), QStringLiteral("Check Structure..."),
                           QStringLiteral("Convert Ticks to Polygons"), QStringLiteral("-"), QStringLiteral("&New Layer"),
                           newObject, QStringLiteral("-"), QStringLiteral("Property...\tEnter")}));
    EXPECT_EQ(MenuTexts(objects), (QStringList{QStringLiteral("&Next\tTab"), QStringLiteral("&Previous\tShift-Tab")}));
    const QStringList viewTexts = MenuTexts(view);
    // Only the first five entries are compared below; this makes sure that the menu goes on after
    // them.
    ASSERT_GE(viewTexts.size(), 6);
    EXPECT_EQ(viewTexts.mid(0, 5), (QStringList{QStringLiteral("Line &Color..."), QStringLiteral("&Background Color..."),
                                                QStringLiteral("-"), QStringLiteral("&Toolbar"), QStringLiteral("&Status Bar")}));
}

TEST_F(DesignWindowTest, EnterOpensThePropertyDialogAndTheHiddenKeyListsTheSkips)
{
    OpenDesign({CLinePass{2, 5, 3, 2, 4, 0x22}});
    const int windows = WindowCount();
    const Opened layer = OpenedBy(Qt::Key_Return);
    EXPECT_EQ(layer.count, 1);
    EXPECT_EQ(layer.title, QStringLiteral("Layer Property"));
    // The tick is at x 7 although the Draw ends at 5: the skip of 2 between them counts towards
    // the position but is left out of this list.
    EXPECT_EQ(layer.entries, (QStringList{QStringLiteral("Draw, x: 0, len: 5"), QStringLiteral("Tick Mark, x: 7, top: 2, bottom: -2")}));
    // Enter is not the pen list's Modify here: no window opens.
    EXPECT_EQ(WindowCount(), windows);

    const Opened withSkips = OpenedBy(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(withSkips.count, 1);
    EXPECT_EQ(withSkips.entries, (QStringList{QStringLiteral("Draw, x: 0, len: 5"), QStringLiteral("SKIP, Len: 2"),
                                              QStringLiteral("Tick Mark, x: 7, top: 2, bottom: -2")}));

    // The first Tab moves from the layer to its Draw, the second to the tick, passing over the
    // skip. Both Enter keys, Key_Enter and Key_Return, are tried on the way.
    Key(Qt::Key_Tab);
    EXPECT_EQ(OpenedBy(Qt::Key_Enter).title, QStringLiteral("Draw Property"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(OpenedBy(Qt::Key_Return).title, QStringLiteral("Tick Mark Property"));
    EXPECT_EQ(WindowCount(), windows);
}

TEST_F(DesignWindowTest, TheCanvasTakesTheFocusOfItsWindow)
{
    OpenDesign({CLinePass{2, 5}});
    // The application has a focus widget only while one of its windows is active, so activation
    // comes first. The focus is then given to the frame, which has to hand it on to the canvas.
    Frame()->activateWindow();
    Frame()->ActiveFrame()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Canvas());
}

TEST_F(DesignWindowTest, KeysTypedIntoADockStayThere)
{
    OpenDesign({CLinePass{2, 5, 3, 2, 4, 0x22}});
    Key(Qt::Key_Tab);
    ASSERT_EQ(Layer()->GetSelection()->GetKind(), DesignKind::Draw);
    const std::vector<std::uint8_t> before(Pass().begin(), Pass().end());
    QSpinBox* width = Frame()->LinePreview()->WidthBox();
    ASSERT_NE(width, nullptr);
    // Clearing the width and typing a new one edits the box, not the line style.
    width->selectAll();
    // Del and "-" are also the keys of the Delete and Draw commands. With the Draw selected,
    // either would change the pass if it got through to the design window.
    QTest::keyClick(width, Qt::Key_Delete);
    QTest::keyClick(width, '-');
    QTest::keyClick(width, '3');
    QApplication::processEvents();
    EXPECT_EQ(std::vector<std::uint8_t>(Pass().begin(), Pass().end()), before);
    // The "-" typed before the 3 leaves no sign in the value.
    EXPECT_EQ(width->value(), 3);
    EXPECT_EQ(Layer()->GetSelection()->GetKind(), DesignKind::Draw);
    EXPECT_FALSE(Doc()->IsModified());
    // Keys with Ctrl still reach the commands from there.
    ASSERT_TRUE(Run(ID_NEW_DRAW));
    // The command must really have changed the pass, or the comparison after Ctrl+Z would prove
    // nothing.
    ASSERT_NE(std::vector<std::uint8_t>(Pass().begin(), Pass().end()), before);
    // Sent to the spin box, not the canvas, yet it has to undo the new Draw instead of the typing
    // in the box.
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(std::vector<std::uint8_t>(Pass().begin(), Pass().end()), before);
}
