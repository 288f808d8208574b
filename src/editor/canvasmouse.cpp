// Mouse editing on the design canvas: hover, selection by click, handle drags, layer moves and
// the double click. The rules are the layer's, in layer pixels; this side maps the pointer.
#include <QCursor>

#include "design/layer.h"
#include "editor/cursors.h"
#include "editor/designcanvas.h"
#include "penfile/linestyle.h"
#include "platform/strings.h"

namespace {

constexpr int kMarkThickness = 3;

} // namespace

int CDesignCanvas::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MouseFlag::LeftButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= MouseFlag::Shift;
    return flags;
}

void CDesignCanvas::SetDragMode(int mode)
{
    m_dragMode = mode;
    viewport()->setCursor(TableCursor(mode));
}

void CDesignCanvas::SetGridPosition(int column, int value)
{
    m_cursorX = column;
    m_cursorY = value;
}

void CDesignCanvas::MoveCursorTo(const CLayer& layer, POINT point)
{
    const int index = IndexOfLayer(&layer);
    if (index >= 0)
        QCursor::setPos(viewport()->mapToGlobal(LayerToWidget(index, point)));
}

QRect CDesignCanvas::MarkRect(int markY) const
{
    // A 3-pixel pen from x 1 to the right edge less one, centred one pixel below the boundary.
    const int width = (viewport()->width() + m_zoom - 1) / m_zoom;
    return QRect(1, markY, std::max(0, width - 2), kMarkThickness);
}

void CDesignCanvas::SetMark(int markY)
{
    const auto widget = [this](int y) {
        const QRect r = MarkRect(y);
        return QRect(r.topLeft() * m_zoom, r.size() * m_zoom);
    };
    if (m_markY >= 0)
        viewport()->update(widget(m_markY));
    m_markY = markY;
    if (m_markY >= 0)
        viewport()->update(widget(m_markY));
}

void CDesignCanvas::StartDragGesture()
{
    const CLayer* layer = CurrentLayer();
    QString label;
    if (m_reorderState == 1)
        label = QStringLiteral("Move Layer");
    else if (layer && m_dragMode != 0) {
        const QString name = QString::fromStdString(LoadString(layer->GetSelection()->GetNameId()));
        label = (m_dragMode == HitPart::Inside ? QStringLiteral("Move ") : QStringLiteral("Resize ")) + name;
    } else
        return;   // a press that only selects changes no bytes
    if (m_openGesture)
        m_dragGesture = m_openGesture(label.toStdString());
}

void CDesignCanvas::EndDragGesture()
{
    // Taken out first: the commit's notices may come back here.
    if (std::unique_ptr<CGestureScope> gesture = std::move(m_dragGesture))
        gesture->Commit();
}

void CDesignCanvas::CancelDragGesture()
{
    // The drag is over: what the button does until its release changes nothing more.
    m_buttonHeld = false;
    m_reorderState = 0;
    m_dropIndex = -1;
    SetMark(-1);
    if (m_dragMode == kDragModeLayerMove)
        SetDragMode(0);
    if (std::unique_ptr<CGestureScope> gesture = std::move(m_dragGesture))
        gesture->Cancel();
    emit stateChanged();
}

void CDesignCanvas::HoverAt(int flags, QPoint point)
{
    const bool wasOver = m_overGrid;
    const POINT oldPosition{m_cursorX, m_cursorY};
    const int index = ItemFromPoint(point);
    if (CLayer* layer = GetLayer(index)) {
        const POINT p = WidgetToLayer(index, point);
        m_overGrid = layer->HandleMouseMove(flags, p.x, p.y, index == m_current);
    } else {
        m_overGrid = false;
        if (m_dragMode != 0)
            SetDragMode(0);
    }
    if (wasOver != m_overGrid || (m_overGrid && !(oldPosition == POINT{m_cursorX, m_cursorY})))
        emit stateChanged();
}

