#include <random>

#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include "editor/dialogs/propertydlg.h"
#include "layerinvariants.h"
#include "randompass.h"
#include "designfixture.h"
#include "editor/cursors.h"
#include "editor/designview.h"
#include "editor/lineframe.h"

using namespace Cmd;

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

// Mouse events sent to the canvas as the window system delivers them, at layer pixels of an
// item, so that every rule reads the same at any zoom.
class CanvasMouseTest : public DesignTest {
protected:
    QWidget* Viewport() const { return Canvas()->viewport(); }
    QPoint At(int item, POINT layer) const { return Canvas()->LayerToWidget(item, layer); }

    void Send(QEvent::Type type, QPoint widget, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(widget), QPointF(Viewport()->mapToGlobal(widget)), button, buttons, modifiers);
        QApplication::sendEvent(Viewport(), &event);
        QApplication::processEvents();
    }
    void Hover(QPoint w) { Send(QEvent::MouseMove, w, Qt::NoButton); }
    void Press(QPoint w, Qt::KeyboardModifiers m = {}) { Send(QEvent::MouseButtonPress, w, Qt::LeftButton, m); }
    void MoveHeld(QPoint w, Qt::KeyboardModifiers m = {}) { Send(QEvent::MouseMove, w, Qt::LeftButton, m); }
    void Release(QPoint w, Qt::KeyboardModifiers m = {}) { Send(QEvent::MouseButtonRelease, w, Qt::NoButton, m); }
    void Click(QPoint w)
    {
        Hover(w);
        Press(w);
        Release(w);
    }
    // Hover, press, one move with the button held, release: a drag as a hand makes it.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {})
    {
        Hover(from);
        Press(from, m);
        MoveHeld(to, m);
        Release(to, m);
    }
    void DoubleClick(QPoint w)
    {
        Click(w);
        Send(QEvent::MouseButtonDblClick, w, Qt::LeftButton);
        Release(w);
    }

    Bytes PassBytes(int index = 0) const { return Bytes(Pass(index).begin(), Pass(index).end()); }
    // Layer pixel in the middle of the current selection's rectangle, and of its edges.
    POINT SelCentre(int item = 0) const
    {
        const RECT r = Layer(item)->GetSelRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    POINT SelRightEdge(int item = 0) const { return POINT{Layer(item)->GetSelRect().right, SelCentre(item).y}; }
    POINT SelBottomEdge(int item = 0) const { return POINT{SelCentre(item).x, Layer(item)->GetSelRect().bottom}; }
    void SelectByClick(int item, POINT p) { Click(At(item, p)); }
    std::vector<Bytes> AllPasses() const
    {
        std::vector<Bytes> out;
        for (std::size_t i = 0; i < Style()->size(); ++i)
            out.push_back(PassBytes(static_cast<int>(i)));
        return out;
    }
};

TEST_F(CanvasMouseTest, HoverShowsTheGridPositionAndBlanksItOverAHandle)
{
    OpenDesign({CLinePass{2, 5}, CLinePass{2, 5}});
    // Over layer 1, which is not current: every point of its rectangle has a position.
    struct Case {
        POINT layer;
        const char* pane;
    };
    const Case cases[] = {{{3, 3}, "0,4"}, {{11, 11}, "1,3"}, {{10, 35}, "0,0"}, {{10, 43}, "0,-1"}, {{42, 75}, "4,-5"}};
    for (const Case& c : cases) {
        Hover(At(1, c.layer));
        EXPECT_EQ(Canvas()->CursorPaneText(), QString::fromLatin1(c.pane)) << c.layer.x << "," << c.layer.y;
        EXPECT_EQ(Canvas()->GetDragMode(), 0);
    }
    // Over the margin of a layer that is not current: blank, as below the last layer.
    Hover(At(1, POINT{1, 20}));
    EXPECT_FALSE(Canvas()->CursorPaneText());
    Hover(QPoint(5, Canvas()->ItemRect(1).bottom() + 20));
    EXPECT_FALSE(Canvas()->CursorPaneText());

    // The current layer's selected Draw: its right edge shows the west-east cursor, no position.
    SelectByClick(0, POINT{20, 35});
    ASSERT_EQ(Layer(0)->GetSelection()->GetKind(), DesignKind::Draw);
    Hover(At(0, SelRightEdge()));
    EXPECT_EQ(Canvas()->GetDragMode(), HitPart::RightEdge);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_FALSE(Canvas()->CursorPaneText());
    Hover(At(0, SelCentre()));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::SizeAllCursor);
    Hover(At(0, POINT{45, 20}));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Canvas()->CursorPaneText(), QStringLiteral("5,2"));
    // Leaving the canvas keeps the last position; a press clears it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Viewport(), &leave);
    EXPECT_EQ(Canvas()->CursorPaneText(), QStringLiteral("5,2"));
    Press(At(0, POINT{45, 20}));
    EXPECT_FALSE(Canvas()->CursorPaneText());
    Release(At(0, POINT{45, 20}));
}

