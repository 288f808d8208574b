// Long random sequences of the design window's commands on random line styles, through the real
// window: after every step each layer is an exact image of its pass, no pass outgrows the limit,
// and the pen list shows the line style as a fresh drawing does.

#include <cstdlib>
#include <random>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "editor/dialogs/propertydlg.h"
#include "layerinvariants.h"
#include "randompass.h"
#include "designfixture.h"
#include "editor/designview.h"
#include "penfile/samplepainter.h"
#include "randomsteps.h"

using namespace Cmd;

namespace {

// VELMORA_DESIGN_STEPS sets the number of steps, for longer runs.
int StepCount() { return RandomStepCount(20000, 1000, "VELMORA_DESIGN_STEPS"); }

// Step() picks evenly from this table, so an id added here is covered at once, but it also shifts
// what every later random draw leads to.
constexpr int kNewObjectIds[] = {ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT,
                                 ID_NEW_POLYGON_BEGIN, ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN,
                                 ID_NEW_POLYLINE_POINT, ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, ID_NEW_LOOP,
                                 ID_NEW_DRAW_TOOLS};
constexpr char kKeys[] = {',', '-', ':', ';', '<', '>', '|'};

// Writes the bytes in decimal with a space after each: 0x22 comes out as "34 ".
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (std::uint8_t b : bytes)
        text += std::to_string(b) + " ";
    return text;
}

} // namespace

// Step() performs one random action and returns its description; Check() then returns an empty
// string or the first problem found. Keeping the two apart lets the test run Check() on a freshly
// opened style as well.
class DesignRandomTest : public DesignTest {
protected:
    // Seeded once and carried on from one line style to the next, so the actions on a style depend
    // on all draws before it. The style seed in a failure message rebuilds the passes, not the
    // actions; for those the run has to start from the beginning.
    std::mt19937 m_rng{20261218};
    // Both ends are included, and lo must not exceed hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // A command as a menu click runs it: only while it is enabled (the events follow later).
    void Command(int id) { Frame()->Command(id); }

