/*
 * Hosts one view in an MDI window, builds the window title and ties closing to the document. The
 * title is set on construction and again whenever the document's title changes. On closing, the
 * document is asked first, then the base class, and only an accepted close detaches the view.
 */
#include "editor/lineframe.h"

#include <QCloseEvent>

#include "editor/designview.h"
#include "editor/view.h"
#include "editor/viewdocument.h"

CLineFrame::CLineFrame(CView* view, int menuId, QWidget* parent)
    : QMdiSubWindow(parent), m_view(view), m_menuId(menuId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    setFocusProxy(view);
    if (CViewDocument* doc = view->GetDocument())
        connect(doc, &CViewDocument::titleChanged, this, [this] { OnUpdateFrameTitle(true); });
    OnUpdateFrameTitle(true);
}

CViewDocument* CLineFrame::GetDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

bool CLineFrame::IsDesignWindow() const
{
    return qobject_cast<const CDesignView*>(m_view) != nullptr;
}

void CLineFrame::OnUpdateFrameTitle(bool)
{
    // Emitted before any test, so listeners hear of it even when this window's own title stays the
    // same.
    emit frameTitleChanged();
    const CViewDocument* doc = GetDocument();
    if (!doc)
        return;
    QString title = doc->GetTitle();
    if (const auto* design = qobject_cast<const CDesignView*>(m_view))
        title += QStringLiteral(", line %1").arg(doc->IndexOfLineStyle(design->GetLineStyle()));
    else if (const std::optional<QString> own = m_view->FrameTitle())
        title = *own;
    if (windowTitle() != title)
        setWindowTitle(title);
}

CLineFrame* CLineFrame::FrameOf(const QWidget* view)
{
    // The search begins at the parent, so a frame passed in is not its own answer.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CLineFrame*>(w))
            return frame;
    return nullptr;
}

void CLineFrame::closeEvent(QCloseEvent* event)
{
    CViewDocument* doc = GetDocument();
    if (doc && !doc->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Leave the document now, not when Qt gets round to deleting the window: the document
    // counts its windows and closes with the last.
    if (m_view)
        m_view->DetachDocument();
}