TEST_F(CanvasMouseTest, ClickSelectsTheFirstObjectInRingOrderOrTheLayer)
{
    // A Tick Mark over the first unit of a Draw: both hold the point, the Draw comes first.
    OpenDesign({CLinePass{2, 4, 4, 0x22, 2, 3}, CLinePass{2, 2}});
    SelectByClick(0, POINT{7, 35});
    EXPECT_EQ(Layer(0)->GetSelection()->GetKind(), DesignKind::Draw);
    SelectByClick(0, POINT{38, 20});
    EXPECT_EQ(Layer(0)->GetSelection()->GetKind(), DesignKind::TickMark);
    // Empty grid: the layer itself.
    SelectByClick(0, POINT{60, 60});
    EXPECT_EQ(Layer(0)->GetSelection(), Layer(0));
    // A click on another layer makes it current with its own selection.
    SelectByClick(1, POINT{7, 35});
    EXPECT_EQ(Canvas()->GetCurSel(), 1);
    EXPECT_EQ(Layer(1)->GetSelection()->GetKind(), DesignKind::Draw);
    EXPECT_EQ(Layer(0)->GetSelection(), Layer(0));
}

TEST_F(CanvasMouseTest, HandleDragsStepInWholeUnitsAtEveryZoom)
{
    struct Case {
        const char* what;
        Bytes pass;
        bool grabInside;   // else the right edge
        int dx, dy;
        bool shift;
        Bytes expected;
    };
    const Case cases[] = {
        {"7 pixels right do nothing", {2, 5, 3, 3, 2, 2}, false, 7, 0, false, {2, 5, 3, 3, 2, 2}},
        {"8 pixels right take a unit of the gap", {2, 5, 3, 3, 2, 2}, false, 8, 0, false,
         {2, 6, 3, 2, 2, 2}},
        {"with Shift the rest follows", {2, 5, 3, 3, 2, 2}, false, 8, 0, true, {2, 6, 3, 3, 2, 2}},
        {"no gap to take", {2, 5, 2, 2}, false, 8, 0, false, {2, 5, 2, 2}},
        {"no gap, with Shift", {2, 5, 2, 2}, false, 8, 0, true, {2, 6, 2, 2}},
        {"17 pixels left give two units back", {2, 5, 3, 3, 2, 2}, false, -17, 0, false,
         {2, 3, 3, 5, 2, 2}},
        {"a Tick down two rows and right one unit", {4, 0x22, 3, 3, 2, 2}, true, 8, 16, false,
         {3, 1, 4, 0x40, 3, 2, 2, 2}},
    };
    for (int zoom : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at zoom " + std::to_string(zoom));
            OpenDesign({CLinePass(c.pass.begin(), c.pass.end())});
            Canvas()->SetZoom(zoom);
            Doc()->History().MarkSaved();
            // The first object is selected by a click on its first unit.
            SelectByClick(0, POINT{7, 35});
            ASSERT_NE(Layer(0)->GetSelection(), Layer(0));
            const POINT grab = c.grabInside ? SelCentre() : SelRightEdge();
            const QPoint from = At(0, grab);
            Drag(from, from + QPoint(c.dx, c.dy) * zoom, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(PassBytes(), c.expected);
            EXPECT_EQ(Doc()->IsModified(), c.expected != c.pass);
            EXPECT_EQ(LayerInvariants::CheckAll(*Layer(0)), "");
            if (c.expected != c.pass) {
                // The pointer is put back on the grabbed point, moved by whole units.
                const POINT anchor{grab.x + c.dx / 8 * 8, grab.y + c.dy / 8 * 8};
                EXPECT_EQ(Layer(0)->m_dragAnchor, anchor);
                EXPECT_EQ(QCursor::pos(), Viewport()->mapToGlobal(At(0, anchor)));
            }
        }
    }
}

