/*
 * Builds, paints and edits polygons and polylines, each a Begin object followed by its points. The
 * Begin walks the points after it, adds up their steps and makes one outline for the whole group,
 * plus a fill for a polygon with a brush. Points build no shape and lead shape queries back to the
 * Begin. Vertical values count upwards from the layer's top line while rows count downwards, hence
 * the minus signs. The edits here only write bytes, so the stored shapes follow once RebuildShape
 * runs.
 */
#include "design/groupobjects.h"

#include "design/layer.h"
#include "design/paintcontext.h"
#include "platform/dc.h"
#include "platform/strings.h"

namespace {

// Both edges of a polygon point must stay in this range, so edits test the top and the derived
// bottom.
bool InRange(int v) { return v >= -15 && v <= 15; }

// Places the group's outline from one of its points: back over the steps to the Begin.
void GroupShapeAt(const CDesignObject& point, CRegion& region, int x, int top)
{
    // A point stands at the end of its step. With the Begin at column 10 and steps of 3 and 4, the
    // second point starts at 13 and stands at 17; taking off 4 and 3 leads back to 10.
    int beginX = x + point.GetLength();
    const CDesignObject* o = &point;
    for (; o->IsContinuation(); o = o->GetPrev())
        beginX -= o->GetLength();
    o->GetShapeAt(region, beginX, top);
}

// Selects a solid brush for the lifetime of the object.
class CScopedBrush {
public:
    // m_previous is set by selecting m_brush, so the members must stay declared in this order.
    CScopedBrush(CDC& dc, COLORREF color) : m_dc(dc), m_brush(dc.CreateSolidBrush(color)), m_previous(dc.SelectObject(m_brush)) {}
    ~CScopedBrush()
    {
        // The old brush goes back first, because a GDI object must not be deleted while it is
        // selected.
        m_dc.SelectObject(m_previous);
        m_dc.DeleteObject(m_brush);
    }
    // A copy would restore and delete the same brush twice.
    CScopedBrush(const CScopedBrush&) = delete;
    CScopedBrush& operator=(const CScopedBrush&) = delete;

private:
    CDC& m_dc;
    HGDIOBJ m_brush;
    HGDIOBJ m_previous;
};

} // namespace

// Each channel jumps to the far extreme, so the dots contrast with the fill: (200, 100, 0) becomes
// (0, 255, 255).
COLORREF MarkerColor(COLORREF brush)
{
    const auto flip = [](int channel) { return channel < 128 ? 255 : 0; };
    return RGB(flip(GetRValue(brush)), flip(GetGValue(brush)), flip(GetBValue(brush)));
}

int CPolygonBeginObject::GetKind() const { return DesignKind::PolygonBegin; }
int CPolygonBeginObject::GetNameId() const { return Ids::IDS_POLYGON_BEGIN; }

RECT CPolygonBeginObject::GetBounds(int x) const
{
    // Top and bottom rows both count: top 3 with height 2 covers the values 3, 2 and 1, which is
    // three rows.
    return CellBlock(x + GetLength(), m_layer->GetTop() - GetTopValue(), 1, GetHeightValue() + 1);
}

