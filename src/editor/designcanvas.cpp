/*
 * Shows the passes of a line style as a vertical list of rows, one CLayer per pass, and keeps
 * rows, current layer, scroll position and zoom in step with them. Geometry is worked out in layer
 * pixels; the mapping functions convert to and from widget pixels through m_zoom, the horizontal
 * position and ItemTop. The vertical bar counts whole rows, the horizontal one layer pixels.
 * Layers report back through the ILayerCanvas methods, which repaint parts and emit signals.
 * Painting goes into an unscaled buffer that is then enlarged. A layer refers to its pass, so it
 * has to go before the pass is erased.
 */
#include "editor/designcanvas.h"

#include <algorithm>
#include <cstdlib>

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "design/layer.h"
#include "design/paintcontext.h"
#include "penfile/linestyle.h"
#include "platform/painterdc.h"
#include "platform/strings.h"

namespace {

// One dotted grid cell: a dot on every second pixel of the top row and of the left column.
// Tiled from a layer's top left it gives the grid lines every 8 pixels, dots on even offsets.
const QBrush& GridBrush()
{
    // The tile is built on first use and then shared. Pixels that are not set stay transparent, so
    // the objects painted beneath the grid remain visible between the dots.
    static const QBrush brush = [] {
        QImage tile(kUnitPixels, kUnitPixels, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        for (int i = 0; i < kUnitPixels; i += 2) {
            tile.setPixel(i, 0, qRgb(0, 0, 0));
            tile.setPixel(0, i, qRgb(0, 0, 0));
        }
        return QBrush(tile);
    }();
    return brush;
}

QRect Grown(const RECT& r, int by) { return ToQRect(RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}); }

// For b > 0 this rounds down where C++ division rounds towards zero: -1 / 4 is 0, but FloorDiv(-1,
// 4) is -((1 + 3) / 4) = -1. A point just left of or above the origin therefore does not land in
// pixel 0. CeilDiv mirrors it: CeilDiv(5, 4) is 2.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

} // namespace

CDesignCanvas::CDesignCanvas(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QString::number(kControlId));
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt then does not erase before paintEvent, which has to cover the exposed area itself and
    // does so from m_buffer.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and hovering could not
    // update the pointer shape or the grid position.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    m_propertyDialogs.SetNotifier([this](const std::string& why) { emit refused(QString::fromStdString(why)); });
    UpdateScrollBars();
}

// Defined here, where CLayer is a complete type, as the unique_ptrs in m_items need in order to
// destroy their layers.
CDesignCanvas::~CDesignCanvas() = default;

// ---- Items ----------------------------------------------------------------------------------

CLayer* CDesignCanvas::GetLayer(int index) const
{
    // An index out of range, including the -1 that stands for no current layer, gives null; many
    // callers rely on this instead of checking the index first.
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

int CDesignCanvas::IndexOfLayer(const CLayer* layer) const
{
    // A layer that is not yet or no longer in m_items gives -1, so a callback from it finds no row
    // to repaint.
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)].get() == layer)
            return i;
    return -1;
}

void CDesignCanvas::SetCurSel(int index)
{
    // Any index out of range means that no layer is current.
    if (index < -1 || index >= GetCount())
        index = -1;
    // Nothing is emitted or scrolled for an unchanged index. A caller that needs a refresh anyway
    // has to do it itself, as FollowPasses does, or reset m_current first, as Reload does.
    if (index == m_current)
        return;
    // Only the frames change: the old one is wiped, the new one drawn.
    viewport()->update(SelectionFrameInWidget(m_current));
    // The old frame has to be requested before this assignment and the new one after it; for -1
    // the region is empty and nothing is repainted.
    m_current = index;
    viewport()->update(SelectionFrameInWidget(m_current));
    if (m_current >= 0)
        EnsureVisible(m_current);
    emit stateChanged();
}

CLayer* CDesignCanvas::AddLayerItem(CLinePass& pass)
{
    m_items.push_back(std::make_unique<CLayer>(pass, *this));
    CLayer* layer = m_items.back().get();
    // A row that is added can only widen the extent, so comparing with the new layer is enough and
    // the others need no scan.
    if (m_extent < layer->GetWidth())
        m_extent = layer->GetWidth();
    UpdateScrollBars();
    viewport()->update();
    return layer;
}

void CDesignCanvas::InsertLayerItem(int index, std::unique_ptr<CLayer> layer)
{
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, std::move(layer));
    // Keeps the same layer current when rows shift: with m_current 2, an insertion at 1 makes it
    // 3. A value of -1 is below every clamped index and stays.
    if (m_current >= index)
        ++m_current;
    UpdateHorizontalExtent();
    // UpdateHorizontalExtent refreshes the bars only when the widest row changed, but one more row
    // alters the vertical range in any case.
    UpdateScrollBars();
    viewport()->update();
}

std::unique_ptr<CLayer> CDesignCanvas::TakeLayerItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Ownership passes to the caller, who may put the layer back elsewhere with its selection
    // intact or drop the pointer and so destroy it.
    std::unique_ptr<CLayer> layer = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    // Taking the current row leaves none current, and the caller chooses the next one through
    // SetCurSel. A current row further down moves up by one to stay on its layer.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    // m_extent may now be wider than needed until UpdateHorizontalExtent runs, which
    // InsertLayerItem, DeleteSelection and Reload see to.
    UpdateScrollBars();
    viewport()->update();
    emit stateChanged();
    return layer;
}