TEST_F(CanvasMouseTest, ADragIsOneGestureFromPressToRelease)
{
    OpenDesign({CLinePass{2, 5, 3, 9, 2, 2}});
    GestureLog log(*Doc());
    SelectByClick(0, POINT{7, 35});
    const QPoint from = At(0, SelRightEdge());
    Hover(from);
    Press(from);
    for (int step = 1; step <= 3; ++step)
        MoveHeld(from + QPoint(8 * step, 0));
    // The pass follows every step, before the release.
    EXPECT_EQ(PassBytes(), (Bytes{2, 8, 3, 6, 2, 2}));
    EXPECT_TRUE(log.labels.empty());
    EXPECT_FALSE(Enabled(ID_NEW_DRAW));   // nothing is added while the button is held
    Release(from + QPoint(24, 0));
    EXPECT_EQ(log.labels, std::vector<std::string>{"Resize Draw"});
    EXPECT_TRUE(Enabled(ID_NEW_DRAW));
    // A click that only selects is no gesture at all.
    SelectByClick(0, POINT{70, 60});
    EXPECT_EQ(log.labels.size(), 1u);
}

TEST_F(CanvasMouseTest, TheLayersOwnEdgesChangeRowsOrTheTrailingGap)
{
    OpenDesign({CLinePass{2, 5}});
    Doc()->History().MarkSaved();
    ASSERT_EQ(Layer(0)->GetSelection(), Layer(0));
    // The bottom edge: rows below the line, shown only; the pass stays, the document too.
    Drag(At(0, SelBottomEdge()), At(0, SelBottomEdge()) + QPoint(0, 8));
    EXPECT_EQ(Layer(0)->GetBottom(), 5);
    EXPECT_EQ(Canvas()->GetItemHeight(0), (4 + 5) * 8 + 14);
    EXPECT_EQ(PassBytes(), (Bytes{2, 5}));
    EXPECT_FALSE(Doc()->IsModified());
    // Far down it stops at 15 rows.
    const QPoint edge = At(0, SelBottomEdge());
    Hover(edge);
    Press(edge);
    for (int step = 1; step <= 14; ++step)
        MoveHeld(edge + QPoint(0, 8 * step));
    Release(edge + QPoint(0, 8 * 14));
    EXPECT_EQ(Layer(0)->GetBottom(), 15);
    EXPECT_EQ(PassBytes(), (Bytes{2, 5}));
    EXPECT_FALSE(Doc()->IsModified());

    // The right edge: the trailing gap grows, which is the pass's business.
    Drag(At(0, SelRightEdge()), At(0, SelRightEdge()) + QPoint(16, 0));
    EXPECT_EQ(Layer(0)->GetLength(), 7);
    EXPECT_EQ(PassBytes(), (Bytes{2, 5, 3, 2}));
    EXPECT_TRUE(Doc()->IsModified());
    Drag(At(0, SelRightEdge()), At(0, SelRightEdge()) - QPoint(8, 0));
    EXPECT_EQ(PassBytes(), (Bytes{2, 5, 3, 1}));
}

