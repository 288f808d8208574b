// Zoom keeps the user's place: the keys and the View menu zoom about the current object and keep
// the current layer in view, Ctrl+wheel zooms about the pointer; the status bar shows the zoom.
#include <functional>

#include <QTest>
#include <QWheelEvent>

#include "designfixture.h"

using namespace Cmd;

class DesignZoomTest : public DesignTest {
protected:
    void OpenSixLayers()
    {
        std::vector<CLinePass> passes;
        for (int i = 0; i < 6; ++i)
            passes.push_back(CLinePass{PassCode::Draw, static_cast<std::uint8_t>(10 + 10 * i), PassCode::Skip, 30});
        OpenDesign(passes);
    }
    void CtrlKey(Qt::Key key, Qt::KeyboardModifiers extra = {})
    {
        QTest::keyClick(Canvas(), key, Qt::ControlModifier | extra);
        QApplication::processEvents();
    }
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = Canvas()->viewport();
        QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    }
    // The current layer's rectangle lies in the viewport (as far as it fits), and so does the
    // middle of its selection.
    void ExpectCurrentInView(const char* context)
    {
        const int current = Canvas()->GetCurSel();
        ASSERT_GE(current, 0) << context;
        const QRect viewport = Canvas()->viewport()->rect();
        const QRect item = Canvas()->ItemRect(current);
        EXPECT_GE(item.top(), 0) << context;
        if (item.height() <= viewport.height()) {
            EXPECT_LE(item.bottom(), viewport.bottom()) << context;
        }
        const RECT sel = Layer(current)->GetSelRect();
        const QPoint middle = Canvas()->LayerToWidget(current, POINT{(sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2});
        EXPECT_TRUE(viewport.contains(middle)) << context << " selection at " << middle.x() << "," << middle.y();
    }
};

TEST_F(DesignZoomTest, KeysAndMenuKeepTheCurrentLayerAndObjectInView)
{
    struct Case {
        const char* what;
        int current;
        int tabs;   // objects stepped to in the current layer
    };
    const Case cases[] = {
        {"the fourth layer itself", 3, 0},
        {"the Draw of the fourth layer", 3, 1},
        {"the last layer's Draw", 5, 1},
        {"the first layer itself", 0, 0},
    };
    struct Step {
        std::function<void()> act;
        int zoom;
        const char* pane;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSixLayers();
        Canvas()->SetCurSel(c.current);
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(Canvas(), Qt::Key_Tab);
        ExpectCurrentInView("at first");
        const std::vector<Step> steps = {
            {[&] { CtrlKey(Qt::Key_Plus, Qt::ShiftModifier); }, 2, "200%"},
            {[&] { CtrlKey(Qt::Key_Equal); }, 3, "300%"},
            {[&] { ASSERT_TRUE(Run(ID_VIEW_ZOOM_IN)); }, 4, "400%"},
            {[&] { CtrlKey(Qt::Key_Plus); }, 4, "400%"},
            {[&] { CtrlKey(Qt::Key_Minus); }, 3, "300%"},
            {[&] { ASSERT_TRUE(Run(ID_VIEW_ZOOM_OUT)); }, 2, "200%"},
            {[&] { CtrlKey(Qt::Key_0); }, 1, "100%"},
            {[&] { ASSERT_TRUE(Run(ID_VIEW_ZOOM_IN)); }, 2, "200%"},
            {[&] { ASSERT_TRUE(Run(ID_VIEW_ZOOM_ACTUAL)); }, 1, "100%"},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            steps[i].act();
            EXPECT_EQ(Canvas()->Zoom(), steps[i].zoom);
            EXPECT_EQ(Canvas()->GetCurSel(), c.current);
            ExpectCurrentInView("zoomed");
            Frame()->UpdateCommandUI();
            EXPECT_EQ(Frame()->PaneText(ID_INDICATOR_ZOOM), QString::fromLatin1(steps[i].pane));
            EXPECT_EQ(Enabled(ID_VIEW_ZOOM_IN), steps[i].zoom < CDesignCanvas::kMaxZoom);
            EXPECT_EQ(Enabled(ID_VIEW_ZOOM_OUT), steps[i].zoom > CDesignCanvas::kMinZoom);
            EXPECT_EQ(Enabled(ID_VIEW_ZOOM_ACTUAL), steps[i].zoom != CDesignCanvas::kMinZoom);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(DesignZoomTest, CtrlWheelZoomsAboutThePointer)
{
    OpenSixLayers();
    // The pointer stays where it is while the wheel turns, as a hand holds the mouse.
    struct Case {
        QPoint at;
        int delta;
        int zoom;
        bool atLeftEnd;   // the layer pixel would need scrolling left of the start
    };
    const Case cases[] = {
        {QPoint(60, 100), 120, 2, false},
        {QPoint(60, 100), 120, 3, false},
        {QPoint(300, 200), 240, 4, false},
        {QPoint(300, 200), -120, 3, false},
        {QPoint(150, 30), -360, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + " to zoom " + std::to_string(c.zoom));
        const int item = Canvas()->ItemFromPoint(c.at);
        ASSERT_GE(item, 0);
        const POINT under = Canvas()->WidgetToLayer(item, c.at);
        Wheel(c.at, c.delta, Qt::ControlModifier);
        EXPECT_EQ(Canvas()->Zoom(), c.zoom);
        // Across, the same layer pixel is under the pointer; down, the same layer.
        EXPECT_EQ(Canvas()->ItemFromPoint(c.at), item);
        if (c.atLeftEnd) {
            EXPECT_EQ(Canvas()->GetHorizontalPos(), 0);
        } else {
            EXPECT_EQ(Canvas()->WidgetToLayer(item, c.at).x, under.x);
        }
    }
    // Small steps of a smooth wheel add up to a notch.
    Wheel(QPoint(20, 20), 60, Qt::ControlModifier);
    EXPECT_EQ(Canvas()->Zoom(), 1);
    Wheel(QPoint(20, 20), 60, Qt::ControlModifier);
    EXPECT_EQ(Canvas()->Zoom(), 2);
    // Without Ctrl the wheel scrolls and leaves the zoom.
    Wheel(QPoint(20, 20), -120, Qt::NoModifier);
    EXPECT_EQ(Canvas()->Zoom(), 2);
}