    // Does not run the event loop, so that Check() also meets the window with its events still
    // pending.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Canvas(), static_cast<Qt::Key>(key), modifiers);
    }

    // One random command; answers what it was, for failure messages.
    std::string Step()
    {
        // The share of case labels sets the odds: of 24 values, four add an object by command,
        // four drag, and 15 to 19 have no label and fall to the dialogs. A new case taken from
        // those five makes dialogs rarer.
        switch (Int(0, 23)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const int id = kNewObjectIds[Int(0, static_cast<int>(std::size(kNewObjectIds)) - 1)];
            Command(id);
            return "command " + std::to_string(id);
        }
        case 4: {
            const char key = kKeys[Int(0, static_cast<int>(std::size(kKeys)) - 1)];
            QTest::keyClick(Canvas(), key);
            return std::string("key ") + key;
        }
        case 5:
        case 6: Command(ID_EDIT_DELETE); return "delete";
        case 7:
        case 8:
        case 9: Press(Qt::Key_Tab); return "tab";
        case 10:
        case 11: Press(Qt::Key_Tab, Qt::ShiftModifier); return "shift+tab";
        case 12: Press(Qt::Key_Up); return "up";
        case 13: Press(Qt::Key_Down); return "down";
        case 14: Command(ID_NEW_LAYER); return "new layer";
        case 20:
        case 21:
        case 22:
        case 23: return Drag();
        default: return Dialog();
        }
    }

    // Takes viewport pixels, not layer coordinates, so a drag can also start and end where there
    // is no layer.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = Canvas()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }

    // A press, a few moves with the button held and the release, through the canvas's real
    // handlers: mostly on a handle of the current selection, else anywhere on the canvas.
    std::string Drag()
    {
        // The inner max keeps the range valid when the viewport has no width or height: Int(0, -1)
        // would break the distribution's precondition.
        QPoint from(Int(0, std::max(0, Canvas()->viewport()->width() - 1)), Int(0, std::max(0, Canvas()->viewport()->height() - 1)));
        const int current = Canvas()->GetCurSel();
        // With a current layer two drags in three start on a handle; the rest keep the random
        // point. The handles are the middles of the four sides and the centre of the selection.
        if (const CLayer* layer = Canvas()->CurrentLayer(); layer && Int(0, 2) != 0) {
            const RECT r = layer->GetSelRect();
            const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            const POINT handles[] = {{r.right, c.y}, {r.left, c.y}, {c.x, r.top}, {c.x, r.bottom}, c};
            from = Canvas()->LayerToWidget(current, handles[Int(0, 4)]);
        }
        const Qt::KeyboardModifiers modifiers = Int(0, 2) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoModifier);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        // Put together after the press because only then does the drag mode tell what the press
        // took hold of.
        std::string what = "drag from " + std::to_string(from.x()) + "," + std::to_string(from.y()) + " mode "
            + std::to_string(Canvas()->GetDragMode()) + (modifiers ? " with Shift" : "");
        QPoint at = from;
        // Up to four moves of at most 20 pixels each way, so the pointer can stray 80 pixels and
        // leave the viewport. With no move at all the press and release make a plain click.
        for (int moves = Int(0, 4); moves > 0; --moves) {
            at += QPoint(Int(-20, 20), Int(-20, 20));
            Mouse(QEvent::MouseMove, at, Qt::LeftButton, modifiers);
            what += " to " + std::to_string(at.x()) + "," + std::to_string(at.y());
        }
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
        return what;
    }

    // A property dialog answered with random values in every field; OK, or Cancel when refused.
    std::string Dialog()
    {
        // The first callback answers the property dialog, the second a request for a colour, where
        // one in four returns no colour. If the command is disabled, neither is called and the
        // step changes nothing.
        CPropertyDlg::CScopedRunner runner(
            [this](CPropertyDlg& dialog) {
                for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
                    edit->setText(QString::number(Int(0, 5) == 0 ? Int(-20, 300) : Int(-4, 12)));
                dialog.accept();
                // accept() may turn the values down and leave the dialog without an Accepted
                // result; reject() then ends it, so that the run goes on.
                if (dialog.result() != QDialog::Accepted)
                    dialog.reject();
                return dialog.result();
            },
            [this](COLORREF) -> std::optional<COLORREF> {
                if (Int(0, 3) == 0)
                    return std::nullopt;
                return RGB(Int(0, 255), Int(0, 255), Int(0, 255));
            });
        const bool modify = Int(0, 3) == 0;
        Command(modify ? ID_EDIT_MODIFY : ID_EDIT_PROPERTY);
        return modify ? "modify" : "property";
    }

    std::string Check()
    {
        const CLineStyle& style = *Style();
        // Comes first because the loop below uses the canvas index for the style as well; with
        // fewer passes than items it would read past the end.
        if (Canvas()->GetCount() != static_cast<int>(style.size()))
            return "items and passes differ in number";
        for (int i = 0; i < Canvas()->GetCount(); ++i) {
            const CLayer& layer = *Layer(i);
            // Compares addresses, not contents: the layer must work on the style's own vector. An
            // equal copy would pass a comparison of bytes and still lose the next edit.
            if (&layer.GetBytes() != style[static_cast<std::size_t>(i)].get())
                return "item " + std::to_string(i) + " shows another pass";
            if (layer.GetBytes().size() > kMaxPassBytes)
                return "pass " + std::to_string(i) + " past the limit";
            if (std::string problem = LayerInvariants::CheckAll(layer); !problem.empty())
                return "layer " + std::to_string(i) + ": " + problem;
            if (std::string problem = CheckOutlines(layer); !problem.empty())
                return "layer " + std::to_string(i) + ": " + problem;
        }
        return CheckPenListCell();
    }

    // The outlines follow every change: each object covers what it covers in a fresh decode.
    std::string CheckOutlines(const CLayer& layer)
    {
        // The fresh layer decodes a copy so that nothing done to it can reach the edited pass. The
        // copy and the canvas are declared before the layer and so outlive it.
        std::vector<std::uint8_t> copy = layer.GetBytes();
        CHeadlessCanvas canvas;
        // Colour and width are taken over so that a difference in the regions points to a stale
        // outline and not to another pen.
        canvas.m_lineColor = Canvas()->GetLineColor();
        canvas.m_lineWidth = Canvas()->GetLineWidth();
        CLayer fresh(copy, canvas);
        // The rows shown are the layer's own, not its bytes': the fresh one takes them over.
        fresh.ApplyLayerProperties(-1, fresh.GetLength(), layer.GetTop(), layer.GetBottom());
        // The objects form a ring with the layer itself as its end, so the walk stops on coming
        // back to l. Each region is paired with its kind, so a wrong kind or a different number of
        // objects counts as a mismatch too. Draw Tools objects are left out, and the numbers in
        // the message count without them.
        const auto shapes = [](const CLayer& l, int top) {
            std::vector<std::pair<int, CRegion>> regions;
            for (const CDesignObject* o = l.GetNext(); o != &l; o = o->GetNext()) {
                if (o->GetKind() == DesignKind::DrawTools)
                    continue;
                CRegion region;
                o->GetShapeAt(region, o->GetX(), top);
                regions.emplace_back(o->GetKind(), region);
            }
            return regions;
        };
        const auto edited = shapes(layer, layer.GetTop());
        const auto decoded = shapes(fresh, layer.GetTop());
        if (edited == decoded)
            return {};
        std::string text = "stale outlines in the bytes " + Hex(layer.GetBytes()) + ":";
        // Only objects present on both sides can be compared: with four edited and three decoded,
        // at most three are named, and the list may even be empty although the check failed.
        for (std::size_t i = 0; i < std::min(edited.size(), decoded.size()); ++i)
            if (edited[i] != decoded[i])
                text += " object " + std::to_string(i) + " (kind " + std::to_string(edited[i].first) + ") covers "
                    + std::to_string(edited[i].second.BoundingRect().Width()) + "x"
                    + std::to_string(edited[i].second.BoundingRect().Height()) + " instead of "
                    + std::to_string(decoded[i].second.BoundingRect().Width()) + "x"
                    + std::to_string(decoded[i].second.BoundingRect().Height()) + ";";
        return text;
    }

    std::string CheckPenListCell()
    {
        CLineStyleListBox* list = Doc()->PenListFrame() ? qobject_cast<CVurErView*>(Doc()->PenListFrame()->GetActiveView())->ListBox() : nullptr;
        if (!list)
            return "no pen list";
        const QRect cell = list->GetItemRect(0);
        // Leaves out what lies left of the sample area and a margin of 2 pixels on the other
        // sides: a cell 30 high gives a sample 26 high.
        const QRect sample(cell.left() + kPenListSampleAreaLeft, cell.top() + 2, cell.width() - kPenListSampleAreaLeft - 2,
                           cell.height() - 4);
        // grab() renders the viewport anew, so a repaint still pending does no harm; what shows up
        // is a list that would paint old content. Both images use one format because QImage's
        // comparison takes the format into account.
        const QImage shown = list->viewport()->grab(sample).toImage().convertToFormat(QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the background has to be painted over the whole
        // cell before the cell itself. The inner block ends the painter before the image is read.
        QImage expected(cell.size(), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            PaintPenListBackground(painter, expected.rect(), list->Settings());
            PaintPenListCell(painter, expected.rect(), 0, *Style(), list->Settings(), false);
        }
        // The sample is in viewport coordinates while the expected image starts at the cell's
        // corner, hence the shift by the cell's position.
        return shown == expected.copy(sample.translated(-cell.topLeft())) ? std::string() : "pen list cell is stale";
    }
};

