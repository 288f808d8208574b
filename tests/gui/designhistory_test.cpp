#include <algorithm>
#include <set>
#include <tuple>

#include <QLineEdit>
#include <QUndoStack>

#include "check/ui/drawpropertydlg.h"
#include "check/ui/propertydlg.h"

#include "design/layer.h"
#include "design/layercanvas.h"
#include "randompass.h"
#include "editor/designcanvas.h"
#include "historyfixture.h"

using namespace Cmd;

namespace {

// What a layer shows: each object's kind, byte position, byte count and x.
using Shape = std::vector<std::tuple<int, int, int, int>>;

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
    CLinePass copy = pass;
    CHeadlessCanvas canvas;
    const CLayer layer(copy, canvas);
    return ShapeOf(layer);
}

// The selection's place among the layer's objects; -1 for the layer itself.
int SelectionPlace(const CLayer& layer)
{
    const std::vector<CDesignObject*> objects = layer.GetObjects();
    const auto it = std::find(objects.begin(), objects.end(), layer.GetSelection());
    return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
}

// Where a selection at place stays when the layer is decoded again: the object now at that
// place unless it is a Skip (never selected), else the layer itself (-1).
int KeptPlace(const CLayer& layer, int place)
{
    const std::vector<CDesignObject*> objects = layer.GetObjects();
    if (place < 0 || place >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(place)]->GetKind() == DesignKind::Skip ? -1 : place;
}

} // namespace

class DesignHistoryTest : public HistoryTest {
protected:
    // Line style 0 of a file holding these passes, in its design window.
    void OpenDesign(const std::vector<CLinePass>& passes)
    {
        m_doc = OpenStyles({passes});
        ASSERT_NE(m_doc, nullptr);
        List()->SetCurSel(0);
        ASSERT_TRUE(Run(ID_EDIT_MODIFY));
        ASSERT_NE(Design(), nullptr);
        Frame()->ActiveFrame()->resize(700, 500);
        QApplication::processEvents();
    }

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
        ASSERT_LT(n, static_cast<int>(objects.size()));
        l->SelectAndRepaint(n < 0 ? static_cast<CDesignObject*>(l) : objects[static_cast<std::size_t>(n)]);
    }

    // Every layer of the window is what its pass decodes to, one layer per pass.
    void ExpectCanvasIsAFreshDecode(const char* context)
    {
        ASSERT_EQ(Canvas()->GetCount(), static_cast<int>(Style()->size())) << context;
        for (int i = 0; i < Canvas()->GetCount(); ++i) {
            const CLayer* layer = Canvas()->GetLayer(i);
            EXPECT_EQ(&layer->GetBytes(), Style()->at(static_cast<std::size_t>(i)).get()) << context << " layer " << i;
            EXPECT_EQ(ShapeOf(*layer), FreshShapeOf(*Style()->at(static_cast<std::size_t>(i)))) << context << " layer " << i;
        }
    }

    CVurErDoc* m_doc = nullptr;
};

