/*
 * Tests that changes made in a design window, by command, dialog, mouse or clipboard, become
 * single undo steps, and that undo and redo give back the file's exact bytes. Two things are
 * compared: the document's bytes before and after a change, and the open canvas against a fresh
 * decode of the passes it shows. A test opens a file through OpenDesign, picks an object or sends
 * mouse events, then reads the history stack, the Undo and Redo actions and the canvas. The
 * helpers reach the canvas through the active view, so a design window has to be the active one
 * when they are called.
 */
#include <algorithm>
#include <set>
#include <tuple>

#include <QLineEdit>
#include <QTimer>
#include <QUndoStack>

#include "check/ui/checkresultsdlg.h"

#include "editor/dialogs/drawpropertydlg.h"
#include "editor/dialogs/propertydlg.h"

#include "design/layer.h"
#include "design/layercanvas.h"
#include "randompass.h"
#include "editor/designcanvas.h"
#include "historyfixture.h"

using namespace Cmd;

namespace {

// What a layer shows: each object's kind, byte position, byte count and x.
using Shape = std::vector<std::tuple<int, int, int, int>>;

// The result holds plain numbers and no object pointers, so it can be compared after the layer is
// gone.
Shape ShapeOf(const CLayer& layer)
{
    Shape shape;
    for (const CDesignObject* object : layer.GetObjects())
        shape.emplace_back(object->GetKind(), object->GetPos(), object->GetByteCount(), object->GetX());
    return shape;
}

// The same bytes decoded afresh, away from any window.
Shape FreshShapeOf(const CLinePass& pass)
{
    // CLayer is built on a pass it may change, so it gets a copy of the const one. The canvas is
    // declared before the layer and so outlives it.
    CLinePass copy = pass;
    CHeadlessCanvas canvas;
    const CLayer layer(copy, canvas);
    return ShapeOf(layer);
}

// The selection's place among the layer's objects; -1 for the layer itself.
int SelectionPlace(const CLayer& layer)
{
    // One list serves both the search and the subtraction, since iterators of two separate lists
    // could not be compared. The layer is not in its own list, which is how selecting it comes out
    // as -1.
    const std::vector<CDesignObject*> objects = layer.GetObjects();
    const auto it = std::find(objects.begin(), objects.end(), layer.GetSelection());
    return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
}

} // namespace

class DesignHistoryTest : public HistoryTest {
protected:
    // Line style 0 of a file holding these passes, in its design window.
    void OpenDesign(const std::vector<CLinePass>& passes)
    {
        // The outer braces make a file of one line style, whose passes are the given ones.
        m_doc = OpenStyles({passes});
        ASSERT_NE(m_doc, nullptr);
        List()->SetCurSel(0);
        ASSERT_TRUE(Run(ID_EDIT_MODIFY));
        ASSERT_NE(Design(), nullptr);
        // A fixed size and a settled layout come before anything else, because the mouse tests
        // turn layer pixels into widget pixels from the layout as it stands.
        Frame()->ActiveFrame()->resize(700, 500);
        QApplication::processEvents();
    }

    // Null when the active view is another kind of window, such as the pen list. Canvas and Style
    // use the result unchecked, so activate the design window before calling them.
    CDesignView* Design() const { return qobject_cast<CDesignView*>(Frame()->ActiveView()); }
    CDesignCanvas* Canvas() const { return Design()->Canvas(); }
    CLineStyle* Style() const { return Design()->GetLineStyle(); }

    // Makes layer current with its object number n (0 = the first) selected; -1 selects the layer.
    void SelectObject(int layer, int n)
    {
        Canvas()->SetCurSel(layer);
        CLayer* l = Canvas()->GetLayer(layer);
        ASSERT_NE(l, nullptr);
        const std::vector<CDesignObject*> objects = l->GetObjects();
        // The size is cast to int because n may be -1: compared as unsigned, -1 would be larger
        // than any size and selecting the layer would fail. On a layer without objects -1 passes
        // and 0 does not.
        ASSERT_LT(n, static_cast<int>(objects.size()));
        l->SelectAndRepaint(n < 0 ? static_cast<CDesignObject*>(l) : objects[static_cast<std::size_t>(n)]);
    }

