/*
 * Shows the line styles as a grid of cells, filled column by column and scrolled sideways by whole
 * columns. Painting copies finished cell images from a cache keyed by what a cell shows, and after
 * a paint a zero timer draws neighbouring columns while the event loop is idle. The rows per
 * column depend on the viewport height and the font, so UpdateScrollRange has to follow a change
 * of either or of the item count. Press, move and release run through a small drag state that ends
 * in moveRequested; the list leaves the reordering to the receiver.
 */
#include "app/linestylelistbox.h"

#include <algorithm>
#include <cstdint>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "editor/cursors.h"
#include "penfile/linestyle.h"

namespace {

constexpr int kMarkThickness = 2;
// The cell cache holds, in bytes, the cells of this many viewports (the one on show and the
// columns prefetched beside it), so that memory stays flat however far the list scrolls.
constexpr int kCachedScreens = 2;
constexpr qsizetype kMinCacheBytes = 512 * 1024;

// The size written before each pass keeps the pass borders in the key: passes of 3 and 5 bytes do
// not match passes of 5 and 3, even if the joined bytes are equal. Colours and font are not part
// of it, so a change of those needs the cache emptied.
QByteArray CellKey(int number, bool selected, const CLineStyle& style)
{
    QByteArray key;
    key.reserve(16 + 64 * static_cast<qsizetype>(style.size()));
    key.append(reinterpret_cast<const char*>(&number), sizeof number);
    key.append(selected ? '\1' : '\0');
    for (const auto& pass : style) {
        const auto size = static_cast<std::uint32_t>(pass->size());
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(reinterpret_cast<const char*>(pass->data()), static_cast<qsizetype>(pass->size()));
    }
    return key;
}

} // namespace

CLineStyleListBox::CLineStyleListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::NoFrame);
    // Qt does not erase the viewport before a paint with this set, so paintEvent must fill its
    // whole area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    m_cellCache.setMaxCost(kMinCacheBytes);
    m_prefetchTimer.setSingleShot(true);
    m_prefetchTimer.setInterval(0);
    connect(&m_prefetchTimer, &QTimer::timeout, this, &CLineStyleListBox::PrefetchStep);
    UpdateItemHeight();
    m_settings.highlightColor = FromQColor(palette().color(QPalette::Active, QPalette::Highlight));
}

// The list holds plain pointers and deletes none of them: a line style must outlive its place in
// the list, because painting and prefetching read through the pointer. An index outside the list
// gives null.
CLineStyle* CLineStyleListBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

int CLineStyleListBox::AddItem(CLineStyle* style)
{
    InsertItem(GetCount(), style);
    return GetCount() - 1;
}

// The index is clamped, so one that is too large appends. The selection stays on the same line
// style: with 3 selected, an insert at 3 makes it 4 and an insert at 4 leaves it. That shift sends
// no selectionChanged.
void CLineStyleListBox::InsertItem(int index, CLineStyle* style)
{
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, style);
    if (m_selected >= index)
        ++m_selected;
    UpdateScrollRange();
    viewport()->update();
}

void CLineStyleListBox::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items.erase(m_items.begin() + index);
    if (m_selected == index) {
        m_selected = -1;
        emit selectionChanged(-1);
    } else if (m_selected > index) {
        --m_selected;
    }
    UpdateScrollRange();
    viewport()->update();
}

void CLineStyleListBox::ResetContent()
{
    m_items.clear();
    m_selected = -1;
    UpdateScrollRange();
    viewport()->update();
    emit selectionChanged(-1);
}

void CLineStyleListBox::SetCurSel(int index)
{
    if (index < -1 || index >= GetCount())
        index = -1;
    // Stopping here when nothing changes lets a receiver of selectionChanged set the same index
    // again without an endless loop.
    if (index == m_selected)
        return;
    if (m_selected >= 0)
        viewport()->update(GetItemRect(m_selected));
    m_selected = index;
    if (index >= 0) {
        EnsureVisible(index);
        viewport()->update(GetItemRect(index));
    }
    emit selectionChanged(index);
}