// The outline of the whole group: left edge, top and bottom edges point to point, right edge.
// The fill is what lies between the two edges, below the top one and above the bottom one.
void CPolygonBeginObject::RebuildShape()
{
    const int w = GetPenWidth();
    const COLORREF brush = GetBrushColor();
    const bool filled = brush != kNoColor;
    BeginShape();
    m_fillShape = CRegion();
    m_hasFill = false;
    static CRegionBuilder below;
    static CRegionBuilder above;
    // The builders are static and still hold the cells of the polygon built before.
    below.Clear();
    above.Clear();

    int t = GetTopValue();
    int h = GetHeightValue();
    // Shapes are built relative to the Begin's column and the layer's top line, and are moved into
    // place when used.
    if (h > 0)
        AddVerticalRun(0, -t, h, w);
    int c = 0;
    for (const CDesignObject* o = m_next; o->GetKind() == DesignKind::PolygonTick; o = o->GetNext()) {
        const int s = o->GetByte(1);
        const int t2 = o->GetSignedByte(2);
        const int h2 = o->GetSignedByte(3);
        // From top 4, height 2 to top 6, height 5 the upper edge rises by 2, while the lower edge
        // goes from 2 to 1, a change of -1.
        AddLine(c, t, s, t2 - t, w, filled ? &below : nullptr, true);
        AddLine(c, t - h, s, (t2 - h2) - (t - h), w, filled ? &above : nullptr, false);
        c += s;
        t = t2;
        h = h2;
    }
    // With h + 1 rows the right edge includes the bottom cell, and a polygon of height 0 still
    // gets one row.
    AddVerticalRun(c, -t, h + 1, w);
    if (!filled) {
        EndShape();
        return;
    }
    static CRegionBuilder between;
    between.IntersectionOf(below, above);
    if (GetPenColor() == brush) {
        Cells().AddAll(between);   // in one colour the fill is part of the outline
        EndShape();
        return;
    }
    // The outline's cells are taken out, so fill and outline do not overlap and can be painted in
    // their own colours.
    CRegion fill = between.ToRegionWithout(Cells());
    EndShape();
    if (!fill.IsEmpty()) {
        m_fillShape = fill;
        m_hasFill = true;
    }
}

void CPolygonBeginObject::GetShapeAt(CRegion& region, int x, int top) const
{
    CShapeObject::GetShapeAt(region, x, top);
    // Adding the fill makes the region cover the polygon's interior as well as its outline.
    if (m_hasFill)
        region += m_fillShape.Translated(x * kUnitPixels, top * kUnitPixels);
}

void CPolygonBeginObject::Describe(std::string& text) const
{
    AppendValue(text, ", x: ", GetX() + GetLength());
    AppendValue(text, ", top: ", GetTopValue());
    AppendValue(text, ", bottom: ", GetTopValue() - GetHeightValue());
}

void CPolygonBeginObject::Paint(LayerPaintContext& context, int x) const
{
    CDC& dc = context.GetDC();
    const int top = m_layer->GetTop();
    if (m_hasFill) {
        // The block limits the fill brush to the fill; the previous brush is back before the
        // outline is painted.
        CScopedBrush fill(dc, GetBrushColor());
        context.PaintShapeAt(m_fillShape, x, top);
    }
    context.PaintShapeAt(m_shape, x, top);

    CScopedBrush marker(dc, MarkerColor(GetBrushColor()));
    const auto dots = [&](const CDesignObject& point, int px) {
        // Begin and tick keep top and height in the same bytes, so one helper serves both.
        const int t = point.GetSignedByte(2);
        const int h = point.GetSignedByte(3);
        context.PaintDot(px, top - t);
        // At height 0 the second dot would fall on the first.
        if (h > 0)
            context.PaintDot(px, top - t + h);
    };
    dots(*this, x);
    for (const CDesignObject* o = m_next; o->GetKind() == DesignKind::PolygonTick; o = o->GetNext()) {
        x += o->GetLength();
        dots(*o, x);
    }
}

// A positive delta moves down, and the height stays, so the bottom moves too. Top -10 with height
// 4 and delta 2 would put the bottom at -16 and is refused.
bool CPolygonBeginObject::MoveVertically(int delta)
{
    const int t = GetTopValue() - delta;
    if (!InRange(t) || !InRange(t - GetHeightValue()))
        return false;
    SetByte(2, static_cast<std::uint8_t>(t));
    return true;
}

// Here a positive delta moves up. The height grows by the same amount, which keeps the bottom in
// place: top 3, height 2 and delta 1 give 4 and 3, with the bottom still at 1.
bool CPolygonBeginObject::ChangeTop(int delta)
{
    const int t = GetTopValue() + delta;
    const int h = GetHeightValue() + delta;
    if (!InRange(t) || h < 0 || !InRange(t - h))
        return false;
    SetByte(2, static_cast<std::uint8_t>(t));
    SetByte(3, static_cast<std::uint8_t>(h));
    return true;
}

