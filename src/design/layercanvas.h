#pragma once

#include "platform/region.h"

#include "platform/geometry.h"

class CLayer;
class IPropertyEditor;

// What a layer needs of the canvas that shows it: the user line colour and width it draws with,
// and the notices it sends after it changed. Rectangles and regions are in layer pixels.
// The design canvas implements it with a window; a layer built for a check or a test gets a
// canvas without one.
class ILayerCanvas {
public:
    virtual ~ILayerCanvas() = default;

    virtual COLORREF GetLineColor() const = 0;
    virtual int GetLineWidth() const = 0;
    // False for a canvas that never shows its layers (the file-wide structure check): decoding
    // then spares the outlines, by far its dearest part, and the selection's status text.
    virtual bool ShowsLayers() const { return true; }

    virtual void InvalidateLayerRect(const CLayer& layer, const RECT& rect) = 0;
    virtual void InvalidateLayerRgn(const CLayer& layer, const CRegion& region) = 0;
    virtual void UpdateHorizontalExtent() = 0;
    // The layer's top (atTop) or bottom row count changed by delta.
    virtual void ItemHeightChanged(const CLayer& layer, bool atTop, int delta) = 0;
    // The pass bytes of the layer changed (the view repaints its sample and marks the document).
    virtual void LayerChanged(const CLayer& layer) = 0;
    // The property dialogs of the editor; a canvas without windows has none, and then no
    // dialog runs and nothing changes.
    virtual IPropertyEditor* GetPropertyEditor() const { return nullptr; }

    // The pointer state of mouse editing. The drag mode is the handle of the selection under
    // the pointer or being dragged (HitPart values; kDragModeLayerMove while a layer is moved),
    // which also picks the pointer's cursor.
    virtual int GetDragMode() const { return 0; }
    virtual void SetDragMode(int) {}
    // The grid position under the pointer, for the position pane.
    virtual void SetGridPosition(int, int) {}
    // Puts the pointer on a layer pixel of the layer.
    virtual void MoveCursorTo(const CLayer&, POINT) {}
};

inline constexpr int kDragModeLayerMove = 6;

// A canvas without a window: colour and width only, and a count of the notices it received.
class CHeadlessCanvas : public ILayerCanvas {
public:
    COLORREF m_lineColor = RGB(0, 0, 255);
    int m_lineWidth = 1;
    // A canvas that only reads its layers (a description, a fresh decode to compare with).
    bool m_showsLayers = true;

    int m_invalidations = 0;
    int m_extentUpdates = 0;
    int m_heightChanges = 0;
    int m_changes = 0;
    // Stands in for the editor's dialogs in tests.
    IPropertyEditor* m_propertyEditor = nullptr;

    COLORREF GetLineColor() const override { return m_lineColor; }
    int GetLineWidth() const override { return m_lineWidth; }
    bool ShowsLayers() const override { return m_showsLayers; }
    void InvalidateLayerRect(const CLayer&, const RECT&) override { ++m_invalidations; }
    void InvalidateLayerRgn(const CLayer&, const CRegion&) override { ++m_invalidations; }
    void UpdateHorizontalExtent() override { ++m_extentUpdates; }
    void ItemHeightChanged(const CLayer&, bool, int) override { ++m_heightChanges; }
    void LayerChanged(const CLayer&) override { ++m_changes; }
    IPropertyEditor* GetPropertyEditor() const override { return m_propertyEditor; }

    int m_dragMode = 0;
    POINT m_gridPosition{0, 0};
    POINT m_cursorPos{0, 0};
    int m_cursorMoves = 0;
    int GetDragMode() const override { return m_dragMode; }
    void SetDragMode(int mode) override { m_dragMode = mode; }
    void SetGridPosition(int column, int value) override { m_gridPosition = POINT{column, value}; }
    void MoveCursorTo(const CLayer&, POINT point) override
    {
        m_cursorPos = point;
        ++m_cursorMoves;
    }
};
