// The map window through the real widgets: opened from both File menus, zoomed and panned with
// the mouse and keys, its status panes, its background, and the redraw that follows the line
// styles of its document.

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>

#include "app/mapview.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "mapdata/mappainter.h"
#include "mapfixtures.h"
#include "penfile/pendocument.h"

using namespace Cmd;

namespace {

// Each test starts with the pen file open, its list window in front and a map data file ready. The
// file prompt is replaced by a function that answers with m_nextMap, so a test picks the next file
// by setting that string.
class MapWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the steps below already need its temporary
        // directory and the running main window.
        GuiTest::SetUp();
        m_mif = QString::fromStdString(WriteMif(m_dir.path().toStdString(), "kinds", kKindsObjects, kKindsObjectCount));
        CPenDocument pens;
        pens.ReplaceLineStyles(MapTestStyles(80));
        const std::vector<std::uint8_t> bytes = pens.Store();
        QFile file(TempPath("styles.pen"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // Closing flushes the buffered bytes; the open command below reads the same path and must
        // find the whole file.
        file.close();
        m_nextFileName = TempPath("styles.pen");
        ASSERT_TRUE(Run(ID_FILE_OPEN));
        ASSERT_NE(PenList(), nullptr);
        // The function reads m_nextMap when the prompt comes up, not now, so a test can change the
        // path between two runs of the command.
        SetMapDataPrompt([this] { return m_nextMap; });
        m_nextMap = m_mif;
    }
    void TearDown() override
    {
        // The prompt holds a pointer to this fixture and must not outlive it. The colour chooser
        // is static, so one left in place would answer in the next test too.
        SetMapDataPrompt({});
        CMapView::SetColorChooser({});
        GuiTest::TearDown();
    }

    // Null while another kind of window is active. Tests that switch windows therefore keep the
    // pointer they got from OpenMap.
    CMapView* Map() const { return qobject_cast<CMapView*>(Frame()->ActiveView()); }
    // The tests open one pen file, so the first document is theirs. At least one must be open, as
    // front() of an empty list is undefined.
    CVurErDoc* Doc() const { return m_app->DocTemplate()->Documents().front(); }
    // Opens m_nextMap and returns its view, or null if the command did not run, did not add
    // exactly one window, or left another kind of view active.
    CMapView* OpenMap()
    {
        const int before = WindowCount();
        if (!Run(ID_FILE_OPEN_MAP_DATA))
            return nullptr;
        // The command can run and still open nothing, as with an unreadable file or a cancelled
        // prompt, so the window count decides.
        if (WindowCount() != before + 1)
            return nullptr;
        CMapView* map = Map();
        if (map) {
            // A fixed size keeps the pixel positions used by the mouse tests inside the window.
            // The turn of the event loop lets the resize take effect before a test reads the
            // transform.
            map->parentWidget()->resize(500, 400);
            QApplication::processEvents();
        }
        return map;
    }
    // Where a map point lies in the window.
    static QPoint At(const CMapView* map, MapPoint p)
    {
        // Rounding down gives the pixel that holds the point, also left of or above the window:
        // -0.4 becomes -1, where a plain cast would give 0.
        const PathPoint q = map->Transform().ToPixel(p);
        return QPoint(static_cast<int>(std::floor(q.x)), static_cast<int>(std::floor(q.y)));
    }
    static void Wheel(QWidget* widget, QPoint at, int steps)
    {
        // Qt counts 120 units for one notch of a common wheel, so steps = 2 sends 240 and a
        // negative number turns the wheel back. The event is delivered before the call returns, so
        // the transform can be read at once.
        QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
    // Puts one code run in line style index as a design-window edit does: one gesture.
    void EditLineStyle(int index, const CLinePass& pass)
    {
        // The gesture ends with this function, after the passes are replaced, so each call is one
        // undo step of its own.
        CGestureScope gesture(*Doc(), "Edit", Doc()->LineStyleAt(index));
        Doc()->ReplacePasses(index, {pass});
    }

    QString m_mif;
    // The path the prompt answers with next; an empty one stands for a cancelled dialog.
    QString m_nextMap;
};

TEST_F(MapWindowTest, OpensFromBothFileMenusTitledWithDataAndPenFile)
{
    for (int menu : {IDR_PENTYPE, IDR_DESIGN}) {
        if (menu == IDR_DESIGN) {
            // On the second pass the map opened by the first is the active window. The pen list
            // must come to the front again before a cell is selected and its design window opened.
            Frame()->MdiArea()->setActiveSubWindow(Doc()->PenListFrame());
            List()->SetCurSel(5);
            ASSERT_TRUE(Run(ID_EDIT_MODIFY));
        }
        ASSERT_EQ(Frame()->CurrentMenuId(), menu);
        bool listed = false;
        // Both the action object and its text must match, so another item with the same words
        // would not count.
        for (QAction* popup : Frame()->menuBar()->actions())
            if (popup->text() == QStringLiteral("&File"))
                for (QAction* item : popup->menu()->actions())
                    listed = listed || (item == Frame()->Action(ID_FILE_OPEN_MAP_DATA) && item->text() == QStringLiteral("Open Map Data..."));
        EXPECT_TRUE(listed) << menu;
        CMapView* map = OpenMap();
        ASSERT_NE(map, nullptr) << menu;
        EXPECT_EQ(map->parentWidget()->windowTitle(), QStringLiteral("kinds.mif \u2013 styles.pen"));
        EXPECT_EQ(map->GetDocument(), Doc());
        EXPECT_EQ(map->Data().FeatureCount(), static_cast<std::size_t>(kKindsObjectCount));
    }
    EXPECT_EQ(m_sink.messages.size(), 0u);
}

TEST_F(MapWindowTest, AFileGdalCannotReadSaysWhyAndOpensNothing)
{
    const QString garbage = TempPath("garbage.tab");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a table\n");
    file.close();
    for (const QString& path : {garbage, TempPath("missing.mif")}) {
        // Only the message of this path may be counted below.
        m_sink.messages.clear();
        m_nextMap = path;
        const int before = WindowCount();
        EXPECT_TRUE(Run(ID_FILE_OPEN_MAP_DATA));
        EXPECT_EQ(WindowCount(), before);
        ASSERT_EQ(m_sink.messages.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path and the fixed words.
        EXPECT_EQ(m_sink.messages[0].rfind(path.toStdString() + ": cannot read map data: ", 0), 0u) << m_sink.messages[0];
    }
    // The loop clears the messages at the start of each pass, so this is still the one for
    // missing.mif.
    EXPECT_NE(m_sink.messages[0].find("No such file or directory"), std::string::npos);
    // Cancelling the file dialog opens nothing and says nothing.
    m_sink.messages.clear();
    m_nextMap.clear();
    const int before = WindowCount();
    EXPECT_TRUE(Run(ID_FILE_OPEN_MAP_DATA));
    EXPECT_EQ(WindowCount(), before);
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(MapWindowTest, WheelZoomKeepsThePointUnderThePointerAndDragPans)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // Fitted to the window as it is now.
    QTest::keyClick(map, Qt::Key_Home);
    const QPoint pointer(123, 217);
    const MapPoint under = map->Transform().ToMap(pointer.x(), pointer.y());
    const double scale = map->Transform().Scale();
    // Two notches multiply the scale by kZoomStep twice, and two notches back must undo exactly
    // that.
    Wheel(map, pointer, 2);
    EXPECT_NEAR(map->Transform().Scale(), scale * CMapView::kZoomStep * CMapView::kZoomStep, 1e-9 * scale);
    const MapPoint still = map->Transform().ToMap(pointer.x(), pointer.y());
    EXPECT_NEAR(still.x, under.x, 1e-9);
    EXPECT_NEAR(still.y, under.y, 1e-9);
    Wheel(map, pointer, -2);
    EXPECT_NEAR(map->Transform().Scale(), scale, 1e-9 * scale);

    // A drag carries the map point under the press along with the pointer.
    const QPoint from(200, 200), to(260, 150);
    // The pointer ends 60 pixels right of and 50 above the press. The map point found there
    // afterwards must be the grabbed one, whatever the path through the move in between.
    const MapPoint grabbed = map->Transform().ToMap(from.x(), from.y());
    QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(map, QPoint(230, 170));
    QTest::mouseMove(map, to);
    QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, to);
    const MapPoint carried = map->Transform().ToMap(to.x(), to.y());
    EXPECT_NEAR(carried.x, grabbed.x, 1e-9);
    EXPECT_NEAR(carried.y, grabbed.y, 1e-9);

    // + and - zoom about the middle, Home shows the whole data again.
    const MapPoint middle = map->Transform().Centre();
    QTest::keyClick(map, Qt::Key_Plus);
    EXPECT_NEAR(map->Transform().Scale(), scale * CMapView::kKeyZoom, 1e-9 * scale);
    EXPECT_NEAR(map->Transform().Centre().x, middle.x, 1e-9);
    // After the one plus, the first minus returns to the starting scale and the second goes one
    // step below it, hence scale / kKeyZoom.
    QTest::keyClick(map, Qt::Key_Minus);
    QTest::keyClick(map, Qt::Key_Minus);
    EXPECT_NEAR(map->Transform().Scale(), scale / CMapView::kKeyZoom, 1e-9 * scale);
    QTest::keyClick(map, Qt::Key_Home);
    EXPECT_NEAR(map->Transform().Scale(), scale, 1e-9 * scale);
    const MapBounds shown = map->Transform().Extent();
    const MapBounds data = map->Scene().Bounds();
    // The strict comparisons ask for some room around the data on all four sides.
    EXPECT_TRUE(shown.minX < data.minX && shown.maxX > data.maxX && shown.minY < data.minY && shown.maxY > data.maxY);
}

TEST_F(MapWindowTest, StatusPanesShowThePositionAndThePenUnderThePointer)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // A vertex of the Pline with Pen (2,5,255).
    QTest::mouseMove(map, At(map, {100, 120}));
    // The panes are read only after the command state is refreshed, here and after each later
    // move.
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QStringLiteral("Pen (2, 5, #0000ff)"));
    const QStringList position = Frame()->PaneText(ID_INDICATOR_CURSOR).split(QStringLiteral(", "));
    ASSERT_EQ(position.size(), 2);
    // One pixel covers 1 / Scale map units. At rounds down to a whole pixel, so the shown position
    // may differ a little from the vertex; two pixels are allowed.
    EXPECT_NEAR(position[0].toDouble(), 100, 2 / map->Transform().Scale());
    EXPECT_NEAR(position[1].toDouble(), 120, 2 / map->Transform().Scale());
    // The three-pixel pen on the second section of the multi-section line.
    QTest::mouseMove(map, At(map, {100, 480}));
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QStringLiteral("Pen (3, 73, #ff0000)"));
    // Inside the filled region.
    QTest::mouseMove(map, At(map, {450, 350}));
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QStringLiteral("Pen (1, 13, #000000)"));
    // Nothing is drawn near this point, so the text of the region before it must disappear.
    QTest::mouseMove(map, At(map, {850, 600}));
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QString());
}

