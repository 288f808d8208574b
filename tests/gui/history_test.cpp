/*
 * Checks how undo and redo are reached in the main window and how a change to a list of passes is
 * stored. The window tests walk the menus, toolbar, history panel and accelerator table of the
 * application that GuiTest starts. The PassSplice test needs no window: it builds splices directly
 * and applies them in both directions.
 */
#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoView>

#include "app/commands.h"
#include "editor/commandids.h"
#include "editor/history.h"
#include "penfile/linepass.h"
#include "guifixture.h"

using namespace Cmd;

namespace {

// The actions of the menu bar's popup with this title, separators as null.
std::vector<QAction*> PopupActions(CMainFrame* frame, const QString& title)
{
    // The first popup with the title wins. The title is compared with its ampersand, so callers
    // pass "&Edit", not "Edit"; an unknown title gives an empty vector.
    for (QAction* entry : frame->menuBar()->actions())
        if (entry->menu() && entry->menu()->title() == title) {
            std::vector<QAction*> actions;
            for (QAction* a : entry->menu()->actions())
                actions.push_back(a->isSeparator() ? nullptr : a);
            return actions;
        }
    return {};
}

} // namespace

TEST_F(GuiTest, UndoAndRedoOpenTheEditMenusAndFollowPasteOnTheToolbar)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    List()->SetCurSel(2);
    for (int menu : {IDR_PENTYPE, IDR_DESIGN}) {
        // The first round looks at the pen list's menu. Modify then opens the selected line style
        // in a design window, which brings in the other menu for the second round.
        if (menu == IDR_DESIGN) {
            ASSERT_TRUE(Run(ID_EDIT_MODIFY));
        }
        ASSERT_EQ(Frame()->CurrentMenuId(), menu);
        const std::vector<QAction*> edit = PopupActions(Frame(), QStringLiteral("&Edit"));
        // Stops the test before the indexing below could run past a shorter menu.
        ASSERT_GE(edit.size(), 3u);
        EXPECT_EQ(edit[0], Frame()->Action(ID_EDIT_UNDO)) << menu;
        EXPECT_EQ(edit[1], Frame()->Action(ID_EDIT_REDO)) << menu;
        EXPECT_EQ(edit[2], nullptr) << menu;
        const std::vector<QAction*> view = PopupActions(Frame(), QStringLiteral("&View"));
        EXPECT_EQ(view.back(), Frame()->Action(ID_VIEW_HISTORY)) << menu;
    }
    // Nothing done yet: both are there, disabled, with their plain texts.
    Frame()->UpdateCommandUI();
    // Qt shows what follows the tab in the shortcut column. With a step to undo, its name would
    // stand between the verb and the tab, so the plain text also shows that the history is empty.
    EXPECT_EQ(Frame()->Action(ID_EDIT_UNDO)->text(), QStringLiteral("&Undo\tCtrl+Z"));
    EXPECT_EQ(Frame()->Action(ID_EDIT_REDO)->text(), QStringLiteral("&Redo\tCtrl+Y"));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));

    const QList<QAction*> buttons = Frame()->ToolBar()->actions();
    const qsizetype paste = buttons.indexOf(Frame()->Action(ID_EDIT_PASTE));
    ASSERT_GE(paste, 0);
    // Keeps buttons[paste + 3], the separator checked below, inside the list.
    ASSERT_LT(paste + 3, buttons.size());
    EXPECT_EQ(buttons[paste + 1], Frame()->Action(ID_EDIT_UNDO));
    EXPECT_EQ(buttons[paste + 2], Frame()->Action(ID_EDIT_REDO));
    EXPECT_TRUE(buttons[paste + 3]->isSeparator());
    EXPECT_FALSE(Frame()->Action(ID_EDIT_UNDO)->icon().isNull());
    EXPECT_FALSE(Frame()->Action(ID_EDIT_REDO)->icon().isNull());
}

