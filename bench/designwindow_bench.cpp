// How the design window keeps up: a full repaint of its canvas, an insert from the command to
// the pen list's cell, opening the window, its keys, a drag step and a property dialog's OK,
// on a line style of 20 full passes and on the largest one a file can hold (255 full passes).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "benchmain.h"
#include "app/application.h"
#include "app/doctemplate.h"
#include "app/linestylelistbox.h"
#include "app/linepreviewdock.h"
#include "app/mainframe.h"
#include "app/vurerdoc.h"
#include "app/vurerview.h"
#include "editor/dialogs/drawpropertydlg.h"
#include "editor/dialogs/propertydlg.h"
#include "design/designobject.h"
#include "design/layer.h"
#include "editor/commandids.h"
#include "editor/designview.h"
#include "editor/lineframe.h"
#include "penfile/linestyle.h"
#include "platform/messages.h"

namespace {

constexpr int kPasses = 20;

// A pass of every kind of object, 254 bytes long (or less by up to bytes of the last piece
// that did not fit, then topped up with Draws).
CLinePass FullPass(int seed, std::size_t size = 254)
{
    static const std::vector<std::vector<std::uint8_t>> pieces = {
        {2, 3},
        {3, 4},
        {3, 2},
        {4, 0x33},
        {3, 1},
        {13, 0x21},
        {3, 2},
        {14, 0x12},
        {6, 2},
        {16, 2, 2, 4, 17, 3, 3, 5, 17, 2, 2, 4},
        {3, 2},
        {18, 2, 1, 19, 2, 3, 19, 2, 0xFF},
        {9},
        {2, 2},
        {7, 0, 128, 0},
    };
    CLinePass pass;
    for (std::size_t i = static_cast<std::size_t>(seed);; ++i) {
        const auto& piece = pieces[i % pieces.size()];
        if (pass.size() + piece.size() > size)
            break;
        pass.insert(pass.end(), piece.begin(), piece.end());
    }
    while (pass.size() + 2 <= size)
        pass.insert(pass.end(), {2, 1});
    return pass;
}

void FillStyle(CLineStyle& style, std::size_t size = 254, int passes = kPasses)
{
    style.clear();
    for (int i = 0; i < passes; ++i)
        style.AddPass(FullPass(i, size));
}

// The application with a new document whose line style 0 holds the 20 passes, on the pen list.
struct App {
    CCapturingSink sink;
    CScopedMessageSink scoped{sink};
    CLineStylesApp app{AppOptions{QString(), true}};
    CVurErDoc* doc = nullptr;
    explicit App(std::size_t passSize = 254, int passes = kPasses, bool preview = true)
    {
        app.InitInstance({});
        app.MainFrame()->resize(1400, 1000);
        app.MainFrame()->LinePreview()->setVisible(preview);
        app.MainFrame()->show();
        app.MainFrame()->Command(Cmd::ID_FILE_NEW);
        QApplication::processEvents();
        auto* list = qobject_cast<CVurErView*>(app.MainFrame()->ActiveView());
        doc = list->GetDocument();
        FillStyle(*doc->LineStyleAt(0), passSize, passes);
        list->ListBox()->SetCurSel(0);
    }
    ~App()
    {
        app.DocTemplate()->CloseAllDocuments();
        app.MainFrame()->close();
        QApplication::processEvents();
    }
    CDesignView* Open()
    {
        doc->OpenDesignWindow(0);
        auto* view = qobject_cast<CDesignView*>(app.MainFrame()->ActiveView());
        return view;
    }
    // Lets the Line Preview and the window's sample strip finish what they draw after the
    // window opened, a slice a frame.
    void Settle(const CDesignView* view = nullptr)
    {
        QApplication::processEvents();
        const auto drawing = [&] {
            return !app.MainFrame()->LinePreview()->Canvas()->IsCurrent() || (view && !view->Sample()->IsCurrent());
        };
        for (int turn = 0; turn < 10000 && drawing(); ++turn)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
};

// Every pixel of a canvas that shows all 20 layers.
void BM_CanvasFullRepaint(benchmark::State& state)
{
    App a;
    CDesignView* view = a.Open();
    CDesignCanvas* canvas = view->Canvas();
    int height = 0;
    for (int i = 0; i < canvas->GetCount(); ++i)
        height += canvas->GetItemHeight(i);
    canvas->resize(1200, height + canvas->horizontalScrollBar()->height());
    QApplication::processEvents();
    QImage target(canvas->viewport()->size(), QImage::Format_RGB32);
    // Without the window background render() would add: the canvas erases its area itself.
    const auto paint = [&] { canvas->viewport()->render(&target, QPoint(), QRegion(), QWidget::RenderFlags()); };
    paint();
    for (auto _ : state) {
        paint();
        benchmark::ClobberMemory();
    }
    state.counters["layers"] = canvas->GetCount();
    state.counters["pixels"] = target.width() * target.height();
}
BENCHMARK(BM_CanvasFullRepaint)->Unit(benchmark::kMillisecond);

// A pass the editor takes as it is (every mark spaced by a Skip), of exactly size bytes, that
// starts with Draw(3), Skip(4).
CLinePass SpacedPass(std::size_t size)
{
    static const std::vector<std::vector<std::uint8_t>> pieces = {
        {4, 0x33}, {3, 1}, {2, 2}, {3, 1}, {13, 0x21}, {3, 1}, {16, 1, 2, 4, 17, 2, 2, 4}, {3, 1}, {9}, {2, 2}, {3, 1},
    };
    CLinePass pass{2, 3, 3, 4};
    for (std::size_t i = 0; pass.size() + pieces[i % pieces.size()].size() + 2 <= size; ++i)
        pass.insert(pass.end(), pieces[i % pieces.size()].begin(), pieces[i % pieces.size()].end());
    while (pass.size() + 2 <= size)
        pass.insert(pass.end(), {2, 1});
    if (pass.size() < size)
        pass.push_back(9);
    return pass;
}

// One Draw added after the first object of a line style of one 250-byte pass, from the command to the canvas row,
// the sample strip and the pen list's cell painted.
void BM_InsertObjectEndToEnd(benchmark::State& state)
{
    App a;
    CLineStyle& style = *a.doc->LineStyleAt(0);
    style.clear();
    style.AddPass(SpacedPass(250));
    CDesignView* view = a.Open();
    CDesignCanvas* canvas = view->Canvas();
    CLayer* layer = canvas->GetLayer(0);
    const PassBytes original = PassBytesOf(*a.doc->LineStyleAt(0));
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        {
            CRestoreScope restore(*a.doc);
            a.doc->ReplacePasses(0, original);
        }
        canvas->SetCurSel(0);
        layer = canvas->GetLayer(0);
        layer->Select(layer->GetNext());
        QApplication::processEvents();
        state.ResumeTiming();
        if (!a.app.MainFrame()->Command(Cmd::ID_NEW_DRAW))
            state.SkipWithError("Draw not offered");
        QApplication::processEvents();
    }
    state.counters["pass_bytes_before"] = static_cast<double>(original[0].size());
    state.counters["pass_bytes_after"] = static_cast<double>(canvas->GetLayer(0)->GetBytes().size());
}
BENCHMARK(BM_InsertObjectEndToEnd)->Unit(benchmark::kMillisecond);

// From the pen list's Modify to the design window painted (the arguments: passes, the Line
// Preview shown, and 1 to repaint the whole main window as well, 0 for what the event loop
// paints by itself). What the preview draws in later turns is not counted: the window is there
// to use.
void BM_OpenDesignWindow(benchmark::State& state)
{
    App a(254, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        CDesignView* view = a.Open();
        if (state.range(2) != 0)
            view->window()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        CLineFrame::FrameOf(view)->close();
        // The closed window goes as it does in the running event loop, which processEvents()
        // alone never lets happen: otherwise every window stays, and each open pays for new memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        a.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDesignWindow)
    ->ArgsProduct({{kPasses, CLineStyle::kMaxPasses}, {0, 1}, {0, 1}})
    ->ArgNames({"passes", "preview", "wholeWindow"})
    ->Unit(benchmark::kMillisecond);

// A mouse event to the canvas as the window system delivers it.
void SendMouse(CDesignCanvas* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QWidget* viewport = canvas->viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// One step of dragging the right edge of a Draw in a 254-byte layer, end to end: the edit, the
// outlines, the canvas's partial repaint, the sample strip and the pen list's cell, all painted.
// The first argument is the width of the design window; the strip draws all 20 passes across it.
// The second shows the Line Preview dock, which then draws the gallery again at every step too.
// The third is the number of passes.
void BM_DragStep(benchmark::State& state)
{
    App a(254, static_cast<int>(state.range(2)), state.range(1) != 0);
    CDesignView* view = a.Open();
    CLineFrame::FrameOf(view)->resize(static_cast<int>(state.range(0)), 700);
    CDesignCanvas* canvas = view->Canvas();
    a.Settle(view);
    const QPoint draw = canvas->LayerToWidget(0, POINT{7, 35});
    SendMouse(canvas, QEvent::MouseMove, draw, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonPress, draw, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, draw, Qt::NoButton);
    const CLayer* layer = canvas->GetLayer(0);
    if (layer->GetSelection()->GetKind() != DesignKind::Draw || layer->GetBytes().size() != 254) {
        state.SkipWithError("no Draw selected in a full pass");
        return;
    }
    // The full pass has no room for a Skip a move would insert: the edge takes from the gap.
    const RECT sel = layer->GetSelRect();
    const QPoint edge = canvas->LayerToWidget(0, POINT{sel.right, (sel.top + sel.bottom) / 2});
    SendMouse(canvas, QEvent::MouseMove, edge, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    QApplication::processEvents();
    if (canvas->GetDragMode() != HitPart::RightEdge) {
        state.SkipWithError(("the press missed the Draw's right edge: mode " + std::to_string(canvas->GetDragMode())).c_str());
        return;
    }
    const std::vector<std::uint8_t> before = layer->GetBytes();
    const int previewPaints = a.app.MainFrame()->LinePreview()->Canvas()->PaintCount();
    int step = 0;
    for (auto _ : state) {
        // Right one unit, then back: every step edits the pass.
        const QPoint at = edge + QPoint(step++ % 2 == 0 ? kUnitPixels : 0, 0);
        SendMouse(canvas, QEvent::MouseMove, at, Qt::LeftButton);
        QApplication::processEvents();
    }
    const bool changed = layer->GetBytes() != before;
    SendMouse(canvas, QEvent::MouseButtonRelease, edge, Qt::NoButton);
    // After an odd number of steps the Draw is one unit longer.
    if (step % 2 == 1 && !changed)
        state.SkipWithError("the drag changed nothing");
    state.counters["passBytes"] = static_cast<double>(layer->GetBytes().size());
    state.counters["stripWidth"] = view->Sample()->width();
    state.counters["previewPaints"] = a.app.MainFrame()->LinePreview()->Canvas()->PaintCount() - previewPaints;
}
BENCHMARK(BM_DragStep)
    ->ArgsProduct({{640, 1200}, {0, 1}, {kPasses, CLineStyle::kMaxPasses}})
    ->ArgNames({"width", "preview", "passes"})
    ->Unit(benchmark::kMillisecond);

// A key as the window system delivers it to the focused canvas.
void SendKey(CDesignCanvas* canvas, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(canvas, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(canvas, &release);
}

// One key in a design window on 255 full passes, handled and painted: the first argument picks
// Tab (the next object), Down (the next layer) or Page Down (a page of layers, then back up);
// the second shows the Line Preview.
void BM_DesignWindowKey(benchmark::State& state)
{
    App a(254, CLineStyle::kMaxPasses, state.range(1) != 0);
    CDesignView* view = a.Open();
    CLineFrame::FrameOf(view)->resize(1200, 700);
    CDesignCanvas* canvas = view->Canvas();
    canvas->setFocus();
    a.Settle(view);
    const int kind = static_cast<int>(state.range(0));
    int step = 0;
    for (auto _ : state) {
        const bool back = step++ % 8 >= 4;
        switch (kind) {
        case 0: SendKey(canvas, Qt::Key_Tab); break;
        case 1: SendKey(canvas, back ? Qt::Key_Up : Qt::Key_Down); break;
        default: SendKey(canvas, back ? Qt::Key_PageUp : Qt::Key_PageDown); break;
        }
        QApplication::processEvents();
    }
    state.counters["layers"] = canvas->GetCount();
    state.counters["current"] = canvas->GetCurSel();
}
BENCHMARK(BM_DesignWindowKey)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"key", "preview"})
    ->Unit(benchmark::kMillisecond);

// The property dialog of a Draw, its length changed and OK pressed, to the window painted, on
// 255 full passes (the argument shows the Line Preview).
void BM_PropertyDialogOk(benchmark::State& state)
{
    App a(254, CLineStyle::kMaxPasses, state.range(0) != 0);
    CDesignView* view = a.Open();
    CLineFrame::FrameOf(view)->resize(1200, 700);
    CDesignCanvas* canvas = view->Canvas();
    a.Settle(view);
    CLayer* layer = canvas->GetLayer(0);
    CDesignObject* draw = layer->GetNext();
    while (draw && draw->GetKind() != DesignKind::Draw)
        draw = draw->GetNext();
    if (!draw) {
        state.SkipWithError("no Draw in the first pass");
        return;
    }
    layer->Select(draw);
    int step = 0;
    // Draw, Skip on a full pass: a length one less, then back.
    const auto runner = [&](CPropertyDlg& dialog) {
        auto* length = dialog.Control<QLineEdit>(CDrawPropertyDlg::IDC_LENGTH);
        const int now = length->text().toInt();
        length->setText(QString::number(step % 2 == 0 ? now - 1 : now + 1));
        dialog.accept();
        return dialog.result();
    };
    CPropertyDlg::CScopedRunner scoped(runner);
    int changes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> before = canvas->GetLayer(0)->GetBytes();
        a.app.MainFrame()->Command(Cmd::ID_EDIT_PROPERTY);
        QApplication::processEvents();
        changes += canvas->GetLayer(0)->GetBytes() != before;
        ++step;
    }
    if (changes == 0)
        state.SkipWithError("OK changed nothing");
    state.counters["changes"] = changes;
}
BENCHMARK(BM_PropertyDialogOk)->ArgName("preview")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One feedback step of moving a layer among 20: the insertion bar moves to another boundary.
void BM_LayerMoveFeedback(benchmark::State& state)
{
    App a;
    CDesignView* view = a.Open();
    CLineFrame::FrameOf(view)->resize(1200, 1000);
    CDesignCanvas* canvas = view->Canvas();
    QApplication::processEvents();
    const QPoint grid = canvas->LayerToWidget(0, POINT{5, 5});
    SendMouse(canvas, QEvent::MouseMove, grid, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonPress, grid, Qt::LeftButton);
    if (canvas->GetReorderState() != 1) {
        state.SkipWithError("the press did not arm a layer move");
        return;
    }
    int visible = 0;
    while (visible < canvas->GetCount() && canvas->ItemRect(visible).bottom() < canvas->viewport()->height())
        ++visible;
    int item = 1;
    int marks = 0;
    for (auto _ : state) {
        const int previousMark = canvas->GetMarkY();
        SendMouse(canvas, QEvent::MouseMove, canvas->LayerToWidget(item, POINT{5, 60}), Qt::LeftButton);
        QApplication::processEvents();
        marks += canvas->GetMarkY() != previousMark;
        item = item + 1 < visible ? item + 1 : 1;
    }
    SendMouse(canvas, QEvent::MouseButtonRelease, grid, Qt::NoButton);
    state.counters["layers"] = canvas->GetCount();
    state.counters["visible"] = visible;
    state.counters["markMoves"] = marks;
}
BENCHMARK(BM_LayerMoveFeedback)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
