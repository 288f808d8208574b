#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QBackingStore>

#include "app/linepreviewdock.h"
#include "app/mainframe.h"
#include "designfixture.h"
#include "editor/designview.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

namespace {

// Records the areas the canvas repaints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

CLinePass DrawPass(int length) { return CLinePass{2, static_cast<std::uint8_t>(length)}; }

} // namespace

TEST_F(DesignTest, NewWindowShowsEveryPassWithItsOwnSettings)
{
    OpenDesign({DrawPass(5), CLinePass{}, CLinePass{4, 0x22}});
    CDesignCanvas* canvas = Canvas();
    EXPECT_EQ(canvas->GetCount(), 3);
    EXPECT_EQ(canvas->GetCurSel(), 0);
    EXPECT_EQ(canvas->GetLineColor(), RGB(0, 0, 255));
    EXPECT_EQ(canvas->GetLineWidth(), 1);
    EXPECT_EQ(canvas->GetBkColor(), RGB(192, 192, 192));
    EXPECT_EQ(Design()->Sample()->geometry(), QRect(0, 0, Design()->width(), 37));
    EXPECT_EQ(canvas->geometry(), QRect(0, 37, Design()->width(), Design()->height() - 37));
    // The window title names the line style.
    EXPECT_TRUE(Frame()->ActiveFrame()->windowTitle().endsWith(QStringLiteral(", line 0")));
    // The sample strip is the renderer's picture of the whole line style.
    const QImage strip = Design()->Sample()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = RenderSampleImage(*Style(), SampleStripSettings{}, QSize(strip.width() - 2, 35));
    EXPECT_EQ(strip.copy(1, 1, strip.width() - 2, 35), expected);
}

TEST_F(DesignTest, EmptyLayerHasOneGridColumnAndNineRows)
{
    OpenDesign({CLinePass{}});
    EXPECT_EQ(Canvas()->GetItemHeight(0), 78);
    EXPECT_EQ(Layer()->GetWidth(), 14);
    EXPECT_EQ(Canvas()->GetHorizontalExtent(), 14);
    const QImage item = ItemImage(0);
    // Vertical lines at x 3 and 11 only, horizontal ones at y 3, 11, ... 75; a dot every second pixel.
    for (int y = 3; y <= 75; y += 8) {
        EXPECT_TRUE(IsBlack(item, 3, y)) << y;
        EXPECT_TRUE(IsBlack(item, 11, y)) << y;
        EXPECT_FALSE(IsBlack(item, 4, y)) << y;
    }
    EXPECT_TRUE(IsBlack(item, 3, 5));
    EXPECT_FALSE(IsBlack(item, 3, 6));
    EXPECT_FALSE(IsBlack(item, 19, 3));
    EXPECT_FALSE(IsBlack(item, 3, 83 - 6));
    // The layer itself is selected: its white frame lies in the margin around the grid.
    EXPECT_EQ(item.pixel(1, 40), qRgb(255, 255, 255));
    EXPECT_EQ(item.pixel(13, 40), qRgb(255, 255, 255));
}

TEST_F(DesignTest, GridIsBlackAndObjectsTakeTheLineColour)
{
    OpenDesign({DrawPass(3)});
    Canvas()->SetBkColor(RGB(0, 0, 0));
    Canvas()->SetLineColor(RGB(255, 0, 0));
    QImage item = ItemImage(0);
    // Row top (4) holds the Draw: cells of columns 0..2, pixels 4..28 by 36..44.
    EXPECT_EQ(item.pixel(6, 40), qRgb(255, 0, 0));
    EXPECT_EQ(item.pixel(20, 38), qRgb(255, 0, 0));
    EXPECT_EQ(item.pixel(30, 38), qRgb(0, 0, 0));
    Canvas()->SetBkColor(RGB(255, 255, 255));
    item = ItemImage(0);
    // The dots of a grid line through the Draw stay black, the pixels between them are the Draw's.
    EXPECT_TRUE(IsBlack(item, 11, 37));
    EXPECT_TRUE(IsBlack(item, 11, 39));
    EXPECT_EQ(item.pixel(11, 38), qRgb(255, 0, 0));
    EXPECT_EQ(item.pixel(12, 35), qRgb(255, 255, 255));
}