TEST_F(MapWindowTest, AnEditRedrawsOnlyWhereItsLineStyleIsDrawn)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // Brings the picture up to date first, so that the opening redraw is not counted among those
    // caused by the edits.
    map->RedrawNow();
    const QPoint onFive = At(map, {100, 120});     // the vertex of the pattern-5 Pline
    const QPoint farAway = At(map, {850, 600});    // nothing near
    const QColor before = map->Picture().pixelColor(onFive);
    const int redraws = map->RedrawCount();

    // A line style no feature uses: nothing to redraw.
    EditLineStyle(40, CLinePass{PassCode::DrawToEnd});
    QApplication::processEvents();
    map->RedrawNow();
    // RedrawNow with nothing to redraw must leave the count alone, which is what makes the later
    // +1 and +2 meaningful.
    EXPECT_EQ(map->RedrawCount(), redraws);

    // Line style 5 turns solid green, 9 pixels wide: its features are redrawn, nothing else.
    EditLineStyle(5, CLinePass{PassCode::PenColorOwn, 0, 200, 0, PassCode::PenWidthOwn, 9, PassCode::DrawToEnd});
    QApplication::processEvents();
    map->RedrawNow();
    EXPECT_EQ(map->RedrawCount(), redraws + 1);
    EXPECT_TRUE(map->LastRedrawn().contains(onFive));
    EXPECT_FALSE(map->LastRedrawn().contains(farAway));
    EXPECT_EQ(map->Picture().pixelColor(onFive), QColor(0, 200, 0));
    // Had the pixel been this green from the start, the check above would prove nothing.
    EXPECT_NE(before, QColor(0, 200, 0));

    // Undo brings the old line style back, and the map follows.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    map->RedrawNow();
    EXPECT_EQ(map->RedrawCount(), redraws + 2);
    EXPECT_EQ(map->Picture().pixelColor(onFive), before);

    // What the window shows is the kept picture, redrawn in the same turn of the event loop.
    EditLineStyle(5, CLinePass{PassCode::PenColorOwn, 0, 200, 0, PassCode::PenWidthOwn, 9, PassCode::DrawToEnd});
    // Neither RedrawNow nor the event loop runs after the edit, so the grab itself has to show the
    // new line style.
    const QImage shown = map->grab().toImage();
    EXPECT_EQ(shown.pixelColor(onFive), QColor(0, 200, 0));
}

