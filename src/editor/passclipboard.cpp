// The pass clipboard of a design window: one pass under "Mapinfo Line Pass", the same record
// as in a pen file, so other documents and other running copies of the program can paste it.
#include "design/layer.h"
#include "editor/designview.h"
#include "editor/recordclipboard.h"
#include "editor/viewdocument.h"
#include "penfile/clipboardforms.h"
#include "penfile/linestyle.h"
#include "penfile/textform.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/strings.h"

bool CDesignView::CopyPass(int index)
{
    const CLineStyle* style = GetLineStyle();
    if (!style || index < 0 || index >= static_cast<int>(style->size()))
        return false;
    const CLinePass& pass = *(*style)[static_cast<std::size_t>(index)];
    return PutRecordOnClipboard(kLinePassFormat, LinePassToBytes(pass), QString::fromStdString(LinePassToText(pass)));
}

void CDesignView::OnCut()
{
    if (!m_canvas->IsLayerSelected())
        return;
    // Only what reached the clipboard may go.
    Gesture("Cut Pass", [&] {
        if (CopyPass(m_canvas->GetCurSel()))
            m_canvas->DeleteSelection();
    });
}

void CDesignView::PastePass()
{
    CLineStyle* style = GetLineStyle();
    const auto bytes = RecordFromClipboard(kLinePassFormat);
    if (!style || !bytes)
        return;
    std::unique_ptr<CLinePass> pass;
    try {
        pass = LinePassFromBytes(*bytes);
    } catch (const CArchiveException& e) {
        ShowMessage(ArchiveExceptionText(e), MessageKind::Error);
        return;
    }
    // A line-style record counts its passes in one byte.
    if (static_cast<int>(style->size()) >= CLineStyle::kMaxPasses) {
        ShowMessage(LoadString(Ids::IDS_PASTE_PASS_LIMIT), MessageKind::Warning);
        return;
    }
    Gesture("Paste Pass", [&] {
        m_canvas->AddLayerItem(style->AddPass(std::move(*pass)));
        m_canvas->SetCurSel(m_canvas->GetCount() - 1);
        OnLayerChanged();
    });
}