// A positive delta lowers the bottom edge; the top stays, and the height may shrink to 0 but not
// below.
bool CPolygonBeginObject::ChangeBottom(int delta)
{
    const int h = GetHeightValue() + delta;
    if (h < 0 || !InRange(GetTopValue() - h))
        return false;
    SetByte(3, static_cast<std::uint8_t>(h));
    return true;
}

int CPolygonBeginObject::HitTest(const RECT& bounds, POINT point) const { return EdgeHitTest(bounds, point); }

// Covers this point's own edges only, not the whole group.
void CPolygonBeginObject::GetExtent(int out[2]) const
{
    out[0] = GetTopValue();
    out[1] = GetTopValue() - GetHeightValue();
}

int CPolygonTickObject::GetKind() const { return DesignKind::PolygonTick; }
int CPolygonTickObject::GetNameId() const { return Ids::IDS_POLYGON_TICK; }

// The Begin builds the outline of the whole group.
void CPolygonTickObject::RebuildShape() {}

void CPolygonTickObject::GetShapeAt(CRegion& region, int x, int top) const { GroupShapeAt(*this, region, x, top); }

int CPolylineBeginObject::GetKind() const { return DesignKind::PolylineBegin; }
int CPolylineBeginObject::GetNameId() const { return Ids::IDS_POLYLINE_BEGIN; }

RECT CPolylineBeginObject::GetBounds(int x) const
{
    return CellBlock(x + GetLength(), m_layer->GetTop() - GetYValue(), 1, 1);
}

// The line runs from point to point by the same summed steps as a polygon edge. Without points no
// line is added, and Paint shows just the Begin's dot.
void CPolylineBeginObject::RebuildShape()
{
    const int w = GetPenWidth();
    BeginShape();
    int c = 0;
    int y = GetYValue();
    for (const CDesignObject* o = m_next; o->GetKind() == DesignKind::PolylinePoint; o = o->GetNext()) {
        const int s = o->GetByte(1);
        const int y2 = o->GetSignedByte(2);
        AddLine(c, y, s, y2 - y, w);
        c += s;
        y = y2;
    }
    EndShape();
}

void CPolylineBeginObject::Describe(std::string& text) const
{
    AppendValue(text, ", x: ", GetX() + GetLength());
    AppendValue(text, ", y: ", GetYValue());
}

void CPolylineBeginObject::Paint(LayerPaintContext& context, int x) const
{
    const int top = m_layer->GetTop();
    context.PaintShapeAt(m_shape, x, top);
    CScopedBrush marker(context.GetDC(), MarkerColor(GetBrushColor()));
    context.PaintDot(x, top - GetYValue());
    for (const CDesignObject* o = m_next; o->GetKind() == DesignKind::PolylinePoint; o = o->GetNext()) {
        // The step is added first because a point's dot belongs at the end of its step.
        x += o->GetLength();
        context.PaintDot(x, top - o->GetSignedByte(2));
    }
}

bool CPolylineBeginObject::MoveVertically(int delta)
{
    // As for polygons, a positive delta moves down and lowers the value; the other points keep
    // theirs.
    const int y = GetYValue() - delta;
    if (!InRange(y))
        return false;
    SetByte(2, static_cast<std::uint8_t>(y));
    return true;
}

void CPolylineBeginObject::GetExtent(int out[2]) const
{
    out[0] = GetYValue();
    out[1] = GetYValue();
}

int CPolylinePointObject::GetKind() const { return DesignKind::PolylinePoint; }
int CPolylinePointObject::GetNameId() const { return Ids::IDS_POLYLINE_POINT; }

// The Begin reads this point's bytes when it rebuilds, so a changed point shows only after the
// Begin's RebuildShape.
void CPolylinePointObject::RebuildShape() {}

void CPolylinePointObject::GetShapeAt(CRegion& region, int x, int top) const { GroupShapeAt(*this, region, x, top); }
