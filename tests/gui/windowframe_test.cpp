// The windows around the design: the unsaved mark in every title, the design window's File menu
// and context menu, the first size of the main window and the docks kept between runs.
#include <functional>

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "app/linepreviewdock.h"
#include "designfixture.h"

using namespace Cmd;

namespace {

// Gives a menu as one flat list, a separator standing as "-", so that a single comparison checks
// the items, their order and their grouping. The texts are raw: they keep the & of the mnemonic
// and the shortcut after the tab.
QStringList ItemTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Compares the raw text, so the title must be given with its &, as in "&File". The result is null
// when no title matches, and also when the matching item has no menu, so a caller checks it before
// use.
const QMenu* MenuTitled(const QMenuBar* bar, const QString& title)
{
    for (const QAction* action : bar->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

class WindowFrameTest : public DesignTest {};

TEST_F(WindowFrameTest, TheUnsavedMarkFollowsTheCleanStateInEveryTitle)
{
    OpenDesign({CLinePass{2, 5}});
    QMdiSubWindow* design = Frame()->ActiveFrame();
    QMdiSubWindow* list = Doc()->PenListFrame();
    // The [*] is Qt's placeholder for the unsaved mark. windowTitle() returns it as written
    // whether or not the window is modified, so the titles stay the same while the steps below
    // read the mark itself through isWindowModified().
    EXPECT_EQ(design->windowTitle(), QStringLiteral("Mapinfo1, line 0[*]"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Mapinfo1[*]"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Velmora (32-bit) - Mapinfo1[*]"));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    // Each step starts from what the one before left, so their order matters. Undo returns to the
    // state last clean and redo leaves it again; the save makes the redone state the clean one,
    // and the next edit leaves that. The file name is set before the save command because the
    // document has none yet.
    const std::vector<Step> steps = {
        {"opened", [] {}, false},
        {"a Draw added", [&] { QTest::keyClick(Canvas(), '-'); }, true},
        {"undone", [&] { ASSERT_TRUE(Run(ID_EDIT_UNDO)); }, false},
        {"redone", [&] { ASSERT_TRUE(Run(ID_EDIT_REDO)); }, true},
        {"saved from the design window", [&] { m_nextFileName = TempPath("marked.pen"); ASSERT_TRUE(Run(ID_FILE_SAVE)); }, false},
        {"edited after the save", [&] { QTest::keyClick(Canvas(), '|'); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(design->isWindowModified(), step.modified);
        EXPECT_EQ(list->isWindowModified(), step.modified);
        EXPECT_EQ(Frame()->isWindowModified(), step.modified);
        EXPECT_EQ(Doc()->IsModified(), step.modified);
    }
    // The main window names the active document, now saved under its file's name.
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Velmora (32-bit) - marked.pen[*]"));
    EXPECT_TRUE(QFile::exists(TempPath("marked.pen")));
}

TEST_F(WindowFrameTest, TheDesignWindowFileMenuSavesClosesAndExports)
{
    OpenDesign({CLinePass{2, 5}});
    const QMenu* file = MenuTitled(Frame()->menuBar(), QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    const QStringList texts = ItemTexts(file);
    // The window's own items first, in their order, then the document's.
    ASSERT_GE(texts.size(), 8);
    EXPECT_EQ(texts.mid(0, 7), (QStringList{QStringLiteral("&New\tCtrl+N"), QStringLiteral("&Open...\tCtrl+O"), QStringLiteral("-"),
                                            QStringLiteral("&Close"), QStringLiteral("&Save\tCtrl+S"),
                                            QStringLiteral("Save &As..."), QStringLiteral("-")}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Export to QGIS...")));
    EXPECT_EQ(texts.constLast(), QStringLiteral("E&xit"));
    // Brings the enabled states up to date before they are read below.
    Frame()->UpdateCommandUI();
    for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_EXPORT_QGIS})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(WindowFrameTest, TheCanvasContextMenuActsWhereItWasOpened)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 5, Skip, 3, Draw, 2}});
    // On the second Draw: it is selected, and the menu offers what to do with it.
    const QPoint at = Canvas()->LayerToWidget(0, POINT{3 + 8 * 8 + 4, 35});
    // The event carries the same point twice, in the viewport's coordinates and in the screen's,
    // as a real right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Canvas()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Canvas()->viewport(), &event);
    QApplication::processEvents();
    // The pass bytes are Draw, 5, Skip, 3, Draw, 2, so the second Draw starts at byte 4.
    ASSERT_EQ(Layer()->GetSelection()->GetPos(), 4);
    QMenu* menu = Frame()->ContextMenu();
    ASSERT_NE(menu, nullptr);
    const QStringList texts = ItemTexts(menu);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("New &Object"), QStringLiteral("-"), QStringLiteral("Cu&t\tCtrl+X"),
                                  QStringLiteral("&Copy\tCtrl+C"), QStringLiteral("&Paste\tCtrl+V"), QStringLiteral("-"),
                                  QStringLiteral("&Delete\tDel"), QStringLiteral("-"), QStringLiteral("Property...\tEnter")}));
    // The pass clipboard wants the layer itself; Delete takes the Draw under the pointer.
    EXPECT_FALSE(Frame()->Action(ID_EDIT_COPY)->isEnabled());
    Frame()->Action(ID_EDIT_DELETE)->trigger();
    QApplication::processEvents();
    menu->close();
    // The 2 units of the deleted Draw become gap and join the Skip before them: 3 + 2 = 5.
    EXPECT_EQ(Pass(), (CLinePass{Draw, 5, Skip, 5}));
}