int CLineStyleListBox::RowsPerColumn() const
{
    return PenListRowsPerColumn(viewport()->height(), m_itemHeight);
}

int CLineStyleListBox::FirstColumn() const
{
    return horizontalScrollBar()->value();
}

QRect CLineStyleListBox::GetItemRect(int index) const
{
    return PenListItemRect(index, RowsPerColumn(), m_itemHeight).translated(-FirstColumn() * kPenListColumnWidth, 0);
}

int CLineStyleListBox::ItemFromPoint(QPoint point) const
{
    // Division rounds toward zero, so without this check x = -5 would count as column 0. Example
    // with 10 rows, 120 pixel columns and column 2 first: x = 130 in row 4 gives (2 + 1) * 10 + 4
    // = 34.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int rows = RowsPerColumn();
    const int row = point.y() / m_itemHeight;
    if (row >= rows)
        return -1;
    const int index = (FirstColumn() + point.x() / kPenListColumnWidth) * rows + row;
    return index < GetCount() && GetItemRect(index).contains(point) ? index : -1;
}

void CLineStyleListBox::InvalidateSample(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const QRect sample = GetItemRect(index).adjusted(1 + kPenListSampleAreaLeft, 1, -1, -1);
    viewport()->update(sample);
}

void CLineStyleListBox::EnsureVisible(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const int column = index / RowsPerColumn();
    // Only whole columns count, at least one. With column 2 first and 3 visible, a cell in column
    // 6 scrolls to 6 - 3 + 1 = 4, which shows columns 4 to 6.
    const int visible = std::max(1, viewport()->width() / kPenListColumnWidth);
    if (column < FirstColumn())
        horizontalScrollBar()->setValue(column);
    else if (column >= FirstColumn() + visible)
        horizontalScrollBar()->setValue(column - visible + 1);
}

// Must be called after changes made through Settings(): the keys do not hold the settings, so old
// cells would go on being shown.
void CLineStyleListBox::SettingsChanged()
{
    m_cellCache.clear();
    viewport()->update();
}

// The index must be valid. The reference is good only until the next call, which may evict the
// cached image or overwrite m_uncached, so paintEvent draws it at once.
const QImage& CLineStyleListBox::CellImage(int index)
{
    const CLineStyle& style = *m_items[static_cast<std::size_t>(index)];
    const bool selected = index == m_selected;
    const QByteArray key = CellKey(index, selected, style);
    if (const QImage* cached = m_cellCache.object(key))
        return *cached;
    const qreal ratio = viewport()->devicePixelRatioF();
    const QRect cell(0, 0, kPenListColumnWidth, m_itemHeight);
    // One scratch image keeps its paint engine between cells; setting one up costs more than
    // drawing most samples.
    if (m_scratch.size() != cell.size() * ratio || m_scratch.devicePixelRatio() != ratio) {
        m_scratch = QImage(cell.size() * ratio, QImage::Format_RGB32);
        m_scratch.setDevicePixelRatio(ratio);
    }
    {
        QPainter painter(&m_scratch);
        painter.setFont(font());
        // Numbers in the device context's default text colour, whatever the desktop theme.
        painter.setPen(Qt::black);
        PaintPenListBackground(painter, cell, m_settings);
        PaintPenListCell(painter, cell, index, style, m_settings, selected);
    }
    auto* image = new QImage(m_scratch.copy());
    // The cost is taken before insert, which owns the image from then on and deletes it at once
    // when it does not fit; image must not be touched after a false.
    const qsizetype cost = image->sizeInBytes() + key.size();
    if (!m_cellCache.insert(key, image, cost)) {
        // Larger than the whole cache: shown once, not kept.
        m_uncached = m_scratch.copy();
        return m_uncached;
    }
    return *image;
}

void CLineStyleListBox::UpdateItemHeight()
{
    m_itemHeight = PenListItemHeight(font());
}

