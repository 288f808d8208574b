// What an object shows stays inside its layer: nothing of it is drawn where the layer's grid does
// not reach, its selection frame is whole, and the rows follow an edit at once.
#include <QLineEdit>
#include <QTest>

#include "editor/dialogs/propertydlg.h"
#include "design/layer.h"
#include "designfixture.h"

using namespace Cmd;

namespace {

RECT Grown(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

} // namespace

class LayerShapesTest : public DesignTest {
protected:
    // Every pixel of item index outside its layer rectangle and frame margin is background, and
    // the frame around the selection is white all round.
    void ExpectShownInsideTheLayer(int index, const char* context)
    {
        QApplication::processEvents();
        const QImage screen = Screen();
        const QRect item = Canvas()->ItemRect(index).intersected(screen.rect());
        const QRect layer = Canvas()->LayerRectToWidget(index, Grown(Layer(index)->GetBounds(0), CDesignCanvas::kFrameWidth));
        const QRgb background = ToQColor(Canvas()->GetBkColor()).rgb();
        int outside = 0;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left(); x <= item.right(); ++x)
                if (!layer.contains(x, y) && screen.pixel(x, y) != background)
                    ++outside;
        EXPECT_EQ(outside, 0) << context;
        CRegion frame;
        Layer(index)->SelectionFrameRegion(frame);
        int notWhite = 0;
        int framePixels = 0;
        for (const QRect& r : Canvas()->LayerRegionToWidget(index, frame).intersected(item))
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    ++framePixels;
                    notWhite += screen.pixel(x, y) != qRgb(255, 255, 255);

                }
        EXPECT_GT(framePixels, 0) << context;
        EXPECT_EQ(notWhite, 0) << context;

        // (The frame's last row below a layer selected whole lies on the next item.)
        // The frame's right side lies inside the layer's margin, where the user sees it.
        const RECT sel = Layer(index)->GetSelRect();
        EXPECT_LE(sel.right, Layer(index)->GetBounds(0).right) << context;
        EXPECT_LE(sel.bottom, Layer(index)->GetBounds(0).bottom) << context;
        EXPECT_GE(sel.top, Layer(index)->GetBounds(0).top) << context;
    }

    // The rows a fresh decode of the pass shows.
    std::pair<int, int> FreshRows(int index) const
    {
        CLinePass copy = Pass(index);
        CHeadlessCanvas headless;
        const CLayer fresh(copy, headless);
        return {fresh.GetTop(), fresh.GetBottom()};
    }
};

TEST_F(LayerShapesTest, ObjectsAndTheirFramesStayInsideTheLayer)
{
    using namespace PassCode;
    struct Case {
        const char* what;
        CLinePass pass;
        int command;   // added after the selection; 0 adds nothing
        int tabs;      // Tab presses that select the object afterwards
    };
    const Case cases[] = {
        {"an Angle Tick < added to a one-column layer", CLinePass{}, ID_NEW_ANGLE_TICK_LEFT, 0},
        {"an Angle Tick > added to a one-column layer", CLinePass{}, ID_NEW_ANGLE_TICK_RIGHT, 0},
        {"a width-3 Draw to the end of its layer", CLinePass{PenWidthOwn, 3, Draw, 5}, 0, 2},
        {"a width-3 Draw at the start of its layer", CLinePass{PenWidthOwn, 3, Draw, 5, Skip, 4}, 0, 2},
        {"a width-7 Tick Mark at the end of its layer", CLinePass{PenWidthOwn, 7, Draw, 2, TickMark, 0x44}, 0, 3},
        {"a tall Tick Mark added after a Draw", CLinePass{Draw, 1}, ID_NEW_TICK_MARK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({c.pass});
        if (c.command != 0) {
            if (!Layer()->IsEmpty())
                QTest::keyClick(Canvas(), Qt::Key_Tab);
            ASSERT_TRUE(Run(c.command));
        }
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(Canvas(), Qt::Key_Tab);
        ASSERT_NE(Layer()->GetSelection(), Layer());
        ExpectShownInsideTheLayer(0, "selected");
        EXPECT_EQ((std::pair{Layer()->GetTop(), Layer()->GetBottom()}), FreshRows(0));
        TearDown();
        SetUp();
    }
}

// Rows follow every change at once, not only after the layer is decoded again.
TEST_F(LayerShapesTest, RowsFollowEveryEditAtOnce)
{
    const auto setTopBottom = [](int top, int bottom) {
        return [top, bottom](CPropertyDlg& dialog) {
            dialog.Control<QLineEdit>(1018)->setText(QString::number(top));
            dialog.Control<QLineEdit>(1019)->setText(QString::number(bottom));
            dialog.accept();
            return dialog.result();
        };
    };
    struct Case {
        const char* what;
        int shiftTabs;   // from the added Polygon Tick back to the object to edit
        int top;
        int bottom;
    };
    const Case cases[] = {
        {"a Polygon Begin given Top 5 / Bottom -5", 1, 5, -5},
        {"a Polygon Begin given Top 9 / Bottom 2", 1, 9, 2},
        {"a Polygon Tick given Top -2 / Bottom -12", 0, -2, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign({CLinePass{PassCode::Draw, 2}});
        QTest::keyClick(Canvas(), Qt::Key_Tab);
        ASSERT_TRUE(Run(ID_NEW_POLYGON_BEGIN));
        for (int i = 0; i < c.shiftTabs; ++i)
            QTest::keyClick(Canvas(), Qt::Key_Tab, Qt::ShiftModifier);
        const int height = Canvas()->GetItemHeight(0);
        {
            CPropertyDlg::CScopedRunner runner(setTopBottom(c.top, c.bottom));
            ASSERT_TRUE(Run(ID_EDIT_PROPERTY));
        }
        EXPECT_EQ((std::pair{Layer()->GetTop(), Layer()->GetBottom()}), FreshRows(0));
        EXPECT_GT(Canvas()->GetItemHeight(0), height);
        ExpectShownInsideTheLayer(0, "after OK");
        // Undo gives the rows back as they were, redo takes them again.
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Canvas()->GetItemHeight(0), height);
        ASSERT_TRUE(Run(ID_EDIT_REDO));
        EXPECT_EQ((std::pair{Layer()->GetTop(), Layer()->GetBottom()}), FreshRows(0));
        TearDown();
        SetUp();
    }
}