TEST_F(WindowFrameTest, TheFirstSizeFitsTheScreen)
{
    // A second main window that is never shown or resized, so its size is the one it gives itself.
    CMainFrame fresh(nullptr);
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(fresh.width(), room.width());
    EXPECT_LE(fresh.height(), room.height());
    // Each side is limited by itself: on 1920x1080 the limit is 1728x972 and the size stays
    // 1000x700, on 800x600 it becomes 720x540.
    EXPECT_EQ(fresh.size(), QSize(1000, 700).boundedTo(room * 0.9));
}

TEST_F(WindowFrameTest, DocksAndTheWindowsPlaceAreKeptBetweenRuns)
{
    const QString settings = TempPath("layout.ini");
    // Starts one run of the program on the shared settings file. The lambda returns a value, so it
    // can only use EXPECT: a gtest ASSERT returns nothing and would not compile here.
    const auto start = [&] {
        auto app = std::make_unique<CLineStylesApp>(AppOptions{settings, true});
        EXPECT_TRUE(app->InitInstance({}));
        QApplication::processEvents();
        return app;
    };
    // The fixture's own application is not the one under test here.
    TearDown();
    {
        auto first = start();
        // isVisibleTo() asks whether the dock would show if the main window did, so the answer
        // does not depend on the window being on screen.
        EXPECT_TRUE(first->MainFrame()->LinePreview()->isVisibleTo(first->MainFrame()));
        first->MainFrame()->LinePreview()->hide();
        first->MainFrame()->HistoryDock()->show();
        first->MainFrame()->resize(640, 480);
        QApplication::processEvents();
        // The window is closed and the application destroyed at the end of the block, before the
        // second run starts, so the settings file is all that links the two.
        first->MainFrame()->close();
        QApplication::processEvents();
    }
    {
        auto second = start();
        EXPECT_FALSE(second->MainFrame()->LinePreview()->isVisibleTo(second->MainFrame()));
        EXPECT_TRUE(second->MainFrame()->HistoryDock()->isVisibleTo(second->MainFrame()));
        EXPECT_EQ(second->MainFrame()->size(), QSize(640, 480));
        second->MainFrame()->UpdateCommandUI();
        EXPECT_FALSE(second->MainFrame()->Action(ID_VIEW_LINE_PREVIEW)->isChecked());
    }
    // Reads the file itself, to show that the layout went to the path given to the application.
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[Main Window]"));
    // gtest calls TearDown once more after the body, so the fixture gets its application back
    // first.
    SetUp();
}