void CLineStyleListBox::UpdateScrollRange()
{
    const int rows = RowsPerColumn();
    const int columns = (GetCount() + rows - 1) / rows;
    const int visible = std::max(1, viewport()->width() / kPenListColumnWidth);
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, columns - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

void CLineStyleListBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Cells have no background of their own.
    PaintPenListBackground(painter, area, m_settings);
    const int rows = RowsPerColumn();
    const int firstColumn = FirstColumn() + std::max(0, area.left() / kPenListColumnWidth);
    const int lastColumn = FirstColumn() + area.right() / kPenListColumnWidth;
    const int first = std::min(GetCount(), firstColumn * rows);
    // One past the last item. With 10 rows, 120 pixel columns, column 2 first and an area from x =
    // 130 to 250, columns 3 and 4 are hit and items 30 to 49 drawn.
    const int last = std::min(GetCount(), (lastColumn + 1) * rows);
    for (int i = first; i < last; ++i) {
        const QRect item = GetItemRect(i);
        if (item.intersects(area))
            painter.drawImage(item.topLeft(), CellImage(i));
    }
    m_prefetchTimer.start();
    if (m_markY >= 0)
        painter.fillRect(QRect(m_markLeft + 1, m_markY - kMarkThickness / 2, m_markRight - m_markLeft - 2, kMarkThickness),
                         ToQColor(m_settings.highlightColor));
}

void CLineStyleListBox::PrefetchStep()
{
    const int rows = RowsPerColumn();
    const int first = FirstColumn();
    // Counts a partly visible column too: 360 pixels give 4. With column 5 first, the loop tries
    // 9, 4, 10 and 3, nearest first.
    const int visible = viewport()->width() / kPenListColumnWidth + 1;
    const int columns = (GetCount() + rows - 1) / rows;
    // Half a viewport on either side: together with the one on show, what the cache holds.
    for (int distance = 1; distance <= (visible + 1) / 2; ++distance) {
        for (int column : {first + visible - 1 + distance, first - distance}) {
            if (column < 0 || column >= columns)
                continue;
            const int begin = column * rows;
            const int end = std::min(GetCount(), begin + rows);
            bool drewAny = false;
            for (int i = begin; i < end; ++i) {
                const bool cached = m_cellCache.contains(CellKey(i, i == m_selected, *m_items[static_cast<std::size_t>(i)]));
                if (!cached) {
                    CellImage(i);
                    drewAny = true;
                }
            }
            if (drewAny) {
                m_prefetchTimer.start();   // one column per turn keeps the list responsive
                return;
            }
        }
    }
}

void CLineStyleListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const qreal ratio = viewport()->devicePixelRatioF();
    // Four bytes per pixel, as in Format_RGB32. For 360 pixels, 20 rows of 20 pixels and ratio 1,
    // a cell takes 9600 bytes, (3 + 2) * 20 = 100 cells count, and 2 * 100 * 9664 = 1932800 bytes
    // become the limit.
    const qsizetype cellBytes = static_cast<qsizetype>(kPenListColumnWidth * ratio) * static_cast<qsizetype>(m_itemHeight * ratio) * 4;
    const qsizetype cells = static_cast<qsizetype>(viewport()->width() / kPenListColumnWidth + 2) * RowsPerColumn();
    m_cellCache.setMaxCost(std::max(kMinCacheBytes, kCachedScreens * cells * (cellBytes + 64)));
    UpdateScrollRange();
    viewport()->update();
}

void CLineStyleListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CLineStyleListBox::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_cellCache.clear();
        UpdateItemHeight();
        UpdateScrollRange();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        m_settings.highlightColor = FromQColor(palette().color(QPalette::Active, QPalette::Highlight));
        m_cellCache.clear();
        viewport()->update();
    }
}

void CLineStyleListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const int hit = ItemFromPoint(point);
    if (hit >= 0)
        SetCurSel(hit);
    // Asked again after SetCurSel, which may have scrolled a partly visible column into full view:
    // if the cell is no longer under the pointer, no drag is prepared.
    if (m_selected >= 0 && GetItemRect(m_selected).contains(point))
        m_dragState = 1;
}

void CLineStyleListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragState == 1) {
        viewport()->setCursor(TableCursor(CursorEntry::kDrag));
        m_dropIndex = m_selected;
        m_dragRect = FromQRect(GetItemRect(m_selected));
        m_dragState = 2;
    }
    if (m_dragState == 2)
        TrackDrag(event->position().toPoint());
    else
        QAbstractScrollArea::mouseMoveEvent(event);
}

void CLineStyleListBox::TrackDrag(QPoint point)
{
    const int k = ItemFromPoint(point);
    if (k < 0)
        return;
    const RECT r = FromQRect(GetItemRect(k));
    // For a cell from 40 to 60, y = 51 gives 10 < 11 and so the lower half, with the mark below
    // and k + 1 as the target; y = 50 is still the upper half.
    const bool lowerHalf = (r.bottom - r.top) / 2 < point.y() - r.top;
    const int y = lowerHalf ? r.bottom : r.top;
    // A mark touching the dragged item would not move it.
    if (r.left == m_dragRect.left && (y == m_dragRect.top || y == m_dragRect.bottom)) {
        m_dropIndex = m_selected;
        SetMark(-1, 0, 0);
    } else {
        m_dropIndex = lowerHalf ? k + 1 : k;
        SetMark(y, r.left, r.right);
    }
}

QRect CLineStyleListBox::MarkArea(int y, int left, int right) const
{
    return QRect(left, y - kMarkThickness, right - left, 2 * kMarkThickness);
}

void CLineStyleListBox::SetMark(int y, int left, int right)
{
    if (y < 0 && m_markY < 0)
        return;
    if (y == m_markY && left == m_markLeft && right == m_markRight)
        return;
    if (m_markY >= 0)
        viewport()->update(MarkArea(m_markY, m_markLeft, m_markRight));
    m_markY = y < 0 ? -1 : y;
    if (y >= 0) {
        m_markLeft = left;
        m_markRight = right;
        viewport()->update(MarkArea(y, left, right));
    }
}

void CLineStyleListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragState == 2) {
        SetMark(-1, 0, 0);
        viewport()->unsetCursor();
        m_dragState = 0;
        // The state is already idle when the receiver runs. Item 2 dropped on the lower half of
        // item 5 sends (2, 6), in positions from before the move.
        if (m_selected >= 0 && m_selected != m_dropIndex)
            emit moveRequested(m_selected, m_dropIndex);
    }
    if (event->button() == Qt::LeftButton)
        m_dragState = 0;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CLineStyleListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const int hit = ItemFromPoint(event->position().toPoint());
    if (hit >= 0) {
        SetCurSel(hit);
        emit itemDoubleClicked(hit);
    }
}

void CLineStyleListBox::keyPressEvent(QKeyEvent* event)
{
    // The clamp at the end needs at least one item, or its upper bound would be -1, below its
    // lower one.
    if (GetCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int rows = RowsPerColumn();
    const int visibleColumns = std::max(1, viewport()->width() / kPenListColumnWidth);
    const int current = std::max(0, m_selected);
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up: target = current - 1; break;
    case Qt::Key_Down: target = current + 1; break;
    case Qt::Key_Left: target = current - rows; break;
    case Qt::Key_Right: target = current + rows; break;
    case Qt::Key_PageUp: target = current - rows * visibleColumns; break;
    case Qt::Key_PageDown: target = current + rows * visibleColumns; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = GetCount() - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Without a selection each of these keys picks the first item. Otherwise the target is cut to
    // the list: Right from 18 with 10 rows and 25 items wants 28 and gets 24.
    SetCurSel(std::clamp(m_selected < 0 ? 0 : target, 0, GetCount() - 1));
}

void CLineStyleListBox::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // One wheel notch is 120 and moves one column; a positive turn scrolls left. The sideways
    // delta counts only when there is no vertical one.
    const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
    if (steps != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps);
    event->accept();
}