    // Every layer of the window is what its pass decodes to, one layer per pass.
    void ExpectCanvasIsAFreshDecode(const char* context)
    {
        // Fatal, because the loop uses the canvas's indices on the style and at() would throw for
        // a layer that has no pass.
        ASSERT_EQ(Canvas()->GetCount(), static_cast<int>(Style()->size())) << context;
        for (int i = 0; i < Canvas()->GetCount(); ++i) {
            const CLayer* layer = Canvas()->GetLayer(i);
            // Compares addresses, not contents: the layer has to work on the very pass the style
            // holds. A layer left on an equal copy would look right here and then edit bytes that
            // never reach the document.
            EXPECT_EQ(&layer->GetBytes(), Style()->at(static_cast<std::size_t>(i)).get()) << context << " layer " << i;
            EXPECT_EQ(ShapeOf(*layer), FreshShapeOf(*Style()->at(static_cast<std::size_t>(i)))) << context << " layer " << i;
        }
    }

    // A window with layers has a current one, and its selection is no Skip.
    void ExpectASelection(const char* context)
    {
        // Cutting or deleting the last pass leaves a window without layers, and then there is no
        // selection to ask about.
        if (Canvas()->GetCount() == 0)
            return;
        const CLayer* layer = Canvas()->GetLayer(Canvas()->GetCurSel());
        ASSERT_NE(layer, nullptr) << context;
        EXPECT_NE(layer->GetSelection()->GetKind(), DesignKind::Skip) << context;
    }

    // Every layer also shows as many rows as a fresh decode gives it: after the layers were
    // rebuilt for a change of their number or order, no layer keeps the rows of another pass.
    void ExpectRowsOfAFreshDecode(const char* context)
    {
        // Kept apart from ExpectCanvasIsAFreshDecode because the rows of a layer can be dragged
        // larger without changing a byte. After such a drag a fresh decode rightly has other rows,
        // so this check belongs only where the layers were rebuilt.
        for (int i = 0; i < Canvas()->GetCount(); ++i) {
            CLinePass copy = *Style()->at(static_cast<std::size_t>(i));
            CHeadlessCanvas headless;
            const CLayer fresh(copy, headless);
            EXPECT_EQ(Canvas()->GetLayer(i)->GetTop(), fresh.GetTop()) << context << " layer " << i;
            EXPECT_EQ(Canvas()->GetLayer(i)->GetBottom(), fresh.GetBottom()) << context << " layer " << i;
        }
    }

