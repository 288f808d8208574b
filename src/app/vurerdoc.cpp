/*
 * Reads and writes one pen file and keeps its windows in step with its line styles. Windows are
 * not stored: each lookup walks Views() and tells the pen list, design and map windows apart by
 * the type of the view. Design windows hold pointers into the document, so they are closed when a
 * line style leaves and before passes are replaced. Closing the pen list frame leads to
 * CanCloseFrame, which asks about unsaved changes and then takes the other windows along.
 */
#include "app/vurerdoc.h"

#include <QFileInfo>

#include "app/doctemplate.h"
#include "app/mapview.h"
#include "check/documentcheck.h"
#include "check/tickconversion.h"
#include "check/ui/checkresultsdlg.h"
#include "editor/commandids.h"
#include "editor/designview.h"
#include "editor/history.h"
#include "editor/lineframe.h"
#include "platform/messages.h"
#include "platform/strings.h"

CVurErDoc::CVurErDoc(CVurErDocTemplate* docTemplate) : m_template(docTemplate) {}

bool CVurErDoc::OnNewDocument()
{
    InitNewDocument();
    return true;
}

namespace {

// A file that could not be read or written is told once, with the file and the reason.
bool Succeeded(const FileResult& result)
{
    if (!result.ok)
        ShowMessage(result.message, MessageKind::Error);
    return result.ok;
}

} // namespace

bool CVurErDoc::OnOpenDocument(const QString& path)
{
    if (!Succeeded(ReadPenFile(path.toStdString(), *this)))
        return false;
    // Set only after a good read, so a failed one leaves the old path. Absolute, because
    // DoFileSave writes to this path later, when the current folder may be another.
    SetPathName(QFileInfo(path).absoluteFilePath());
    return true;
}

bool CVurErDoc::OnSaveDocument(const QString& path)
{
    if (!Succeeded(WritePenFile(path.toStdString(), *this)))
        return false;
    // A failed write returns before this, so the history keeps its earlier saved mark.
    History().MarkSaved();
    return true;
}

bool CVurErDoc::DoFileSave()
{
    return DoSave(GetPathName());
}

// False means that nothing was saved, whether the user gave no name or the write failed;
// SaveModified passes it on, and the close stops in both cases.
bool CVurErDoc::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        target = m_template->PromptSaveFileName(this);
        if (target.isEmpty())
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    // The document takes the new name only once the file is written; after a failed Save As it
    // still belongs to its old file.
    SetPathName(QFileInfo(target).absoluteFilePath());
    m_template->NoteRecentFile(GetPathName());
    return true;
}

bool CVurErDoc::SaveModified()
{
    if (!IsModified())
        return true;
    switch (AskQuestion(FormatString(Ids::AFX_IDP_ASK_TO_SAVE, GetTitle().toStdString()), Buttons::YesNoCancel)) {
    case Answer::Yes: return DoFileSave();
    case Answer::No: return true;
    // Cancel and any other result of the box count as "do not close", so changes are lost only on
    // a clear No.
    default: return false;
    }
}

void CVurErDoc::OnDocumentChanged(const CDocumentChange& change)
{
    // The window is found by comparing pointers, so this works for a line style that is already
    // out of the table.
    if (change.kind == DocumentChangeKind::Removed)
        CloseDesignWindow(change.style);
    CViewDocument::OnDocumentChanged(change);
}

void CVurErDoc::CloseDiscarding()
{
    m_askOnClose = false;
    if (CLineFrame* frame = PenListFrame())
        frame->close();
}

void CVurErDoc::OpenDesignWindow(int index)
{
    CLineStyle* style = LineStyleAt(index);
    if (!style)
        return;
    // The view below is built from the document alone, so the wanted line style is left here
    // before it is made.
    m_pStyleToOpen = style;
    if (CLineFrame* frame = FindDesignFrame(style)) {
        if (frame->isMinimized())
            frame->showNormal();
        m_template->ActivateFrame(frame);
        MessageBeep();
        return;
    }
    // Design windows get menu and keys 130; the pen lists keep 129.
    m_template->SwapMenus();
    m_template->CreateFrame(new CDesignView(this));
    // Undoes the first swap. A return between the two would leave the next pen list with the
    // design window's menu.
    m_template->SwapMenus();
}

CLineFrame* CVurErDoc::FindDesignFrame(const CLineStyle* style) const
{
    for (CView* view : Views())
        if (const auto* design = qobject_cast<const CDesignView*>(view); design && design->GetLineStyle() == style)
            return CLineFrame::FrameOf(view);
    return nullptr;
}

