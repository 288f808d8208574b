// Decoding a full pass into a layer with its outlines, and one drag step.

#include <chrono>
#include <optional>

#include <benchmark/benchmark.h>

#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/passcodes.h"

namespace {

// A 254-byte pass of the kinds a real line style mixes: settings, dashes and gaps, ticks,
// polygons and polylines; drawn with a pen 2 cells wide (every outline made of overlapping
// squares) or with the user's 1-cell pen.
std::vector<std::uint8_t> FullPass(bool widePen = true)
{
    const std::uint8_t width[2] = {static_cast<std::uint8_t>(widePen ? 6 : 9), static_cast<std::uint8_t>(widePen ? 2 : 8)};
    const std::vector<std::uint8_t> pattern = {
        width[0], width[1], 7, 200, 30, 30, 20, 0, 128, 255,                   // Draw Tools
        2, 6, 3, 2, 4, 0x33, 3, 2, 13, 0x22, 3, 1, 14, 0x21, 3, 2,             // dashes and ticks
        16, 3, 3, 6, 17, 2, 5, 8, 17, 3, 2, 4, 17, 2, 4, 7, 3, 0,              // polygon
        18, 3, 2, 19, 2, 6, 19, 3, 0xFC, 19, 2, 1, 3, 1, 2, 4};                // polyline
    std::vector<std::uint8_t> pass;
    while (pass.size() + pattern.size() <= kMaxPassBytes)
        pass.insert(pass.end(), pattern.begin(), pattern.end());
    while (pass.size() + 2 <= kMaxPassBytes)
        pass.insert(pass.end(), {2, 1});
    return pass;
}

// The decode alone: the layer's teardown (when its design window closes) is timed apart below.
void BM_DecodeFullPass(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass(state.range(0) != 0);
    CHeadlessCanvas canvas;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<CLayer> layer(std::in_place, bytes, canvas);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(layer->GetNext());
        layer.reset();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeFullPass)->ArgName("widePen")->Arg(1)->Arg(0)->UseManualTime()->MinWarmUpTime(0.2);

void BM_DecodeAndDestroyFullPass(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass(state.range(0) != 0);
    CHeadlessCanvas canvas;
    for (auto _ : state) {
        CLayer layer(bytes, canvas);
        benchmark::DoNotOptimize(layer.GetNext());
    }
}
BENCHMARK(BM_DecodeAndDestroyFullPass)->ArgName("widePen")->Arg(1)->Arg(0);

// One step of dragging a polygon point sideways in a full pass: the move, the outline of its
// group rebuilt, the selection recomputed and the tail length checked, then back again.
void BM_DragStep(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass();
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    CDesignObject* point = nullptr;
    for (CDesignObject* o : layer.GetObjects())
        if (o->GetKind() == DesignKind::PolygonTick && point == nullptr && o->GetX() > 40)
            point = o;
    int delta = 1;
    for (auto _ : state) {
        const int moved = point->MoveBy(delta, false);
        point->GetGroupHead()->RebuildShape();
        layer.Select(point);
        if (layer.GetEndMarker() != nullptr)
            layer.GetEndMarker()->UpdateTailLength();
        benchmark::DoNotOptimize(moved);
        delta = -delta;
    }
}
BENCHMARK(BM_DragStep);

// The same for a Draw dragged alone through the Skips around it.
void BM_DragDrawStep(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass();
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    CDesignObject* draw = nullptr;
    for (CDesignObject* o : layer.GetObjects())
        if (o->GetKind() == DesignKind::Draw && o->GetNext()->GetKind() == DesignKind::Skip && o->GetX() > 40)
            draw = draw == nullptr ? o : draw;
    int delta = 1;
    for (auto _ : state) {
        const int moved = draw->MoveBy(delta, false);
        draw->RebuildShape();
        layer.Select(draw);
        benchmark::DoNotOptimize(moved);
        delta = -delta;
    }
}
BENCHMARK(BM_DragDrawStep);

// What the New Object menu asks on every update: CanInsert for each of its twelve kinds, with a
// Draw selected in a 250-byte pass (each answer tries the insert on a copy).
void BM_NewObjectEnablement(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass();
    bytes.resize(250);
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    for (CDesignObject* o : layer.GetObjects())
        if (o->GetKind() == DesignKind::Draw && o->GetX() > 40)
            layer.Select(o);
    const int kinds[] = {DesignKind::Draw, DesignKind::TickMark, DesignKind::AngleTickLeft, DesignKind::AngleTickRight,
                         DesignKind::PolygonBegin, DesignKind::PolygonTick, DesignKind::PolylineBegin,
                         DesignKind::PolylinePoint, DesignKind::DrawToEnd, DesignKind::SkipToEnd, DesignKind::Loop,
                         DesignKind::DrawTools};
    int enabled = 0;
    for (auto _ : state) {
        enabled = 0;
        for (int kind : kinds)
            enabled += layer.CanInsert(kind) ? 1 : 0;
        benchmark::DoNotOptimize(enabled);
    }
    state.counters["enabled"] = enabled;
}
BENCHMARK(BM_NewObjectEnablement)->Unit(benchmark::kMicrosecond);

// Insert a Draw and delete it again in a 250-byte pass, each with its repairs and Changed.
void BM_InsertAndDelete(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = FullPass();
    bytes.resize(250);
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    CDesignObject* draw = nullptr;
    for (CDesignObject* o : layer.GetObjects())
        if (o->GetKind() == DesignKind::Draw && o->GetX() > 40 && draw == nullptr)
            draw = o;
    for (auto _ : state) {
        layer.Select(draw);
        CDesignObject* added = layer.InsertObject(PassCode::Draw);
        if (added != nullptr)
            layer.DeleteSelection();
        benchmark::DoNotOptimize(added);
    }
}
BENCHMARK(BM_InsertAndDelete)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