    // Mouse events on the canvas at layer pixels of an item, as the window system sends them.
    QPoint At(int item, POINT layer) const { return Canvas()->LayerToWidget(item, layer); }
    // The buttons are those held after the event, so a release passes NoButton. Events are
    // processed before returning, so that the caller reads a canvas that has caught up.
    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        SendMouse(Canvas()->viewport(), type, point, buttons);
        QApplication::processEvents();
    }
    // Leaves the button down; the caller has to send the release. The pointer first arrives with
    // no button held, as a real one would.
    void Press(QPoint from)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    }
    // Goes by way of the midpoint, so the canvas sees two moves with the button held: a drag from
    // (100, 50) to (124, 50) passes (112, 50).
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The point is converted again for the release, so it stays on the same layer pixel if the
    // press changed the layout.
    void ClickAt(int item, POINT p)
    {
        Press(At(item, p));
        Mouse(QEvent::MouseButtonRelease, At(item, p), Qt::NoButton);
    }
    // In layer pixels, like the three points below that are worked out from it. They are read anew
    // on each call, so ask again after a drag: the old edge is no longer where the handle is.
    RECT SelRect(int item) const { return Canvas()->GetLayer(item)->GetSelRect(); }
    POINT SelCentre(int item) const
    {
        const RECT r = SelRect(item);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    POINT SelRightEdge(int item) const { return POINT{SelRect(item).right, SelCentre(item).y}; }
    POINT SelBottomEdge(int item) const { return POINT{SelCentre(item).x, SelRect(item).bottom}; }

    // Press on a handle of the current layer's selection or anywhere on a layer, a few moves
    // with the button held, release: through the canvas's own handlers.
    void RandomDrag(CRandomPass& random)
    {
        const int layers = Canvas()->GetCount();
        if (layers == 0)
            return;
        // Three times in four the current layer is taken, since its selection is the one with
        // handles. With no current layer the chance is not drawn at all and any layer may be
        // picked.
        const int item = Canvas()->GetCurSel() >= 0 && random.Chance(75) ? Canvas()->GetCurSel() : random.Int(0, layers - 1);
        const RECT bounds = Canvas()->GetLayer(item)->GetBounds(0);
        const RECT sel = SelRect(item);
        const POINT centre = SelCentre(item);
        // Four edge handles, the centre, and a free point up to 3 pixels outside the layer's
        // bounds, with x held to 400 for long layers. The braces fix the order of the two draws
        // for the free point, and they are made whichever target is chosen.
        const POINT targets[] = {{sel.right, centre.y}, {sel.left, centre.y}, {centre.x, sel.top}, {centre.x, sel.bottom},
                                 centre,
                                 {random.Int(bounds.left - 3, std::min(bounds.right + 3, 400)), random.Int(bounds.top - 3, bounds.bottom + 3)}};
        // The 5 is the last index of targets, so a target added there needs it raised.
        QPoint at = At(item, targets[random.Int(0, 5)]);
        Press(at);
        // With no steps this is a plain press and release on the same spot, which must also leave
        // history and bytes in agreement.
        for (int step = random.Int(0, 4); step > 0; --step) {
            // Sometimes over another layer, where a layer move would drop it.
            const int over = random.Int(0, layers - 1);
            at = random.Chance(30) ? At(over, POINT{random.Int(5, 40), random.Int(2, Canvas()->GetItemHeight(over) - 2)})
                                   : at + QPoint(random.Int(-20, 20), random.Int(-20, 20));
            Mouse(QEvent::MouseMove, at, Qt::LeftButton);
            // Not every press starts a gesture, so Undo has to be disabled only while the document
            // says that one is open.
            if (m_doc->InGesture()) {
                ASSERT_FALSE(Frame()->Action(ID_EDIT_UNDO)->isEnabled()) << "undo offered in the middle of a drag";
            }
        }
        // Released where the last move ended, so the release itself adds no further movement.
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // The current layer's selection, or the object an insertion would go before, is a Draw Tools.
    bool NextToDrawTools() const
    {
        // With no layers left there is nothing to stand beside.
        const CLayer* layer = Canvas()->CurrentLayer();
        if (!layer)
            return false;
        const CDesignObject* selection = layer->GetSelection();
        const CDesignObject* next = selection->GetNext();
        // The objects lead round to the layer again: after the last one, next is the layer itself,
        // which is no object to insert before.
        return selection->GetKind() == DesignKind::DrawTools || (next != layer && next->GetKind() == DesignKind::DrawTools);
    }

    // The check's results dialog, answered with OK as soon as it shows.
    static void AcceptNextCheckReport()
    {
        // Call this before the command. The command blocks in the dialog's own event loop, and the
        // queued call runs inside that loop. If no such dialog is up when it runs, the cast gives
        // null and nothing happens.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<CCheckResultsDlg*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
    }

    // Set by OpenDesign. After CloseAllDocuments it must not be used until the next OpenDesign
    // sets it again.
    CVurErDoc* m_doc = nullptr;
};

// Each case starts on a document of its own, so a stack count of 1 means that the command alone
// made exactly one step.
TEST_F(DesignHistoryTest, EveryDesignCommandUndoesAndRedoesByteExactly)
{
    using namespace PassCode;
    // A null step means that the wording is left open and the undo text must merely not be empty.
    struct Case {
        const char* name;
        int layer;
        int object;   // -1: the layer itself
        int command;
        const char* step;
    };
    const Case cases[] = {
        {"tick mark", 0, 0, ID_NEW_TICK_MARK, "Add Tick Mark"},
        {"draw", 0, 0, ID_NEW_DRAW, "Add Draw"},
        {"angle tick <", 0, 2, ID_NEW_ANGLE_TICK_LEFT, nullptr},
        {"angle tick >", 1, -1, ID_NEW_ANGLE_TICK_RIGHT, nullptr},
        {"polygon begin", 1, 0, ID_NEW_POLYGON_BEGIN, "Add Polygon Begin"},
        {"polyline begin", 1, 2, ID_NEW_POLYLINE_BEGIN, nullptr},
        {"draw to end", 0, 0, ID_NEW_DRAW_TO_END, "Add Draw to End"},
        {"skip to end", 1, 0, ID_NEW_SKIP_TO_END, nullptr},
        {"loop", 0, 2, ID_NEW_LOOP, nullptr},
        {"draw tools", 1, 0, ID_NEW_DRAW_TOOLS, nullptr},
        {"delete an object", 1, 0, ID_EDIT_DELETE, "Delete Draw"},
        {"delete a layer", 0, -1, ID_EDIT_DELETE, nullptr},
        {"new layer", 1, 0, ID_NEW_LAYER, "New Layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skips count as objects too: in the first pass 0 is the Draw, 1 the Skip and 2 the Tick
        // Mark.
        OpenDesign({CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}, CLinePass{Draw, 3, Skip, 2, Draw, 4}});
        SelectObject(c.layer, c.object);
        const FileBytes before = Bytes(*m_doc);
        ASSERT_TRUE(Run(c.command));
        const FileBytes after = Bytes(*m_doc);
        // Without a change of bytes the comparisons after undo and redo would hold for a command
        // that did nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(m_doc->History().Stack()->count(), 1);
        if (c.step)
            EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText(c.step));
        else
            EXPECT_FALSE(m_doc->History().Stack()->undoText().isEmpty());

        ASSERT_TRUE(Undo());
        EXPECT_EQ(Bytes(*m_doc), before);
        ExpectCanvasIsAFreshDecode("undone");
        // Which layer and object the step leaves selected is the selection test's; here: one is.
        ExpectASelection("undone");
        // Undoing back to the state that was opened also takes back the modified mark, not just
        // the bytes.
        EXPECT_FALSE(m_doc->IsModified());

        ASSERT_TRUE(Redo());
        EXPECT_EQ(Bytes(*m_doc), after);
        ExpectCanvasIsAFreshDecode("redone");
        EXPECT_TRUE(m_doc->IsModified());
        // Closing the document drops its history, so the next case again counts from zero.
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(DesignHistoryTest, APropertyDialogsOkIsOneStepAndCancelNone)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}});
    SelectObject(0, 0);
    const FileBytes before = Bytes(*m_doc);
    // Cancel goes first and OK second. The single step counted after the loop therefore shows that
    // Cancel pushed nothing.
    for (const bool ok : {false, true}) {
        // Stands in for the user while it is in scope: it types 7 over the Draw's length of 5,
        // presses the button and hands back the dialog's result.
        CPropertyDlg::CScopedRunner runner([ok](CPropertyDlg& dialog) {
            dialog.Control<QLineEdit>(CDrawPropertyDlg::IDC_LENGTH)->setText(QStringLiteral("7"));
            if (ok)
                dialog.accept();
            else
                dialog.reject();
            return dialog.result();
        });
        ASSERT_TRUE(Run(ID_EDIT_PROPERTY));
    }
    EXPECT_EQ(m_doc->History().Stack()->count(), 1);
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Draw Properties"));
    const FileBytes after = Bytes(*m_doc);
    ASSERT_NE(after, before);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Bytes(*m_doc), before);
    ExpectCanvasIsAFreshDecode("undone");
    // The Draw was selected before the dialog opened, and it has to be the selection again after
    // its layer has been brought back.
    EXPECT_EQ(SelectionPlace(*Canvas()->GetLayer(0)), 0);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Bytes(*m_doc), after);
    ExpectCanvasIsAFreshDecode("redone");
}