TEST_F(CanvasMouseTest, LayerMoveShowsTheBarAndMovesThePassOnRelease)
{
    const std::vector<CLinePass> passes = {CLinePass{2, 1}, CLinePass{2, 2}, CLinePass{2, 3}, CLinePass{2, 4}};
    for (int zoom : {1, 2}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        OpenDesign(passes);
        Frame()->ActiveFrame()->resize(700, 900);
        QApplication::processEvents();
        Canvas()->SetZoom(zoom);
        Doc()->History().MarkSaved();
        GestureLog log(*Doc());
        const POINT emptyGrid{15, 20};
        const int item2 = Canvas()->GetItemHeight(2);
        // Over the lower half of the third layer: the bar between the third and the fourth.
        Hover(At(0, emptyGrid));
        Press(At(0, emptyGrid));
        EXPECT_EQ(Canvas()->GetReorderState(), 1);
        MoveHeld(At(2, POINT{15, item2 - 10}));
        EXPECT_EQ(Canvas()->GetDragMode(), kDragModeLayerMove);
        EXPECT_EQ(Viewport()->cursor().shape(), TableCursor(CursorEntry::kDrag).shape());
        EXPECT_EQ(Canvas()->GetMarkY(), Canvas()->ItemTop(3));
        EXPECT_EQ(Canvas()->GetDropIndex(), 3);
        const int barY = (Canvas()->ItemTop(3) + 1) * zoom;
        const QImage screen = Screen();
        EXPECT_EQ(screen.pixel(100, barY), qRgb(255, 255, 255));
        EXPECT_EQ(screen.pixel(0, barY), ToQColor(Canvas()->GetBkColor()).rgb());
        Release(At(2, POINT{15, item2 - 10}));
        EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 2}, {2, 3}, {2, 1}, {2, 4}}));
        EXPECT_EQ(Canvas()->GetCurSel(), 2);
        EXPECT_EQ(Layer(2)->GetBytes(), (Bytes{2, 1}));
        EXPECT_EQ(Canvas()->GetMarkY(), -1);
        EXPECT_EQ(Canvas()->GetDragMode(), 0);
        EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_EQ(log.labels, std::vector<std::string>{"Move Layer"});
        // The bar is gone from the screen.
        EXPECT_NE(Screen().pixel(100, barY), qRgb(255, 255, 255));
    }
}