TEST_F(DesignRandomTest, RandomCommandsKeepLayersPassesAndThePenListRight)
{
    const int total = StepCount();
    constexpr int kStepsPerStyle = 500;
    int steps = 0;
    // The steps are counted in the inner loop, so a total of 1000 takes two styles and 20000 takes
    // forty; a total that is no multiple of 500 cuts the last style short.
    for (std::uint32_t seed = 1; steps < total; ++seed) {
        CRandomPass random(seed);
        std::vector<CLinePass> passes;
        for (int i = random.Int(1, 4); i > 0; --i) {
            // Some passes are asked for with the full limit instead of 80, so that edits also run
            // into the limit.
            const std::vector<std::uint8_t> bytes = random.Next(random.Chance(25) ? kMaxPassBytes : 80);
            passes.emplace_back(bytes.begin(), bytes.end());
        }
        OpenDesign(passes);
        Frame()->ActiveFrame()->resize(320, 240);
        Canvas()->SetLineWidth(random.Int(1, 3));
        // A file may hold any tail length; the editor keeps it right from the first edit on.
        for (int i = 0; i < Canvas()->GetCount(); ++i)
            if (CDesignObject* marker = Layer(i)->GetEndMarker(); marker && marker->GetKind() != DesignKind::Loop)
                marker->UpdateTailLength();
        // A problem found here comes from opening the style, so it is not blamed on the first
        // step.
        ASSERT_EQ(Check(), "") << "seed " << seed << " before the first step";
        std::string history;
        for (int i = 0; i < kStepsPerStyle && steps < total; ++i, ++steps) {
            const std::string what = Step();
            history += what + "; ";
            // Keeps the last 600 characters, so the oldest entry shown may be cut in the middle.
            if (history.size() > 600)
                history.erase(0, history.size() - 600);
            // The window repaints what the steps changed now and then, as a busy event loop would.
            if (i % 8 == 7)
                QApplication::processEvents();
            // Runs after every step, though events are delivered only when i is 7, 15, 23 and so
            // on. Bytes, objects, outlines and pen list must therefore agree without waiting for
            // the event loop.
            const std::string problem = Check();
            ASSERT_TRUE(problem.empty()) << "seed " << seed << " step " << i << " (" << what << "): " << problem
                                         << "\nlast steps: " << history;
        }
        // Closes the style before the next one is opened, and the call below delivers what that
        // leaves pending.
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}
