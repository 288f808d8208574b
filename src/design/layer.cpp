/*
 * Turns the bytes of one pass into a ring of design objects and keeps ring, selection, shown rows
 * and repaints in step while the pass is edited. The layer is the ring's sentinel, so a walk
 * starts at m_next and stops on meeting the layer itself. Size-changing and single-byte writes end
 * in WriteBytes; an edit then closes with FinishEdit, which refits the rows, repaints, updates the
 * end marker's tail and tells the canvas last. When the bytes change behind the layer, Reload has
 * to rebuild the ring, because the objects were made for positions in the old bytes.
 */
#include "design/layer.h"

#include <algorithm>
#include <span>

#include "design/designfactory.h"
#include "design/drawtoolsobject.h"
#include "design/groupobjects.h"
#include "design/insertedcodes.h"
#include "design/lineobjects.h"
#include "design/paintcontext.h"
#include "design/propertyeditor.h"
#include "design/shapeobject.h"
#include "design/tickobjects.h"
#include "penfile/passcodes.h"
#include "platform/dc.h"
#include "platform/strings.h"

namespace {

bool IsEndCode(std::uint8_t code)
{
    return code == PassCode::DrawToEnd || code == PassCode::DrawToEndShort || code == PassCode::SkipToEnd
        || code == PassCode::SkipToEndShort;
}

bool IsToEndKind(int kind) { return kind == DesignKind::DrawToEnd || kind == DesignKind::SkipToEnd; }

} // namespace

CLayer::CLayer(std::vector<std::uint8_t>& bytes, ILayerCanvas& canvas)
    : CDesignObject(this, -1), m_bytes(bytes), m_canvas(canvas)
{
    // An empty ring points at itself; this must stand before Decode, which links the first object
    // after the layer.
    m_next = m_prev = this;
    m_answersSettings = true;
    Decode();
}

CLayer::~CLayer()
{
    DeleteObjects();
}

// Every complete code becomes an object, consecutive settings one Draw Tools object. A byte that
// is no pass code, and a last code whose operands are missing, make nothing and stay in the pass
// untouched: edits insert before them, so they never join a code. An unassigned byte ends a run
// of settings, so that every run stays contiguous.
void CLayer::Decode()
{
    // Starting at the layer, whose kind is not Draw Tools, makes the first setting create an
    // object instead of joining one.
    CDesignObject* last = this;
    ForEachCode(std::span<const std::uint8_t>(m_bytes), [&](const PassCodeAt& at) {
        const int pos = static_cast<int>(at.pos);
        if (at.complete) {
            if (IsSettingCode(at.code) && last->GetKind() == DesignKind::DrawTools && last->GetEndPosition() == pos) {
                static_cast<CDrawToolsObject*>(last)->AddSetting(pos);
            } else if (std::unique_ptr<CDesignObject> object = CreateDesignObject(at.code, this, pos)) {
                // The ring takes over ownership here; DeleteObjects frees what is still linked.
                object.release()->LinkAfter(last);
                last = last->m_next;
                if (at.code == PassCode::Loop) {
                    if (m_endMarker == nullptr)
                        m_endMarker = last;
                } else if (IsEndCode(at.code)) {
                    // The first to-end code replaces a Loop, and later ones change nothing: Loop,
                    // Draw to End, Skip to End leaves Draw to End as the marker.
                    if (m_endMarker == nullptr || m_endMarker->GetKind() == DesignKind::Loop)
                        m_endMarker = last;
                }
            }
        }
    });
    m_top = m_ownTop;
    m_bottom = m_ownBottom;
    NeededRows(m_top, m_bottom);
    if (m_canvas.ShowsLayers()) {
        // Outlines wait until the whole ring is linked, since a group's Begin needs the points
        // that follow it.
        for (CDesignObject* o = m_next; o != this; o = o->m_next)
            o->RebuildShape();
        Select(this);
    } else {
        m_selection = this;   // a layer nobody sees needs no selection rectangle or status text
    }
}

