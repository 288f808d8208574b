#include "check/documentcheck.h"

#include "check/structurecheck.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/pendocument.h"

namespace {

class CCheckCanvas : public CHeadlessCanvas {
public:
    bool ShowsLayers() const override { return false; }
};

} // namespace

void CheckAllLineStyles(CPenDocument& doc, CCheckResults* results, const std::function<void(CLineStyle&)>& beforeStyle)
{
    const int mode = results ? 0 : CHK_APPLY;
    for (int line = 0; line < doc.LineStyleCount(); ++line) {
        CLineStyle& style = *doc.LineStyleAt(line);
        if (beforeStyle)
            beforeStyle(style);
        // Layers built for the check need a canvas but no window: user width 1, default colours,
        // and no outlines, as nothing paints them.
        CCheckCanvas canvas;
        std::size_t pass = 0;
        while (pass < style.size()) {
            int findings = mode;
            {
                CLayer layer(*style[pass], canvas);
                CheckStructure(layer, findings);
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

CheckOutcome CheckDocumentStructure(CPenDocument& doc, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void(CLineStyle&)>& beforeStyle)
{
    CCheckResults results;
    CheckAllLineStyles(doc, &results, beforeStyle);
    if (results.empty())
        return CheckOutcome::NoFindings;
    std::string report;
    FillReport(report, results);
    if (!confirm(report))
        return CheckOutcome::Cancelled;
    CheckAllLineStyles(doc, nullptr, beforeStyle);
    doc.SetModifiedFlag();
    return CheckOutcome::Repaired;
}