void CDesignCanvas::DeleteItem(int index)
{
    // The returned pointer is discarded, which destroys the layer at the end of this statement,
    // after the row has left the list.
    TakeLayerItem(index);
}

void CDesignCanvas::ResetContent()
{
    m_items.clear();
    m_current = -1;
    m_extent = 0;
    UpdateScrollBars();
    viewport()->update();
    emit stateChanged();
}

void CDesignCanvas::FillFromLineStyle()
{
    ResetContent();
    if (m_pLineStyle)
        for (const auto& pass : *m_pLineStyle)
            AddLayerItem(*pass);
    SetCurSel(GetCount() > 0 ? 0 : -1);
}

void CDesignCanvas::Reload(const std::vector<bool>& changed, bool freshRows)
{
    if (!m_pLineStyle)
        return;
    const int current = m_current;
    const int passes = static_cast<int>(m_pLineStyle->size());
    // Rows that moved or appeared need the whole canvas repainted; a layer re-read in place
    // repaints its own row.
    bool layout = GetCount() != passes;
    // Surplus rows go from the end, so the indices of the remaining ones hold still for the loop
    // below.
    while (GetCount() > passes)
        TakeLayerItem(GetCount() - 1);
    for (int i = 0; i < passes; ++i) {
        CLinePass& pass = *(*m_pLineStyle)[static_cast<std::size_t>(i)];
        CLayer* layer = GetLayer(i);
        // Compares addresses, not contents: a layer that still refers to the pass at this index
        // can re-read it in place and keep its object, while any other row is replaced by a new
        // layer.
        if (layer && &layer->GetBytes() == &pass) {
            // An index beyond the end of changed counts as changed, so an empty vector re-reads
            // every row.
            if (static_cast<std::size_t>(i) < changed.size() && !changed[static_cast<std::size_t>(i)])
                continue;
            const int height = GetItemHeight(i);
            layer->Reload(freshRows);
            // The selection's rectangle and status text follow the object it now is.
            layer->Select(layer->GetSelection());
            layout = layout || GetItemHeight(i) != height;
        } else {
            // The old row is taken out before the new one goes in at the same index, which keeps
            // the later rows in line with their passes. Past the last row there is nothing to take
            // and the insertion appends.
            if (layer)
                TakeLayerItem(i);
            InsertLayerItem(i, std::make_unique<CLayer>(pass, *this));
            layout = true;
        }
    }
    UpdateHorizontalExtent();
    UpdateScrollBars();
    // Rows that stayed repaint their own frames; after a new layout the current one is shown again.
    if (layout)
        m_current = -1;
    // No current layer before means the first one now, and an index past the end falls back to the
    // last: 3 with two layers left gives 1. With no layers the result is -1.
    SetCurSel(std::min(current < 0 ? 0 : current, GetCount() - 1));
    if (layout)
        viewport()->update();
}

namespace {

// How many leading and trailing elements two sequences share (not overlapping).
template <class Seq>
std::pair<std::size_t, std::size_t> CommonEnds(const Seq& a, const Seq& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head < n && a[head] == b[head])
        ++head;
    // The limit n - head keeps an element from being counted twice. For 1 2 2 3 against 1 2 3 the
    // head is 2 and the tail 1, which marks the second 2 as the one removed.
    std::size_t tail = 0;
    while (tail < n - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return {head, tail};
}

} // namespace