TEST_F(DesignTest, ExtentFollowsTheLongestLayer)
{
    OpenDesign({CLinePass{2, 40, 3, 60}, DrawPass(10)});
    EXPECT_EQ(Canvas()->GetHorizontalExtent(), 814);
    // Shortening it to 40 through the layer's length (its trailing gap) shrinks the extent.
    CLayer* layer = Layer(0);
    CGestureScope edit(*Doc(), "Layer Properties", Design()->GetLineStyle(), Design());
    layer->ApplyLayerProperties(-1, 40, layer->GetTop(), layer->GetBottom());
    EXPECT_EQ(Pass(0), (CLinePass{2, 40}));
    EXPECT_EQ(Canvas()->GetHorizontalExtent(), 334);
    EXPECT_EQ(Canvas()->horizontalScrollBar()->maximum(), std::max(0, 334 - Canvas()->viewport()->width()));
}

TEST_F(DesignTest, MappingKeepsLayerPixelsAtEveryZoom)
{
    OpenDesign({DrawPass(200), DrawPass(3), DrawPass(4)});
    CDesignCanvas* canvas = Canvas();
    struct Case {
        int zoom;
        int scroll;
        QPoint widget;
        POINT layerOfItem1;
    };
    // Item 0 is 78 pixels high, so item 1 starts at layer y 78 of the view.
    const Case cases[] = {
        {1, 200, {10, 90}, {210, 12}},
        {2, 200, {10, 180}, {205, 12}},
        {2, 200, {11, 181}, {205, 12}},
        {3, 100, {30, 300}, {110, 22}},
        {4, 0, {7, 315}, {1, 0}},
    };
    for (const Case& c : cases) {
        canvas->SetZoom(c.zoom);
        canvas->SetHorizontalPos(c.scroll);
        ASSERT_EQ(canvas->GetHorizontalPos(), c.scroll);
        const POINT p = canvas->WidgetToLayer(1, c.widget);
        EXPECT_EQ(p, c.layerOfItem1) << "zoom " << c.zoom << " at " << c.widget.x() << "," << c.widget.y();
        // Back to the widget: the top left widget pixel of that layer pixel.
        const QPoint back = canvas->LayerToWidget(1, p);
        EXPECT_EQ(back, QPoint(c.widget.x() / c.zoom * c.zoom, c.widget.y() / c.zoom * c.zoom));
        EXPECT_EQ(canvas->ItemFromPoint(c.widget), 1);
    }
    // Invalidating a rectangle whose left edge is at layer x 210 with the view scrolled to 200
    // starts at client x 7: the rectangle grows by the 3-pixel frame.
    canvas->SetZoom(1);
    canvas->SetHorizontalPos(200);
    QApplication::processEvents();
    PaintSpy spy(canvas->viewport());
    canvas->InvalidateLayerRect(*Layer(0), RECT{210, 10, 220, 20});
    QApplication::processEvents();
    EXPECT_EQ(spy.painted.boundingRect().left(), 7);
    EXPECT_EQ(spy.painted.boundingRect().top(), 7);
}