TEST_F(GuiTest, HistoryPanelIsHiddenUntilTheViewMenuShowsIt)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    QDockWidget* dock = Frame()->HistoryDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("History"));
    // isVisibleTo tells whether the dock would show once the frame does, so the answer does not
    // depend on the frame itself being on screen.
    EXPECT_FALSE(dock->isVisibleTo(Frame()));
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Frame()->Action(ID_VIEW_HISTORY)->isChecked());

    ASSERT_TRUE(Run(ID_VIEW_HISTORY));
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(dock->isVisibleTo(Frame()));
    EXPECT_TRUE(Frame()->Action(ID_VIEW_HISTORY)->isChecked());
    // It shows the history of the active document.
    EXPECT_EQ(Frame()->HistoryView()->group(), Frame()->UndoGroup());
    // The panel shows the undo group, and the group follows its active stack, so this has to be
    // the stack of the open document.
    EXPECT_EQ(Frame()->UndoGroup()->activeStack(), PenList()->GetDocument()->History().Stack());

    ASSERT_TRUE(Run(ID_VIEW_HISTORY));
    EXPECT_FALSE(dock->isVisibleTo(Frame()));
}

TEST_F(GuiTest, RedoKeysAreInTheMainTableBesideTheUndoKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int command;
    };
    // Ctrl+Z and Ctrl+Shift+Z differ by Shift alone, so the lookup has to tell the modifiers apart
    // exactly.
    const Case cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
    };
    for (const Case& c : cases) {
        // The event goes straight to the table, so focus and the active window play no part.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(TranslateAccelerator(IDR_MAINFRAME, press), c.command) << c.key;
    }
}

TEST(PassSplice, KeepsOnlyThePassesBetweenTheCommonEndsAndGoesBothWays)
{
    using P = CLinePass;
    // The last one, e, has no bytes but still counts as a pass: appending it must give a splice
    // with one pass after.
    const P a{2, 1}, b{2, 2}, c{3, 3}, d{4, 0x11}, e{};
    struct Case {
        const char* name;
        PassBytes before;
        PassBytes after;
        std::size_t first;
        std::size_t keptBefore;
        std::size_t keptAfter;
    };
    // The splice drops the common start, then the common end of what is left. Swapping b and c in
    // {a, b, c, d} shares a and d, so first is 1 and two passes are kept on each side. Growing {a,
    // a} to {a, a, a} uses up both old passes as the common start; they must not count again as a
    // common end, which leaves 0 before and 1 after.
    const Case cases[] = {
        {"one pass changed", {a, b, c}, {a, d, c}, 1, 1, 1},
        {"a pass added at the end", {a, b}, {a, b, e}, 2, 0, 1},
        {"a pass removed in the middle", {a, b, c}, {a, c}, 1, 1, 0},
        {"two passes swapped", {a, b, c, d}, {a, c, b, d}, 1, 2, 2},
        {"a pass moved to the end", {a, b, c}, {b, c, a}, 0, 3, 3},
        {"everything new", {a}, {b, c}, 0, 1, 2},
        {"from nothing", {}, {a, b}, 0, 0, 2},
        {"to nothing", {a, b}, {}, 0, 2, 0},
        {"a repeated pass added", {a, a}, {a, a, a}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        const CPassSplice splice = CPassSplice::Between(c.before, c.after);
        EXPECT_EQ(splice.first, c.first) << c.name;
        EXPECT_EQ(splice.before.size(), c.keptBefore) << c.name;
        EXPECT_EQ(splice.after.size(), c.keptAfter) << c.name;
        EXPECT_EQ(splice.Redone(c.before), c.after) << c.name;
        EXPECT_EQ(splice.Undone(c.after), c.before) << c.name;
    }
    // Applied to a state it was not made for, it changes nothing rather than reading past it.
    const CPassSplice splice = CPassSplice::Between({a, b, c}, {a, b, d});
    // This splice starts at index 2, because a and b are shared, but the list given here has one
    // pass.
    EXPECT_EQ(splice.Undone({a}), (PassBytes{a}));
}