void CDesignCanvas::FollowPasses(const std::vector<CLinePass>& before, const std::vector<CLinePass>& after)
{
    if (!m_pLineStyle)
        return;
    const int oldCount = static_cast<int>(before.size());
    const int newCount = static_cast<int>(after.size());
    const auto [head, tail] = CommonEnds(before, after);
    const int p = static_cast<int>(head);
    const int q = static_cast<int>(tail);
    const bool reordered = oldCount == newCount && oldCount - p - q > 1
        && std::is_permutation(before.begin() + p, before.end() - q, after.begin() + p);

    // Taken before Reload, which can change m_current.
    const int current = m_current;
    // Each layer's selection by its byte place: a layer that keeps its bytes keeps it, wherever
    // the layer now stands.
    std::vector<int> selectedPos;
    for (int i = 0; i < GetCount(); ++i) {
        const CLayer* layer = GetLayer(i);
        // -1 records that the layer itself was selected rather than one of its objects.
        selectedPos.push_back(layer->GetSelection() == layer ? -1 : layer->GetSelection()->GetPos());
    }

    // Passes are compared index by index, so after an insertion the shifted rows usually count as
    // changed too, and a row beyond the old count does so in any case.
    std::vector<bool> changed(after.size(), true);
    for (std::size_t i = 0; i < changed.size() && i < before.size(); ++i)
        changed[i] = before[i] != after[i];
    const bool layout = oldCount != newCount || reordered;
    Reload(changed, layout);
    // The recorded positions are usable only if the canvas had one row for each old pass;
    // otherwise the index i below would point at the wrong entry.
    if (layout && static_cast<int>(selectedPos.size()) == oldCount) {
        for (int j = 0; j < newCount; ++j) {
            // i is the old index of the pass now at j, or -1 if it has none. With one pass
            // inserted at 1 into three, p is 1 and q is 2, so row 3 maps to 3 - (4 - 3) = 2. A
            // reordered middle has to be searched by content instead.
            int i = -1;
            if (j < p)
                i = j;
            else if (j >= newCount - q)
                i = j - (newCount - oldCount);
            else if (reordered)
                for (int k = p; k < oldCount - q; ++k)
                    if (before[static_cast<std::size_t>(k)] == after[static_cast<std::size_t>(j)])
                        i = k;
            CLayer* layer = GetLayer(j);
            if (i < 0 || !layer || before[static_cast<std::size_t>(i)] != after[static_cast<std::size_t>(j)])
                continue;
            // The layer itself is the fallback, used when it was selected before or no object
            // starts at the recorded byte.
            CDesignObject* kept = layer;
            for (CDesignObject* o : layer->GetObjects())
                if (selectedPos[static_cast<std::size_t>(i)] >= 0 && o->GetPos() == selectedPos[static_cast<std::size_t>(i)])
                    kept = o;
            layer->Select(kept);
        }
    }

    int target = current;
    bool givenBack = false;
    if (newCount > oldCount) {
        target = p;   // a layer put back (or pasted again): current, the layer itself selected
        givenBack = true;
    } else if (newCount < oldCount) {
        target = std::min(p, newCount - 1);   // where the layers went, as a deletion leaves it
    } else if (reordered) {
        // One layer moved: it went to the start of the range if it came from its end.
        target = after[static_cast<std::size_t>(p)] == before[static_cast<std::size_t>(oldCount - q - 1)] ? p : oldCount - q - 1;
        // When A B C D becomes A D B C, p is 1, q is 0 and the moved D is found at 1. When it
        // becomes A C D B, B moved and now stands at 4 - 0 - 1 = 3.
        givenBack = true;
    } else if (current < 0 || current >= newCount || !changed[static_cast<std::size_t>(current)]) {
        // Bytes changed in another layer than the current one: that one is shown.
        for (int i = 0; i < newCount; ++i)
            if (changed[static_cast<std::size_t>(i)]) {
                target = i;
                break;
            }
    }
    // The lower bound is applied first, so an empty canvas still yields -1 and GetLayer returns
    // null.
    target = std::min(std::max(target, 0), GetCount() - 1);
    CLayer* shown = GetLayer(target);
    if (!shown)
        return;
    if (givenBack) {
        shown->Select(shown);
    } else if (!layout && changed[static_cast<std::size_t>(target)]) {
        // Within the layer: the last object the step wrote (an object put back, a point added,
        // a moved mark), else the one before the bytes it took out (as before an insertion).
        const CLinePass& was = before[static_cast<std::size_t>(target)];
        const CLinePass& now = after[static_cast<std::size_t>(target)];
        // first and end bracket the changed bytes within the new pass. Growing from 10 to 12 bytes
        // by an insertion at 4 gives first 4 and end 12 - 6 = 6. Removing two bytes there gives 4
        // for both, an empty range.
        const int first = static_cast<int>(CommonEnds(was, now).first);
        const int end = static_cast<int>(now.size() - CommonEnds(was, now).second);
        CDesignObject* written = nullptr;
        CDesignObject* previous = nullptr;
        CDesignObject* next = nullptr;
        for (CDesignObject* o : shown->GetObjects()) {
            // Skips are not offered as the selection, and an object with a negative position
            // cannot be matched to a byte range.
            if (o->GetKind() == DesignKind::Skip || o->GetPos() < 0)
                continue;
            // written and previous are overwritten as the walk goes on and end as the last match,
            // whereas next keeps the first object after the change.
            if (o->GetPos() < end && o->GetPos() + o->GetByteCount() > first)
                written = o;
            else if (o->GetPos() + o->GetByteCount() <= first)
                previous = o;
            else if (!next)
                next = o;
        }
        CDesignObject* pick = written ? written : previous ? previous : next;
        shown->Select(pick ? pick : static_cast<CDesignObject*>(shown));
    }
    // SetCurSel does nothing when the index is unchanged, so the other branch repaints and
    // announces the new selection itself.
    if (target != m_current) {
        SetCurSel(target);
    } else {
        viewport()->update();
        emit stateChanged();
    }
    EnsureVisible(target);
}

int CDesignCanvas::GetItemHeight(int index) const
{
    const CLayer* layer = GetLayer(index);
    // An index without a layer has height 0, so adding up heights needs no separate check.
    return layer ? (layer->GetTop() + layer->GetBottom()) * kUnitPixels + 14 : 0;
}

// ---- Scrolling ------------------------------------------------------------------------------

int CDesignCanvas::GetTopIndex() const { return verticalScrollBar()->value(); }

// The bar limits the value to its range; EnsureVisible counts on this to notice that it can scroll
// no further.
void CDesignCanvas::SetTopIndex(int index) { verticalScrollBar()->setValue(index); }

int CDesignCanvas::GetHorizontalPos() const { return horizontalScrollBar()->value(); }

void CDesignCanvas::SetHorizontalPos(int x) { horizontalScrollBar()->setValue(x); }

int CDesignCanvas::MaxTopIndex() const
{
    // Scrolled to the end, the last item stands at the bottom: as many items as fit end the list.
    const int room = viewport()->height() / m_zoom;
    // Counts back from the last item. With room 100 and heights 30, 60, 40, 50 the last two use
    // 90, the 60 no longer fits, and index 2 is the furthest top.
    int used = 0;
    int index = GetCount();
    while (index > 0 && used + GetItemHeight(index - 1) <= room) {
        used += GetItemHeight(index - 1);
        --index;
    }
    // If not even the last item fits, the loop leaves index at GetCount(); the last item may then
    // still be scrolled to the top.
    return std::min(index, std::max(0, GetCount() - 1));
}

