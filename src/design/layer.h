#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "design/designobject.h"
#include "design/layercanvas.h"
#include "penfile/passcodes.h"

// The mouse-message flags the layer's mouse handlers take.
namespace MouseFlag {
inline constexpr int LeftButton = 0x0001;
inline constexpr int Shift = 0x0004;
} // namespace MouseFlag

// The design image of one pass: decodes the bytes into a ring of objects, is the ring's
// sentinel, and keeps the per-layer state of the canvas (selection, rows shown).
class CLayer : public CDesignObject {
public:
    static constexpr int kMinRows = 4;
    static constexpr int kMaxRows = 15;
    // The pen the Loop is drawn with, shared by every layer: solid, thinnest, pure red.
    static constexpr COLORREF kLoopPenColor = RGB(255, 0, 0);
    static constexpr int kLoopPenWidth = 0;

    // Decodes the pass. The bytes stay owned by the line style and must outlive the layer.
    CLayer(std::vector<std::uint8_t>& bytes, ILayerCanvas& canvas);
    ~CLayer() override;

    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override { return 1; }
    RECT GetBounds(int x) const override;
    void Describe(std::string& text) const override;
    int GetLength() const override;
    int GetPenWidth() const override;
    COLORREF GetPenColor() const override;
    COLORREF GetBrushColor() const override;
    int ResizeBy(int delta, bool moveFollowing = false) override;
    bool ChangeTop(int delta) override;
    bool ChangeBottom(int delta) override;
    int HitTest(const RECT& bounds, POINT point) const override;
    int GetEndPosition() const override { return 0; }
    bool EditProperties() override { return false; }

    int GetWidth() const { return GetLength() * kUnitPixels + 14; }
    int GetTop() const { return m_top; }
    int GetBottom() const { return m_bottom; }
    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }
    ILayerCanvas& GetCanvas() const { return m_canvas; }
    bool IsEmpty() const { return m_next == this; }
    // The objects in ring order (a copy, safe to walk while removing).
    std::vector<CDesignObject*> GetObjects() const;

    // The end marker: a Draw to End or Skip to End, else the first Loop; null without one.
    CDesignObject* GetEndMarker() const { return m_endMarker; }
    void SetEndMarker(CDesignObject* marker) { m_endMarker = marker; }
    void FindEndMarker();

    // The pass-length limit. Growing edits are refused unless the grown pass still fits, with
    // one byte kept free for the tail length of a short end marker.
    bool CanGrowBy(int n) const;
    // A trial copy of a pass may be allowed more, to learn whether the limit is what cuts an
    // edit short.
    void SetByteLimit(std::size_t limit) { m_byteLimit = limit; }
    std::size_t GetByteLimit() const { return m_byteLimit; }
    // Bytes InsertAfter(code) adds; a Begin counts with its first point, as the editor adds both.
    static int InsertedByteCount(int code);
    // Whether InsertAfter(code) fits (an end marker counts with its tail-length byte).
    bool HasRoomToInsert(int code) const;

    // Bounds-checked access to the pass bytes: 0 and no write outside the pass.
    std::uint8_t ByteAt(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_bytes.size() ? m_bytes[static_cast<std::size_t>(index)] : 0;
    }
    void SetByteAt(int index, std::uint8_t value);

    // Selection, status text and the repaint notices.
    CDesignObject* GetSelection() const { return m_selection; }
    const RECT& GetSelRect() const { return m_selRect; }
    const std::string& GetStatusText() const { return m_statusText; }
    POINT m_dragAnchor;
    void Select(CDesignObject* object);
    void SelectAndRepaint(CDesignObject* object);
    void SelectionRegion(CRegion& region) const;
    void SelectionFrameRegion(CRegion& region) const;
    void RepaintRow();
    // The ending step of every edit that changed bytes: repaint, extent, tail length, notice.
    void Changed();
    // Decodes the pass again after its bytes changed behind the layer (undo, redo). The selection
    // stays on the object at the same place in the ring when there still is one, else the
    // layer is selected; no change notice is sent, the bytes are not the layer's doing.
    // The rows shown stay unless freshRows: then they are the pass's own, as a new layer's.
    void Reload(bool freshRows = false);

    // Paints every object with the brush of the pen colour in effect, switched at Draw Tools.
    void PaintObjects(LayerPaintContext& context) const;
    // Fills the 3-pixel frame around the selection rectangle.
    void PaintSelectionFrame(LayerPaintContext& context, COLORREF color) const;

    // The edit commands of a design window, on this layer and its selection. Each ends with the
    // zero-length Skip repair and Changed, as the commands do.
    // Whether New Object may add an object of kind after the selection: the group and
    // end-marker rules, and room in the pass for all the insert would add.
    bool CanInsert(int kind) const;
    // The group and end-marker rules of CanInsert alone, without the room in the pass.
    bool InsertAllowed(int kind) const;
    // Bytes the pass has left for a growing edit (the end marker's tail byte kept).
    int BytesLeft() const;
    // Adds an object of code (a Begin with its first point, spaced from a mark before it) after
    // the selection and selects it. Null, with nothing changed, when CanInsert says no.
    CDesignObject* InsertObject(int code);
    // Deletes the selected object with the objects of its group, keeping every later object's
    // x; false when the layer itself is selected (nothing done).
    bool DeleteSelection();
    // Selects the next (or previous) object that is not a Skip; the layer counts as one.
    void SelectNeighbour(bool next);
    // The property dialog of the selection (the Layer Property dialog for the layer itself).
    void EditSelection(bool showSkips);
    // Mouse editing, in layer pixels. flags are MouseFlag bits. Without the left button: hover
    // (the handle under the pointer becomes the canvas's drag mode and cursor; true when the
    // pointer is over the grid, not a handle). With it: one drag step of the selection's handle
    // by whole grid units, the pointer put back on the anchor; answers false.
    bool HandleMouseMove(int flags, int x, int y, bool isCurrent);
    // A press: on a handle it anchors the drag, elsewhere it selects what lies under the point.
    void HandleClick(int flags, int x, int y);
    // The end of every drag step that changed bytes: outlines, repaint, tail length, notice.
    void ApplyDragChange(bool horizontal, bool moveFollowing, int oldX);
    // The zero-length Skip repair: surplus ones go, missing separators are added. False when a
    // separator did not fit into the pass.
    bool FixZeroSkips();

    // Layer Property dialog: through the editor's hook; then the dialog's values are applied.
    void EditLayerProperties(bool showSkips);
    // selIndex counts the objects that are not Skips (-1 = none).
    void ApplyLayerProperties(int selIndex, int length, int top, int bottom);

