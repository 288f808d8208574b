#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QLine>
#include <QPainter>

#include "platform/dc.h"

// CDC on a QPainter. Pens follow GDI: a width of 0 or 1 is a one-pixel line, wider pens are
// geometric with round ends and joins. The painter's pen and brush are set only when they change.
// A device that is a CDrawingBudget lends it to the context.
class CPainterDC : public CDC {
public:
    explicit CPainterDC(QPainter& painter);
    ~CPainterDC() override;

    QPainter& Painter() { return m_painter; }

    // With batching on, lines that follow each other with the same pen reach the painter a few
    // thousand at a call, which is far cheaper for many short pieces. Whoever paints on the painter directly
    // while this context lives must Flush first; the destructor flushes too.
    void SetLineBatching(bool on);
    void Flush();

    // Rectangles of one colour are written straight into a plain 32-bit image, with the painter's
    // transformation, composition, opacity and clip as they are at the first drawing. So whoever
    // changes the clip while this context lives does it here.
    void SetClipRect(const QRect& rect);
    void SetClipRegion(const QRegion& region);

protected:
    void DoLine(POINT from, POINT to, const Pen& pen) override;
    void DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush) override;
    void DoPolyline(const POINT* points, int count, const Pen& pen) override;
    void DoFillRegion(const CRegion& region, COLORREF color) override;
    void DoFillRect(const RECT& rect, COLORREF color) override;

private:
    void ApplyPen(const Pen& pen);
    void ApplyBrush(const Brush& brush);
    // Opaque rectangles of one colour. Into a plain 32-bit image the painter would only copy the
    // colour into the pixels, so they are written straight there, far cheaper than the painter's
    // calls; otherwise the painter fills them.
    void FillRects(std::span<const QRect> rects, COLORREF color);
    bool FillRectsInImage(std::span<const QRect> rects, COLORREF color);
    // A polygon that is an axis-parallel rectangle (box holds its corners), without the painter.
    void DrawRectangle(const QRect& box, const Pen& pen, const Brush& brush);
    struct ImageTarget {
        QImage* image = nullptr;   // none: the painter draws everything
        std::vector<QRect> clip;
    };
    const ImageTarget& Target();
    void CopyPoints(const POINT* points, int count);
    // Draws lines with a visible pen, wide ones as separate pieces with their round ends.
    void StrokeLines(const QLine* lines, int count, const Pen& pen);
    void StrokeOutline(int count, bool closed, const Pen& pen);
    // The end disc of a wide pen as rectangles, made once per width.
    const std::vector<QRect>& DiscOf(int width);

    QPainter& m_painter;
    Pen m_appliedPen{0, -1, false};
    Brush m_appliedBrush{0, false};
    bool m_brushApplied = false;
    std::vector<QPoint> m_scratch;
    std::vector<QLine> m_edges;
    std::vector<QRect> m_bands;    // lines along an axis, filled as rectangles
    std::vector<QRect> m_regionRects;
    std::vector<QLine> m_slanted;
    bool m_batching = false;
    std::vector<QLine> m_lines;   // pending lines, all of m_linesPen
    Pen m_linesPen;
    std::vector<std::vector<QRect>> m_discs;   // index = width
    std::optional<ImageTarget> m_target;       // found at the first fill
};
