/*
 * Times loading a large generated pen file from memory, storing it to memory, and writing it to
 * disk. The input is built before each timed loop, and the loops contain only the operation being
 * measured. Afterwards a shared helper turns the file size and style count into throughput and
 * counters.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "largefile.h"
#include "platform/messages.h"

namespace {

void SetCounters(benchmark::State& state, const std::vector<std::uint8_t>& file, const CPenDocument& doc)
{
    // Throughput needs the total over all rounds: 100 rounds of a 50,000-byte file count as
    // 5,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["line_styles"] = doc.LineStyleCount();
}

void BM_LoadLargeFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    for (auto _ : state) {
        doc.Load(file);
        benchmark::DoNotOptimize(doc.LineStyles().data());
    }
    // Looked at after the loop, so the check costs no measured time; one message from any round
    // marks the result as failed.
    if (!sink.messages.empty())
        state.SkipWithError("the large file did not load cleanly");
    SetCounters(state, file, doc);
}
BENCHMARK(BM_LoadLargeFile)->Unit(benchmark::kMicrosecond);

void BM_SaveLargeFile(benchmark::State& state)
{
    CPenDocument doc;
    largefile::BuildLargeDocument(doc);
    std::vector<std::uint8_t> file;
    for (auto _ : state) {
        file = doc.Store();
        benchmark::DoNotOptimize(file.data());
    }
    SetCounters(state, file, doc);
}
BENCHMARK(BM_SaveLargeFile)->Unit(benchmark::kMicrosecond);

// The whole Save as the editor does it: limits, bytes, temporary file, rename.
void BM_WriteLargeFileToDisk(benchmark::State& state)
{
    CPenDocument doc;
    largefile::BuildLargeDocument(doc);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/large.pen";
    for (auto _ : state) {
        // Each round writes to the same path, so from the second on the target already exists.
        if (!WritePenFile(path, doc).ok) {
            state.SkipWithError("write failed");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
    SetCounters(state, doc.Store(), doc);
}
BENCHMARK(BM_WriteLargeFileToDisk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
