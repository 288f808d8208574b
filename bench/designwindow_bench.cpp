// How the design window keeps up: a full repaint of its canvas, an insert from the command to
// the pen list's cell, and opening the window, on a line style of 20 full passes.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/doctemplate.h"
#include "app/linestylelistbox.h"
#include "app/mainframe.h"
#include "app/vurerdoc.h"
#include "app/vurerview.h"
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

void FillStyle(CLineStyle& style, std::size_t size = 254)
{
    style.clear();
    for (int i = 0; i < kPasses; ++i)
        style.AddPass(FullPass(i, size));
}

// The application with a new document whose line style 0 holds the 20 passes, on the pen list.
struct App {
    CCapturingSink sink;
    CScopedMessageSink scoped{sink};
    CLineStylesApp app{AppOptions{QString(), true}};
    CVurErDoc* doc = nullptr;
    App(std::size_t passSize = 254)
    {
        app.InitInstance({});
        app.MainFrame()->resize(1400, 1000);
        app.MainFrame()->show();
        app.MainFrame()->Command(Cmd::ID_FILE_NEW);
        QApplication::processEvents();
        auto* list = qobject_cast<CVurErView*>(app.MainFrame()->ActiveView());
        doc = list->GetDocument();
        FillStyle(*doc->LineStyleAt(0), passSize);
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

// From the pen list's Modify to the design window painted.
void BM_OpenDesignWindow(benchmark::State& state)
{
    App a;
    for (auto _ : state) {
        CDesignView* view = a.Open();
        view->window()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        CLineFrame::FrameOf(view)->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDesignWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