// Only raises the values passed in, then caps them. An object reaching from 6 down to -5 needs 7
// rows above and 6 below, because the row of value 0 counts on both sides.
void CLayer::NeededRows(int& top, int& bottom) const
{
    for (const CDesignObject* o = m_next; o != this; o = o->m_next) {
        int extent[2];
        o->GetExtent(extent);
        top = std::max(top, extent[0] + 1);
        bottom = std::max(bottom, 1 - extent[1]);
    }
    top = std::min(top, kMaxRows);
    bottom = std::min(bottom, kMaxRows);
}

// Starts from the rows asked for, not those shown, so rows raised for an object disappear again
// once it no longer reaches them.
bool CLayer::FitRows()
{
    int top = m_ownTop;
    int bottom = m_ownBottom;
    NeededRows(top, bottom);
    if (top == m_top && bottom == m_bottom)
        return false;
    const int topDelta = top - m_top;
    const int bottomDelta = bottom - m_bottom;
    // Each count is stored before its own notice, so during the top notice GetBottom still answers
    // the old value.
    m_top = top;
    if (topDelta != 0)
        m_canvas.ItemHeightChanged(*this, true, topDelta);
    m_bottom = bottom;
    if (bottomDelta != 0)
        m_canvas.ItemHeightChanged(*this, false, bottomDelta);
    // The selection rectangle is clipped to the row's bounds, so it is computed afresh for the new
    // rows.
    Select(m_selection);
    return true;
}

int CLayer::GetKind() const { return DesignKind::Layer; }
int CLayer::GetNameId() const { return Ids::IDS_LAYER; }

RECT CLayer::GetBounds(int) const
{
    return RECT{3, 3, GetLength() * kUnitPixels + 12, (m_top + m_bottom) * kUnitPixels + 12};
}

void CLayer::Describe(std::string& text) const { AppendValue(text, ", len: ", GetLength()); }

int CLayer::GetLength() const
{
    int length = 0;
    for (const CDesignObject* o = m_next; o != this; o = o->m_next)
        length += o->GetLength();
    return length;
}

int CLayer::GetPenWidth() const { return m_canvas.GetLineWidth(); }
COLORREF CLayer::GetPenColor() const { return m_canvas.GetLineColor(); }
COLORREF CLayer::GetBrushColor() const { return m_canvas.GetLineColor(); }

std::vector<CDesignObject*> CLayer::GetObjects() const
{
    std::vector<CDesignObject*> objects;
    for (CDesignObject* o = m_next; o != this; o = o->m_next)
        objects.push_back(o);
    return objects;
}

// Applies the same precedence as Decode: the first Loop is only provisional, and the first to-end
// object wins and ends the search.
void CLayer::FindEndMarker()
{
    m_endMarker = nullptr;
    for (CDesignObject* o = m_next; o != this; o = o->m_next) {
        const int kind = o->GetKind();
        if (kind == DesignKind::Loop && m_endMarker == nullptr)
            m_endMarker = o;
        else if (IsToEndKind(kind)) {
            m_endMarker = o;
            return;
        }
    }
}

// Shrinking passes even when the pass is already over the limit. With a limit of 100, 98 bytes and
// a reserve of 1, growing by 1 fits (100) and growing by 2 does not (101).
bool CLayer::CanGrowBy(int n) const
{
    if (n <= 0)
        return true;
    const std::uint8_t code = m_endMarker != nullptr ? m_endMarker->GetCode() : 0;
    const int reserve = code == PassCode::DrawToEnd || code == PassCode::SkipToEnd ? 1 : 0;
    return m_bytes.size() + static_cast<std::size_t>(n + reserve) <= m_byteLimit;
}

