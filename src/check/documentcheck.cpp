#include "check/documentcheck.h"

#include <vector>

#include "check/structurecheck.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/pendocument.h"

namespace {

class CCheckCanvas : public CHeadlessCanvas {
public:
    bool ShowsLayers() const override { return false; }
};

// The findings word of every pass in report mode, by line style and pass.
using CPassFindings = std::vector<std::vector<int>>;

// Findings that apply mode acts on. A pass whose report has none of them comes out of apply
// mode unchanged: every repair is taken exactly where report mode sets its bit.
constexpr int kActedOn = CHK_REPAIRABLE | CHK_PASS_MUST_GO;

// Whether the report recorded in reported still describes the passes of doc (the same table
// shape); otherwise nothing may be skipped.
bool StillMatches(const CPenDocument& doc, const CPassFindings& reported)
{
    if (reported.size() != static_cast<std::size_t>(doc.LineStyleCount()))
        return false;
    for (int line = 0; line < doc.LineStyleCount(); ++line) {
        if (reported[static_cast<std::size_t>(line)].size() != doc.LineStyleAt(line)->size())
            return false;
    }
    return true;
}

int CheckPass(CLinePass& pass, ILayerCanvas& canvas, int mode)
{
    int findings = mode;
    CLayer layer(pass, canvas);
    CheckStructure(layer, findings);
    return findings;
}

// The file-wide check. In report mode record gets the findings word of every pass; in repair
// mode a pass whose reported word needs no action is left as it is, without decoding it.
void CheckLineStyles(CPenDocument& doc, CCheckResults* results, const std::function<void(CLineStyle&)>& beforeStyle,
                     const CPassFindings* reported, CPassFindings* record)
{
    const int mode = results ? 0 : CHK_APPLY;
    if (record)
        record->assign(static_cast<std::size_t>(doc.LineStyleCount()), {});
    for (int line = 0; line < doc.LineStyleCount(); ++line) {
        CLineStyle& style = *doc.LineStyleAt(line);
        if (beforeStyle)
            beforeStyle(style);
        // Layers built for the check need a canvas but no window: user width 1, default colours,
        // and no outlines, as nothing paints them.
        CCheckCanvas canvas;
        const std::vector<int>* known = reported ? &(*reported)[static_cast<std::size_t>(line)] : nullptr;
        std::size_t pass = 0;
        // The pass's index when the report was made; removed passes no longer count in pass.
        std::size_t original = 0;
        for (; pass < style.size(); ++original) {
            if (known && ((*known)[original] & kActedOn) == 0) {
                ++pass;
                continue;
            }
            const int findings = CheckPass(*style[pass], canvas, mode);
            if (record)
                (*record)[static_cast<std::size_t>(line)].push_back(findings);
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
    CheckLineStyles(doc, results, beforeStyle, nullptr, nullptr);
}

CheckOutcome CheckDocumentStructure(CPenDocument& doc, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void(CLineStyle&)>& beforeStyle)
{
    CCheckResults results;
    CPassFindings reported;
    CheckLineStyles(doc, &results, beforeStyle, nullptr, &reported);
    if (results.empty())
        return CheckOutcome::NoFindings;
    std::string report;
    FillReport(report, results);
    if (!confirm(report))
        return CheckOutcome::Cancelled;
    // The report changed no byte, so the repairs can pass over what it found in order.
    CheckLineStyles(doc, nullptr, beforeStyle, StillMatches(doc, reported) ? &reported : nullptr, nullptr);
    doc.SetModifiedFlag();
    return CheckOutcome::Repaired;
}