TEST_F(DesignHistoryTest, ALayerMovedInOneGestureComesBackInItsPlace)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 1}, CLinePass{Draw, 2, Skip, 1, TickMark, 0x22}, CLinePass{Draw, 3}});
    const FileBytes before = Bytes(*m_doc);
    {
        // As the window moves a layer: the pass and its layer go down together.
        CGestureScope gesture(*m_doc, "Move Layer", Style());
        // Both lines make the same move. The rotation turns passes 1, 2, 3 into 2, 3, 1; the layer
        // taken from place 0 leaves two, so inserting at 2 puts it at the end. Doing one without
        // the other would leave layers standing for the wrong passes.
        std::rotate(Style()->begin(), Style()->begin() + 1, Style()->end());
        Canvas()->InsertLayerItem(2, Canvas()->TakeLayerItem(0));
    }
    // Read after the block, because the gesture closes, and its step is made, when the scope
    // object is destroyed.
    const FileBytes after = Bytes(*m_doc);
    ASSERT_NE(after, before);
    ExpectCanvasIsAFreshDecode("moved");
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Move Layer"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Bytes(*m_doc), before);
    ExpectCanvasIsAFreshDecode("undone");
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Bytes(*m_doc), after);
    ExpectCanvasIsAFreshDecode("redone");
}