void CDesignCanvas::UpdateScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    // A smaller range can pull the current value back, which scrolls the canvas through
    // scrollContentsBy.
    v->setRange(0, std::max(0, MaxTopIndex()));
    v->setSingleStep(1);
    int visible = 0;
    for (int i = GetTopIndex(), used = 0; i < GetCount(); ++i) {
        used += GetItemHeight(i);
        if (used > viewport()->height() / m_zoom)
            break;
        ++visible;
    }
    // A page is the number of rows wholly in view, but at least 1, so that paging moves even when
    // a single row is taller than the viewport.
    v->setPageStep(std::max(1, visible));

    QScrollBar* h = horizontalScrollBar();
    const int room = viewport()->width() / m_zoom;
    h->setRange(0, std::max(0, m_extent - room));
    h->setPageStep(std::max(1, room));
    h->setSingleStep(kUnitPixels);
}

void CDesignCanvas::EnsureVisible(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    if (index < GetTopIndex()) {
        SetTopIndex(index);
        return;
    }
    const int room = viewport()->height() / m_zoom;
    int top = GetTopIndex();
    // ItemTop is measured from the top row, so it has to be read again after every step. The loop
    // stops at index itself, which leaves an item taller than the viewport showing its upper part.
    while (top < index && ItemTop(index) + GetItemHeight(index) > room) {
        SetTopIndex(top + 1);
        // The bar did not move, so it is at its end and further steps would repeat without effect.
        if (GetTopIndex() == top)
            break;
        top = GetTopIndex();
    }
}

void CDesignCanvas::scrollContentsBy(int dx, int)
{
    // Vertical steps are whole items of varying height: repaint. Horizontal ones move pixels.
    if (dx != 0 && GetTopIndex() == m_paintedTop)
        viewport()->scroll(dx * m_zoom, 0);
    else
        viewport()->update();
    // Records which row the pixels on screen start with; a later horizontal step may shift them
    // only while the same row is still on top.
    m_paintedTop = GetTopIndex();
    emit stateChanged();
}

void CDesignCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    viewport()->update();
}

// ---- Mapping --------------------------------------------------------------------------------

void CDesignCanvas::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    UpdateScrollBars();
    viewport()->update();
    emit stateChanged();
}

void CDesignCanvas::ZoomAbout(int zoom, int index, POINT anchor, QPoint at)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    UpdateScrollBars();
    // Solves LayerToWidget for the scroll position, and needs the range just updated for the new
    // zoom. Layer x 50 under widget x 120 at zoom 3 gives 50 - 40 = 10, and (50 - 10) * 3 is 120
    // again.
    SetHorizontalPos(anchor.x - FloorDiv(at.x(), m_zoom));
    if (GetLayer(index)) {
        // The item's top as near to where the anchor needs it as whole items allow.
        const int wanted = FloorDiv(at.y(), m_zoom) - anchor.y;
        // wanted is the height that should lie between the top of the view and the item. If it is
        // 70 and the items above are 40 and 50 high, one item above misses by 30 and two miss by
        // 20, so the view starts two items up.
        int top = index;
        int best = std::abs(wanted);
        for (int t = index - 1, above = 0; t >= 0 && above < wanted; --t) {
            above += GetItemHeight(t);
            if (std::abs(wanted - above) < best) {
                best = std::abs(wanted - above);
                top = t;
            }
        }
        SetTopIndex(top);
    }
    // The whole viewport is about to be repainted from this row, so horizontal steps may shift
    // pixels again from here on.
    m_paintedTop = GetTopIndex();
    viewport()->update();
    emit stateChanged();
}