TEST_F(MapWindowTest, APictureRedrawnInPartAfterEditsIsThePictureDrawnAfresh)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    map->RedrawNow();
    // Counts the pixels in which the kept picture differs from one painted from nothing with the
    // same scene, transform, styles and colours. Zero means the partial redraws left no trace.
    const auto differing = [&] {
        QImage fresh(map->Picture().size(), QImage::Format_RGB32);
        PaintMapImage(fresh, map->Scene(), map->Transform(), Doc()->LineStyles(), map->Settings(), map->Background());
        int n = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                n += fresh.pixel(x, y) != map->Picture().pixel(x, y);
        return n;
    };
    const CLinePass wide{PassCode::PenColorOwn, 0, 200, 0, PassCode::PenWidthOwn, 25, PassCode::DrawToEnd};
    const CLinePass thin{PassCode::PenColorOwn, 200, 0, 0, PassCode::DrawToEnd};
    // Each step redraws a part only; what a wider line style drew before must go as well.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"wide", [&] { EditLineStyle(5, wide); }},
        {"wide to thin", [&] { EditLineStyle(5, thin); }},
        {"thin to wide", [&] { EditLineStyle(5, wide); }},
        {"two edits before a redraw", [&] {
             EditLineStyle(5, thin);
             EditLineStyle(5, CLinePass{PassCode::DrawToEnd});
         }},
        {"undo", [&] { ASSERT_TRUE(Run(ID_EDIT_UNDO)); }},
        {"renumbered", [&] {
             CGestureScope gesture(*Doc(), "Insert");
             // Inserting at 3 moves the old style 5 to 6, so features of pattern 5 now take the
             // old style 4.
             Doc()->InsertLineStyle(3, std::make_unique<CLineStyle>());
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        map->RedrawNow();
        EXPECT_FALSE(map->LastRedrawn().isEmpty());
        // A redraw of the whole picture would also match the fresh one, so the test insists that
        // only a part was repainted.
        EXPECT_NE(map->LastRedrawn(), QRegion(map->Picture().rect()));
        EXPECT_EQ(differing(), 0);
    }
}