int CLayer::BytesLeft() const
{
    const std::uint8_t code = m_endMarker != nullptr ? m_endMarker->GetCode() : 0;
    const int reserve = code == PassCode::DrawToEnd || code == PassCode::SkipToEnd ? 1 : 0;
    // Both sizes are made signed before subtracting, so a pass longer than the limit gives 0 and
    // not a huge unsigned number.
    return std::max(0, static_cast<int>(m_byteLimit) - static_cast<int>(m_bytes.size()) - reserve);
}

int CLayer::InsertedByteCount(int code)
{
    // The leading :: picks the free function; without it this method would call itself.
    return ::InsertedByteCount(code);
}

bool CLayer::HasRoomToInsert(int code) const
{
    int n = InsertedByteCount(code);
    if (n == 0)
        return false;
    // The new marker is not yet m_endMarker, so CanGrowBy cannot reserve its tail byte; it is
    // added here.
    if (code == PassCode::DrawToEnd || code == PassCode::SkipToEnd)
        ++n;
    return CanGrowBy(n);
}

void CLayer::SetByteAt(int index, std::uint8_t value)
{
    // Without this check an index past the end would be clamped by WriteBytes and the value
    // appended to the pass.
    if (index >= 0 && static_cast<std::size_t>(index) < m_bytes.size())
        WriteBytes(index, 1, std::span(&value, 1));
}

void CLayer::InsertBytes(int index, const std::vector<std::uint8_t>& bytes)
{
    WriteBytes(index, 0, bytes);
}

void CLayer::EraseBytes(int index, int count)
{
    WriteBytes(index, count, {});
}

// Replaces a clamped range: in a 5-byte pass, index 4 with count 3 covers only the last byte.
// Equal lengths are overwritten in place; otherwise the range is erased and the new bytes
// inserted. Object positions are not adjusted here.
void CLayer::WriteBytes(int index, int count, std::span<const std::uint8_t> bytes)
{
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(index, 0)), m_bytes.size());
    const std::size_t to = std::min(from + static_cast<std::size_t>(std::max(count, 0)), m_bytes.size());
    const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(from);
    if (to - from == bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), first);
        return;
    }
    m_bytes.erase(first, m_bytes.begin() + static_cast<std::ptrdiff_t>(to));
    // The insert position is worked out again because erase invalidates first.
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin(), bytes.end());
}

// A removed object must not stay behind as the selection or the end marker.
void CLayer::Forget(CDesignObject* object)
{
    if (m_selection == object)
        m_selection = this;
    if (m_endMarker == object)
        m_endMarker = nullptr;
}

// Counts from the rows shown, not from own. With own 4 but 7 shown for an object, a delta of -1
// asks for 6, FitRows still arrives at 7, and own goes back to 4; a delta of +1 gives 8.
bool CLayer::ChangeRows(int& own, int delta, bool atTop)
{
    const int n = (atTop ? m_top : m_bottom) + delta;
    if (n < kMinRows || n > kMaxRows)
        return false;
    // Rows an object reaches into stay shown: a step that would hide them changes nothing.
    const int kept = own;
    // own refers to m_ownTop or m_ownBottom, which FitRows reads, so it has to be set before the
    // call.
    own = n;
    if (!FitRows()) {
        own = kept;
        return false;
    }
    return true;
}

bool CLayer::ChangeTop(int delta) { return ChangeRows(m_ownTop, delta, true); }
bool CLayer::ChangeBottom(int delta) { return ChangeRows(m_ownBottom, delta, false); }