void CDesignCanvas::ZoomBy(int steps)
{
    const int zoom = std::clamp(m_zoom + steps, kMinZoom, kMaxZoom);
    const CLayer* layer = CurrentLayer();
    if (!layer) {
        SetZoom(zoom);
        return;
    }
    const RECT sel = layer->GetSelRect();
    const POINT anchor{(sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2};
    // Where the selection is on screen; one out of sight is brought to the middle.
    QPoint at = LayerToWidget(m_current, anchor);
    if (!viewport()->rect().contains(at))
        at = viewport()->rect().center();
    ZoomAbout(zoom, m_current, anchor, at);
    // Rows can be placed only in whole steps, so ZoomAbout may leave the current one partly
    // outside the view.
    EnsureVisible(m_current);
}

// Asks for just the steps that lead to kMinZoom, so the selection is held in place as with any
// other zoom step.
void CDesignCanvas::ZoomToActualSize() { ZoomBy(kMinZoom - m_zoom); }

QString CDesignCanvas::ZoomText() const { return QStringLiteral("%1%").arg(m_zoom * 100); }

int CDesignCanvas::ItemTop(int index) const
{
    // Positions count from the first visible row, in layer pixels. With top index 2 and rows 0 and
    // 1 of heights 30 and 40, row 0 lies at -70.
    const int first = GetTopIndex();
    int top = 0;
    if (index >= first) {
        for (int i = first; i < index; ++i)
            top += GetItemHeight(i);
    } else {
        for (int i = index; i < first; ++i)
            top -= GetItemHeight(i);
    }
    return top;
}

int CDesignCanvas::GetCurrentItemTop() const
{
    return m_current >= 0 ? std::max(0, ItemTop(m_current)) : 0;
}

POINT CDesignCanvas::WidgetToLayer(int index, QPoint widget) const
{
    return POINT{FloorDiv(widget.x(), m_zoom) + GetHorizontalPos(), FloorDiv(widget.y(), m_zoom) - ItemTop(index)};
}

QPoint CDesignCanvas::LayerToWidget(int index, POINT layer) const
{
    // Gives the top left corner of the enlarged layer pixel; WidgetToLayer takes every widget
    // pixel of that block back to the same layer pixel.
    return QPoint((layer.x - GetHorizontalPos()) * m_zoom, (layer.y + ItemTop(index)) * m_zoom);
}

QRect CDesignCanvas::LayerRectToWidget(int index, const RECT& rect) const
{
    if (rect.IsEmpty())
        return {};
    const QPoint topLeft = LayerToWidget(index, POINT{rect.left, rect.top});
    return QRect(topLeft, QSize(rect.Width() * m_zoom, rect.Height() * m_zoom));
}

QRegion CDesignCanvas::LayerRegionToWidget(int index, const CRegion& region) const
{
    QRegion out;
    for (const RECT& r : region.Rects())
        out += LayerRectToWidget(index, r);
    return out;
}

QRect CDesignCanvas::WidgetRectToCanvas(const QRect& widget) const
{
    // Rounds outwards so that a partly exposed layer pixel is painted whole: at zoom 4, left 5 and
    // width 6 become columns 1 to 2. The result is still relative to the viewport, without the
    // scroll position.
    const int left = FloorDiv(widget.left(), m_zoom);
    const int top = FloorDiv(widget.top(), m_zoom);
    const int right = CeilDiv(widget.left() + widget.width(), m_zoom);
    const int bottom = CeilDiv(widget.top() + widget.height(), m_zoom);
    return QRect(left, top, right - left, bottom - top);
}

int CDesignCanvas::ItemFromPoint(QPoint widget) const
{
    const int y = FloorDiv(widget.y(), m_zoom);
    if (y < 0)
        return -1;
    for (int i = GetTopIndex(), top = 0; i < GetCount(); ++i) {
        top += GetItemHeight(i);
        if (y < top)
            return i;
    }
    // Below the last row there is no item; the horizontal position plays no part in the search.
    return -1;
}

QRect CDesignCanvas::ItemRect(int index) const
{
    if (!GetLayer(index))
        return {};
    return QRect(0, ItemTop(index) * m_zoom, viewport()->width(), GetItemHeight(index) * m_zoom);
}

QRegion CDesignCanvas::SelectionFrameInWidget(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer)
        return {};
    CRegion frame;
    layer->SelectionFrameRegion(frame);
    return LayerRegionToWidget(index, frame);
}

// ---- Commands' helpers ----------------------------------------------------------------------

bool CDesignCanvas::IsLayerSelected() const
{
    const CLayer* layer = CurrentLayer();
    return layer && layer->GetSelection() == layer;
}

bool CDesignCanvas::CanInsert(int kind) const
{
    const CLayer* layer = CurrentLayer();
    // An insertion is refused while the button is held, because a drag may be working on the same
    // bytes.
    return layer && !m_buttonHeld && layer->CanInsert(kind);
}

namespace {

// A Draw Tools object sets the pen for everything after it: their outlines follow its settings.
void RebuildOutlinesAfter(CLayer& layer, const CDesignObject* tools)
{
    if (tools->GetKind() != DesignKind::DrawTools)
        return;
    // The objects form a ring closed by the layer itself, so reaching the layer again ends the
    // walk.
    for (CDesignObject* o = tools->GetNext(); o != &layer; o = o->GetNext())
        o->RebuildShape();
    layer.Select(layer.GetSelection());
    layer.RepaintRow();
}

} // namespace

bool CDesignCanvas::InsertObject(int code)
{
    CLayer* layer = CurrentLayer();
    CDesignObject* inserted = layer ? layer->InsertObject(code) : nullptr;
    if (inserted)
        RebuildOutlinesAfter(*layer, inserted);
    return inserted != nullptr;
}

void CDesignCanvas::DeleteSelection()
{
    CLayer* layer = CurrentLayer();
    // A true result means that the layer dealt with the deletion of an object itself and nothing
    // remains to be done here.
    if (!layer || layer->DeleteSelection())
        return;
    // The layer itself was selected: its pass goes. The layer points into the pass, so it goes first.
    const int index = m_current;
    TakeLayerItem(index);
    if (m_pLineStyle && index < static_cast<int>(m_pLineStyle->size()))
        m_pLineStyle->erase(m_pLineStyle->begin() + index);
    // The layer that moved up into the gap becomes current. After the last one went it is the one
    // before, and after the sole one the index is -1.
    SetCurSel(index < GetCount() ? index : index - 1);
    UpdateHorizontalExtent();
    emit layerChanged();
}

bool CDesignCanvas::IsObjectSelected() const
{
    const CLayer* layer = CurrentLayer();
    return layer && layer->GetSelection() != layer;
}

void CDesignCanvas::MoveSelectionBy(int units, bool withFollowing)
{
    CLayer* layer = CurrentLayer();
    if (!IsObjectSelected())
        return;
    CDesignObject* s = layer->GetSelection();
    const std::string name = LoadString(s->GetNameId());
    // Opened before MoveBy touches anything and held until the function returns, so
    // ApplyDragChange still falls within it. Without m_openGesture the move goes ahead on its own.
    std::unique_ptr<CGestureScope> gesture = m_openGesture ? m_openGesture("Move " + name) : nullptr;
    // Read before MoveBy, since ApplyDragChange needs the position the object had.
    const int oldX = s->GetX();
    if (s->MoveBy(units, withFollowing) != 0)
        layer->ApplyDragChange(false, withFollowing, oldX);
    else
        emit refused(QString::fromStdString(FormatString(units > 0 ? Ids::IDS_REFUSED_MOVE_RIGHT : Ids::IDS_REFUSED_MOVE_LEFT, name)));
}

