#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>

#include "editor/dialogs/propertydialogs.h"
#include "design/layercanvas.h"
#include "penfile/pendocument.h"
#include "platform/geometry.h"

class CLayer;
class CLinePass;
class CLineStyle;
class CPainterDC;

// The lower part of a design window: one item per pass of the line style, each an enlarged
// picture of its layer on the dotted grid, painted pixel by pixel by the canvas and the objects.
// Items scroll vertically by whole items and horizontally by layer pixels.
//
// Every rule is stated in layer pixels (relative to the top left of a layer's item, before
// horizontal scrolling). Widget pixels and layer pixels meet only in the mapping functions
// below, which is also where the zoom lives: one layer pixel is Zoom() widget pixels.
class CDesignCanvas : public QAbstractScrollArea, public ILayerCanvas {
    Q_OBJECT
public:
    static constexpr int kControlId = 1234;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 4;
    static constexpr COLORREF kDefaultLineColor = RGB(0, 0, 255);
    static constexpr COLORREF kDefaultBkColor = RGB(192, 192, 192);
    static constexpr COLORREF kFrameColor = RGB(255, 255, 255);
    static constexpr int kFrameWidth = 3;

    explicit CDesignCanvas(QWidget* parent = nullptr);
    ~CDesignCanvas() override;

    // The line style whose passes the items show; set once, before FillFromLineStyle.
    CLineStyle* GetLineStyle() const { return m_pLineStyle; }
    void SetLineStyle(CLineStyle* style) { m_pLineStyle = style; }

    // The three drawing settings of the window; never stored. Each setter repaints the canvas
    // (the line colour and width also rebuild the objects' shapes, which follow pen widths).
    // The line colour and width are GetLineColor and GetLineWidth below.
    void SetLineColor(COLORREF color);
    void SetLineWidth(int width);
    COLORREF GetBkColor() const { return m_bkColor; }
    void SetBkColor(COLORREF color);

    // The mouse editing's state, for the tests: the insertion bar of a layer move (-1 none),
    // where the layer would drop (-1 nowhere), and 1 between a press that may start a layer move
    // and the first move, 2 during the move, else 0.
    int GetMarkY() const { return m_markY; }
    int GetDropIndex() const { return m_dropIndex; }
    int GetReorderState() const { return m_reorderState; }

    // ---- Items: item i always shows pass i of m_pLineStyle --------------------------------
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CLayer* GetLayer(int index) const;
    int IndexOfLayer(const CLayer* layer) const;
    // The current layer (the list's selected item); -1 / null when there is none.
    int GetCurSel() const { return m_current; }
    CLayer* CurrentLayer() const { return GetLayer(m_current); }
    // Makes index current (-1 for none) and shows it; repaints only the two selection frames.
    void SetCurSel(int index);

    // Builds a layer for the pass and appends it as the last item; widens the extent if needed.
    CLayer* AddLayerItem(CLinePass& pass);
    // Puts an existing layer in as item index (a layer moved or rebuilt); the canvas owns it.
    void InsertLayerItem(int index, std::unique_ptr<CLayer> layer);
    // Takes item index out without destroying its layer.
    std::unique_ptr<CLayer> TakeLayerItem(int index);
    // Deletes item index and its layer (not its pass).
    void DeleteItem(int index);
    void ResetContent();
    // One layer per pass of m_pLineStyle, in order; the first made current.
    void FillFromLineStyle();
    // Follows passes whose bytes changed behind the layers (undo, redo): layers of passes that
    // stayed re-read them, keeping their selection by place; the current index is kept.
    // changed[i] false says pass i is as its layer knows it: the layer is neither re-read nor
    // repainted (an empty changed re-reads every layer). With freshRows the layers re-read show
    // their passes' own rows, as after passes were added, removed or reordered: a layer then
    // may hold another pass's bytes than before and must not keep that pass's rows.
    void Reload(const std::vector<bool>& changed = {}, bool freshRows = false);
    // Follows an undo or redo of this line style's passes from before to after: the layers are
    // read again, the current layer and selection stay where they still are, and what the step
    // gives back (a layer, an object) becomes current and selected.
    void FollowPasses(const std::vector<CLinePass>& before, const std::vector<CLinePass>& after);
    // Item height in layer pixels: (top+bottom)*8+14.
    int GetItemHeight(int index) const;
    // The largest layer width; the horizontal scroll range follows it.
    int GetHorizontalExtent() const { return m_extent; }