TEST_F(DesignHistoryTest, UndoInThePenListRebuildsTheOpenDesignWindow)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}});
    SelectObject(0, 0);
    ASSERT_TRUE(Run(ID_NEW_TICK_MARK));
    // Kept now, because activating the pen list makes another frame the active one.
    CLineFrame* design = Frame()->ActiveFrame();
    ActivatePenList(m_doc);
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Add Tick Mark"));
    ASSERT_TRUE(Undo());
    // Read through the document, as Style would look for a design view in the active window, which
    // is now the pen list.
    EXPECT_EQ(*m_doc->LineStyleAt(0)->at(0), (CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}));
    // The canvas check goes through the active view, so the design window has to be in front again
    // first.
    Frame()->MdiArea()->setActiveSubWindow(design);
    QApplication::processEvents();
    ExpectCanvasIsAFreshDecode("undone from the pen list");
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DesignHistoryTest, ColoursWidthAndZoomAreNoSteps)
{
    OpenDesign({CLinePass{PassCode::Draw, 5}});
    // Both are set straight on the canvas and touch no pass, so the history, the modified mark and
    // the Undo action must all stay as they were on opening.
    Canvas()->SetLineColor(RGB(0, 128, 0));
    Canvas()->SetZoom(3);
    EXPECT_EQ(m_doc->History().Stack()->count(), 0);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

TEST_F(DesignHistoryTest, RandomDesignCommandsUndoAndRedoExactly)
{
    // Not a command: a drag with the mouse, pressed on a handle of the selection or anywhere.
    constexpr int kDrag = -1;
    // A repeated entry is drawn more often: the drag fills 6 of the 29 places, so about one action
    // in five is a drag.
    const int commands[] = {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT,
                            ID_NEW_POLYGON_BEGIN, ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN,
                            ID_NEW_POLYLINE_POINT, ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, ID_NEW_LOOP,
                            ID_NEW_DRAW_TOOLS, ID_EDIT_DELETE, ID_EDIT_DELETE, ID_NEW_LAYER,
                            ID_EDIT_PROPERTY, ID_EDIT_PROPERTY, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE,
                            ID_EDIT_PASTE, ID_CHECK_STRUCTURE, ID_CONVERT_TICKS,
                            kDrag, kDrag, kDrag, kDrag, kDrag, kDrag};
    // The last word of each step's name, to see that the runs reached dialogs and deletions too.
    std::set<QString> kinds;
    // The first word of each step's name: "Move Tick Mark" gives "Move" here and "Mark" in kinds.
    std::set<QString> verbs;
    // Fixed seeds let a failure be repeated, and the trace names the seed. All random choices of a
    // run come from its one generator, so an added or removed draw changes everything after it.
    for (std::uint32_t seed = 11; seed <= 13; ++seed) {
        SCOPED_TRACE(seed);
        CRandomPass random(seed);
        // Property dialogs get a random number in their first field and OK or Cancel; a value
        // the dialog refuses ends in Cancel, as a user would give up.
        CPropertyDlg::CScopedRunner runner(
            [&random](CPropertyDlg& dialog) {
                // The first field may belong to any kind of dialog, so the number can be out of
                // range there; some dialogs may have no field at all.
                const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
                if (!edits.isEmpty())
                    edits.front()->setText(QString::number(random.Int(0, 20)));
                if (random.Chance(75))
                    dialog.accept();
                // Reached both when OK was not tried and when accept left the dialog open over a
                // refused value. Either way it ends as a Cancel, and no step may come of it.
                if (dialog.result() != QDialog::Accepted)
                    dialog.reject();
                return dialog.result();
            },
            [&random](COLORREF) { return std::optional<COLORREF>(RGB(random.Int(0, 255), 0, 0)); });
        std::vector<CLinePass> passes;
        for (int p = random.Int(1, 4); p > 0; --p) {
            const std::vector<std::uint8_t> bytes = random.Next(random.Int(0, 60));
            passes.emplace_back(bytes.begin(), bytes.end());
        }
        OpenDesign(passes);
        // states[i] is the file after i steps, with the opened file at 0. While commands run, its
        // size stays one more than the stack's index.
        std::vector<FileBytes> states{Bytes(*m_doc)};
        for (int step = 0; step < 50; ++step) {
            const int layers = Canvas()->GetCount();
            // Deletes and cuts can use up all layers. Commands still run then, just without a
            // selection made first.
            if (layers > 0) {
                const int layer = random.Int(0, layers - 1);
                // The range runs from -1, the layer itself, to its last object; for a layer
                // without objects it is -1 alone.
                SelectObject(layer, random.Int(-1, static_cast<int>(Canvas()->GetLayer(layer)->GetObjects().size()) - 1));
            }
            int command = commands[random.Int(0, static_cast<int>(std::size(commands)) - 1)];
            // A Draw Tools added beside another stays two objects in the window, where decoding
            // the bytes makes one run of settings of them: not what this test is about.
            if (command == ID_NEW_DRAW_TOOLS && NextToDrawTools())
                command = ID_NEW_DRAW;
            const int index = m_doc->History().Stack()->index();
            if (command == kDrag)
                RandomDrag(random);
            else {
                // Armed for this command only, since a report is what would otherwise hold up the
                // run waiting for OK.
                if (command == ID_CHECK_STRUCTURE)
                    AcceptNextCheckReport();
                // The result is ignored on purpose: a command may not be available for the random
                // selection, and then it has to leave neither a step nor a change.
                Run(command);
            }
            const FileBytes now = Bytes(*m_doc);
            // Ties the bytes to the history in both directions. If the index stays, the bytes must
            // equal the last state; if it moves, it must move by exactly one, say from 4 to 5, and
            // the new bytes become states[5].
            if (m_doc->History().Stack()->index() == index) {
                ASSERT_EQ(now, states.back()) << "a change without a step, command " << command;
            } else {
                ASSERT_EQ(m_doc->History().Stack()->index(), index + 1) << command;
                states.push_back(now);
            }
            ExpectCanvasIsAFreshDecode(("after command " + std::to_string(command)).c_str());
        }
        for (int i = 0; i < m_doc->History().Stack()->count(); ++i) {
            kinds.insert(m_doc->History().Stack()->text(i).section(QLatin1Char(' '), -1));
            verbs.insert(m_doc->History().Stack()->text(i).section(QLatin1Char(' '), 0, 0));
        }
        // Stops at 1 because undoing step i leads to states[i - 1], and the unsigned index must
        // not pass below zero.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_TRUE(Undo());
            ASSERT_EQ(Bytes(*m_doc), states[i - 1]) << "undo to " << i - 1;
            ExpectCanvasIsAFreshDecode("undone");
        }
        EXPECT_FALSE(m_doc->IsModified());
        // Redo walks the same list upwards, so each state is reached from both sides and has to be
        // the same bytes.
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(Redo());
            ASSERT_EQ(Bytes(*m_doc), states[i]) << "redo to " << i;
            ExpectCanvasIsAFreshDecode("redone");
        }
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
    // These words are gathered over all three seeds. They guard the test's reach: if a new seed or
    // command list no longer produced such steps, the loops above could pass without having tried
    // them.
    EXPECT_TRUE(kinds.count(QStringLiteral("Properties")));
    EXPECT_TRUE(kinds.count(QStringLiteral("Layer")));
    EXPECT_TRUE(kinds.count(QStringLiteral("Pass")));
    // The drags moved and resized things: only they make such steps.
    EXPECT_TRUE(verbs.count(QStringLiteral("Move")));
    EXPECT_TRUE(verbs.count(QStringLiteral("Resize")));
}

