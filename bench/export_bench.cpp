/*
 * Times the export of a whole pen file to QGIS style XML, from a document loaded once before the
 * loop. The counters set afterwards come from the last round.
 */
#include <benchmark/benchmark.h>

#include "export/qgisexport.h"
#include "largefile.h"
#include "platform/messages.h"

namespace {

// The whole 60 KB file as one style file: every pass worked out, compiled and written as XML.
void BM_ExportLargeFileToQgis(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CCapturingSink sink;
    // Declared after sink, so it is destroyed first and never outlives the sink it refers to.
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    doc.Load(file);
    QgisExportOptions options;
    options.prefix = "large_";
    options.tag = "large.pen";
    std::size_t xmlBytes = 0;
    int exact = 0;
    for (auto _ : state) {
        const QgisExportResult result = ExportToQgis(doc, {}, options);
        xmlBytes = result.xml.size();
        // Counted inside the loop because result dies with each round; this small count is
        // therefore part of the measured time.
        exact = static_cast<int>(std::count_if(result.reports.begin(), result.reports.end(),
                                               [](const QgisStyleReport& r) { return r.Exact(); }));
        benchmark::DoNotOptimize(result.xml.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["line_styles"] = doc.LineStyleCount();
    state.counters["exact_styles"] = exact;
    state.counters["xml_bytes"] = static_cast<double>(xmlBytes);
}
BENCHMARK(BM_ExportLargeFileToQgis)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
