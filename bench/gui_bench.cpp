// How the windows keep up: repainting a long pen list, and opening a large file.
#include <fstream>

#include <QApplication>
#include <QWheelEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchmain.h"
#include "app/application.h"
#include "app/linestylelistbox.h"
#include "app/mainframe.h"
#include "largefile.h"
#include "platform/messages.h"

namespace {

// A 2,000-style list in a 1000 x 640 window, scrolled to the middle.
struct LongList {
    CPenDocument doc;
    CLineStyleListBox list;
    LongList()
    {
        largefile::BuildLargeDocument(doc);
        for (std::size_t i = 0; i < 2000; ++i)
            list.AddItem(doc.LineStyles()[i % doc.LineStyles().size()].get());
        list.resize(1000, 640);
        list.show();
        QApplication::processEvents();
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum() / 2);
        list.SetCurSel(1000);
    }
    int VisibleCells() { return list.RowsPerColumn() * (list.viewport()->width() / kPenListColumnWidth + 1); }
};

// A full repaint of every visible cell, as scrolling back and forth over cells seen before causes.
void BM_PenListFullRepaint(benchmark::State& state)
{
    LongList l;
    QImage target(l.list.viewport()->size(), QImage::Format_RGB32);
    l.list.viewport()->render(&target);
    for (auto _ : state) {
        l.list.viewport()->render(&target);
        benchmark::ClobberMemory();
    }
    state.counters["visible_cells"] = l.VisibleCells();
}
BENCHMARK(BM_PenListFullRepaint)->Unit(benchmark::kMillisecond);

// The same when every cell has to be drawn by the renderer first (new colours, or the first look
// at a screenful of line styles).
void BM_PenListFirstPaint(benchmark::State& state)
{
    LongList l;
    QImage target(l.list.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        l.list.SettingsChanged();
        l.list.viewport()->render(&target);
        benchmark::ClobberMemory();
    }
    state.counters["visible_cells"] = l.VisibleCells();
}
BENCHMARK(BM_PenListFirstPaint)->Unit(benchmark::kMillisecond);

// Scrolling right one column at a time, with the idle time between two steps given to the list
// as the event loop would: what a repaint after a scroll step costs.
void BM_PenListScrollOneColumn(benchmark::State& state)
{
    LongList l;
    QScrollBar* bar = l.list.horizontalScrollBar();
    bar->setValue(0);
    QImage target(l.list.viewport()->size(), QImage::Format_RGB32);
    l.list.viewport()->render(&target);
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::processEvents();
        bar->setValue(bar->value() < bar->maximum() ? bar->value() + 1 : 0);
        state.ResumeTiming();
        l.list.viewport()->render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PenListScrollOneColumn)->Unit(benchmark::kMillisecond);

// From constructing the application to the main window with the pen list of a 60 KB file shown.
void BM_OpenLargeFileShowsWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pen"));
    {
        const std::vector<std::uint8_t> bytes = largefile::BuildLargePenFile();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        state.counters["file_bytes"] = static_cast<double>(bytes.size());
    }
    CCapturingSink sink;
    CScopedMessageSink scoped(sink);
    for (auto _ : state) {
        CLineStylesApp app(AppOptions{QString(), true});
        app.InitInstance({path});
        // The first paint of every window, as the event loop would do it.
        app.MainFrame()->repaint();
        for (QWidget* w : app.MainFrame()->findChildren<QWidget*>())
            if (w->isVisible())
                w->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        app.MainFrame()->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeFileShowsWindow)->Unit(benchmark::kMillisecond);

// Resident memory in megabytes, from /proc.
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1 << 20);
}

// Scrolling a list of 65,534 line styles (each its own cell) by the mouse wheel, 100 steps
// right and as many back per iteration, each painted: the time of a step, and what the memory
// does meanwhile (the cell cache is bounded, so it stays flat once the first screens are kept).
void BM_PenListWheelThroughLargestFile(benchmark::State& state)
{
    std::vector<CLinePass> passes = {CLinePass{2, 4, 3, 2}};
    CPenDocument doc;
    for (int i = 0; i < 65534; ++i)
        doc.AddLineStyle(std::make_unique<CLineStyle>());
    for (int i = 0; i < 65534; i += 7)
        doc.LineStyleAt(i)->AddPass(passes[0]);
    CLineStyleListBox list;
    for (const auto& style : doc.LineStyles())
        list.AddItem(style.get());
    list.resize(1400, 900);
    list.show();
    QApplication::processEvents();
    const double before = ResidentMegabytes();
    double afterFirst = 0;
    int steps = 0;
    for (auto _ : state) {
        for (int direction : {-120, 120}) {
            for (int i = 0; i < 100; ++i) {
                QWheelEvent wheel(QPointF(100, 100), QPointF(list.mapToGlobal(QPoint(100, 100))), QPoint(),
                                  QPoint(0, direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(list.viewport(), &wheel);
                QApplication::processEvents();
                ++steps;
            }
            if (afterFirst == 0)
                afterFirst = ResidentMegabytes();
        }
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_100_steps_mb"] = afterFirst;
    state.counters["rss_end_mb"] = ResidentMegabytes();
    state.counters["column"] = list.horizontalScrollBar()->value();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_PenListWheelThroughLargestFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
