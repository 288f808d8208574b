/*
 * Builds an object's outline as rectangles in the shared Cells() builder, and answers for bounds,
 * placement, painting and edge hits from the finished m_shape. AddLine splits a segment into runs,
 * the run methods widen them by the pen, and AddCells turns each block into pixels. Because
 * Cells() is one static builder, a second outline must not begin before EndShape has taken the
 * first.
 */
#include "design/shapeobject.h"

#include <algorithm>
#include <cstdlib>

#include "design/layer.h"
#include "design/paintcontext.h"

RECT CellBlock(int c, int r, int w, int h)
{
    return RECT{c * kUnitPixels + kGridMargin, r * kUnitPixels + kGridMargin, (c + w) * kUnitPixels + kGridMargin,
                (r + h) * kUnitPixels + kGridMargin};
}

namespace {

// Rounds a / b to the nearest whole number, halves away from zero; b > 0.
int RoundDiv(int a, int b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

} // namespace

CRegionBuilder& CShapeObject::Cells()
{
    static CRegionBuilder cells;
    return cells;
}

RECT CShapeObject::GetBounds(int x) const
{
    CRegion placed;
    GetShapeAt(placed, x, m_layer->GetTop());
    if (placed.IsEmpty())
        return RECT{0, 0, -1, -1};
    RECT box = placed.BoundingRect();
    --box.left;
    --box.top;
    return box;
}

void CShapeObject::GetShapeAt(CRegion& region, int x, int top) const
{
    region = m_shape.Translated(x * kUnitPixels, top * kUnitPixels);
}

void CShapeObject::Paint(LayerPaintContext& context, int x) const
{
    context.PaintShapeAt(m_shape, x, m_layer->GetTop());
}

void CShapeObject::AddCells(int c, int r, int w, int h, CRegionBuilder* extra, bool down)
{
    if (w <= 0 || h <= 0)
        return;
    Cells().Add(CellBlock(c, r, w, h));
    if (extra != nullptr)
        extra->Add(down ? CellBlock(c, r + h, w, 1000) : CellBlock(c, r - 1000, w, 1000));
}

void CShapeObject::AddHorizontalRun(int c, int r, int len, int w, CRegionBuilder* extra, bool down)
{
    const int half = HalfPen(w);
    // A pen of 1 covers just the len points; a wider one adds w cells, so len 3 with w 2 spans 5.
    AddCells(c - half, r - half, w == 1 ? len : len + w, w, extra, down);
}

void CShapeObject::AddVerticalRun(int c, int r, int len, int w, CRegionBuilder* extra, bool down)
{
    int start = r;
    // A negative len runs upwards from r and includes r: r = 5 with len = -3 becomes start = 3,
    // rows 3 to 5.
    if (len < 0) {
        start = r + len + 1;
        len = -len;
    }
    const int half = HalfPen(w);
    AddCells(c - half, start - half, w, w == 1 ? len : len + w, extra, down);
}

// A digital line of max(|dx|, |dy|) points without its end point: the major axis advances one
// unit per point, the minor axis follows the rounded ideal line.
void CShapeObject::AddLine(int c, int v, int dx, int dy, int w, CRegionBuilder* extra, bool down)
{
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0)
        return;
    const auto column = [&](int i) { return c + RoundDiv(i * dx, n); };
    const auto row = [&](int i) { return -v + RoundDiv(-i * dy, n); };
    // Each point's minor coordinate is worked out once: a run ends where the next one differs.
    if (std::abs(dy) > std::abs(dx)) {
        // q counts upwards while rows count downwards, so a rising line passes a negative length
        // and its run extends up from row -q.
        int q = v;
        int i = 0;
        int col = column(0);
        while (i < n) {
            int k = 1;
            int next = col;
            while (i + k < n && (next = column(i + k)) == col)
                ++k;
            AddVerticalRun(col, -q, dy > 0 ? -k : k, w, extra, down);
            q = dy > 0 ? q + k : q - k;
            i += k;
            col = next;
        }
    } else {
        // For c = 0, v = 0, dx = 4, dy = 2 the rows are 0, -1, -1, -2, giving runs of 1, 2 and 1
        // cells.
        int start = c;
        int i = 0;
        int r = row(0);
        while (i < n) {
            int k = 1;
            int next = r;
            while (i + k < n && (next = row(i + k)) == r)
                ++k;
            AddHorizontalRun(start, r, k, w, extra, down);
            start += k;
            i += k;
            r = next;
        }
    }
}

int EdgeHitTest(const RECT& bounds, POINT point)
{
    if (!(point.x > bounds.left && point.x < bounds.right))
        return HitPart::None;
    // The edges are tested before the interior, and the top one first, so it wins when both are
    // near the point.
    if (NearEdge(point.y, bounds.top))
        return HitPart::TopEdge;
    if (NearEdge(point.y, bounds.bottom))
        return HitPart::BottomEdge;
    return bounds.Contains(point) ? HitPart::Inside : HitPart::None;
}
