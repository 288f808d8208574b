#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QTimer>

#include "penfile/samplepainter.h"
#include "platform/geometry.h"

class CLineStyle;

// The pen list: an owner-drawn multi-column list with one cell per line style (number and
// sample), columns 120 pixels wide, scrolled sideways. The selected cell can be dragged to a
// new place; the insertion mark shows where it would go.
class CLineStyleListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CLineStyleListBox(QWidget* parent = nullptr);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CLineStyle* GetItemData(int index) const;
    int AddItem(CLineStyle* style);
    void InsertItem(int index, CLineStyle* style);
    void DeleteItem(int index);
    void ResetContent();

    int GetCurSel() const { return m_selected; }
    void SetCurSel(int index);

    // In viewport coordinates, for the current scroll position.
    QRect GetItemRect(int index) const;
    int ItemFromPoint(QPoint point) const;
    int ItemHeight() const { return m_itemHeight; }
    int RowsPerColumn() const;
    // Redraws the sample area of one cell; its number stays.
    void InvalidateSample(int index);
    void EnsureVisible(int index);

    PenListSettings& Settings() { return m_settings; }
    const PenListSettings& Settings() const { return m_settings; }
    void SettingsChanged();

    // Drag state, for tests and for the mark.
    int DragState() const { return m_dragState; }
    int DropIndex() const { return m_dropIndex; }
    int MarkY() const { return m_markY; }

signals:
    void selectionChanged(int index);
    void itemDoubleClicked(int index);
    // The dragged line style at from goes before the item now at to.
    void moveRequested(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();
    void TrackDrag(QPoint point);
    void SetMark(int y, int left, int right);
    QRect MarkArea(int y, int left, int right) const;
    int FirstColumn() const;
    void UpdateItemHeight();
    // A cell as PaintPenListCell draws it, from the cache when it was drawn before.
    const QImage& CellImage(int index);
    // While idle, draws the columns a page to either side, one column at a time, so that
    // scrolling finds them drawn.
    void PrefetchStep();


    std::vector<CLineStyle*> m_items;
    int m_selected = -1;
    int m_itemHeight = kPenListMinItemHeight;
    PenListSettings m_settings;
    // Drawn cells by number, selection and pass bytes: repainting a cell seen before costs a copy,
    // and a line style that changed in any way misses by its bytes. Emptied when the look changes.
    QCache<QByteArray, QImage> m_cellCache;
    QImage m_scratch;
    QImage m_uncached;
    QTimer m_prefetchTimer;

    int m_dropIndex = -1;
    int m_markY = -1;
    int m_markLeft = 0;
    int m_markRight = 0;
    RECT m_dragRect;
    int m_dragState = 0;   // 0 idle, 1 pressed on the selected item, 2 dragging
};