TEST_F(DesignTest, ZoomedScreenIsTheUnzoomedOneScaledWholePixels)
{
    OpenDesign({CLinePass{2, 5, 3, 2, 4, 0x33, 16, 1, 3, 4, 17, 2, 2, 3}, CLinePass{4, 0x22}});
    CDesignCanvas* canvas = Canvas();
    const QImage one = Screen();
    for (int zoom : {2, 3, 4}) {
        canvas->SetZoom(zoom);
        QApplication::processEvents();
        const QImage zoomed = Screen();
        const QSize layerArea(zoomed.width() / zoom, zoomed.height() / zoom);
        const QImage expected = one.copy(QRect(QPoint(0, 0), layerArea)).scaled(layerArea * zoom);
        EXPECT_EQ(zoomed.copy(QRect(QPoint(0, 0), layerArea * zoom)), expected) << "zoom " << zoom;
    }
    // Ctrl+0 goes back to 1x, Ctrl++ and Ctrl+- step, within 1..4.
    QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(canvas->Zoom(), 1);
    QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(canvas->Zoom(), 1);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(canvas, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(canvas->Zoom(), 4);
}

TEST_F(DesignTest, RaisingATopScrollsTheLayersBelowInsteadOfRepainting)
{
    // The screen is compared with a render of the canvas alone; the preview dock stays out of it.
    Frame()->LinePreview()->hide();
    OpenDesign({DrawPass(3), CLinePass{4, 0x42, 2, 3}, DrawPass(5)});
    CDesignCanvas* canvas = Canvas();
    canvas->SetCurSel(0);
    QApplication::processEvents();
    const QRect secondBefore = canvas->ItemRect(1);
    PaintSpy spy(canvas->viewport());
    ASSERT_TRUE(Layer(0)->ChangeTop(1));
    QApplication::processEvents();
    EXPECT_EQ(canvas->GetItemHeight(0), 78 + 8);
    EXPECT_EQ(canvas->ItemRect(1), secondBefore.translated(0, 8));
    // Repainted: the new row at the top and the band the scroll opened, not the layers below.
    EXPECT_TRUE(spy.painted.intersected(canvas->ItemRect(2).adjusted(0, 0, 0, -8)).isEmpty());
    EXPECT_TRUE(spy.painted.contains(QPoint(20, 5)));
    // And the screen after the scroll is what a full repaint gives, for either edge, either way.
    // Grabbing repaints the whole widget, so the screen is read from the window's backing store.
    const auto onScreen = [canvas] {
        QWidget* window = canvas->window();
        QPaintDevice* device = window->backingStore()->paintDevice();
        if (!device || device->devType() != QInternal::Image)
            return QImage();
        const QImage whole = *static_cast<QImage*>(device);
        const QPoint at = canvas->viewport()->mapTo(window, QPoint(0, 0)) * window->devicePixelRatio();
        return whole.copy(QRect(at, canvas->viewport()->size() * window->devicePixelRatio())).convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [canvas] {
        QImage image(canvas->viewport()->size(), QImage::Format_RGB32);
        canvas->viewport()->render(&image);
        return image;
    };
    EXPECT_EQ(onScreen(), fresh());
    // The second layer's tick reaches its last row but one: shrinking must not copy rows over it.
    canvas->SetCurSel(1);
    QApplication::processEvents();
    for (const auto& [top, delta] : {std::pair{false, 1}, std::pair{false, 2}, std::pair{false, -1}, std::pair{false, -2},
                                     std::pair{true, 1}, std::pair{true, -1}}) {
        ASSERT_TRUE(top ? Layer(1)->ChangeTop(delta) : Layer(1)->ChangeBottom(delta));
        QApplication::processEvents();
        EXPECT_EQ(onScreen(), fresh()) << (top ? "top " : "bottom ") << delta;
    }
}

TEST_F(DesignTest, UpAndDownChangeTheCurrentLayerAndMoveOnlyTheFrames)
{
    OpenDesign({DrawPass(3), DrawPass(4), DrawPass(5)});
    CDesignCanvas* canvas = Canvas();
    QApplication::processEvents();
    PaintSpy spy(canvas->viewport());
    QTest::keyClick(canvas, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(canvas->GetCurSel(), 1);
    // Inside the first layer's grid nothing was repainted: only the frames.
    EXPECT_FALSE(spy.painted.contains(QPoint(20, 40)));
    EXPECT_TRUE(spy.painted.contains(QPoint(1, 40)));
    QTest::keyClick(canvas, Qt::Key_Down);
    QTest::keyClick(canvas, Qt::Key_Down);
    EXPECT_EQ(canvas->GetCurSel(), 2);
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_EQ(canvas->GetCurSel(), 0);
    QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_EQ(canvas->GetCurSel(), 0);
    // The frame shows in the current layer only.
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(1, 40), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(1, 78 + 40), qRgb(192, 192, 192));
}

TEST_F(DesignTest, StatusPanesShowTheSelectionAndThePointer)
{
    OpenDesign({DrawPass(5)});
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_OBJECT), QStringLiteral("Layer, len: 5"));
    EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_CURSOR), QString());
    CDesignCanvas* canvas = Canvas();
    struct Case {
        QPoint layer;
        const char* text;
    };
    // Grid position: column (x - 3) / 8 and value top + (3 - y) / 8, truncated towards zero.
    for (const Case& c : {Case{{11, 11}, "1,3"}, Case{{10, 35}, "0,0"}, Case{{10, 43}, "0,-1"}}) {
        QTest::mouseMove(canvas->viewport(), c.layer);
        Frame()->UpdateCommandUI();
        EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_CURSOR), QString::fromLatin1(c.text));
    }
}