// Changes the layer's length through the gap after its last object, and returns the change made, 0
// when LimitGapChange grants none.
int CLayer::ResizeBy(int delta, bool)
{
    if (delta == 0)
        return 0;
    CDesignObject* last = m_prev;
    const int r = last->LimitGapChange(delta, true);
    if (r == 0)
        return 0;
    // Saved first, because Select overwrites m_selRect.
    const RECT old = m_selRect;
    last->ChangeGap(r, true);
    Select(this);

    RECT strip{std::min(old.right, m_selRect.right), old.top, std::max(old.right, m_selRect.right), old.bottom};
    // A marker drawing to the end moves with the end, and an Angle Tick '>' reaches back from it.
    int widen = 0;
    for (CDesignObject* o = m_prev; o != this; o = o->m_prev) {
        if (IsToEndKind(o->GetKind())) {
            widen = kUnitPixels;
            // Only ticks behind the marker are looked at; the widest of them sets how far left the
            // strip grows.
            for (CDesignObject* t = m_prev; t != o; t = t->m_prev)
                if (t->GetKind() == DesignKind::AngleTickRight)
                    widen = std::max(widen, t->GetBounds(t->GetX()).Width());
            break;
        }
    }
    strip.left -= widen;
    FinishEdit(strip);
    return r;
}

// The right edge is tested first, so a corner resizes the length and not the rows. The left edge
// is no handle.
int CLayer::HitTest(const RECT& bounds, POINT point) const
{
    if (!(point.y > bounds.top - 2 && point.y < bounds.bottom + 2))
        return HitPart::None;
    if (NearEdge(point.x, bounds.right))
        return HitPart::RightEdge;
    if (NearEdge(point.y, bounds.top))
        return HitPart::TopEdge;
    if (NearEdge(point.y, bounds.bottom))
        return HitPart::BottomEdge;
    return HitPart::None;
}

void CLayer::Select(CDesignObject* object)
{
    m_selection = object;
    m_selRect = object->GetBounds(object == this ? 0 : object->GetX());
    // An object is shown only where the layer reaches, and so is the frame around it.
    if (object != this) {
        const RECT row = GetBounds(0);
        const RECT shown{std::max(m_selRect.left, row.left), std::max(m_selRect.top, row.top),
                         std::min(m_selRect.right, row.right), std::min(m_selRect.bottom, row.bottom)};
        // An object wholly outside the row keeps its unclipped rectangle rather than getting an
        // empty one.
        if (!shown.IsEmpty())
            m_selRect = shown;
    }
    m_statusText = StatusTextOf(*object);
}

void CLayer::SelectAndRepaint(CDesignObject* object)
{
    CRegion old;
    // The old frame has to be taken before Select moves the rectangle; the union then erases it
    // and draws the new one in a single repaint.
    SelectionFrameRegion(old);
    Select(object);
    CRegion now;
    SelectionFrameRegion(now);
    m_canvas.InvalidateLayerRgn(*this, old.United(now));
}

namespace {
RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }
} // namespace

void CLayer::SelectionRegion(CRegion& region) const { region = CRegion(Grown(m_selRect, 3)); }

void CLayer::SelectionFrameRegion(CRegion& region) const
{
    region = CRegion(Grown(m_selRect, 3));
    // With an empty selection rectangle nothing is cut out, and the region is a solid block.
    if (!m_selRect.IsEmpty())
        region = region.Subtracted(CRegion(m_selRect));
}

RECT CLayer::RowRect() const
{
    RECT row = GetBounds(0);
    // Reaches far past the layer's own end, so that what a longer layer had drawn there is
    // repainted too.
    row.right = 32000;
    return row;
}

void CLayer::RepaintRow()
{
    m_canvas.InvalidateLayerRect(*this, RowRect());
}

void CLayer::Changed()
{
    FinishEdit(RowRect());
}

void CLayer::FinishEdit(const RECT& dirty)
{
    // FitRows runs before the rectangle is chosen: changed rows shift the drawing vertically, so
    // the whole row replaces dirty.
    m_canvas.InvalidateLayerRect(*this, FitRows() ? RowRect() : dirty);
    m_canvas.UpdateHorizontalExtent();
    // Done before LayerChanged, so that the canvas is notified with the tail already updated. A
    // Loop is left out.
    if (m_endMarker != nullptr && m_endMarker->GetKind() != DesignKind::Loop)
        m_endMarker->UpdateTailLength();
    m_canvas.LayerChanged(*this);
}

