/*
 * Registers a view with its document as both view and listener, and undoes both in DetachDocument.
 */
#include "editor/view.h"

#include "editor/viewdocument.h"

CView::CView(CViewDocument* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    if (m_document) {
        m_document->AddView(this);
        m_document->AddListener(this);
    }
}

CView::~CView()
{
    DetachDocument();
}

void CView::DetachDocument()
{
    if (m_document)
        OnDetachingDocument();
    // The pointer is cleared first because RemoveView may close the document; a second detach, as
    // from the destructor after the frame closed, then does nothing.
    CViewDocument* document = m_document;
    m_document = nullptr;
    if (document) {
        document->RemoveListener(this);
        document->RemoveView(this);
    }
}

std::optional<QString> CView::PaneText(int) const
{
    return std::nullopt;
}