TEST_F(MapWindowTest, InsertingALineStyleRenumbersTheOnesAfterIt)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    map->RedrawNow();
    const int redraws = map->RedrawCount();
    // Inserted at 60: pattern 73 is now another line style, 140 is still missing; the features
    // of patterns before 60 stay as they are.
    {
        CGestureScope gesture(*Doc(), "Insert");
        // The old style 72 becomes 73, while 5 keeps its place. So the line with pattern 73 at
        // (100, 480) must be redrawn and the pattern 5 Pline at (100, 120) must not.
        Doc()->InsertLineStyle(60, std::make_unique<CLineStyle>());
    }
    map->RedrawNow();
    EXPECT_EQ(map->RedrawCount(), redraws + 1);
    EXPECT_TRUE(map->LastRedrawn().contains(At(map, {100, 480})));
    EXPECT_TRUE(map->LastRedrawn().contains(At(map, {100, 300})));
    EXPECT_FALSE(map->LastRedrawn().contains(At(map, {100, 120})));
    EXPECT_FALSE(map->LastRedrawn().contains(At(map, {850, 100})));
}

TEST_F(MapWindowTest, UseThisLineStyleForAllAndTheBackgroundColour)
{
    CMapView* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // The map window is active here and has no line style of its own to offer; the command becomes
    // available in a design window.
    EXPECT_FALSE(Enabled(ID_VIEW_MAP_ONE_STYLE));
    // From the design window of line style 7.
    Frame()->MdiArea()->setActiveSubWindow(Doc()->PenListFrame());
    List()->SetCurSel(7);
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    ASSERT_EQ(Frame()->CurrentMenuId(), IDR_DESIGN);
    ASSERT_TRUE(Run(ID_VIEW_MAP_ONE_STYLE));
    EXPECT_EQ(map->PatternForAll(), 7);
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Frame()->Action(ID_VIEW_MAP_ONE_STYLE)->isChecked());
    // Every feature, whatever its pen, is now where line style 7 is drawn.
    const QRegion seven = map->Scene().AreaOfPatterns({7}, map->Transform(), Doc()->LineStyles(), map->Settings());
    EXPECT_TRUE(seven.contains(At(map, {100, 480})));
    EXPECT_TRUE(seven.contains(At(map, {100, 120})));
    // The command is a toggle: running it again from the same design window gives the features
    // their own patterns back.
    ASSERT_TRUE(Run(ID_VIEW_MAP_ONE_STYLE));
    EXPECT_EQ(map->PatternForAll(), std::nullopt);

    // The background follows the map window's own setting.
    Frame()->MdiArea()->setActiveSubWindow(CLineFrame::FrameOf(map));
    ASSERT_EQ(Frame()->ActiveView(), map);
    CMapView::SetColorChooser([](COLORREF) { return RGB(10, 20, 30); });
    ASSERT_TRUE(Run(ID_BACKGROUND_COLOR));
    EXPECT_EQ(map->Background(), RGB(10, 20, 30));
    map->RedrawNow();
    // Nothing is drawn near this point, so it shows the bare background. Three different
    // components would also reveal red and blue being swapped between COLORREF and QColor.
    EXPECT_EQ(map->Picture().pixelColor(At(map, {850, 600})), QColor(10, 20, 30));
    EXPECT_FALSE(Enabled(ID_LINE_COLOR));
    EXPECT_FALSE(Enabled(ID_FILE_EXPORT_SAMPLE));
}

} // namespace
