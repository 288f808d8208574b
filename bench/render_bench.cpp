#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "benchmain.h"
#include "largefile.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "penfile/samplepainter.h"
#include "platform/painterdc.h"
#include "platform/recordingdc.h"

// Rendering the samples of a large pen file, beside the floor of plain QPainter lines.

namespace {

// The samples of a list cell, one under the other in a single image.
struct SampleSheet {
    static constexpr int kRowHeight = 16;
    QImage image;
    explicit SampleSheet(int count) : image(kPenListColumnWidth, count * kRowHeight, QImage::Format_RGB32) {}

    static int X0() { return kPenListSampleLeft; }
    static int X1() { return kPenListColumnWidth - kPenListSampleRight; }
    static int Y(int i) { return i * kRowHeight + kRowHeight / 2; }
};

const CPenDocument& LargeDocument()
{
    static const auto doc = [] {
        auto d = std::make_unique<CPenDocument>();
        largefile::BuildLargeDocument(*d);
        return d;
    }();
    return *doc;
}

// Every straight piece the samples draw, as the floor draws them: polylines and polygon outlines
// count as their edges.
std::vector<QLine> RecordedSegments(const CPenDocument& doc, int count)
{
    std::vector<QLine> lines;
    for (int i = 0; i < count; ++i) {
        CRecordingDC dc;
        doc.LineStyles()[static_cast<std::size_t>(i)]->Draw(&dc, SampleSheet::X0(), SampleSheet::X1(),
                                                            SampleSheet::Y(i), RGB(255, 0, 0), 1);
        for (const auto& call : dc.calls) {
            const auto& p = call.points;
            for (std::size_t k = 0; k + 1 < p.size(); ++k)
                lines.emplace_back(p[k].x, p[k].y, p[k + 1].x, p[k + 1].y);
            if (call.kind == CRecordingDC::Kind::Polygon && p.size() > 2)
                lines.emplace_back(p.back().x, p.back().y, p.front().x, p.front().y);
        }
    }
    return lines;
}

void BM_RenderEverySample(benchmark::State& state)
{
    const CPenDocument& doc = LargeDocument();
    SampleSheet sheet(doc.LineStyleCount());
    for (auto _ : state) {
        QPainter painter(&sheet.image);
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        for (int i = 0; i < doc.LineStyleCount(); ++i)
            doc.LineStyles()[static_cast<std::size_t>(i)]->Draw(&dc, SampleSheet::X0(), SampleSheet::X1(),
                                                                SampleSheet::Y(i), RGB(255, 0, 0), 1);
        benchmark::DoNotOptimize(sheet.image.constBits());
    }
    state.counters["styles"] = doc.LineStyleCount();
    state.counters["segments"] = static_cast<double>(RecordedSegments(doc, doc.LineStyleCount()).size());
}
BENCHMARK(BM_RenderEverySample)->Unit(benchmark::kMicrosecond);

// The floor: the same segments with one fixed pen straight on the painter, one call each.
void PlainSegments(benchmark::State& state, int styles)
{
    const CPenDocument& doc = LargeDocument();
    const std::vector<QLine> lines = RecordedSegments(doc, styles);
    SampleSheet sheet(doc.LineStyleCount());
    for (auto _ : state) {
        QPainter painter(&sheet.image);
        painter.setPen(QPen(Qt::red, 0));
        for (const QLine& line : lines)
            painter.drawLine(line);
        benchmark::DoNotOptimize(sheet.image.constBits());
    }
    state.counters["segments"] = static_cast<double>(lines.size());
}

void BM_FloorPlainSegments(benchmark::State& state) { PlainSegments(state, LargeDocument().LineStyleCount()); }
BENCHMARK(BM_FloorPlainSegments)->Unit(benchmark::kMicrosecond);

// The floor of the list below: the segments of its 200 samples alone.
void BM_FloorPlainSegments200(benchmark::State& state) { PlainSegments(state, std::min(200, LargeDocument().LineStyleCount())); }
BENCHMARK(BM_FloorPlainSegments200)->Unit(benchmark::kMillisecond);

// A full repaint of a list window showing 200 cells: background, numbers, samples, frames.
void BM_PaintVisibleList200(benchmark::State& state)
{
    const CPenDocument& doc = LargeDocument();
    const int itemHeight = PenListItemHeight(QFont());
    constexpr int kRows = 20;
    constexpr int kColumns = 10;
    QImage image(kColumns * kPenListColumnWidth, kRows * itemHeight, QImage::Format_RGB32);
    const PenListSettings settings;
    for (auto _ : state) {
        QPainter painter(&image);
        PaintPenList(painter, image.rect(), doc.LineStyles(), settings, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = std::min(doc.LineStyleCount(), kRows * kColumns);
}
BENCHMARK(BM_PaintVisibleList200)->Unit(benchmark::kMillisecond);

// Line styles of filled bands, as pen files mostly have them: rectangles along the line, thin or
// cased, filled or hollow, in several sizes and colours.
const std::vector<std::unique_ptr<CLineStyle>>& BandStyles()
{
    static const auto styles = [] {
        using namespace PassCode;
        std::vector<std::unique_ptr<CLineStyle>> out;
        for (int i = 0; i < 200; ++i) {
            const auto top = static_cast<std::uint8_t>(2 + i % 4);
            const auto height = static_cast<std::uint8_t>(2 * top);
            const auto length = static_cast<std::uint8_t>(6 + i % 7);
            const auto gap = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 2 + i % 5);
            const auto shade = static_cast<std::uint8_t>(40 * (i % 6));
            CLinePass pass = {PenColorOwn, 0, shade, 0, PenWidthOwn, static_cast<std::uint8_t>(i % 4 == 3 ? 3 : 1)};
            if (i % 5 == 4)
                pass.push_back(BrushTransparent);
            else
                pass.insert(pass.end(), {BrushColorOwn, shade, 160, 0});
            pass.insert(pass.end(), {Loop, PolygonBegin, 1, top, height, PolygonTick, length, top, height, Skip, gap});
            auto style = std::make_unique<CLineStyle>();
            style->AddPass(std::move(pass));
            if (i % 4 == 3)   // a cased band: a thin line along the middle
                style->AddPass(CLinePass{PenColorUser, PenWidthUser, DrawToEnd});
            out.push_back(std::move(style));
        }
        return out;
    }();
    return styles;
}

// The same repaint of 200 cells, for a file of banded line styles.
void BM_PaintBandList200(benchmark::State& state)
{
    const int itemHeight = PenListItemHeight(QFont());
    QImage image(10 * kPenListColumnWidth, 20 * itemHeight, QImage::Format_RGB32);
    const PenListSettings settings;
    for (auto _ : state) {
        QPainter painter(&image);
        PaintPenList(painter, image.rect(), BandStyles(), settings, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintBandList200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