void CDesignCanvas::MoveCurrentLayer(int by)
{
    const int from = m_current;
    const int to = from + by;
    if (from < 0 || to < 0 || to >= GetCount() || !m_pLineStyle)
        return;
    std::unique_ptr<CGestureScope> gesture = m_openGesture ? m_openGesture("Move Layer") : nullptr;
    // The same layer object is put back after its pass has moved, so its selection survives. to is
    // the final index: moving row 1 of three to 2 takes it out, leaves two rows and appends it.
    std::unique_ptr<CLayer> layer = TakeLayerItem(from);
    m_pLineStyle->MovePass(from, to);
    InsertLayerItem(to, std::move(layer));
    SetCurSel(to);
    emit layerChanged();
}

void CDesignCanvas::SelectNeighbour(bool next)
{
    if (CLayer* layer = CurrentLayer()) {
        layer->SelectNeighbour(next);
        emit stateChanged();
    }
}

void CDesignCanvas::EditSelection(bool showSkips)
{
    if (CLayer* layer = CurrentLayer()) {
        CDesignObject* selection = layer->GetSelection();
        // A copy, because GetBytes refers to the live pass that the edit changes.
        const std::vector<std::uint8_t> before = layer->GetBytes();
        layer->EditSelection(showSkips);
        // The old pointer is merely compared until it proves to be the selection still; only then
        // is it passed on and used.
        if (selection == layer->GetSelection() && layer->GetBytes() != before)
            RebuildOutlinesAfter(*layer, selection);
        emit stateChanged();
    }
}

bool CDesignCanvas::CanAddLayer() const
{
    return m_pLineStyle && static_cast<int>(m_pLineStyle->size()) < CLineStyle::kMaxPasses;
}

void CDesignCanvas::AddNewLayer()
{
    if (!CanAddLayer())
        return;
    AddLayerItem(m_pLineStyle->AddPass());
    SetCurSel(GetCount() - 1);
}

void CDesignCanvas::ReselectCurrent()
{
    if (CLayer* layer = CurrentLayer()) {
        layer->Select(layer->GetSelection());
        emit stateChanged();
    }
}

std::optional<QString> CDesignCanvas::ObjectPaneText() const
{
    const CLayer* layer = CurrentLayer();
    if (!layer)
        return std::nullopt;
    QString text = QString::fromStdString(layer->GetStatusText());
    // Says why the add commands are off: not even a Draw fits any more.
    if (!layer->CanGrowBy(2))
        text += QString::fromStdString(LoadString(Ids::IDS_PASS_FULL_PANE));
    return text;
}

std::optional<QString> CDesignCanvas::CursorPaneText() const
{
    if (!m_overGrid)
        return std::nullopt;
    return QStringLiteral("%1,%2").arg(m_cursorX).arg(m_cursorY);
}

void CDesignCanvas::MoveCursorTo(POINT point)
{
    if (m_current < 0)
        return;
    QCursor::setPos(viewport()->mapToGlobal(LayerToWidget(m_current, point)));
}

void CDesignCanvas::SetLineColor(COLORREF color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    SettingsChanged();
}

void CDesignCanvas::SetLineWidth(int width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    SettingsChanged();
}

void CDesignCanvas::SetBkColor(COLORREF color)
{
    if (color == m_bkColor)
        return;
    // The background does not enter the outlines, so unlike the line colour and width it needs no
    // rebuild.
    m_bkColor = color;
    viewport()->update();
}

void CDesignCanvas::SettingsChanged()
{
    // The outlines are rebuilt first, in all layers, so that ReselectCurrent then reads the
    // selection from the new ones.
    for (const auto& layer : m_items)
        for (CDesignObject* o : layer->GetObjects())
            o->RebuildShape();
    ReselectCurrent();
    viewport()->update();
}

// ---- ILayerCanvas ---------------------------------------------------------------------------

void CDesignCanvas::InvalidateLayerRect(const CLayer& layer, const RECT& rect)
{
    const int index = IndexOfLayer(&layer);
    if (index < 0)
        return;
    // The selection frame reaches kFrameWidth beyond the rectangle and has to be repainted with
    // it.
    const RECT grown{rect.left - kFrameWidth, rect.top - kFrameWidth, rect.right + kFrameWidth, rect.bottom + kFrameWidth};
    viewport()->update(LayerRectToWidget(index, grown));
}

void CDesignCanvas::InvalidateLayerRgn(const CLayer& layer, const CRegion& region)
{
    const int index = IndexOfLayer(&layer);
    if (index >= 0)
        viewport()->update(LayerRegionToWidget(index, region));
    emit stateChanged();
}

void CDesignCanvas::UpdateHorizontalExtent()
{
    int widest = 0;
    for (const auto& layer : m_items)
        widest = std::max(widest, layer->GetWidth());
    if (widest != m_extent) {
        m_extent = widest;
        UpdateScrollBars();
    }
}

