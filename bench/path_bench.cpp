#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "benchmain.h"
#include "largefile.h"
#include "penfile/keptsample.h"
#include "penfile/linegallery.h"
#include "penfile/linepath.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "penfile/renderer.h"
#include "penfile/samplepainter.h"
#include "platform/painterdc.h"

// Line styles along bent lines: the preview gallery while a drag goes on, and the cost of the
// bends against the straight line of the same length.

namespace {

using namespace PassCode;

// Five passes that each run the whole line: dashes, ticks, angle ticks, polygons, polylines.
const CLineStyle& FivePassStyle()
{
    static const CLineStyle style = [] {
        CLineStyle s;
        s.AddPass({PenColorOwn, 0, 0, 128, PenWidthUserPlus, 1, Loop, Draw, 12, Skip, 4});
        s.AddPass({PenColorOwn, 200, 0, 0, Loop, Skip, 8, TickMark, 0x33});
        s.AddPass({Loop, Skip, 10, AngleTickLeft, 0x22, Skip, 6, AngleTickRight, 0x22});
        s.AddPass({BrushColorOwn, 0, 160, 0, Loop, PolygonBegin, 2, 3, 6, PolygonTick, 4, 3, 6, PolygonTick, 4, 2, 4,
                   Skip, 6});
        s.AddPass({Loop, PolylineBegin, 3, 0, PolylinePoint, 3, 3, PolylinePoint, 3, 0xFD, PolylinePoint, 3, 0, Skip, 4});
        return s;
    }();
    return style;
}

// The whole preview: eight test lines at twice the size.
void BM_GalleryAt2x(benchmark::State& state)
{
    constexpr int kScale = 2;
    // The image size and settings.scale both come from kScale; they must agree, or the gallery
    // would be laid out for another size than the image has.
    QImage image(GalleryImageSize(kScale), QImage::Format_RGB32);
    PathSampleSettings settings;
    settings.scale = kScale;
    for (auto _ : state) {
        QPainter painter(&image);
        PaintGallery(painter, image.rect(), &FivePassStyle(), settings);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Nine repetitions are reported only as aggregates such as mean and median, so a single disturbed
// run weighs less.
BENCHMARK(BM_GalleryAt2x)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// count well-formed passes of exactly kMaxPassBytes bytes.
CLineStyle FullPasses(int count)
{
    CLineStyle style;
    for (int i = 0; i < count; ++i) {
        largefile::CRandom random(static_cast<std::uint32_t>(i + 1));
        CLinePass pass;
        for (;;) {
            CLinePass piece;
            largefile::AddPiece(piece, random);
            if (pass.size() + piece.size() > kMaxPassBytes - 2)
                break;
            pass.insert(pass.end(), piece.begin(), piece.end());
        }
        while (pass.size() + 2 <= kMaxPassBytes)
            pass.insert(pass.end(), {Draw, 1});
        style.AddPass(std::move(pass));
    }
    return style;
}

// The whole gallery drawn anew (arguments: passes of 254 bytes, scale): what the preview did at
// every step of a drag.
void BM_GalleryFullRedraw(benchmark::State& state)
{
    const CLineStyle style = FullPasses(static_cast<int>(state.range(0)));
    PathSampleSettings settings;
    settings.scale = static_cast<int>(state.range(1));
    QImage image(GalleryImageSize(settings.scale), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintGallery(painter, image.rect(), &style, settings);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GalleryFullRedraw)
    ->ArgsProduct({{20, 255}, {1, 2}})
    ->ArgNames({"passes", "scale"})
    ->Unit(benchmark::kMillisecond);

// The kept gallery after one pass changed, as in a drag (the pass changes at every step, the
// layers around it are kept): what the preview does now at a frame of a drag.
void BM_GalleryOnePassChanged(benchmark::State& state)
{
    CLineStyle style = FullPasses(static_cast<int>(state.range(0)));
    PathSampleSettings settings;
    settings.scale = static_cast<int>(state.range(1));
    CKeptSample gallery;
    gallery.Update(&style, settings);
    CLinePass& pass = *style[1];
    const auto at = std::find(pass.begin(), pass.end(), Draw);
    int step = 0;
    for (auto _ : state) {
        *(at + 1) = static_cast<std::uint8_t>(1 + step++ % 5);
        gallery.Update(&style, settings);
        benchmark::DoNotOptimize(gallery.Image().constBits());
    }
}
BENCHMARK(BM_GalleryOnePassChanged)
    ->ArgsProduct({{20, 255}, {1, 2}})
    ->ArgNames({"passes", "scale"})
    ->Unit(benchmark::kMillisecond);

const CPenDocument& SampleFile()
{
    // The lambda returns a unique_ptr, so the document itself is never copied or moved into the
    // static.
    static const auto doc = [] {
        std::ifstream in(VELMORA_SAMPLE_FILE, std::ios::binary);
        // istreambuf_iterator hands over raw characters without skipping whitespace, and binary
        // mode prevents newline translation; a pen file needs both to arrive byte for byte.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto d = std::make_unique<CPenDocument>();
        d->Load(bytes);
        return d;
    }();
    return *doc;
}

// A wave of 1,000 vertices, about 4 pixels apart, and a straight line as long.
constexpr int kVertices = 1000;
const CPolylinePath& Wave()
{
    static const CPolylinePath path = [] {
        std::vector<PathPoint> points;
        // x grows by 3 per vertex, from 10 to 10 + 3 * 999 = 3007, and y swings between 20 and 60.
        // The steepest edge rises about 20 * 0.15 = 3, which makes it roughly 4.2 long.
        for (int i = 0; i < kVertices; ++i)
            points.push_back({10 + 3.0 * i, 40 + 20 * std::sin(i * 0.15)});
        return CPolylinePath(points, false);
    }();
    return path;
}

void DrawSampleFile(benchmark::State& state, const ILinePath& path, QSize size)
{
    const CPenDocument& doc = SampleFile();
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        // The fill is part of the timed work. It gives each round the same background, over which
        // all styles are drawn on top of each other along the one path.
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        for (const auto& style : doc.LineStyles())
            DrawLineStyleAlong(*style, &dc, path, 1, RGB(255, 0, 0), 1);
        // Lines may still be held back while batching is on, so they are flushed before the pixels
        // are read and while the painter is alive.
        dc.Flush();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["length"] = path.Length();
    state.counters["styles"] = doc.LineStyleCount();
}

void BM_SampleFileAlong1000Vertices(benchmark::State& state)
{
    // The wave ends at x = 3007 and stays within y = 20 to 60, so 3040 by 80 pixels leave a margin
    // around it.
    DrawSampleFile(state, Wave(), QSize(3040, 80));
}
BENCHMARK(BM_SampleFileAlong1000Vertices)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SampleFileAlongStraightOfTheSameLength(benchmark::State& state)
{
    // Starts where the wave's x range starts and takes its length along the bends, not its width.
    // The extra 40 pixels of image cover the start at 10 and leave about 30 after the end.
    const CStraightPath straight(10, 40, Wave().Length());
    DrawSampleFile(state, straight, QSize(static_cast<int>(Wave().Length()) + 40, 80));
}
BENCHMARK(BM_SampleFileAlongStraightOfTheSameLength)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QGuiApplication>(argc, argv);
}

namespace {

// One slice of drawing a line style of 255 full passes anew, at the budgets the views use: how
// long input waits at most while the preview (argument 0) or a strip of 1200 pixels (1) draws.
void BM_KeptSampleSlice(benchmark::State& state)
{
    CLineStyle style = FullPasses(CLineStyle::kMaxPasses);
    const bool strip = state.range(0) != 0;
    const long budget = state.range(1);
    CKeptSample kept;
    int slices = 0, pictures = 0;
    for (auto _ : state) {
        const bool done = strip ? kept.UpdateStrip(QSize(1200, kSampleStripClientHeight), &style, SampleStripSettings{}, budget)
                                : kept.Update(&style, PathSampleSettings{}, budget);
        ++slices;
        if (done) {
            ++pictures;
            state.PauseTiming();
            // Another line style to draw anew: every pass changed.
            for (auto& pass : style)
                std::rotate(pass->begin(), pass->begin() + 2, pass->end());
            state.ResumeTiming();
        }
    }
    state.counters["slicesPerPicture"] = pictures ? static_cast<double>(slices) / pictures : 0;
}
BENCHMARK(BM_KeptSampleSlice)
    ->Args({0, 200000})
    ->Args({0, 80000})
    ->Args({1, 250000})
    ->Args({1, 150000})
    ->ArgNames({"strip", "budget"})
    ->Unit(benchmark::kMillisecond);

} // namespace