    // ---- Scrolling ----------------------------------------------------------------------
    int GetTopIndex() const;
    void SetTopIndex(int index);
    // Horizontal scroll position in layer pixels.
    int GetHorizontalPos() const;
    void SetHorizontalPos(int x);
    // Scrolls so that item index is in view.
    void EnsureVisible(int index);

    // ---- Mapping between widget and layer pixels (the one place the zoom applies) -------
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    // Zooms keeping layer point anchor of item index at widget point at, as far as scrolling by
    // pixels across and by whole items down allows.
    void ZoomAbout(int zoom, int index, POINT anchor, QPoint at);
    // The keys and the View menu: about the current layer's selection, which stays in view.
    void ZoomBy(int steps);
    void ZoomToActualSize();
    // "200%" and the like, for the status bar.
    QString ZoomText() const;
    // Top of item index in layer pixels, counted from the top of the first visible item
    // (negative for items above it).
    int ItemTop(int index) const;
    // GetCurrentItemTop as the list knows it: 0 when the current item is above the view.
    int GetCurrentItemTop() const;
    // Widget point -> layer pixel of item index, and back.
    POINT WidgetToLayer(int index, QPoint widget) const;
    QPoint LayerToWidget(int index, POINT layer) const;
    // A rectangle or region in layer pixels of item index, in widget pixels.
    QRect LayerRectToWidget(int index, const RECT& rect) const;
    QRegion LayerRegionToWidget(int index, const CRegion& region) const;
    // The item under a widget point; -1 below the last item.
    int ItemFromPoint(QPoint widget) const;
    // Item index's rectangle in widget pixels (the full viewport width).
    QRect ItemRect(int index) const;

    // ---- What the commands use (each on the current layer; nothing without one) ---------
    bool IsLayerSelected() const;
    // False while a mouse button is held on the canvas.
    bool CanInsert(int kind) const;
    bool InsertObject(int code);
    // Deletes the selected object, or the layer itself (its pass) when the layer is selected.
    void DeleteSelection();
    void SelectNeighbour(bool next);
    // Left and Right: the selected object one unit along (with the objects after it), as a drag
    // step would; one step of the history each. Ctrl+Up and Ctrl+Down: the current layer one
    // place up or down among the passes.
    bool IsObjectSelected() const;
    void MoveSelectionBy(int units, bool withFollowing);
    void MoveCurrentLayer(int by);
    void EditSelection(bool showSkips);
    // Appends an empty pass with its layer and makes it current; refused when a record could
    // not hold one more pass.
    bool CanAddLayer() const;
    void AddNewLayer();
    // The current layer selects its selection again (its rectangle follows pen widths).
    void ReselectCurrent();
    // Pane texts: the object pane without a current layer, the position pane off the grid: none.
    std::optional<QString> ObjectPaneText() const;
    std::optional<QString> CursorPaneText() const;
    // Puts the mouse pointer on a layer pixel of the current layer.
    void MoveCursorTo(POINT point);

    // ---- The gesture of a drag: opened at a press that may change bytes, held to the release ----
    // Opens a gesture of the document named label (null: edits are not the document's).
    using GestureOpener = std::function<std::unique_ptr<CGestureScope>(const std::string& label)>;
    void SetGestureOpener(GestureOpener opener) { m_openGesture = std::move(opener); }
    bool DragGestureOpen() const { return m_dragGesture != nullptr; }
    // Commits the drag's gesture (the release, a release lost to another window, the window
    // closing or leaving its document).
    void EndDragGesture();
    // Ends the drag's gesture putting back the bytes the drag changed: no step remains, and the
    // layers follow the bytes (the view reloads them from the restoring notice).
    void CancelDragGesture();