void CDesignCanvas::ItemHeightChanged(const CLayer& layer, bool atTop, int delta)
{
    const int index = IndexOfLayer(&layer);
    if (index < 0 || delta == 0)
        return;
    const int itemTop = ItemTop(index);
    // Everything below the edge that moved shifts by whole rows: the pixels are scrolled, and
    // only the band that opens (or the row at the top) is painted afresh. The scrolled area
    // starts where its pixels end up: the old last grid line for more rows, the new one for fewer.
    const int rows = layer.GetTop() + layer.GetBottom();
    // rows is already the new count. With units of 8, itemTop 0 and 6 rows, two rows added at the
    // bottom give 3 + 4 * 8 + 8 = 43, and two removed there give 3 + 6 * 8 + 8 = 59.
    const int edge = atTop ? itemTop + 3 + kUnitPixels : itemTop + 3 + (rows - std::max(delta, 0)) * kUnitPixels + kUnitPixels;
    const QRect band(0, edge * m_zoom, viewport()->width(), std::max(0, viewport()->height() - edge * m_zoom));
    // Moves the pixels inside band alone; one more row at zoom 2 shifts them down by 16 widget
    // pixels. If the edge lies below the viewport the band is empty and nothing moves.
    if (!band.isEmpty())
        viewport()->scroll(0, delta * kUnitPixels * m_zoom, band);
    if (atTop)
        viewport()->update(QRect(0, (edge - kUnitPixels) * m_zoom, viewport()->width(), kUnitPixels * m_zoom));
    UpdateScrollBars();
    emit stateChanged();
}

void CDesignCanvas::LayerChanged(const CLayer&)
{
    emit layerChanged();
    emit stateChanged();
}

// ---- Painting -------------------------------------------------------------------------------

void CDesignCanvas::PaintGrid(QPainter& painter, const RECT& bounds, int itemTop, const QRect& clip) const
{
    // Black dots whatever the colours: every second pixel of the lines 8 pixels apart.
    const QRect area(bounds.left, itemTop + bounds.top, bounds.Width() + 1, bounds.Height());
    // Into a plain 32-bit image the dots are written straight: a tenth of the pixels, no blending.
    QPaintDevice* device = painter.device();
    const QTransform transform = painter.deviceTransform();
    auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (!image || image->format() != QImage::Format_RGB32 || transform.type() > QTransform::TxTranslate
        || transform.dx() != static_cast<int>(transform.dx()) || transform.dy() != static_cast<int>(transform.dy())) {
        // Anchors the tile at the layer's corner; otherwise the dots would shift against the grid
        // as rows and scroll position change.
        painter.setBrushOrigin(area.topLeft());
        painter.fillRect(area, GridBrush());
        return;
    }
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    // Direct writes bypass the painter's clipping, so the clip and the image's own limits are
    // applied here. Moving the image rectangle back by shift puts it into the painter's
    // coordinates.
    const QRect visible = area.intersected(clip).intersected(image->rect().translated(-shift));
    if (visible.isEmpty())
        return;
    const quint32 black = 0xFF000000u;
    const auto row = [&](int y) { return reinterpret_cast<quint32*>(image->scanLine(y + shift.y())) + shift.x(); };
    // The first grid column at or right of the visible edge: with area.left 3, visible.left 10 and
    // units of 8 it is 3 + 1 * 8 = 11.
    const int firstColumn = area.left() + CeilDiv(visible.left() - area.left(), kUnitPixels) * kUnitPixels;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        quint32* pixels = row(y);
        const int offset = y - area.top();
        // Grid rows get a dot on every second pixel, other even rows one dot per grid column, and
        // odd rows none, which is the pattern of the tile.
        if (offset % kUnitPixels == 0) {
            for (int x = area.left() + CeilDiv(visible.left() - area.left(), 2) * 2; x <= visible.right(); x += 2)
                pixels[x] = black;
        } else if (offset % 2 == 0) {
            for (int x = firstColumn; x <= visible.right(); x += kUnitPixels)
                pixels[x] = black;
        }
    }
}

void CDesignCanvas::DrawItem(CPainterDC& dc, QPainter& painter, int index, int itemTop, const QRegion& clip) const
{
    const CLayer* layer = GetLayer(index);
    // Nothing of an object shows where the layer does not reach.
    RECT bounds = layer->GetBounds(0);
    bounds.Offset(0, itemTop);
    dc.SetClipRegion(clip.intersected(ToQRect(bounds)));
    LayerPaintContext context(dc, itemTop);
    layer->PaintObjects(context);
    // What dc still holds must land first, because PaintGrid draws past it and its dots belong on
    // top of the objects.
    dc.Flush();
    PaintGrid(painter, layer->GetBounds(0), itemTop, clip.boundingRect());
    if (index == m_current) {
        // The frame lies partly outside the layer's bounds, so the clip used for the objects is
        // widened by its width.
        dc.SetClipRegion(clip.intersected(Grown(layer->GetBounds(0), kFrameWidth).translated(0, itemTop)));
        layer->PaintSelectionFrame(context, kFrameColor);
    }
}

void CDesignCanvas::PaintItem(QPainter& painter, int index, const QRect& clip) const
{
    if (!GetLayer(index))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(clip, ToQColor(m_bkColor));
    {
        // The inner block ends dc before the painter's state is restored.
        CPainterDC dc(painter);
        DrawItem(dc, painter, index, 0, QRegion(clip));
    }
    painter.restore();
}

