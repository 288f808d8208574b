#include "platform/painterdc.h"

#include <QPen>

CPainterDC::CPainterDC(QPainter& painter) : m_painter(painter) {}

void CPainterDC::ApplyPen(const Pen& pen)
{
    if (pen == m_appliedPen)
        return;
    m_appliedPen = pen;
    if (pen.null) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    QPen qpen(ToQColor(pen.color));
    if (pen.width <= 1) {
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
    } else {
        qpen.setWidth(pen.width);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    m_painter.setPen(qpen);
}

void CPainterDC::ApplyBrush(const Brush& brush)
{
    if (m_brushApplied && brush == m_appliedBrush)
        return;
    m_brushApplied = true;
    m_appliedBrush = brush;
    if (brush.hollow)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(ToQColor(brush.color));
}

void CPainterDC::DoLine(POINT from, POINT to, const Pen& pen)
{
    ApplyPen(pen);
    m_painter.drawLine(from.x, from.y, to.x, to.y);
}

void CPainterDC::DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush)
{
    ApplyPen(pen);
    ApplyBrush(brush);
    m_scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_scratch[static_cast<std::size_t>(i)] = ToQPoint(points[i]);
    m_painter.drawPolygon(m_scratch.data(), count, Qt::OddEvenFill);
}

void CPainterDC::DoPolyline(const POINT* points, int count, const Pen& pen)
{
    ApplyPen(pen);
    m_scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_scratch[static_cast<std::size_t>(i)] = ToQPoint(points[i]);
    m_painter.drawPolyline(m_scratch.data(), count);
}

void CPainterDC::DoFillRegion(const QRegion& region, COLORREF color)
{
    const QColor c = ToQColor(color);
    for (const QRect& r : region)
        m_painter.fillRect(r, c);
}

void CPainterDC::DoFillRect(const RECT& rect, COLORREF color)
{
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}