TEST_F(DesignTest, ColoursChangeThisWindowOnlyAndMarkNothing)
{
    OpenDesign({CLinePass{2, 5, 3, 2}});
    Doc()->History().MarkSaved();
    struct Chooser {
        Chooser(std::optional<COLORREF> answer) { CDesignView::SetColorChooser([answer](COLORREF) { return answer; }); }
        ~Chooser() { CDesignView::SetColorChooser({}); }
    };
    const auto strip = [this] { return Design()->Sample()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = strip();
    {
        Chooser cancel(std::nullopt);
        ASSERT_TRUE(Run(ID_LINE_COLOR));
    }
    EXPECT_EQ(strip(), before);
    {
        Chooser green(RGB(0, 255, 0));
        ASSERT_TRUE(Run(ID_LINE_COLOR));
    }
    EXPECT_EQ(Canvas()->GetLineColor(), RGB(0, 255, 0));
    SampleStripSettings settings;
    settings.lineColor = RGB(0, 255, 0);
    const QImage shown = strip();
    EXPECT_EQ(shown.copy(1, 1, shown.width() - 2, 35), RenderSampleImage(*Style(), settings, QSize(shown.width() - 2, 35)));
    {
        Chooser white(RGB(255, 255, 255));
        ASSERT_TRUE(Run(ID_BACKGROUND_COLOR));
    }
    EXPECT_EQ(Design()->Sample()->m_bkColor, RGB(255, 255, 255));
    EXPECT_EQ(Screen().pixel(Canvas()->viewport()->width() - 2, 2), qRgb(255, 255, 255));
    // The pen list keeps its own colours, and none of this is a change of the document.
    const auto* penList = qobject_cast<CVurErView*>(Doc()->PenListFrame()->GetActiveView());
    ASSERT_NE(penList, nullptr);
    EXPECT_EQ(penList->ListBox()->Settings().lineColor, RGB(255, 0, 0));
    EXPECT_EQ(penList->ListBox()->Settings().bkColor, RGB(192, 192, 192));
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(DesignTest, CtrlWheelZoomsAroundThePointer)
{
    OpenDesign({CLinePass{2, 200}});
    CDesignCanvas* canvas = Canvas();
    canvas->SetHorizontalPos(100);
    const QPoint at(40, 30);
    const POINT under = canvas->WidgetToLayer(0, at);
    QWheelEvent wheel(at, canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas->viewport(), &wheel);
    EXPECT_EQ(canvas->Zoom(), 2);
    EXPECT_EQ(canvas->WidgetToLayer(0, at).x, under.x);
}
