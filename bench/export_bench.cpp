#include <benchmark/benchmark.h>

#include "export/qgisexport.h"
#include "largefile.h"
#include "penfile/passcodes.h"
#include "platform/messages.h"

namespace {

// The whole 60 KB file as one style file: every pass worked out, compiled and written as XML.
void BM_ExportLargeFileToQgis(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = largefile::BuildLargePenFile();
    CCapturingSink sink;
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
        exact = static_cast<int>(std::count_if(result.reports.begin(), result.reports.end(),
                                               [](const QgisStyleReport& r) { return r.Exact(); }));
        benchmark::DoNotOptimize(result.xml.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["line_styles"] = doc.LineStyleCount();
    state.counters["exact_styles"] = exact;
    state.counters["xml_bytes"] = static_cast<double>(xmlBytes);
}
// Wall time: the export compiles on several threads.
BENCHMARK(BM_ExportLargeFileToQgis)->Unit(benchmark::kMillisecond)->UseRealTime();

// 126 angle ticks in one place: as one pass of a line style shared by 500 table entries (the
// 1,265-byte file), and as every one of 255 passes of one line style.
CLinePass AngleTicks()
{
    CLinePass pass;
    for (int i = 0; i < 63; ++i)
        pass.insert(pass.end(), {PassCode::AngleTickLeft, 0xFF, PassCode::AngleTickRight, 0xFF});
    return pass;
}

void Export(benchmark::State& state, const CPenDocument& doc)
{
    std::size_t xmlBytes = 0;
    for (auto _ : state) {
        const QgisExportResult result = ExportToQgis(doc, {}, {});
        xmlBytes = result.xml.size();
        benchmark::DoNotOptimize(result.xml.data());
    }
    state.counters["line_styles"] = doc.LineStyleCount();
    state.counters["xml_bytes"] = static_cast<double>(xmlBytes);
}

void BM_ExportSharedRecords(benchmark::State& state)
{
    CPenDocument doc;
    {
        CGestureScope build(doc, "Build");
        for (int i = 0; i < 500; ++i) {
            auto style = std::make_unique<CLineStyle>();
            style->AddPass(AngleTicks());
            doc.AddLineStyle(std::move(style));
        }
    }
    Export(state, doc);
}
BENCHMARK(BM_ExportSharedRecords)->Unit(benchmark::kMillisecond);

void BM_ExportFullPasses(benchmark::State& state)
{
    CPenDocument doc;
    {
        CGestureScope build(doc, "Build");
        auto style = std::make_unique<CLineStyle>();
        for (int p = 0; p < CLineStyle::kMaxPasses; ++p) {
            // Each pass its own: ticks of another shape at every unit.
            CLinePass pass;
            for (int i = 0; i < 42; ++i)
                pass.insert(pass.end(), {PassCode::AngleTickLeft, static_cast<std::uint8_t>(p), PassCode::AngleTickRight,
                                         0xFF, PassCode::Skip, 1});
            style->AddPass(std::move(pass));
        }
        doc.AddLineStyle(std::move(style));
    }
    Export(state, doc);
}
BENCHMARK(BM_ExportFullPasses)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
