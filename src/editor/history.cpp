#include "editor/history.h"

#include "editor/viewdocument.h"

CDocumentHistory::CDocumentHistory(CViewDocument& document) : m_document(document)
{
    m_stack.setUndoLimit(kDefaultStepLimit);
    // Undoing back to the saved step makes the document unmodified again, and leaving it modified.
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this](bool clean) { m_document.SetModifiedFlag(!clean); });
}

CDocumentHistory::~CDocumentHistory()
{
    // The steps go with the document: their end is no change of its state.
    m_stack.disconnect(this);
}

void CDocumentHistory::SetStepLimit(int limit)
{
    if (m_stack.count() == 0)
        m_stack.setUndoLimit(limit < 1 ? 0 : limit);
}

void CDocumentHistory::MarkSaved()
{
    m_stack.setClean();
}

void CDocumentHistory::Clear()
{
    m_stack.clear();
}
