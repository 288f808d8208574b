/*
 * Gives a layer's line objects their shape, bounds and painting. Draw and Draw to End build a
 * region at x 0 in RebuildShape, while Skip to End and Loop keep no shape here and draw themselves
 * with lines from the bounds or the layer's rows. The layer supplies the pass bytes and the rows,
 * so these objects must not outlive it.
 */
#include "design/lineobjects.h"

#include "design/layer.h"
#include "design/paintcontext.h"
#include "penfile/passcodes.h"
#include "platform/dc.h"
#include "platform/strings.h"

int CDrawToEndObject::GetKind() const { return DesignKind::DrawToEnd; }
int CDrawToEndObject::GetNameId() const { return Ids::IDS_DRAW_TO_END; }
// The short form carries a second byte, so the size follows the code found at m_pos and can change
// while the kind stays the same.
int CDrawToEndObject::GetByteCount() const { return m_layer->ByteAt(m_pos) == PassCode::DrawToEndShort ? 2 : 1; }

void CDrawToEndObject::RebuildShape()
{
    const int w = GetPenWidth();
    const RECT b = CellBlock(0, -HalfPen(w), 1, w);
    // The tip lies on the right edge at half the pen's height, so the arrow grows with the pen
    // width.
    const POINT arrow[] = {{b.left, b.top - 1}, {b.right, b.top + (b.bottom - b.top) / 2 - 1}, {b.left, b.bottom}};
    m_shape = CRegion::FromPolygon(arrow);
}

int CDrawObject::GetKind() const { return DesignKind::Draw; }
int CDrawObject::GetNameId() const { return Ids::IDS_DRAW; }

void CDrawObject::RebuildShape()
{
    BeginShape();
    AddHorizontalRun(0, 0, GetLength(), GetPenWidth());
    EndShape();
}

void CDrawObject::Describe(std::string& text) const
{
    CDesignObject::Describe(text);
    AppendValue(text, ", len: ", GetLength());
}

int CDrawObject::HitTest(const RECT& bounds, POINT point) const
{
    // The edges are tried before the inside, and the left one first, so a Draw too narrow to tell
    // them apart is resized from the left.
    if (!(point.y > bounds.top && point.y < bounds.bottom))
        return HitPart::None;
    if (NearEdge(point.x, bounds.left))
        return HitPart::LeftEdge;
    if (NearEdge(point.x, bounds.right))
        return HitPart::RightEdge;
    return bounds.Contains(point) ? HitPart::Inside : HitPart::None;
}

int CSkipObject::GetKind() const { return DesignKind::Skip; }
// The right edge lies left of the left one, so no point is ever inside and a click passes over the
// gap.
RECT CSkipObject::GetBounds(int) const { return RECT{0, 0, -1, -1}; }

int CSkipToEndObject::GetKind() const { return DesignKind::SkipToEnd; }
int CSkipToEndObject::GetNameId() const { return Ids::IDS_SKIP_TO_END; }
int CSkipToEndObject::GetByteCount() const { return m_layer->ByteAt(m_pos) == PassCode::SkipToEndShort ? 2 : 1; }

RECT CSkipToEndObject::GetBounds(int x) const
{
    const int w = GetPenWidth();
    return CellBlock(x, m_layer->GetTop() - HalfPen(w), 1, w);
}

void CSkipToEndObject::Paint(LayerPaintContext& context, int x) const
{
    RECT b = GetBounds(x);
    // The bounds are in layer pixels; the item's top moves them to the layer's place on the
    // canvas.
    b.Offset(0, context.GetItemTop());
    CDC& dc = context.GetDC();
    dc.MoveTo(b.left, b.top - 1);
    dc.LineTo(b.right + 1, b.top + (b.bottom - b.top) / 2);
    dc.LineTo(b.left, b.bottom);
    dc.LineTo(b.left, b.top - 1);
}

int CLoopObject::GetKind() const { return DesignKind::Loop; }
int CLoopObject::GetNameId() const { return Ids::IDS_LOOP; }

RECT CLoopObject::GetBounds(int x) const
{
    // Three pixels wide around the line that Paint draws: 2 to 5 at x 0, with the line at 3.
    return RECT{x * kUnitPixels + 2, 3, x * kUnitPixels + 5, (m_layer->GetTop() + m_layer->GetBottom()) * kUnitPixels + 11};
}

void CLoopObject::Paint(LayerPaintContext& context, int x) const
{
    CDC& dc = context.GetDC();
    const HGDIOBJ pen = dc.CreatePen(CLayer::kLoopPenColor, CLayer::kLoopPenWidth);
    const HGDIOBJ previous = dc.SelectObject(pen);
    const int top = context.GetItemTop();
    dc.MoveTo(x * kUnitPixels + 3, top + 3);
    dc.LineTo(x * kUnitPixels + 3, top + (m_layer->GetTop() + m_layer->GetBottom()) * kUnitPixels + 11);
    // The previous pen goes back first, because a pen must not be deleted while the device context
    // has it selected.
    dc.SelectObject(previous);
    dc.DeleteObject(pen);
}
