/*
 * Keeps a document's views, title, path and undo history, and passes changes on as signals. Views
 * add and remove themselves, and when the last one leaves, the document closes. The modified state
 * is not stored here but asked of the history.
 */
#include "editor/viewdocument.h"

#include <algorithm>

#include <QFileInfo>

#include "editor/history.h"
#include "editor/view.h"

CViewDocument::CViewDocument() : m_history(std::make_unique<CDocumentHistory>(*this))
{
    AddListener(this);
    connect(m_history.get(), &CDocumentHistory::modifiedChanged, this, &CViewDocument::modifiedChanged);
}

void CViewDocument::OnDocumentChanged(const CDocumentChange&)
{
    emit contentsChanged();
}

bool CViewDocument::IsModified() const
{
    return m_history->IsModified();
}

CViewDocument::~CViewDocument()
{
    // Views outliving their document must not call back into it.
    m_closed = true;
    const std::vector<CView*> views = std::move(m_views);
    for (CView* view : views)
        view->m_document = nullptr;
}

void CViewDocument::AddView(CView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CViewDocument::RemoveView(CView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    // m_closed lets OnCloseDocument run once only; the destructor sets it too. Removing an unknown
    // view has returned above, so it cannot close a document without views.
    if (m_views.empty() && !m_closed) {
        m_closed = true;
        OnCloseDocument();
    }
}

void CViewDocument::SetTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void CViewDocument::SetPathName(const QString& path)
{
    // The path is stored before SetTitle, so slots of titleChanged already see the new one. The
    // title is the bare file name: maps/a.pen gives a.pen.
    m_pathName = path;
    SetTitle(QFileInfo(path).fileName());
}

void CViewDocument::OnCloseDocument()
{
    emit closed();
}