TEST_F(DesignHistoryTest, EveryMouseAndClipboardGestureIsOneStepUndoneAndRedoneExactly)
{
    using namespace PassCode;
    using Gesture = std::function<void()>;
    // The gesture is stored and run only after OpenDesign. Its positions depend on the open
    // window, and no window exists yet when the table is built.
    struct Case {
        const char* name;
        std::vector<CLinePass> passes;
        Gesture gesture;
        const char* step;
    };
    // The passes all differ, so moving one shows in the bytes; swapping equal passes would look
    // like no change.
    const std::vector<CLinePass> four = {CLinePass{Draw, 1}, CLinePass{Draw, 2, Skip, 1, TickMark, 0x44},
                                         CLinePass{Draw, 3}, CLinePass{Draw, 4}};
    const Case cases[] = {
        {"a Tick Mark dragged down two rows and right one unit", {CLinePass{TickMark, 0x22, Skip, 3, Draw, 2}},
         [this] {
             // The click selects the object under that point, which gives the next line a
             // selection rectangle to aim at. A unit and a row are 8 pixels each, so the drag by
             // (8, 16) is one unit right and two rows down.
             ClickAt(0, POINT{7, 35});
             const QPoint from = At(0, SelCentre(0));
             Drag(from, from + QPoint(8, 16));
         },
         "Move Tick Mark"},
        {"a Draw's right edge dragged over three units", {CLinePass{Draw, 5, Skip, 9, Draw, 2}},
         [this] {
             ClickAt(0, POINT{7, 35});
             // 24 pixels at 8 a unit make the three units.
             const QPoint from = At(0, SelRightEdge(0));
             Drag(from, from + QPoint(24, 0));
         },
         "Resize Draw"},
        {"the layer's trailing gap dragged longer", {CLinePass{Draw, 5}},
         [this] {
             // No click first: in a window just opened the layer itself is selected, so this is
             // the layer's own right edge.
             const QPoint from = At(0, SelRightEdge(0));
             Drag(from, from + QPoint(16, 0));
         },
         "Resize Layer"},
        {"the first layer moved below the third", four,
         [this] {
             // The drop is 10 pixels above the bottom of item 2, which puts the layer after it.
             // The next case drops at y = 5 of item 0 and lands before it.
             Drag(At(0, POINT{15, 20}), At(2, POINT{15, Canvas()->GetItemHeight(2) - 10}));
         },
         "Move Layer"},
        {"a layer moved up to the top", four,
         [this] {
             // Layer 3 has to be made current before it can be dragged; the case above needs no
             // click because layer 0 is current on opening.
             ClickAt(3, POINT{15, 20});
             Drag(At(3, POINT{15, 20}), At(0, POINT{15, 5}));
         },
         "Move Layer"},
        {"a copied pass pasted", {CLinePass{Draw, 1}, CLinePass{Draw, 2, Skip, 1, TickMark, 0x44}},
         [this] {
             // The layer itself is selected, so the whole pass is copied. The copy must make no
             // step, or the count of 1 checked below would fail.
             SelectObject(1, -1);
             ASSERT_TRUE(Run(ID_EDIT_COPY));
             SelectObject(0, 0);
             ASSERT_TRUE(Run(ID_EDIT_PASTE));
         },
         "Paste Pass"},
        {"the middle pass cut", {CLinePass{Draw, 1}, CLinePass{Draw, 2, Skip, 1, TickMark, 0x44}, CLinePass{Draw, 3}},
         [this] {
             SelectObject(1, -1);
             ASSERT_TRUE(Run(ID_EDIT_CUT));
         },
         "Cut Pass"},
        {"the only pass cut", {CLinePass{Draw, 2, Skip, 1, TickMark, 0x44}},
         [this] { ASSERT_TRUE(Run(ID_EDIT_CUT)); }, "Cut Pass"},
        {"a layer's structure repaired", {CLinePass{Draw, 1}, CLinePass{Draw, 2, Draw, 3}},
         [this] {
             SelectObject(1, -1);
             // Has to be queued before the command runs, as the command waits in its report until
             // that is answered.
             AcceptNextCheckReport();
             ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
         },
         "Check Structure"},
        {"a layer's ticks converted",
         {CLinePass{Draw, 1}, CLinePass{TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 5}},
         [this] {
             SelectObject(1, -1);
             ASSERT_TRUE(Run(ID_CONVERT_TICKS));
         },
         "Convert Ticks to Polygons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDesign(c.passes);
        // Taller than OpenDesign leaves it, to give the cases with four layers more room on screen
        // for the points they press.
        Frame()->ActiveFrame()->resize(700, 900);
        QApplication::processEvents();
        const FileBytes before = Bytes(*m_doc);
        c.gesture();
        const FileBytes after = Bytes(*m_doc);
        ASSERT_NE(after, before);
        ExpectCanvasIsAFreshDecode("done");
        // A gesture may hold clicks, several moves or two commands, and still has to count as one
        // step.
        EXPECT_EQ(m_doc->History().Stack()->count(), 1);
        EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText(c.step));
        // The current layer and its selection stay by their place across undo and redo; a
        // window left without a current layer shows the first again.

        ASSERT_TRUE(Undo());
        EXPECT_EQ(Bytes(*m_doc), before);
        ExpectCanvasIsAFreshDecode("undone");
        // Undo may have changed the number or order of the layers, so the rows are checked here as
        // well as the objects.
        ExpectRowsOfAFreshDecode("undone");
        ExpectASelection("undone");
        EXPECT_FALSE(m_doc->IsModified());
        EXPECT_EQ(ActionText(ID_EDIT_REDO), RedoText(c.step));

        ASSERT_TRUE(Redo());
        EXPECT_EQ(Bytes(*m_doc), after);
        ExpectCanvasIsAFreshDecode("redone");
        ExpectRowsOfAFreshDecode("redone");
        ExpectASelection("redone");
        EXPECT_TRUE(m_doc->IsModified());
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

// Each gesture here goes through the same handlers as a real edit but ends on the same bytes, so
// whatever it opened has to close without a step.
TEST_F(DesignHistoryTest, DragsThatChangeNoBytesPushNothing)
{
    using namespace PassCode;
    struct Case {
        const char* name;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"a Draw's edge moved 7 pixels",
         [this] {
             ClickAt(0, POINT{7, 35});
             const QPoint from = At(0, SelRightEdge(0));
             // One pixel short of the 8 that make a unit, so the length stays 5.
             Drag(from, from + QPoint(7, 0));
         }},
        {"a Draw with no gap after it dragged right",
         [this] {
             // In item 1 the second Draw follows at once, with no Skip between them that could
             // give up units to a longer first one.
             ClickAt(1, POINT{7, 35});
             const QPoint from = At(1, SelRightEdge(1));
             Drag(from, from + QPoint(16, 0));
         }},
        {"the layer's bottom edge dragged down (rows only)",
         [this] {
             // The number of rows shown is not part of a pass's bytes, so dragging two more rows
             // into view leaves nothing to undo.
             const QPoint from = At(0, SelBottomEdge(0));
             Drag(from, from + QPoint(0, 16));
         }},
        {"a layer move released over the layer itself",
         [this] { Drag(At(0, POINT{15, 20}), At(0, POINT{15, 30})); }},
        {"a layer move pressed and released without moving",
         [this] { ClickAt(0, POINT{15, 20}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDesign({CLinePass{Draw, 5, Skip, 3, Draw, 2}, CLinePass{Draw, 5, Draw, 2}});
        const FileBytes before = Bytes(*m_doc);
        c.gesture();
        EXPECT_EQ(Bytes(*m_doc), before);
        EXPECT_EQ(m_doc->History().Stack()->count(), 0);
        EXPECT_FALSE(m_doc->IsModified());
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(DesignHistoryTest, UndoAndRedoWaitWhileTheButtonIsHeldInADrag)
{
    using namespace PassCode;
    // The second layer gives the layer move below somewhere to go.
    OpenDesign({CLinePass{Draw, 5, Skip, 9, Draw, 2}, CLinePass{Draw, 1}});
    // A step to undo and one to redo, so that only the held button can disable them.
    ClickAt(0, POINT{7, 35});
    const QPoint edge = At(0, SelRightEdge(0));
    Drag(edge, edge + QPoint(8, 0));
    // The edge is asked for again because the first drag moved it by a unit. Two drags and one
    // undo leave the stack at index 1 of 2, with a step on either side.
    Drag(At(0, SelRightEdge(0)), At(0, SelRightEdge(0)) + QPoint(8, 0));
    ASSERT_TRUE(Undo());
    // The actions are fetched once and their state is read live, so a check sees what the menu and
    // the keys would see at that moment.
    const QAction* undo = Frame()->Action(ID_EDIT_UNDO);
    const QAction* redo = Frame()->Action(ID_EDIT_REDO);
    ASSERT_TRUE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());

    struct Case {
        const char* name;
        std::function<QPoint()> press;   // answers where the pointer goes next
    };
    const Case cases[] = {
        {"a handle drag",
         [this] {
             const QPoint from = At(0, SelRightEdge(0));
             Press(from);
             return from + QPoint(8, 0);
         }},
        {"a layer move",
         [this] {
             // The click makes layer 0 current with the layer itself selected, so that the press
             // after it takes hold of the layer and not of an object.
             ClickAt(0, POINT{15, 50});
             const QPoint from = At(0, POINT{15, 50});
             Press(from);
             return At(1, POINT{15, Canvas()->GetItemHeight(1) - 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = m_doc->History().Stack()->index();
        const QPoint to = c.press();
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        // The actions follow without anyone asking for an update; keys and the menu go through them.
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        // Trying them is part of the check: with the actions disabled the calls must report
        // failure and leave the open drag alone.
        EXPECT_FALSE(Undo());
        EXPECT_FALSE(Redo());
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_TRUE(undo->isEnabled());
        // The released drag is the newest step; the one to redo is gone.
        EXPECT_EQ(m_doc->History().Stack()->index(), index + 1);
        EXPECT_FALSE(redo->isEnabled());
        // Also sets up the next case: back at index 1 of 2, both actions are enabled again before
        // the button goes down.
        ASSERT_TRUE(Undo());
        ASSERT_TRUE(redo->isEnabled());
    }
}