void CDesignCanvas::paintEvent(QPaintEvent* event)
{
    // Rounded up, so that a layer pixel cut off by the right or lower edge of the viewport is
    // still painted.
    const QSize room(CeilDiv(viewport()->width(), m_zoom), CeilDiv(viewport()->height(), m_zoom));
    const QRect area = WidgetRectToCanvas(event->rect()).intersected(QRect(QPoint(0, 0), room));
    if (area.isEmpty())
        return;
    // The buffer grows when needed and does not shrink. Its old content may be lost, because the
    // area to be shown is filled again below before it is copied.
    if (m_buffer.width() < room.width() || m_buffer.height() < room.height())
        m_buffer = QImage(room.expandedTo(m_buffer.size()), QImage::Format_RGB32);

    // Painted in layer pixels, then scaled up whole pixels at a time.
    const int s = GetHorizontalPos();
    {
        // This painter has to end with its block before m_buffer is drawn to the viewport.
        QPainter painter(&m_buffer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(area, ToQColor(m_bkColor));
        // The fill above is in buffer coordinates; from here on x includes the scroll position,
        // which is why logical is area moved by s.
        painter.translate(-s, 0);
        CPainterDC dc(painter);
        const QRect logical = area.translated(s, 0);
        int top = 0;
        for (int i = GetTopIndex(); i < GetCount() && top <= area.bottom(); ++i) {
            const int height = GetItemHeight(i);
            const QRect clip = logical.intersected(QRect(s, top, room.width(), height));
            if (!clip.isEmpty())
                DrawItem(dc, painter, i, top, QRegion(clip));
            top += height;
        }
        if (m_markY >= 0) {
            dc.Flush();
            // The bar crosses item boundaries: no item's clip holds for it.
            painter.setClipping(false);
            // MarkRect does not include the scroll position, so the shift by -s must be undone
            // before the bar is drawn.
            painter.resetTransform();
            painter.fillRect(MarkRect(m_markY).intersected(area), QColor(255, 255, 255));
        }
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(area.topLeft() * m_zoom, area.size() * m_zoom), m_buffer, area);
}

// ---- Keys and wheel -------------------------------------------------------------------------

void CDesignCanvas::keyPressEvent(QKeyEvent* event)
{
    // Other flags, such as the keypad one, are dropped; they would defeat the exact comparison
    // with ControlModifier below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && (m_buttonHeld || DragGestureOpen())) {
        CancelDragGesture();
        return;
    }
    if (!m_buttonHeld && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && IsObjectSelected()) {
        MoveSelectionBy(event->key() == Qt::Key_Right ? 1 : -1, modifiers & Qt::ShiftModifier);
        return;
    }
    if (!m_buttonHeld && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && modifiers == Qt::ControlModifier) {
        MoveCurrentLayer(event->key() == Qt::Key_Down ? 1 : -1);
        return;
    }
    // The list's own keys: Up and Down (and the page keys) change the current layer.
    const int count = GetCount();
    if (count > 0 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const int page = std::max(1, verticalScrollBar()->pageStep());
        // -2 marks a key that is not the list's. -1 would not do, since Up on the first row
        // produces it and is then clamped to 0.
        int target = -2;
        switch (event->key()) {
        case Qt::Key_Up: target = m_current < 0 ? 0 : m_current - 1; break;
        case Qt::Key_Down: target = m_current + 1; break;
        case Qt::Key_PageUp: target = m_current - page; break;
        case Qt::Key_PageDown: target = m_current + page; break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = count - 1; break;
        default: break;
        }
        if (target != -2) {
            SetCurSel(std::clamp(target, 0, count - 1));
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CDesignCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click acts where it is, as a left click would select there first.
    if (event->reason() == QContextMenuEvent::Mouse && !m_buttonHeld) {
        const int index = ItemFromPoint(event->pos());
        if (index >= 0) {
            SetCurSel(index);
            // Worked out after SetCurSel, which can scroll and so change where the row stands.
            const POINT p = WidgetToLayer(index, event->pos());
            // On a handle the present selection is kept, so the menu applies to the object whose
            // handle is under the pointer.
            if (m_dragMode == 0)
                CurrentLayer()->HandleClick(0, p.x, p.y);
        }
    }
    emit contextMenuWanted(event->globalPos());
    event->accept();
}

void CDesignCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Whole notches of the wheel; a smooth wheel adds its small steps up to one.
        m_wheelRest += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        // A notch counts 120. Three small steps of 50 add up to 150, which gives one zoom step and
        // leaves 30; turning back gives negative values that work the same way.
        const int steps = m_wheelRest / 120;
        m_wheelRest %= 120;
        if (steps != 0) {
            // The layer pixel under the pointer stays under it.
            const QPoint at = event->position().toPoint();
            int index = ItemFromPoint(at);
            // Below the last row the current layer serves as the reference; with no layer at all
            // the zoom changes without an anchor.
            if (index < 0)
                index = m_current;
            if (index >= 0)
                ZoomAbout(m_zoom + steps, index, WidgetToLayer(index, at), at);
            else
                SetZoom(m_zoom + steps);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---- Mouse ----------------------------------------------------------------------------------

void CDesignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->modifiers(), event->position().toPoint());
}

void CDesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A move has no button of its own, so the set of buttons held down is passed on.
    OnMouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void CDesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->modifiers(), event->position().toPoint());
}

void CDesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so OnLButtonDown does not run for it, while the
    // release that follows still reaches OnLButtonUp.
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->modifiers(), event->position().toPoint());
}