// The bar shows wherever the layer would go, whichever way the pointer came there: up from
// the bottom to the top, down again, and straight to a place.
TEST_F(CanvasMouseTest, LayerMoveBarShowsAtEveryPlaceOnAnyPath)
{
    const std::vector<CLinePass> passes = {CLinePass{2, 1}, CLinePass{2, 2}, CLinePass{2, 3}, CLinePass{2, 4}};
    struct Step {
        int item;
        bool lowerHalf;
        int bar;   // the boundary above this item shows the bar; -1 none (the layer stays)
        int drop;
    };
    struct Path {
        const char* what;
        std::vector<Step> steps;
    };
    const Path paths[] = {
        {"up one boundary at a time", {{2, true, -1, 3}, {2, false, 2, 2}, {1, false, 1, 1}, {0, false, 0, 0}}},
        {"down again from the top", {{0, false, 0, 0}, {0, true, 1, 1}, {1, true, 2, 2}, {2, true, -1, 3}}},
        {"straight to the top", {{0, false, 0, 0}}},
        {"straight to the top, then one down", {{0, false, 0, 0}, {1, false, 1, 1}}},
        {"to the top and back below the second", {{1, false, 1, 1}, {0, false, 0, 0}, {1, true, 2, 2}}},
    };
    for (int zoom : {1, 2}) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.what) + ", zoom " + std::to_string(zoom));
            OpenDesign(passes);
            Frame()->ActiveFrame()->resize(700, 900);
            QApplication::processEvents();
            Canvas()->SetZoom(zoom);
            SelectByClick(3, POINT{15, 20});
            ASSERT_EQ(Canvas()->GetCurSel(), 3);
            Press(At(3, POINT{15, 20}));
            ASSERT_EQ(Canvas()->GetReorderState(), 1);
            for (const Step& step : path.steps) {
                SCOPED_TRACE("over item " + std::to_string(step.item) + (step.lowerHalf ? " lower" : " upper"));
                const int height = Canvas()->GetItemHeight(step.item);
                MoveHeld(At(step.item, POINT{15, step.lowerHalf ? height - 10 : 10}));
                EXPECT_EQ(Canvas()->GetDropIndex(), step.drop);
                const QImage screen = Screen();
                for (int boundary = 0; boundary < 4; ++boundary) {
                    const int y = (Canvas()->ItemTop(boundary) + 1) * zoom;
                    EXPECT_EQ(screen.pixel(100, y) == qRgb(255, 255, 255), boundary == step.bar) << "boundary " << boundary;
                }
            }
            const Step& last = path.steps.back();
            Release(At(last.item, POINT{15, last.lowerHalf ? Canvas()->GetItemHeight(last.item) - 10 : 10}));
            EXPECT_EQ(Canvas()->GetMarkY(), -1);
            if (last.drop != 3) {
                EXPECT_EQ(AllPasses()[static_cast<std::size_t>(last.drop)], (Bytes{2, 4}));
                EXPECT_EQ(Canvas()->GetCurSel(), last.drop);
            }
            m_app->DocTemplate()->CloseAllDocuments();
            QApplication::processEvents();
        }
    }
}

TEST_F(CanvasMouseTest, LayerMovesThatKeepTheOrderChangeNothing)
{
    const std::vector<CLinePass> passes = {CLinePass{2, 1}, CLinePass{2, 2}, CLinePass{2, 3}};
    struct Case {
        const char* what;
        int item;
        bool lowerHalf;
        bool belowAll;
    };
    const Case cases[] = {
        {"over its own upper half", 1, false, false},
        {"over its own lower half", 1, true, false},
        {"over the lower half of the layer above", 0, true, false},
        {"over the upper half of the layer below", 2, false, false},
        {"below every layer", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDesign(passes);
        Doc()->History().MarkSaved();
        SelectByClick(1, POINT{15, 20});
        ASSERT_EQ(Canvas()->GetCurSel(), 1);
        const int height = Canvas()->GetItemHeight(c.item);
        QPoint to = At(c.item, POINT{15, c.lowerHalf ? height - 5 : 5});
        if (c.belowAll)
            to = QPoint(15, Canvas()->ItemRect(2).bottom() + 30);
        Hover(At(1, POINT{15, 20}));
        Press(At(1, POINT{15, 20}));
        MoveHeld(to);
        EXPECT_EQ(Canvas()->GetMarkY(), -1);
        Release(to);
        EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 1}, {2, 2}, {2, 3}}));
        EXPECT_EQ(Canvas()->GetCurSel(), 1);
        EXPECT_FALSE(Doc()->IsModified());
    }
}

TEST_F(CanvasMouseTest, OnlyAPressWithTheLayerSelectedAndMoreLayersArmsAMove)
{
    OpenDesign({CLinePass{2, 5, 3, 3}, CLinePass{2, 2}});
    // Pressed and released without moving: nothing stays armed.
    Click(At(0, POINT{70, 20}));
    EXPECT_EQ(Canvas()->GetReorderState(), 0);
    // A later handle drag moves the object, not the layer.
    SelectByClick(0, POINT{7, 35});
    Drag(At(0, SelCentre()), At(0, SelCentre()) + QPoint(8, 0));
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{3, 1, 2, 5, 3, 2}, {2, 2}}));
    EXPECT_EQ(Canvas()->GetDragMode(), HitPart::Inside);
    // A press that selects an object arms nothing either.
    Hover(At(0, POINT{70, 20}));
    Press(At(0, POINT{70, 20}));
    Release(At(0, POINT{70, 20}));
    Hover(At(0, POINT{20, 35}));
    Press(At(0, POINT{20, 35}));
    EXPECT_EQ(Canvas()->GetReorderState(), 0);
    Release(At(0, POINT{20, 35}));

    // With one layer a press on its grid never starts a move.
    OpenDesign({CLinePass{2, 5}});
    Hover(At(0, POINT{60, 20}));
    Press(At(0, POINT{60, 20}));
    EXPECT_EQ(Canvas()->GetReorderState(), 0);
    MoveHeld(At(0, POINT{60, 70}));
    EXPECT_NE(Canvas()->GetDragMode(), kDragModeLayerMove);
    Release(At(0, POINT{60, 70}));
    EXPECT_EQ(PassBytes(), (Bytes{2, 5}));
}

