/*
 * Times checking, repairing and tick conversion over the passes of generated pen files held in
 * memory. Each benchmark builds its bytes before the timing loop, loads them into a document and
 * ends by publishing throughput and counters through SetCounters. The benchmarks that edit the
 * document reload it with the timer paused, so every iteration meets the same unrepaired or
 * unconverted passes; the report-only one loads once.
 */
#include <benchmark/benchmark.h>

#include "check/documentcheck.h"
#include "check/tickconversion.h"
#include "largefile.h"

namespace {

int PassCount(const CPenDocument& doc)
{
    int passes = 0;
    for (const auto& style : doc.LineStyles())
        passes += static_cast<int>(style->size());
    return passes;
}

void SetCounters(benchmark::State& state, const std::vector<std::uint8_t>& file, const CPenDocument& doc)
{
    // The total over all iterations, so SetCounters belongs after the timing loop; the library
    // divides it by the elapsed time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["passes"] = PassCount(doc);
}

// Every pass decoded into a layer and checked in report mode.
void BM_CheckLargeFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CPenDocument doc;
    doc.Load(file);
    CCheckResults results;
    for (auto _ : state) {
        // Emptied each round so the findings counter is that of one check, not a sum over
        // iterations.
        results.clear();
        CheckAllLineStyles(doc, &results);
        benchmark::DoNotOptimize(results.data());
    }
    SetCounters(state, file, doc);
    state.counters["findings"] = static_cast<double>(results.size());
}
BENCHMARK(BM_CheckLargeFile)->Unit(benchmark::kMicrosecond);

// The report and then the repairs, as OK in the results dialog does; each round on a fresh copy.
void BM_CheckAndRepairLargeFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CPenDocument doc;
    std::size_t reportBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.Load(file);
        state.ResumeTiming();
        // The comma operator stores the report's length, then returns true as the OK answer, so no
        // dialog is needed.
        CheckDocumentStructure(doc, [&](const std::string& report) { return reportBytes = report.size(), true; });
        benchmark::DoNotOptimize(doc.LineStyles().data());
    }
    // The last round left a repaired document; reloading makes the counters describe the file as
    // built.
    doc.Load(file);
    SetCounters(state, file, doc);
    state.counters["report_bytes"] = static_cast<double>(reportBytes);
}
BENCHMARK(BM_CheckAndRepairLargeFile)->Unit(benchmark::kMicrosecond);

// Apply mode alone: one walk per pass that checks and repairs at once.
void BM_RepairLargeFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CPenDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc.Load(file);
        state.ResumeTiming();
        // The null results pointer selects apply mode, which edits the document, hence the reload
        // above.
        CheckAllLineStyles(doc, nullptr);
        benchmark::DoNotOptimize(doc.LineStyles().data());
    }
    doc.Load(file);
    SetCounters(state, file, doc);
}
BENCHMARK(BM_RepairLargeFile)->Unit(benchmark::kMicrosecond);

// The large file has few rows of ticks; this one is the same size made of nothing else, so
// every pass is converted.
std::vector<std::uint8_t> BuildTickRowFile()
{
    CPenDocument doc;
    CGestureScope build(doc, "Build");
    // A fixed seed keeps the generated file the same between runs.
    largefile::CRandom rnd(7);
    std::size_t total = 8;
    while (true) {
        auto style = std::make_unique<CLineStyle>();
        CLinePass pass = {PassCode::PenColorOwn, rnd.Byte(0, 255), 0, 0};
        // At most 24 ticks of 4 bytes, each perhaps followed by a 2-byte Draw: 4 + 24 * 6 = 148
        // bytes at the longest.
        for (int ticks = rnd.Between(6, 24); ticks > 0; --ticks) {
            pass.insert(pass.end(), {PassCode::TickMark, rnd.Byte(0x11, 0x66), PassCode::Skip, 1});
            if (rnd.Between(0, 7) == 0)
                pass.insert(pass.end(), {PassCode::Draw, rnd.Byte(1, 9)});
        }
        style->AddPass(std::move(pass));
        const std::size_t added = 2 + style->RecordSizeUnbounded();
        // Tested before adding, so the limit of 61,440 holds: at 61,400, a style of 50 more is
        // dropped and ends the build.
        if (total + added > 60 * 1024)
            break;
        total += added;
        doc.AddLineStyle(std::move(style));
    }
    return doc.Store();
}

void ConvertEveryPass(benchmark::State& state, const std::vector<std::uint8_t>& file)
{
    CPenDocument doc;
    int converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.Load(file);
        state.ResumeTiming();
        // Restarted each round, so passes_converted counts one trip through the file.
        converted = 0;
        for (auto& style : doc.LineStyles()) {
            for (auto& pass : *style)
                converted += ConvertPassTicks(*pass) ? 1 : 0;
        }
        benchmark::DoNotOptimize(converted);
    }
    doc.Load(file);
    SetCounters(state, file, doc);
    state.counters["passes_converted"] = converted;
}

void BM_ConvertTicksLargeFile(benchmark::State& state) { ConvertEveryPass(state, largefile::BuildLargePenFile()); }
BENCHMARK(BM_ConvertTicksLargeFile)->Unit(benchmark::kMicrosecond);

void BM_ConvertTicksTickRowFile(benchmark::State& state) { ConvertEveryPass(state, BuildTickRowFile()); }
BENCHMARK(BM_ConvertTicksTickRowFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