    // ---- ILayerCanvas ---------------------------------------------------------------------
    COLORREF GetLineColor() const override { return m_lineColor; }
    int GetLineWidth() const override { return m_lineWidth; }
    IPropertyEditor* GetPropertyEditor() const override { return &m_propertyDialogs; }
    void InvalidateLayerRect(const CLayer& layer, const RECT& rect) override;
    void InvalidateLayerRgn(const CLayer& layer, const CRegion& region) override;
    void UpdateHorizontalExtent() override;
    void ItemHeightChanged(const CLayer& layer, bool atTop, int delta) override;
    void LayerChanged(const CLayer& layer) override;
    int GetDragMode() const override { return m_dragMode; }
    void SetDragMode(int mode) override;
    void SetGridPosition(int column, int value) override;
    void MoveCursorTo(const CLayer& layer, POINT point) override;

    // Paints item index as it shows on the canvas into a painter in layer pixels, whose origin
    // is the top left of the item at horizontal position 0 (for tests and pictures).
    void PaintItem(QPainter& painter, int index, const QRect& clip) const;

signals:
    // The pass bytes of a layer changed (the view marks the document and repaints its sample).
    void layerChanged();
    // The current layer, its selection or the pointer position changed: panes and enablement.
    void stateChanged();
    // A double click asks for the property dialog of the selection.
    void editRequested();
    // An edit the user asked for did not happen: why, for the status bar.
    void refused(const QString& why);
    void contextMenuWanted(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The mouse handlers, one per message, so that editing with the mouse can grow here.
    virtual void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point);

private:
    // Mouse editing (canvasmouse.cpp).
    static int MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void HoverAt(int flags, QPoint point);
    void ShowLayerMoveFeedback(QPoint point);
    void FinishLayerMove();
    // The insertion bar of a layer move: 3 layer pixels from markY down, across the window.
    QRect MarkRect(int markY) const;
    void SetMark(int markY);
    void StartDragGesture();

    void DrawItem(CPainterDC& dc, QPainter& painter, int index, int itemTop, const QRegion& clip) const;
    void PaintGrid(QPainter& painter, const RECT& bounds, int itemTop, const QRect& clip) const;
    void UpdateScrollBars();
    int MaxTopIndex() const;
    // The frame around the current layer's selection, in widget pixels.
    QRegion SelectionFrameInWidget(int index) const;
    // Layer pixels covered by a widget rectangle (whole pixels, rounded outwards).
    QRect WidgetRectToCanvas(const QRect& widget) const;
    // Rebuilds every shape and repaints after a change of the line colour or width.
    void SettingsChanged();

    COLORREF m_lineColor = kDefaultLineColor;
    int m_lineWidth = 1;
    COLORREF m_bkColor = kDefaultBkColor;
    CLineStyle* m_pLineStyle = nullptr;

    // Pointer state for the position pane and the mouse editing.
    int m_cursorX = 0;
    int m_cursorY = 0;
    bool m_overGrid = false;
    int m_dragMode = 0;
    int m_markY = -1;
    int m_dropIndex = -1;
    int m_reorderState = 0;

    std::vector<std::unique_ptr<CLayer>> m_items;
    int m_current = -1;
    int m_extent = 0;
    int m_zoom = 1;
    int m_wheelRest = 0;   // eighths of a degree of a Ctrl+wheel not yet a whole notch
    bool m_refusalShown = false;   // this drag has said why an edge did not follow
    int m_paintedTop = 0;   // top index of the pixels on screen, for horizontal pixel scrolling
    bool m_buttonHeld = false;
    GestureOpener m_openGesture;
    std::unique_ptr<CGestureScope> m_dragGesture;
    mutable CPropertyDialogs m_propertyDialogs{this};
    QImage m_buffer;   // layer pixels of the area being painted, scaled up onto the viewport
};