TEST_F(CanvasMouseTest, DoubleClickOpensThePropertyDialogOfWhatItHit)
{
    OpenDesign({CLinePass{2, 5, 3, 3}});
    std::vector<QString> titles;
    CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
        titles.push_back(dialog.windowTitle());
        return static_cast<int>(QDialog::Rejected);
    });
    DoubleClick(At(0, POINT{20, 35}));
    DoubleClick(At(0, POINT{70, 20}));
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], QStringLiteral("Draw Property"));
    EXPECT_EQ(titles[1], QStringLiteral("Layer Property"));
    EXPECT_EQ(PassBytes(), (Bytes{2, 5, 3, 3}));
}

// Random drags through the real handlers: after every release the layers still describe their
// passes exactly and every pass still reads back.
TEST_F(CanvasMouseTest, RandomDragsKeepEveryLayerTrueToItsPass)
{
    CRandomPass random(20261218);
    const auto pick = [&](int lo, int hi) { return random.Int(lo, hi); };
    int changing = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<CLinePass> passes;
        const int count = pick(1, 4);
        while (static_cast<int>(passes.size()) < count) {
            // Only passes the invariants hold for to begin with: those are what drags must keep.
            const Bytes bytes = random.Next(40);
            CLinePass pass(bytes.begin(), bytes.end());
            CHeadlessCanvas headless;
            const CLayer probe(pass, headless);
            if (LayerInvariants::CheckAll(probe).empty())
                passes.push_back(std::move(pass));
        }
        OpenDesign(passes);
        Canvas()->SetZoom(pick(1, 2));
        for (int gesture = 0; gesture < 40; ++gesture) {
            const int item = pick(0, Canvas()->GetCount() - 1);
            // Mostly aimed at a handle of an object just selected by a click, else anywhere.
            const std::vector<CDesignObject*> objects = Layer(item)->GetObjects();
            if (!objects.empty() && pick(0, 3) != 0) {
                CDesignObject* target = objects[static_cast<std::size_t>(pick(0, static_cast<int>(objects.size()) - 1))];
                const RECT r = target->GetBounds(target->GetX());
                if (!r.IsEmpty())
                    Click(At(item, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
            }
            const RECT bounds = Layer(item)->GetBounds(0);
            const RECT sel = Layer(item)->GetSelRect();
            const POINT centre{(sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2};
            const POINT targets[] = {{sel.right, centre.y}, {sel.left, centre.y}, {centre.x, sel.top}, {centre.x, sel.bottom},
                                     centre,
                                     {pick(bounds.left - 3, std::min(bounds.right + 3, 400)), pick(bounds.top - 3, bounds.bottom + 3)}};
            const POINT p = targets[pick(0, 5)];
            const QPoint from = At(item, p);
            const Qt::KeyboardModifiers mods = pick(0, 2) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            const std::vector<Bytes> before = AllPasses();
            Hover(from);
            Press(from, mods);
            QPoint at = from;
            for (int step = pick(0, 4); step > 0; --step) {
                at += QPoint(pick(-20, 20), pick(-20, 20));
                MoveHeld(at, mods);
            }
            Release(at, mods);
            changing += AllPasses() != before;
            ASSERT_EQ(Canvas()->GetCount(), static_cast<int>(Style()->size()));
            for (int i = 0; i < Canvas()->GetCount(); ++i) {
                ASSERT_EQ(&Layer(i)->GetBytes(), &Pass(i)) << "item " << i << " shows another pass";
                ASSERT_EQ(LayerInvariants::CheckAll(*Layer(i)), "") << "round " << round << " gesture " << gesture;
            }
        }
    }
    // The drags did edit: a walk that never changed a byte would prove nothing.
    EXPECT_GT(changing, 10);
}

TEST_F(CanvasMouseTest, ClosingTheWindowInTheMiddleOfADragEndsItsGesture)
{
    OpenDesign({CLinePass{2, 5, 3, 3}});
    CVurErDoc* doc = Doc();
    GestureLog log(*doc);
    SelectByClick(0, POINT{7, 35});
    const QPoint edge = At(0, SelRightEdge());
    Hover(edge);
    Press(edge);
    MoveHeld(edge + QPoint(8, 0));
    EXPECT_TRUE(doc->InGesture());
    // The window goes before the button comes up.
    CLineFrame::FrameOf(Design())->close();
    QApplication::processEvents();
    EXPECT_FALSE(doc->InGesture());
    EXPECT_EQ(log.labels, std::vector<std::string>{"Resize Draw"});
    const CLinePass& pass = *doc->LineStyleAt(0)->at(0);
    EXPECT_EQ(Bytes(pass.begin(), pass.end()), (Bytes{2, 6, 3, 2}));
}

TEST_F(CanvasMouseTest, ACancelledDragPutsTheBytesBackAndLeavesNoStep)
{
    const CLinePass original{2, 5, 3, 9, 2, 2};
    OpenDesign({original});
    CVurErDoc* doc = Doc();
    GestureLog log(*doc);
    SelectByClick(0, POINT{7, 35});
    const QPoint from = At(0, SelRightEdge());
    Hover(from);
    Press(from);
    for (int step = 1; step <= 3; ++step)
        MoveHeld(from + QPoint(8 * step, 0));
    ASSERT_EQ(PassBytes(), (Bytes{2, 8, 3, 6, 2, 2}));
    // Modified at once, before the release makes the step.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Canvas()->DragGestureOpen());

    Canvas()->CancelDragGesture();
    EXPECT_EQ(Pass(0), original);
    EXPECT_FALSE(Canvas()->DragGestureOpen());
    EXPECT_FALSE(doc->InGesture());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->History().Stack()->count(), 0);
    EXPECT_TRUE(log.labels.empty());
    // The layer shows the bytes put back, as a fresh decode would.
    EXPECT_EQ(Layer(0)->GetBytes(), original);
    EXPECT_EQ(LayerInvariants::CheckAll(*Layer(0)), "");
    // What the button does until its release changes nothing.
    MoveHeld(from + QPoint(40, 0));
    Release(from + QPoint(40, 0));
    EXPECT_EQ(Pass(0), original);
    EXPECT_EQ(doc->History().Stack()->count(), 0);
    EXPECT_FALSE(doc->IsModified());

    // The next drag is a step as ever.
    Hover(from);
    Press(from);
    MoveHeld(from + QPoint(8, 0));
    Release(from + QPoint(8, 0));
    EXPECT_EQ(log.labels, std::vector<std::string>{"Resize Draw"});
    EXPECT_TRUE(doc->IsModified());
}

// A design window's edit outside any gesture would slip past the history: it stops there.
TEST_F(CanvasMouseTest, AnEditWithoutAGestureStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OpenDesign({CLinePass{2, 40, 3, 60}});
    CLayer* layer = Layer(0);
    EXPECT_DEATH(layer->ApplyLayerProperties(-1, 40, layer->GetTop(), layer->GetBottom()),
                 "a document changes only inside a gesture");
}