void CVurErDoc::CloseDesignWindow(const CLineStyle* style)
{
    if (CLineFrame* frame = FindDesignFrame(style))
        frame->close();
}

void CVurErDoc::CloseAllDesignWindows()
{
    // A copy, because closing a frame can change the document's list of views during the loop.
    const std::vector<CView*> views = Views();
    for (CView* view : views)
        if (qobject_cast<CDesignView*>(view))
            if (CLineFrame* frame = CLineFrame::FrameOf(view))
                frame->close();
}

CLineFrame* CVurErDoc::PenListFrame() const
{
    // The pen list is whatever is neither a design nor a map view; a new kind of view must be
    // excluded here too.
    for (CView* view : Views())
        if (!qobject_cast<const CDesignView*>(view) && !qobject_cast<const CMapView*>(view))
            return CLineFrame::FrameOf(view);
    return nullptr;
}

bool CVurErDoc::CanCloseFrame(CLineFrame* frame)
{
    // A design window's edits are already in the line style; a map window edits nothing.
    if (frame->IsDesignWindow() || qobject_cast<const CMapView*>(frame->GetActiveView()))
        return true;
    // Asked before anything closes, so after Cancel all windows are still there. The design
    // windows closed next pass the first test above and raise no second question.
    if (m_askOnClose && !SaveModified())
        return false;
    CloseAllDesignWindows();
    CloseMapWindows(*this);
    return true;
}

std::optional<bool> CVurErDoc::CommandState(int id) const
{
    // Keep these ids in step with OnCommand.
    switch (id) {
    case Cmd::ID_FILE_CLOSE:
    case Cmd::ID_FILE_SAVE:
    case Cmd::ID_FILE_SAVE_AS:
    case Cmd::ID_CHECK_STRUCTURE:
    case Cmd::ID_CONVERT_TICKS:
    case Cmd::ID_FILE_OPEN_MAP_DATA: return true;
    default: return std::nullopt;
    }
}

void CVurErDoc::OnCommand(int id)
{
    switch (id) {
    case Cmd::ID_FILE_CLOSE:
        if (CLineFrame* frame = PenListFrame())
            frame->close();
        break;
    case Cmd::ID_FILE_SAVE: DoFileSave(); break;
    case Cmd::ID_FILE_SAVE_AS: DoSave(); break;
    case Cmd::ID_CHECK_STRUCTURE: OnCheckStructure(); break;
    case Cmd::ID_CONVERT_TICKS: OnConvertTicks(); break;
    case Cmd::ID_FILE_OPEN_MAP_DATA: OnOpenMapData(*this); break;
    default: break;
    }
}

void CVurErDoc::OnConvertTicks()
{
    // Design windows point into the passes that are about to be replaced.
    bool changed = false;
    {
        // The block ends the gesture before a message box opens, and makes the conversion of all
        // line styles one step.
        CGestureScope gesture(*this, "Convert Ticks to Polygons");
        changed = ConvertAllLineStyles(*this, [this](CLineStyle& style) { CloseDesignWindow(&style); });
    }
    if (!changed) {
        ShowMessage(LoadString(Ids::IDS_NO_TICKS_TO_CONVERT), MessageKind::Information);
        return;
    }
    ShowMessage(LoadString(Ids::IDS_DONE), MessageKind::Information);
}

void CVurErDoc::OnCheckStructure()
{
    const auto confirm = [this](const std::string& report) {
        if (m_reportConfirm)
            return m_reportConfirm(report);
        CLineFrame* frame = PenListFrame();
        return CCheckResultsDlg::Confirm(QString::fromStdString(report), frame ? frame->window() : nullptr);
    };
    // Design windows point into passes that the repairs may remove.
    CheckOutcome outcome = CheckOutcome::NoFindings;
    {
        CGestureScope gesture(*this, "Check Structure");
        outcome = CheckDocumentStructure(*this, confirm, [this](CLineStyle& style) { CloseDesignWindow(&style); });
        // OK is a change of the document even when nothing could be repaired.
        if (outcome == CheckOutcome::Repaired)
            gesture.KeepAsStep();
    }
    // With findings the user has already seen the report, so only a clean result needs a message.
    if (outcome == CheckOutcome::NoFindings)
        ShowMessage(LoadString(Ids::IDS_CHECK_NO_ERRORS), MessageKind::Information);
}
