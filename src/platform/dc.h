#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/region.h"

// GDI object handle: positive for objects a caller created, negative for stock objects, 0 = none.
using HGDIOBJ = int;
inline constexpr HGDIOBJ BLACK_PEN = -1;
inline constexpr HGDIOBJ WHITE_PEN = -2;
inline constexpr HGDIOBJ NULL_PEN = -3;
inline constexpr HGDIOBJ BLACK_BRUSH = -4;
inline constexpr HGDIOBJ WHITE_BRUSH = -5;
inline constexpr HGDIOBJ HOLLOW_BRUSH = -6;

// A limit on what may be drawn into one picture, shared by every context drawing into it: a
// picture must not grow without bound (an SVG keeps every element) nor take without end to draw,
// whatever a line style asks for. A unit is about the smallest element such a picture writes; once
// the budget is spent the contexts draw nothing more and the renderer stops. A paint device that
// derives from this class lends its budget to every CPainterDC on it; the parts of one picture
// drawn apart, in any thread, spend from the budget of the whole.
class CDrawingBudget {
public:
    // groupUnits: what a change of pen or brush costs, by default a new group of attributes in an
    // SVG (several times a short element).
    explicit CDrawingBudget(std::int64_t units, int groupUnits = 8) : m_left(units), m_groupUnits(groupUnits) {}
    explicit CDrawingBudget(CDrawingBudget& whole) : m_whole(&whole) {}
    virtual ~CDrawingBudget() = default;
    CDrawingBudget(const CDrawingBudget&) = delete;
    CDrawingBudget& operator=(const CDrawingBudget&) = delete;

    // Takes units; false once more was asked for than there was.
    bool Spend(std::int64_t units)
    {
        if (m_whole)
            return m_whole->Spend(units);
        return m_left.fetch_sub(units, std::memory_order_relaxed) - units >= 0;
    }
    bool Spent() const { return m_whole ? m_whole->Spent() : m_left.load(std::memory_order_relaxed) < 0; }
    int GroupUnits() const { return m_whole ? m_whole->GroupUnits() : m_groupUnits; }

private:
    std::atomic<std::int64_t> m_left{0};
    int m_groupUnits = 0;
    CDrawingBudget* m_whole = nullptr;
};

// A small device context in the manner of GDI: a current position, a selected solid pen and brush
// made from handles, and drawing with them. Bookkeeping lives here; backends only draw.
class CDC {
public:
    struct Pen {
        COLORREF color = 0;
        int width = 1;   // 0 is the thinnest pen
        bool null = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    struct Brush {
        COLORREF color = 0;
        bool hollow = false;
        friend bool operator==(const Brush&, const Brush&) = default;
    };

    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HGDIOBJ CreatePen(COLORREF color, int width);
    HGDIOBJ CreateSolidBrush(COLORREF color);
    // Selects a pen or a brush; answers the one of the same type it replaced.
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(HGDIOBJ stock) { return SelectObject(stock); }
    // Like GDI, refuses (answers false) to delete an object that is selected or a stock object.
    bool DeleteObject(HGDIOBJ object);

    HGDIOBJ GetCurrentPenHandle() const { return m_penHandle; }
    HGDIOBJ GetCurrentBrushHandle() const { return m_brushHandle; }
    const Pen& GetCurrentPen() const { return m_pen; }
    const Brush& GetCurrentBrush() const { return m_brush; }
    int LiveObjectCount() const;
    // How many pens and brushes were ever created through this context.
    int PensCreated() const { return m_pensCreated; }
    int BrushesCreated() const { return m_brushesCreated; }

    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    void LineTo(int x, int y);
    void LineTo(POINT p) { LineTo(p.x, p.y); }
    POINT GetCurrentPosition() const { return m_position; }
    void Polygon(const POINT* points, int count);
    void Polyline(const POINT* points, int count);
    // Fills with the current brush; a hollow brush fills nothing.
    void FillRgn(const CRegion& region);
    void FillRgn(const CRegion& region, COLORREF color);
    void FillSolidRect(const RECT& rect, COLORREF color);

    // Drawing spends from budget (none: unlimited); a spent budget draws nothing more.
    void SetDrawingBudget(CDrawingBudget* budget) { m_budget = budget; }
    bool BudgetSpent() const { return m_budget && m_budget->Spent(); }

protected:
    CDrawingBudget* DrawingBudget() const { return m_budget; }

    virtual void DoLine(POINT from, POINT to, const Pen& pen) = 0;
    virtual void DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush) = 0;
    virtual void DoPolyline(const POINT* points, int count, const Pen& pen) = 0;
    virtual void DoFillRegion(const CRegion& region, COLORREF color) = 0;
    virtual void DoFillRect(const RECT& rect, COLORREF color) = 0;

private:
    struct Object {
        bool live = false;
        bool isPen = false;
        Pen pen;
        Brush brush;
    };
    const Object* Find(HGDIOBJ handle) const;
    // Whether an element of that many units may be drawn with the current pen (and brush, or
    // fill colour); a change of them costs a group of attributes more.
    bool Spend(std::int64_t units, bool withBrush = false, std::optional<COLORREF> fill = std::nullopt)
    {
        return !m_budget || SpendOnBudget(units, withBrush, fill);
    }
    bool SpendOnBudget(std::int64_t units, bool withBrush, std::optional<COLORREF> fill);
    HGDIOBJ Allocate(const Object& object);

    std::vector<Object> m_objects;   // index = handle - 1
    std::vector<HGDIOBJ> m_free;
    HGDIOBJ m_penHandle = BLACK_PEN;
    HGDIOBJ m_brushHandle = WHITE_BRUSH;
    Pen m_pen;
    Brush m_brush{0xFFFFFF, false};
    POINT m_position;
    int m_pensCreated = 0;
    int m_brushesCreated = 0;
    CDrawingBudget* m_budget = nullptr;
    std::optional<Pen> m_drawnPen;   // what the last element spent for was drawn with
    std::optional<Brush> m_drawnBrush;
    std::optional<COLORREF> m_drawnFill;
};
