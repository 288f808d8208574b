/*
 * Keeps the state of a drawing context and decides whether each element reaches the backend. Pens
 * and brushes live in a slot table addressed by handle; selecting one copies its value into the
 * context, and the drawing methods use that copy. Each drawing method first drops what would leave
 * no mark, then asks the budget, and only then calls its Do... method.
 */
#include "platform/dc.h"

#include <algorithm>

namespace {

bool IsStock(HGDIOBJ h) { return h < 0 && h >= HOLLOW_BRUSH; }
bool IsStockPen(HGDIOBJ h) { return h == BLACK_PEN || h == WHITE_PEN || h == NULL_PEN; }

CDC::Pen StockPen(HGDIOBJ h)
{
    if (h == WHITE_PEN)
        return {0xFFFFFF, 1, false};
    if (h == NULL_PEN)
        return {0, 1, true};
    return {0, 1, false};
}

CDC::Brush StockBrush(HGDIOBJ h)
{
    if (h == WHITE_BRUSH)
        return {0xFFFFFF, false};
    if (h == HOLLOW_BRUSH)
        return {0, true};
    return {0, false};
}

// What an element costs beyond its first unit: a few points more (a change of pen or brush costs
// what its budget says).
constexpr int kPointsPerUnit = 4;

} // namespace

CDC::CDC() = default;

const CDC::Object* CDC::Find(HGDIOBJ handle) const
{
    if (handle <= 0 || handle > static_cast<HGDIOBJ>(m_objects.size()))
        return nullptr;
    // Handles start at 1 so that 0 can mean none: handle 1 is slot 0. A deleted slot stays in the
    // table but is not found.
    const Object& o = m_objects[static_cast<std::size_t>(handle - 1)];
    return o.live ? &o : nullptr;
}

HGDIOBJ CDC::Allocate(const Object& object)
{
    // Reuses the most recently freed slot first, so a deleted handle's number can come back naming
    // a different object.
    if (!m_free.empty()) {
        const HGDIOBJ h = m_free.back();
        m_free.pop_back();
        m_objects[static_cast<std::size_t>(h - 1)] = object;
        return h;
    }
    m_objects.push_back(object);
    return static_cast<HGDIOBJ>(m_objects.size());
}

HGDIOBJ CDC::CreatePen(COLORREF color, int width)
{
    Object o;
    o.live = true;
    o.isPen = true;
    o.pen = {color & 0xFFFFFF, std::max(0, width), false};
    ++m_pensCreated;
    return Allocate(o);
}

HGDIOBJ CDC::CreateSolidBrush(COLORREF color)
{
    Object o;
    o.live = true;
    o.brush = {color & 0xFFFFFF, false};
    ++m_brushesCreated;
    return Allocate(o);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (IsStock(object)) {
        if (IsStockPen(object)) {
            const HGDIOBJ old = m_penHandle;
            m_penHandle = object;
            m_pen = StockPen(object);
            return old;
        }
        const HGDIOBJ old = m_brushHandle;
        m_brushHandle = object;
        m_brush = StockBrush(object);
        return old;
    }
    const Object* o = Find(object);
    if (!o)
        return 0;
    if (o->isPen) {
        const HGDIOBJ old = m_penHandle;
        m_penHandle = object;
        m_pen = o->pen;
        return old;
    }
    const HGDIOBJ old = m_brushHandle;
    m_brushHandle = object;
    m_brush = o->brush;
    return old;
}

bool CDC::DeleteObject(HGDIOBJ object)
{
    // Refusing selected objects keeps the current handles from naming a freed slot that Allocate
    // could hand out again. Stock handles are negative, so Find rejects them.
    if (!Find(object) || object == m_penHandle || object == m_brushHandle)
        return false;
    m_objects[static_cast<std::size_t>(object - 1)].live = false;
    m_free.push_back(object);
    return true;
}

int CDC::LiveObjectCount() const
{
    return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(), [](const Object& o) { return o.live; }));
}

POINT CDC::MoveTo(int x, int y)
{
    const POINT old = m_position;
    m_position = {x, y};
    return old;
}

void CDC::LineTo(int x, int y)
{
    const POINT to{x, y};
    if (!m_pen.null && Spend(1))
        DoLine(m_position, to, m_pen);
    // The position moves even when nothing was drawn, so later lines still start in the right
    // place.
    m_position = to;
}

void CDC::Polygon(const POINT* points, int count)
{
    // A null pen does not stop a polygon, as the brush may still fill it.
    if (points && count >= 2 && Spend(1 + count / kPointsPerUnit, true))
        DoPolygon(points, count, m_pen, m_brush);
}

void CDC::Polyline(const POINT* points, int count)
{
    if (points && count >= 2 && !m_pen.null && Spend(1 + count / kPointsPerUnit))
        DoPolyline(points, count, m_pen);
}

void CDC::FillRgn(const CRegion& region)
{
    if (!m_brush.hollow && !region.IsEmpty() && Spend(std::ssize(region.Rects()), false, m_brush.color))
        DoFillRegion(region, m_brush.color);
}

void CDC::FillRgn(const CRegion& region, COLORREF color)
{
    if (!region.IsEmpty() && Spend(std::ssize(region.Rects()), false, color & 0xFFFFFF))
        DoFillRegion(region, color & 0xFFFFFF);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    if (!rect.IsEmpty() && Spend(1, false, color & 0xFFFFFF))
        DoFillRect(rect, color & 0xFFFFFF);
}

// Adds the cost of changed attributes to the element's own units. With the default group cost of
// 8, a first polygon of 10 points costs 1 + 10 / 4 = 3, plus 8 for the pen and 8 for the brush: 19
// units. Repeating it unchanged costs 3.
bool CDC::SpendOnBudget(std::int64_t units, bool withBrush, std::optional<COLORREF> fill)
{
    const int groupUnits = m_budget->GroupUnits();
    if (fill) {
        // An empty optional differs from every value, so the first use of a fill, pen or brush
        // counts as a change.
        if (m_drawnFill != fill)
            units += groupUnits;
        m_drawnFill = fill;
    } else {
        if (m_drawnPen != m_pen)
            units += groupUnits;
        m_drawnPen = m_pen;
    }
    if (withBrush) {
        if (m_drawnBrush != m_brush)
            units += groupUnits;
        m_drawnBrush = m_brush;
    }
    return m_budget->Spend(units);
}