void CLayer::Reload(bool freshRows)
{
    // The selection is remembered as an index, since its object is about to be deleted: the third
    // object gives 2, and the layer itself leaves -1.
    int selected = -1;
    for (CDesignObject* o = m_next; m_selection != this && o != this; o = o->m_next) {
        ++selected;
        if (o == m_selection)
            break;
    }
    DeleteObjects();
    // Must precede Decode, which starts from these rows.
    if (freshRows)
        m_ownTop = m_ownBottom = kMinRows;
    Decode();
    CDesignObject* o = m_next;
    for (int i = 0; i < selected && o != this; ++i)
        o = o->m_next;
    // If the new ring is too short, or a Skip now stands at that place, the layer stays selected
    // as Decode left it.
    if (selected >= 0 && o != this && o->GetKind() != DesignKind::Skip) {
        if (m_canvas.ShowsLayers())
            Select(o);
        else
            m_selection = o;
    }
    RepaintRow();
    m_canvas.UpdateHorizontalExtent();
}

void CLayer::DeleteObjects()
{
    CDesignObject* o = m_next;
    while (o != this) {
        // Read before the delete, after which o can no longer be followed.
        CDesignObject* next = o->m_next;
        delete o;
        o = next;
    }
    m_next = m_prev = this;
    m_selection = this;
    m_endMarker = nullptr;
    RingChanged();
}

// Carries x along as the sum of the lengths so far: objects of length 3, 5 and 2 are painted at 0,
// 3 and 8.
void CLayer::PaintObjects(LayerPaintContext& context) const
{
    CDC& dc = context.GetDC();
    COLORREF current = m_canvas.GetLineColor();
    HGDIOBJ brush = dc.CreateSolidBrush(current);
    const HGDIOBJ previous = dc.SelectObject(brush);
    int x = 0;
    for (const CDesignObject* o = m_next; o != this; o = o->GetNext()) {
        if (o->GetKind() == DesignKind::DrawTools && o->GetPenColor() != current) {
            current = o->GetPenColor();
            const HGDIOBJ replacement = dc.CreateSolidBrush(current);
            // The new brush is selected before the old one is deleted, because GDI must not delete
            // a brush still selected into a DC.
            dc.SelectObject(replacement);
            dc.DeleteObject(brush);
            brush = replacement;
        }
        o->Paint(context, x);
        x += o->GetLength();
    }
    dc.SelectObject(previous);
    dc.DeleteObject(brush);
}

void CLayer::PaintSelectionFrame(LayerPaintContext& context, COLORREF color) const
{
    CRegion frame;
    SelectionFrameRegion(frame);
    // The frame is in layer pixels and is moved down to where the item stands in the context.
    context.GetDC().FillRgn(frame.Translated(0, context.GetItemTop()), color);
}

void CLayer::EditLayerProperties(bool showSkips)
{
    if (IPropertyEditor* editor = m_canvas.GetPropertyEditor())
        editor->EditLayer(*this, showSkips);
}

void CLayer::ApplyLayerProperties(int selIndex, int length, int top, int bottom)
{
    if (selIndex >= 0) {
        int k = 0;
        for (CDesignObject* o = m_next; o != this; o = o->m_next) {
            if (o->GetKind() == DesignKind::Skip)
                continue;
            // Skips do not advance k: in Skip, Line, Skip, Tick the index 1 means the Tick. An
            // index past the last object leaves the selection alone.
            if (k++ == selIndex) {
                SelectAndRepaint(o);
                break;
            }
        }
    }
    m_ownTop = std::clamp(top, kMinRows, kMaxRows);
    m_ownBottom = std::clamp(bottom, kMinRows, kMaxRows);
    FitRows();
    const int delta = length - GetLength();
    if (delta != 0)
        ResizeBy(delta);
}