void CDesignCanvas::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
{
    CLayer* layer = CurrentLayer();
    if (!layer)
        return;
    const int flags = MouseFlags(buttons, modifiers);
    if (!(buttons & Qt::LeftButton) || !m_buttonHeld) {
        HoverAt(flags & ~MouseFlag::LeftButton, point);
        return;
    }
    if (m_reorderState == 1) {
        SetDragMode(kDragModeLayerMove);
        m_reorderState = 2;
        m_dropIndex = -1;
    }
    if (m_dragMode != kDragModeLayerMove) {
        const POINT p = WidgetToLayer(m_current, point);
        m_overGrid = layer->HandleMouseMove(flags, p.x, p.y, true);
        // A whole unit pulled at an edge that did not follow: say why, once a drag.
        const CDesignObject* s = layer->GetSelection();
        const int pulled = (p.x - layer->m_dragAnchor.x) / kUnitPixels;
        const bool right = m_dragMode == HitPart::RightEdge && pulled > 0;
        const bool left = m_dragMode == HitPart::LeftEdge && pulled < 0;
        if (!m_refusalShown && s != layer && (right || left)) {
            m_refusalShown = true;
            emit refused(QString::fromStdString(
                FormatString(right ? Ids::IDS_REFUSED_DRAG_RIGHT : Ids::IDS_REFUSED_DRAG_LEFT, LoadString(s->GetNameId()))));
        }
        return;
    }
    ShowLayerMoveFeedback(point);
}

void CDesignCanvas::ShowLayerMoveFeedback(QPoint point)
{
    if (point.x() < 0 || point.x() >= viewport()->width())
        return;
    const int i = ItemFromPoint(point);
    if (i < 0)
        return;
    // In layer pixels: the boundary nearer to the pointer, unless the layer would stay put.
    const int top = ItemTop(i);
    const bool upper = GetItemHeight(i) / 2 >= WidgetToLayer(i, point).y;
    int line = upper ? top : top + GetItemHeight(i);
    const int currentTop = ItemTop(m_current);
    if (line == currentTop || line == currentTop + GetItemHeight(m_current)) {
        line = -1;
        m_dropIndex = m_current;
    } else {
        m_dropIndex = upper ? i : i + 1;
    }
    if (line != m_markY)
        SetMark(line);
}

void CDesignCanvas::FinishLayerMove()
{
    const int from = m_current;
    int to = m_dropIndex;
    if (to >= 0 && to != from && m_pLineStyle) {
        std::unique_ptr<CLayer> layer = TakeLayerItem(from);
        if (from < to)
            --to;
        m_pLineStyle->MovePass(from, to);
        InsertLayerItem(to, std::move(layer));
        SetCurSel(to);
        emit layerChanged();
    }
    SetMark(-1);
    SetDragMode(0);
}

void CDesignCanvas::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // A release lost to another window ends the last drag here.
    EndDragGesture();
    m_buttonHeld = true;
    m_refusalShown = false;
    m_reorderState = 0;
    // On a handle of the selection the current layer stays; elsewhere, as a list does, the
    // item under the pointer becomes current.
    if (m_dragMode == 0) {
        const int index = ItemFromPoint(point);
        if (index >= 0)
            SetCurSel(index);
    }
    m_overGrid = false;
    CLayer* layer = CurrentLayer();
    if (layer) {
        const POINT p = WidgetToLayer(m_current, point);
        layer->HandleClick(MouseFlags(Qt::LeftButton, modifiers), p.x, p.y);
        if (m_dragMode == 0 && layer->GetSelection() == layer && GetCount() > 1)
            m_reorderState = 1;
        StartDragGesture();
    }
    emit stateChanged();
}

void CDesignCanvas::OnLButtonUp(Qt::KeyboardModifiers, QPoint)
{
    m_buttonHeld = false;
    m_reorderState = 0;
    if (CurrentLayer() && m_dragMode == kDragModeLayerMove)
        FinishLayerMove();
    // A handle drag simply ends: every step is already applied.
    EndDragGesture();
    emit stateChanged();
}

void CDesignCanvas::OnLButtonDblClk(Qt::KeyboardModifiers, QPoint point)
{
    // The first click already selected what lies under the pointer.
    const int index = ItemFromPoint(point);
    if (index >= 0)
        SetCurSel(index);
    m_buttonHeld = false;
    if (CurrentLayer())
        emit editRequested();
}
