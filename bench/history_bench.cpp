// What the undo history costs: undoing and redoing one step of a line style of 20 full passes
// with its design window open (the window rebuilt and repainted), and the memory of a history
// of 1000 drag-sized steps on such a line style.
#include <malloc.h>

#include <QApplication>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include "benchmain.h"
#include "app/application.h"
#include "app/doctemplate.h"
#include "app/linepreviewdock.h"
#include "app/mainframe.h"
#include "app/vurerdoc.h"
#include "app/vurerview.h"
#include "app/linestylelistbox.h"
#include "editor/commandids.h"
#include "design/layer.h"
#include "editor/designview.h"
#include "editor/history.h"
#include "largefile.h"
#include "platform/messages.h"

namespace {

constexpr int kPasses = 20;

// A well-formed pass of exactly kMaxPassBytes bytes.
CLinePass FullPass(std::uint32_t seed)
{
    largefile::CRandom random(seed);
    CLinePass pass;
    for (;;) {
        CLinePass piece;
        largefile::AddPiece(piece, random);
        if (pass.size() + piece.size() > kMaxPassBytes - 2)
            break;
        pass.insert(pass.end(), piece.begin(), piece.end());
    }
    while (pass.size() + 2 <= kMaxPassBytes)
        pass.insert(pass.end(), {PassCode::Draw, 1});
    if (pass.size() < kMaxPassBytes)
        pass.push_back(PassCode::PenWidthUser);
    return pass;
}

// The application with a new document whose line style 0 holds the 20 passes.
struct App {
    CCapturingSink sink;
    CScopedMessageSink scoped{sink};
    CLineStylesApp app{AppOptions{QString(), true}};
    CVurErDoc* doc = nullptr;
    CLineStyle* style = nullptr;
    int passCount;

    explicit App(int count = kPasses) : passCount(count)
    {
        app.InitInstance({});
        app.MainFrame()->resize(1400, 1000);
        app.MainFrame()->show();
        app.MainFrame()->Command(Cmd::ID_FILE_NEW);
        QApplication::processEvents();
        auto* list = qobject_cast<CVurErView*>(app.MainFrame()->ActiveView());
        doc = list->GetDocument();
        style = doc->LineStyleAt(0);
        std::vector<CLinePass> passes;
        for (int i = 0; i < passCount; ++i)
            passes.push_back(FullPass(static_cast<std::uint32_t>(i + 1)));
        {
            CGestureScope fill(*doc, "Fill");
            doc->ReplacePasses(0, passes);
        }
        doc->History().Clear();
        list->ListBox()->SetCurSel(0);
    }
    ~App() { app.DocTemplate()->CloseAllDocuments(); }

    void OpenDesignWindow()
    {
        app.MainFrame()->Command(Cmd::ID_EDIT_MODIFY);
        QApplication::processEvents();
    }

    // What a drag leaves: one length byte of one pass changed, as one gesture of the line style.
    void DragStep(int step)
    {
        CLinePass& pass = *(*style)[static_cast<std::size_t>(step % passCount)];
        CGestureScope gesture(*doc, "Move Draw", style);
        const auto at = std::find(pass.begin(), pass.end(), PassCode::Draw);
        if (at != pass.end() && at + 1 != pass.end())
            *(at + 1) = static_cast<std::uint8_t>(*(at + 1) % 12 + 1);
    }
};

// One undo, or one redo, of a drag step with the design window open: the restore, the window's
// rebuild from the bytes, and the repaint of everything it touched (strip, canvas, pen list cell).
// The first argument shows the Line Preview dock, which then draws the gallery again too; the
// second is the number of passes (255 is the most a line style can have).
void BM_UndoRedoStepWithDesignWindow(benchmark::State& state)
{
    App a(static_cast<int>(state.range(1)));
    a.app.MainFrame()->LinePreview()->setVisible(state.range(0) != 0);
    a.OpenDesignWindow();
    auto* design = qobject_cast<CDesignView*>(a.app.MainFrame()->ActiveView());
    if (!design) {
        state.SkipWithError("no design window");
        return;
    }
    // A step on a layer in view, so that its row is repainted too.
    a.DragStep(1);
    a.doc->History().Stack()->undo();
    a.doc->History().Stack()->redo();
    // What the Line Preview and the strip draw after the window opened is done before the steps.
    QApplication::processEvents();
    for (int turn = 0; turn < 10000 && (!a.app.MainFrame()->LinePreview()->Canvas()->IsCurrent() || !design->Sample()->IsCurrent());
         ++turn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            a.doc->History().Stack()->undo();
        else
            a.doc->History().Stack()->redo();
        undo = !undo;
        QApplication::processEvents();
    }
    state.counters["layers"] = design->Canvas()->GetCount();
}
BENCHMARK(BM_UndoRedoStepWithDesignWindow)
    ->ArgsProduct({{0, 1}, {kPasses, CLineStyle::kMaxPasses}})
    ->ArgNames({"preview", "passes"})
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A history of 1000 drag steps: the bytes its steps keep, and what the heap grew by.
void BM_HistoryOf1000DragSteps(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        App a;
        const std::size_t heapBefore = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int step = 0; step < 1000; ++step)
            a.DragStep(step);
        state.PauseTiming();
        const std::size_t heapAfter = mallinfo2().uordblks;
        state.counters["steps"] = a.doc->History().Stack()->count();
        state.counters["kept_MB"] = static_cast<double>(a.doc->History().ByteCount()) / 1e6;
        state.counters["heap_MB"] = static_cast<double>(heapAfter - heapBefore) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryOf1000DragSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
