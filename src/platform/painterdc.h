#pragma once

#include <QPainter>

#include "platform/dc.h"

// CDC on a QPainter. Pens follow GDI: a width of 0 or 1 is a one-pixel line, wider pens are
// geometric with round ends. The painter's pen and brush are set only when they change.
class CPainterDC : public CDC {
public:
    explicit CPainterDC(QPainter& painter);

    QPainter& Painter() { return m_painter; }

protected:
    void DoLine(POINT from, POINT to, const Pen& pen) override;
    void DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush) override;
    void DoPolyline(const POINT* points, int count, const Pen& pen) override;
    void DoFillRegion(const QRegion& region, COLORREF color) override;
    void DoFillRect(const RECT& rect, COLORREF color) override;

private:
    void ApplyPen(const Pen& pen);
    void ApplyBrush(const Brush& brush);

    QPainter& m_painter;
    Pen m_appliedPen{0, -1, false};
    Brush m_appliedBrush{0, false};
    bool m_brushApplied = false;
    std::vector<QPoint> m_scratch;
};
