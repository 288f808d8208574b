/*
 * Owns the open pen documents and carries each from creation to removal. New and opened documents
 * both start in CreateDocument, get their contents next and their pen list window last, so a
 * failed load leaves no window behind. A document drops out of the shared list when it signals
 * that it has closed. File names come from a replaceable prompt or, without one, from the Qt file
 * dialogs.
 */
#include "app/doctemplate.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

#include "app/mainframe.h"
#include "app/vurerdoc.h"
#include "app/vurerview.h"
#include "editor/commandids.h"
#include "editor/lineframe.h"
#include "platform/strings.h"

namespace {

// One field of the document type string: window title, base name, new-file name, filter, extension...
QString DocString(int index)
{
    // Fields count from 0, and one the string lacks reads as empty: with three fields, indexes 0
    // to 2 exist and kFilterName (3) gives an empty string.
    const QStringList fields = QString::fromStdString(LoadString(Ids::IDR_PENTYPE)).split(QLatin1Char('\n'));
    return index < fields.size() ? fields.at(index) : QString();
}
constexpr int kDocName = 1;
constexpr int kFilterName = 3;
constexpr int kFilterExt = 4;

} // namespace

CVurErDocTemplate::CVurErDocTemplate(CMainFrame* mainFrame)
    : QObject(mainFrame), m_mainFrame(mainFrame), m_sharedMenuId(Cmd::IDR_PENTYPE), m_designMenuId(Cmd::IDR_DESIGN)
{
}

// Documents are children of the template and go with it; they let go of their views themselves.
CVurErDocTemplate::~CVurErDocTemplate() = default;

CVurErDoc* CVurErDocTemplate::CreateDocument()
{
    auto* doc = new CVurErDoc(this);
    doc->setParent(this);
    m_documents.push_back(doc);
    connect(doc, &CViewDocument::closed, this, [this, doc] { RemoveDocument(doc); });
    return doc;
}

void CVurErDocTemplate::RemoveDocument(CVurErDoc* doc)
{
    const auto it = std::find(m_documents.begin(), m_documents.end(), doc);
    // A document no longer listed is ignored, so a repeated signal neither schedules a second
    // deletion nor emits again.
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    // The call comes from the document's own signal; deleting it here would destroy the sender
    // while it is still emitting, so that waits for the event loop.
    doc->deleteLater();
    emit documentsChanged();
}

void CVurErDocTemplate::CreatePenList(CVurErDoc* doc)
{
    auto* view = new CVurErView(doc);
    CreateFrame(view);
    view->OnInitialUpdate();
    emit documentsChanged();
}

CVurErDoc* CVurErDocTemplate::OpenNewDocument()
{
    CVurErDoc* doc = CreateDocument();
    // The counter only rises: after the first new document is closed, the next one still gets 2.
    doc->SetTitle(DocString(kDocName) + QString::number(++m_untitledCount));
    doc->OnNewDocument();
    CreatePenList(doc);
    return doc;
}

CVurErDoc* CVurErDocTemplate::FindOpenDocument(const QString& path) const
{
    // Both paths are made absolute, so a relative and a full spelling of one file match. Links are
    // not resolved.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (CVurErDoc* doc : m_documents)
        if (!doc->GetPathName().isEmpty() && QFileInfo(doc->GetPathName()).absoluteFilePath() == wanted)
            return doc;
    return nullptr;
}

CVurErDoc* CVurErDocTemplate::OpenDocumentFile(const QString& path)
{
    // A file already open is not read again, which keeps its unsaved edits.
    if (CVurErDoc* open = FindOpenDocument(path)) {
        if (CLineFrame* frame = open->PenListFrame())
            ActivateFrame(frame);
        return open;
    }
    CVurErDoc* doc = CreateDocument();
    if (!doc->OnOpenDocument(path)) {
        // Other documents may have opened while the failure was shown: remove only this one.
        std::erase(m_documents, doc);
        delete doc;
        return nullptr;
    }
    CreatePenList(doc);
    NoteRecentFile(doc->GetPathName());
    return doc;
}

bool CVurErDocTemplate::SaveAllModified()
{
    const std::vector<CVurErDoc*> docs = m_documents;
    return std::all_of(docs.begin(), docs.end(), [](CVurErDoc* doc) { return doc->SaveModified(); });
}

void CVurErDocTemplate::CloseAllDocuments()
{
    // Closing a document erases it from m_documents through RemoveDocument, which would invalidate
    // a loop over the member itself; hence the copy.
    const std::vector<CVurErDoc*> docs = m_documents;
    for (CVurErDoc* doc : docs)
        doc->CloseDiscarding();
}

void CVurErDocTemplate::SwapMenus()
{
    // A second call restores the first state, so calls must come in pairs around the creation of a
    // design frame.
    std::swap(m_sharedMenuId, m_designMenuId);
}

CLineFrame* CVurErDocTemplate::CreateFrame(CView* view)
{
    auto* frame = new CLineFrame(view, m_sharedMenuId);
    m_mainFrame->AddChildFrame(frame);
    return frame;
}

void CVurErDocTemplate::ActivateFrame(CLineFrame* frame)
{
    m_mainFrame->MdiArea()->setActiveSubWindow(frame);
    frame->raise();
}

QString CVurErDocTemplate::DefaultPrompt(bool save, const QString& suggestion) const
{
    const QString filter = DocString(kFilterName) + QStringLiteral(";;") + QString::fromStdString(LoadString(Ids::IDS_ALL_FILES_FILTER));
    QFileDialog dialog(m_mainFrame, save ? tr("Save As") : tr("Open"), suggestion, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is wanted without its dot and in lower case: a field of ".ABC" gives "abc".
    if (save)
        dialog.setDefaultSuffix(DocString(kFilterExt).mid(1).toLower());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString CVurErDocTemplate::PromptOpenFileName()
{
    return m_prompt ? m_prompt(false, {}) : DefaultPrompt(false, {});
}

QString CVurErDocTemplate::PromptSaveFileName(const CVurErDoc* doc)
{
    QString suggestion = doc->GetPathName();
    if (suggestion.isEmpty())
        suggestion = QDir::current().filePath(doc->GetTitle() + DocString(kFilterExt).toLower());
    return m_prompt ? m_prompt(true, suggestion) : DefaultPrompt(true, suggestion);
}
