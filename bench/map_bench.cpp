#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/mapview.h"
#include "benchmain.h"
#include "editor/viewdocument.h"
#include "mapdata/mappainter.h"
#include "mapdata/mapscene.h"
#include "mapdata/mapview.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"

// Map data drawn with a pen file's line styles: a large layer against the plain painter with one
// solid pen (the floor), a zoomed view that culls, and the redraw after an edit of one line style.
// The pictures drawn on several threads report the CPU time of all threads together.

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kVerticesPerFeature = 10;
// Ten line styles of the sample file, patterns 2 to 11.
constexpr int kFirstPattern = 2;
constexpr int kPatterns = 10;

const CPenDocument& SampleFile()
{
    static const auto doc = [] {
        std::ifstream in(VELMORA_SAMPLE_FILE, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto d = std::make_unique<CPenDocument>();
        d->Load(bytes);
        return d;
    }();
    return *doc;
}

// count features of ten vertices each, random walks of about 6 map units a step over a map of
// 1920 x 1080 units, pens cycling through the ten patterns.
MapData GeneratedLayer(int count)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-6, 6);
    MapLayer layer;
    layer.name = "generated";
    layer.features.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        MapFeature f;
        f.fid = i;
        f.kind = MapFeatureKind::Line;
        MapPart part;
        MapPoint p{x(random), y(random)};
        for (int k = 0; k < kVerticesPerFeature; ++k) {
            part.points.push_back(p);
            f.bounds.Include(p);
            p = {p.x + step(random), p.y + step(random)};
        }
        f.parts.push_back(std::move(part));
        f.pen = MapPen{kFirstPattern + i % kPatterns, 1 + i % 2, RGB(40 * (i % 5), 0, 200)};
        layer.bounds.Include(f.bounds);
        layer.features.push_back(std::move(f));
    }
    MapData data;
    data.source = "generated";
    data.layers.push_back(std::move(layer));
    return data;
}

const MapData& LargeLayer()
{
    static const MapData data = GeneratedLayer(100000);
    return data;
}

CMapTransform Fitted(const CMapScene& scene)
{
    return CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), kWidth, kHeight);
}

// 100,000 features, 1,000,000 vertices, with ten line styles of the sample file, in bands on
// threads as render-map and the map window draw.
void BM_MapLargeLayer(benchmark::State& state)
{
    const CMapScene scene(LargeLayer());
    const CMapTransform view = Fitted(scene);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        PaintMapImage(image, scene, view, SampleFile().LineStyles(), {}, RGB(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["features"] = static_cast<double>(scene.FeatureCount());
}
BENCHMARK(BM_MapLargeLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same on one painter, one thread (as an SVG is drawn).
void BM_MapLargeLayerOnePainter(benchmark::State& state)
{
    const CMapScene scene(LargeLayer());
    const CMapTransform view = Fitted(scene);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintMap(painter, scene, view, SampleFile().LineStyles(), {}, RGB(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapLargeLayerOnePainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same polylines, transformed the same way, drawn with one solid pen (the
// features of the view only, as the index finds them).
void PaintPlain(QImage& image, const CMapScene& scene, const CMapTransform& view)
{
    std::vector<QPointF> points;
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    for (const CMapScene::FeatureRef ref : scene.FeaturesIn(view.Extent())) {
        for (const MapPart& part : scene.Feature(ref).parts) {
            points.clear();
            for (const MapPoint& p : part.points) {
                const PathPoint q = view.ToPixel(p);
                points.emplace_back(q.x, q.y);
            }
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
}

void BM_MapLargeLayerPlainPainter(benchmark::State& state)
{
    const CMapScene scene(LargeLayer());
    const CMapTransform view = Fitted(scene);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        PaintPlain(image, scene, view);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapLargeLayerPlainPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MapZoomedToOnePercentPlainPainter(benchmark::State& state)
{
    const CMapScene scene(LargeLayer());
    const CMapTransform view = Fitted(scene).ZoomedAbout(kWidth / 2.0, kHeight / 2.0, 10);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        PaintPlain(image, scene, view);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapZoomedToOnePercentPlainPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// The whole 10,000 features drawn afresh, for the redraw below.
void BM_MapTenThousandFeatures(benchmark::State& state)
{
    static const MapData data = GeneratedLayer(10000);
    const CMapScene scene(data);
    const CMapTransform view = Fitted(scene);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        PaintMapImage(image, scene, view, SampleFile().LineStyles(), {}, RGB(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapTenThousandFeatures)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(9)->ReportAggregatesOnly(true);

// A view ten times closer, showing 1% of the layer: the index leaves the rest out.
void BM_MapZoomedToOnePercent(benchmark::State& state)
{
    const CMapScene scene(LargeLayer());
    const CMapTransform view = Fitted(scene).ZoomedAbout(kWidth / 2.0, kHeight / 2.0, 10);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    MapDrawReport report;
    {
        QPainter painter(&image);
        PaintMap(painter, scene, view, SampleFile().LineStyles(), {}, RGB(255, 255, 255), &report);
    }
    int drawn = 0;
    for (const auto& [pattern, n] : report.drawn)
        drawn += n;
    for (auto _ : state) {
        PaintMapImage(image, scene, view, SampleFile().LineStyles(), {}, RGB(255, 255, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_MapZoomedToOnePercent)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(9)->ReportAggregatesOnly(true);

// A pen document as the map window sees it, without the rest of the editor.
class CBenchDocument : public CViewDocument {
public:
    bool CanCloseFrame(CLineFrame*) override { return true; }
    std::optional<bool> CommandState(int) const override { return std::nullopt; }
    void OnCommand(int) override {}
};

// 10,000 features at the fitted view; one line style, used by 10% of them, changes: the map
// window redraws where those features are, as it does within the frame of the edit.
void BM_MapRedrawAfterAnEdit(benchmark::State& state)
{
    CBenchDocument doc;
    auto table = CPenDocument::LineStyleTable();
    for (const auto& style : SampleFile().LineStyles())
        table.push_back(style->Clone());
    doc.ReplaceLineStyles(std::move(table));
    auto data = std::make_shared<const MapData>(GeneratedLayer(10000));
    CMapView map(&doc, data);
    map.resize(kWidth, kHeight);
    map.FitData();
    map.RedrawNow();
    constexpr int kEdited = kFirstPattern + 3;
    const PassBytes original = PassBytesOf(*doc.LineStyleAt(kEdited));
    const PassBytes changed = {CLinePass{PassCode::PenColorOwn, 0, 160, 0, PassCode::DrawToEnd}};
    bool flip = false;
    double covered = 0;
    for (auto _ : state) {
        {
            CGestureScope gesture(doc, "Edit", doc.LineStyleAt(kEdited));
            doc.ReplacePasses(kEdited, flip ? original : changed);
        }
        flip = !flip;
        map.RedrawNow();
        benchmark::DoNotOptimize(map.Picture().constBits());
        covered = 0;
        for (const QRect& r : map.LastRedrawn())
            covered += double(r.width()) * r.height();
    }
    state.counters["redrawn%"] = 100 * covered / (double(kWidth) * kHeight);
}
BENCHMARK(BM_MapRedrawAfterAnEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