private:
    friend class CDesignObject;
    bool HoverAt(POINT point, bool isCurrent);
    void DragStep(POINT point, bool shift);
    friend class CDrawToolsObject;
    void Decode();
    // The steps of InsertObject before its Changed; false when one of them was refused.
    bool RunInsert(int code, CDesignObject*& inserted);
    // Whether RunInsert(code) would go through, tried on a copy of the bytes.
    bool InsertFits(int code) const;
    // Adds units of gap after object, in the Skips there and in new ones.
    void WidenGapAfter(CDesignObject* object, int units);
    void Forget(CDesignObject* object);
    unsigned GetRingVersion() const { return m_ringVersion; }
    void RingChanged() { ++m_ringVersion; }
    void InsertBytes(int index, const std::vector<std::uint8_t>& bytes);
    void EraseBytes(int index, int count);
    // Every write to the pass goes through here: count bytes at index become bytes, both
    // clamped to the pass.
    void WriteBytes(int index, int count, std::span<const std::uint8_t> bytes);
    // The end of an edit that repaints dirty (layer pixels).
    void FinishEdit(const RECT& dirty);
    void DeleteObjects();
    // The whole row of the layer, to the right end of any extent.
    RECT RowRect() const;
    // own: the rows asked for at that edge; refused when nothing shown would change.
    bool ChangeRows(int& own, int delta, bool atTop);
    // Raises top and bottom to the rows the objects reach into (at most kMaxRows).
    void NeededRows(int& top, int& bottom) const;
    // The rows shown become those asked for, or more where objects reach further, at once
    // after every edit; true when they changed.
    bool FitRows();

    std::vector<std::uint8_t>& m_bytes;
    std::string m_statusText;
    ILayerCanvas& m_canvas;
    CDesignObject* m_selection = nullptr;
    CDesignObject* m_endMarker = nullptr;
    RECT m_selRect;
    // Rows shown, and the rows asked for with ChangeTop, ChangeBottom or the Layer Property
    // dialog: the shown ones are never fewer than the objects reach into.
    int m_top = kMinRows;
    int m_bottom = kMinRows;
    int m_ownTop = kMinRows;
    int m_ownBottom = kMinRows;
    unsigned m_ringVersion = 0;
    std::size_t m_byteLimit = kMaxPassBytes;
};
