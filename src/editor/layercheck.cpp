// Check Structure and Convert Ticks to Polygons of a design window: the current layer only.
#include "check/checkfindings.h"
#include "check/structurecheck.h"
#include "check/tickconversion.h"
#include "check/ui/checkresultsdlg.h"
#include "design/layer.h"
#include "editor/designview.h"
#include "editor/viewdocument.h"
#include "penfile/linestyle.h"
#include "platform/messages.h"
#include "platform/strings.h"

void CDesignView::OnCheckStructure()
{
    CLayer* layer = m_canvas->CurrentLayer();
    if (!layer || !m_canvas->IsLayerSelected())
        return;
    CViewDocument* doc = GetDocument();
    const int pass = m_canvas->GetCurSel();
    const int line = doc ? doc->IndexOfLineStyle(GetLineStyle()) : 0;

    int findings = 0;
    CheckStructure(*layer, findings);
    CCheckResults results;
    AddCheckFindings(results, findings, line, pass);
    if (results.empty()) {
        ShowMessage(LoadString(Ids::IDS_CHECK_NO_ERRORS), MessageKind::Information);
        return;
    }
    std::string report;
    FillReport(report, results);
    if (!CCheckResultsDlg::Confirm(QString::fromStdString(report), window()))
        return;

    // An empty layer or one that draws nothing stays: this window removes no layers here.
    // OK is a change of the document even when nothing could be repaired.
    Gesture("Check Structure", [&] {
        int apply = CHK_APPLY;
        CheckStructure(*layer, apply);
        if (CViewDocument* document = GetDocument())
            document->KeepGestureAsStep();
    });
    m_canvas->UpdateHorizontalExtent();
    m_canvas->ReselectCurrent();
    m_canvas->viewport()->update();
    m_sample->update();
}

void CDesignView::OnConvertTicks()
{
    CLineStyle* style = GetLineStyle();
    if (!style || !m_canvas->IsLayerSelected())
        return;
    const int index = m_canvas->GetCurSel();
    bool converted = false;
    Gesture("Convert Ticks to Polygons", [&] {
        converted = ConvertTicks(*style, index);
        if (converted) {
            // The old layer's objects describe the bytes before: a fresh one takes its place,
            // and, as the list leaves it, no item is selected afterwards.
            m_canvas->DeleteItem(index);
            m_canvas->InsertLayerItem(index, std::make_unique<CLayer>(*(*style)[static_cast<std::size_t>(index)], *m_canvas));
            OnLayerChanged();
        }
    });
    if (!converted)
        ShowMessage(LoadString(Ids::IDS_NO_TICKS_TO_CONVERT), MessageKind::Information);
}
