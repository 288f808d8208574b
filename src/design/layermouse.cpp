// Mouse editing of a layer: hover, press and the drag steps, all in layer pixels.
#include "design/layer.h"

namespace {

// How far outside its rectangle the pointer still counts as over a layer: the selection frame.
constexpr int kHoverMargin = 3;

RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

} // namespace

bool CLayer::HandleMouseMove(int flags, int x, int y, bool isCurrent)
{
    const POINT point{x, y};
    if (flags & MouseFlag::LeftButton) {
        DragStep(point, (flags & MouseFlag::Shift) != 0);
        return false;
    }
    return HoverAt(point, isCurrent);
}

bool CLayer::HoverAt(POINT point, bool isCurrent)
{
    const RECT bounds = GetBounds(0);
    int handle = HitPart::None;
    bool over = false;
    if (!Grown(bounds, kHoverMargin).Contains(point)) {
        over = false;
    } else if (isCurrent) {
        handle = m_selection->HitTest(m_selRect, point);
        over = handle == HitPart::None;
    } else {
        over = bounds.Contains(point);
    }
    if (over) {
        // Both truncate towards zero: the column is the unit x, the value counts rows up from
        // the centre line.
        m_canvas.SetGridPosition((point.x - 3) / kUnitPixels, m_top + (3 - point.y) / kUnitPixels);
    }
    if (handle != m_canvas.GetDragMode())
        m_canvas.SetDragMode(handle);
    return over;
}

void CLayer::HandleClick(int, int x, int y)
{
    const POINT point{x, y};
    if (m_canvas.GetDragMode() != HitPart::None) {
        m_dragAnchor = point;
        return;
    }
    // The first object in ring order under the point wins; Skips have no bounds.
    int x0 = 0;
    for (CDesignObject* o = m_next; o != this; o = o->GetNext()) {
        if (o != m_selection && o->GetBounds(x0).Contains(point)) {
            SelectAndRepaint(o);
            return;
        }
        x0 += o->GetLength();
    }
    if (m_selection != this && GetBounds(0).Contains(point))
        SelectAndRepaint(this);
}

void CLayer::DragStep(POINT point, bool shift)
{
    CDesignObject* s = m_selection;
    const bool isLayer = s == this;
    const int oldX = isLayer ? 0 : s->GetX();
    int ax = m_dragAnchor.x;
    int ay = m_dragAnchor.y;
    bool moved = false;
    // Steps are whole grid units; a smaller or refused step leaves the anchor where it is.
    switch (m_canvas.GetDragMode()) {
    case HitPart::RightEdge: {
        const int d = (point.x - ax) / kUnitPixels;
        if (d == 0)
            break;
        const int r = s->ResizeBy(d, shift);
        if (r != 0) {
            if (!isLayer)
                ApplyDragChange(true, shift, oldX);
            ax += kUnitPixels * r;
            moved = true;
        }
        break;
    }
    case HitPart::LeftEdge: {
        const int d = (ax - point.x) / kUnitPixels;
        if (d == 0 || isLayer)
            break;
        const int r = s->ResizeLeftBy(d);
        if (r != 0) {
            ApplyDragChange(true, false, oldX);
            ax -= kUnitPixels * r;
            moved = true;
        }
        break;
    }
    case HitPart::Inside: {
        if (isLayer)
            break;
        const int dy = (point.y - ay) / kUnitPixels;
        if (dy != 0 && s->MoveVertically(dy)) {
            ay += kUnitPixels * dy;
            moved = true;
        }
        const int dx = (point.x - ax) / kUnitPixels;
        if (dx != 0) {
            const int r = s->MoveBy(dx, shift);
            if (r != 0) {
                ax += kUnitPixels * r;
                moved = true;
            }
        }
        if (moved)
            ApplyDragChange(false, shift, oldX);
        break;
    }
    case HitPart::TopEdge: {
        const int d = (ay - point.y) / kUnitPixels;
        if (d != 0 && s->ChangeTop(d)) {
            if (!isLayer)
                ApplyDragChange(false, false, oldX);
            ay -= kUnitPixels * d;
            moved = true;
        }
        break;
    }
    case HitPart::BottomEdge: {
        const int d = (point.y - ay) / kUnitPixels;
        if (d != 0 && s->ChangeBottom(d)) {
            if (!isLayer)
                ApplyDragChange(false, false, oldX);
            ay += kUnitPixels * d;
            moved = true;
        }
        break;
    }
    default: break;
    }
    if (moved) {
        // The pointer goes back onto the grabbed edge or point, which moved in whole units.
        m_dragAnchor = POINT{ax, ay};
        m_canvas.MoveCursorTo(*this, m_dragAnchor);
    }
}
