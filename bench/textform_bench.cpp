/*
 * Times both directions of the text form on the same large generated document: pen file to text,
 * and text back to the pen file's bytes. Building the input stays outside the timed loops, and the
 * sizes are reported as counters beside the times.
 */
#include <benchmark/benchmark.h>

#include "largefile.h"
#include "penfile/textform.h"

namespace {

void BM_DisasmLargeFile(benchmark::State& state)
{
    CPenDocument doc;
    largefile::BuildLargeDocument(doc);
    std::string text;
    for (auto _ : state) {
        text = PenFileToText(doc);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_bytes"] = static_cast<double>(doc.Store().size());
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DisasmLargeFile)->Unit(benchmark::kMicrosecond);

// From text to the pen file's bytes, as velmora-cli asm does it in memory.
void BM_AsmLargeFile(benchmark::State& state)
{
    CPenDocument source;
    largefile::BuildLargeDocument(source);
    const std::string text = PenFileToText(source);
    const std::vector<std::uint8_t> expected = source.Store();
    std::vector<std::uint8_t> file;
    for (auto _ : state) {
        TextFormParse parsed = ParseTextForm(text);
        CPenDocument doc;
        doc.ReplaceLineStyles(std::move(parsed.styles));
        file = doc.Store();
        benchmark::DoNotOptimize(file.data());
    }
    // Only the last round's bytes are compared, and after the loop, so the check adds nothing to
    // the measured time.
    if (file != expected)
        state.SkipWithError("the text did not assemble to the large file");
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_AsmLargeFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
