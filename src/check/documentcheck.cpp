#include "check/documentcheck.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "check/structurecheck.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/pendocument.h"

namespace {

// Layers built for the check need a canvas but no window: user width 1, default colours, and no
// outlines, as nothing paints them.
class CCheckCanvas : public CHeadlessCanvas {
public:
    bool ShowsLayers() const override { return false; }
};

// Findings that apply mode acts on. A pass whose report has none of them comes out of apply
// mode unchanged: every repair is taken exactly where report mode sets its bit.
constexpr int kActedOn = CHK_REPAIRABLE | CHK_PASS_MUST_GO;

// What the report saw of one pass. When the repairs will act on it, the layer decoded for the
// report is kept for them (the report changes nothing), with the bytes it was decoded from.
struct CReportedPass {
    int findings = 0;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CLayer> layer;

    // The kept layer, if it still stands for pass: the same bytes, unchanged.
    CLayer* LayerFor(CLinePass& pass) const
    {
        if (layer == nullptr || &layer->GetBytes() != &pass || !std::equal(pass.begin(), pass.end(), bytes.begin(), bytes.end()))
            return nullptr;
        return layer.get();
    }
};

// The report of every pass, by line style and pass as they stood then.
using CReport = std::vector<std::vector<CReportedPass>>;

// Whether report still describes the passes of doc (the same table shape); otherwise nothing
// of it may be used.
bool StillMatches(const CPenDocument& doc, const CReport& report)
{
    if (report.size() != static_cast<std::size_t>(doc.LineStyleCount()))
        return false;
    for (int line = 0; line < doc.LineStyleCount(); ++line) {
        if (report[static_cast<std::size_t>(line)].size() != doc.LineStyleAt(line)->size())
            return false;
    }
    return true;
}

// The file-wide check. In report mode record gets what the report saw of every pass. In repair
// mode with a report, a pass whose reported findings need no action is left as it is, and the
// others are repaired through the report's layers.
void CheckLineStyles(CPenDocument& doc, CCheckResults* results, const std::function<void(CLineStyle&)>& beforeStyle,
                     ILayerCanvas& canvas, CReport* reported, CReport* record)
{
    const int mode = results ? 0 : CHK_APPLY;
    if (record) {
        record->clear();
        record->resize(static_cast<std::size_t>(doc.LineStyleCount()));
    }
    for (int line = 0; line < doc.LineStyleCount(); ++line) {
        CLineStyle& style = *doc.LineStyleAt(line);
        if (beforeStyle)
            beforeStyle(style);
        std::vector<CReportedPass>* known = reported ? &(*reported)[static_cast<std::size_t>(line)] : nullptr;
        std::size_t pass = 0;
        // The pass's index when the report was made; removed passes no longer count in pass.
        std::size_t original = 0;
        for (; pass < style.size(); ++original) {
            CLinePass& bytes = *style[pass];
            int findings = mode;
            if (known) {
                CReportedPass& seen = (*known)[original];
                if ((seen.findings & kActedOn) == 0) {
                    ++pass;
                    continue;
                }
                CLayer* layer = seen.LayerFor(bytes);
                std::unique_ptr<CLayer> fresh = layer ? nullptr : std::make_unique<CLayer>(bytes, canvas);
                CheckStructure(layer ? *layer : *fresh, findings);
                seen.layer.reset();
            } else {
                auto layer = std::make_unique<CLayer>(bytes, canvas);
                CheckStructure(*layer, findings);
                if (record) {
                    CReportedPass& seen = (*record)[static_cast<std::size_t>(line)].emplace_back();
                    seen.findings = findings;
                    if ((findings & kActedOn) != 0) {
                        seen.bytes.assign(bytes.begin(), bytes.end());
                        seen.layer = std::move(layer);
                    }
                }
            }
            if (results && findings != 0) {
                AddCheckFindings(*results, findings, line, static_cast<int>(pass));
            } else if (!results && (findings & CHK_PASS_MUST_GO) != 0) {
                style.erase(style.begin() + static_cast<std::ptrdiff_t>(pass));
                continue;
            }
            ++pass;
        }
    }
}

} // namespace

void CheckAllLineStyles(CPenDocument& doc, CCheckResults* results, const std::function<void(CLineStyle&)>& beforeStyle)
{
    CCheckCanvas canvas;
    CheckLineStyles(doc, results, beforeStyle, canvas, nullptr, nullptr);
}

CheckOutcome CheckDocumentStructure(CPenDocument& doc, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void(CLineStyle&)>& beforeStyle)
{
    // The canvas outlives the layers the report keeps.
    CCheckCanvas canvas;
    CCheckResults results;
    CReport report;
    CheckLineStyles(doc, &results, beforeStyle, canvas, nullptr, &report);
    if (results.empty())
        return CheckOutcome::NoFindings;
    std::string text;
    FillReport(text, results);
    if (!confirm(text))
        return CheckOutcome::Cancelled;
    CheckLineStyles(doc, nullptr, beforeStyle, canvas, StillMatches(doc, report) ? &report : nullptr, nullptr);
    return CheckOutcome::Repaired;
}