TEST_F(DesignHistoryTest, EveryDesignCommandUndoesAndRedoesByteExactly)
{
    using namespace PassCode;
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
        OpenDesign({CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}, CLinePass{Draw, 3, Skip, 2, Draw, 4}});
        SelectObject(c.layer, c.object);
        const FileBytes before = Bytes(*m_doc);
        ASSERT_TRUE(Run(c.command));
        const FileBytes after = Bytes(*m_doc);
        const int current = Canvas()->GetCurSel();
        const int selected = current >= 0 ? SelectionPlace(*Canvas()->GetLayer(current)) : -1;
        ASSERT_NE(after, before);
        EXPECT_EQ(m_doc->History().Stack()->count(), 1);
        if (c.step)
            EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText(c.step));
        else
            EXPECT_FALSE(m_doc->History().Stack()->undoText().isEmpty());

        ASSERT_TRUE(Undo());
        EXPECT_EQ(Bytes(*m_doc), before);
        ExpectCanvasIsAFreshDecode("undone");
        // The current layer and its selection stay where they were, when they still exist.
        const int kept = std::min(current, Canvas()->GetCount() - 1);
        ASSERT_EQ(Canvas()->GetCurSel(), kept);
        if (kept == current && kept >= 0) {
            EXPECT_EQ(SelectionPlace(*Canvas()->GetLayer(kept)), KeptPlace(*Canvas()->GetLayer(kept), selected));
        }
        EXPECT_FALSE(m_doc->IsModified());

        ASSERT_TRUE(Redo());
        EXPECT_EQ(Bytes(*m_doc), after);
        ExpectCanvasIsAFreshDecode("redone");
        EXPECT_TRUE(m_doc->IsModified());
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
    for (const bool ok : {false, true}) {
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
        std::rotate(Style()->begin(), Style()->begin() + 1, Style()->end());
        Canvas()->InsertLayerItem(2, Canvas()->TakeLayerItem(0));
    }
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
    CLineFrame* design = Frame()->ActiveFrame();
    ActivatePenList(m_doc);
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Add Tick Mark"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(*m_doc->LineStyleAt(0)->at(0), (CLinePass{Draw, 5, Skip, 6, TickMark, 0x33}));
    Frame()->MdiArea()->setActiveSubWindow(design);
    QApplication::processEvents();
    ExpectCanvasIsAFreshDecode("undone from the pen list");
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DesignHistoryTest, ColoursWidthAndZoomAreNoSteps)
{
    OpenDesign({CLinePass{PassCode::Draw, 5}});
    Canvas()->m_lineColor = RGB(0, 128, 0);
    Canvas()->SettingsChanged();
    Canvas()->SetZoom(3);
    EXPECT_EQ(m_doc->History().Stack()->count(), 0);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

TEST_F(DesignHistoryTest, RandomDesignCommandsUndoAndRedoExactly)
{
    const int commands[] = {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT,
                            ID_NEW_POLYGON_BEGIN, ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN,
                            ID_NEW_POLYLINE_POINT, ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, ID_NEW_LOOP,
                            ID_NEW_DRAW_TOOLS, ID_EDIT_DELETE, ID_EDIT_DELETE, ID_NEW_LAYER,
                            ID_EDIT_PROPERTY, ID_EDIT_PROPERTY};
    // The last word of each step's name, to see that the runs reached dialogs and deletions too.
    std::set<QString> kinds;
    for (std::uint32_t seed = 11; seed <= 13; ++seed) {
        SCOPED_TRACE(seed);
        CRandomPass random(seed);
        // Property dialogs get a random number in their first field and OK or Cancel; a value
        // the dialog refuses ends in Cancel, as a user would give up.
        CPropertyDlg::CScopedRunner runner(
            [&random](CPropertyDlg& dialog) {
                const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
                if (!edits.isEmpty())
                    edits.front()->setText(QString::number(random.Int(0, 20)));
                if (random.Chance(75))
                    dialog.accept();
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
        std::vector<FileBytes> states{Bytes(*m_doc)};
        for (int step = 0; step < 30; ++step) {
            const int layers = Canvas()->GetCount();
            if (layers > 0) {
                const int layer = random.Int(0, layers - 1);
                SelectObject(layer, random.Int(-1, static_cast<int>(Canvas()->GetLayer(layer)->GetObjects().size()) - 1));
            }
            const int command = commands[random.Int(0, static_cast<int>(std::size(commands)) - 1)];
            const int index = m_doc->History().Stack()->index();
            Run(command);
            const FileBytes now = Bytes(*m_doc);
            if (m_doc->History().Stack()->index() == index) {
                ASSERT_EQ(now, states.back()) << "a change without a step, command " << command;
            } else {
                ASSERT_EQ(m_doc->History().Stack()->index(), index + 1) << command;
                states.push_back(now);
            }
            ExpectCanvasIsAFreshDecode("after a command");
        }
        for (int i = 0; i < m_doc->History().Stack()->count(); ++i)
            kinds.insert(m_doc->History().Stack()->text(i).section(QLatin1Char(' '), -1));
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_TRUE(Undo());
            ASSERT_EQ(Bytes(*m_doc), states[i - 1]) << "undo to " << i - 1;
            ExpectCanvasIsAFreshDecode("undone");
        }
        EXPECT_FALSE(m_doc->IsModified());
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(Redo());
            ASSERT_EQ(Bytes(*m_doc), states[i]) << "redo to " << i;
            ExpectCanvasIsAFreshDecode("redone");
        }
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
    EXPECT_TRUE(kinds.count(QStringLiteral("Properties")));
    EXPECT_TRUE(kinds.count(QStringLiteral("Layer")));
}
