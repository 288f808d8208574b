#pragma once

#include "platform/dc.h"
#include "platform/geometry.h"

class CLinePass;

// The pen and brush that one drawing of a line style made current, shared by all its passes, so a
// pen or brush is created only when a request differs from the last one. Destroying the cache
// deletes what it created; the stock objects must be selected before that (CLineStyle::Draw does).
class CPenCache {
public:
    CPenCache() = default;
    ~CPenCache();
    CPenCache(const CPenCache&) = delete;
    CPenCache& operator=(const CPenCache&) = delete;

    void SelectPen(CDC* dc, COLORREF color, int width);
    // kNoColor selects the hollow brush.
    void SelectBrush(CDC* dc, COLORREF color);

private:
    // Selects the stock object first, as GDI cannot delete a selected object.
    void Release(HGDIOBJ& held, HGDIOBJ stock);

    CDC* m_dc = nullptr;   // the context the held objects belong to
    HGDIOBJ m_pen = 0;
    HGDIOBJ m_brush = 0;
    COLORREF m_penColor = 0;
    int m_penWidth = -1;   // never requested, so the first pen request always selects
    COLORREF m_brushColor = 0;
    // A fresh cache has selected no brush: its first request selects one whatever the colour, so a
    // polygon is never filled with whatever brush the context happened to hold.
    bool m_brushSelected = false;
};

// Draws pass along the line from x0 to x1 at height y with the pens and brushes of cache
// (CLinePass::Draw and CLineStyle::Draw come here).
void DrawPass(const CLinePass& pass, CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth);
