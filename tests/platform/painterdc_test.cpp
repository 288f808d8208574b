#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/painterdc.h"

namespace {

// Lines of several pens and widths with a polygon and a polyline between them, so a batch has to
// be handed over before every other kind of drawing and at every change of pen.
void DrawMix(CDC& dc)
{
    const HGDIOBJ wide = dc.CreatePen(RGB(0, 128, 0), 3);
    const HGDIOBJ widest = dc.CreatePen(RGB(0, 0, 200), 5);
    dc.SelectStockObject(BLACK_PEN);
    for (int x = 2; x < 60; x += 6) {
        dc.MoveTo(x, 10);
        dc.LineTo(x + 4, 10);
    }
    dc.SelectObject(wide);
    dc.MoveTo(5, 20);
    dc.LineTo(60, 20);
    dc.MoveTo(10, 14);
    dc.LineTo(10, 26);
    const POINT band[] = {{20, 16}, {40, 16}, {40, 24}, {20, 24}};
    dc.SelectStockObject(WHITE_BRUSH);
    dc.Polygon(band, 4);   // covers part of the wide line drawn before it
    dc.MoveTo(30, 12);
    dc.LineTo(30, 28);     // and is crossed by this one
    const POINT zigzag[] = {{5, 40}, {10, 34}, {15, 40}, {20, 34}};
    dc.Polyline(zigzag, 4);
    dc.SelectObject(widest);
    dc.MoveTo(30, 36);
    dc.LineTo(55, 36);
    const POINT cased[] = {{5, 46}, {55, 46}, {55, 52}, {5, 52}};
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Polygon(cased, 4);
    dc.SelectStockObject(BLACK_PEN);
    dc.DeleteObject(wide);
    dc.DeleteObject(widest);
}

// Wide lines with round ends in every direction, and a clip that changes through the context.
void DrawDiscsAndClips(CPainterDC& dc)
{
    for (int width = 4; width <= 9; ++width) {
        const HGDIOBJ pen = dc.CreatePen(RGB(20 * width, 0, 255 - 20 * width), width);
        dc.SelectObject(pen);
        const int y = 8 + (width - 4) * 8;
        dc.MoveTo(4, y);
        dc.LineTo(24, y);
        dc.LineTo(30, y + 5);
        dc.MoveTo(36 + width, y - 3);
        dc.LineTo(36 + width, y + 3);
        dc.SelectStockObject(BLACK_PEN);
        dc.DeleteObject(pen);
    }
    dc.SetClipRect(QRect(10, 5, 30, 30));
    const HGDIOBJ wide = dc.CreatePen(RGB(0, 160, 0), 6);
    dc.SelectObject(wide);
    dc.MoveTo(0, 20);
    dc.LineTo(60, 20);
    dc.SetClipRegion(QRegion(0, 60, 20, 10) + QRegion(30, 64, 20, 10));
    dc.MoveTo(0, 66);
    dc.LineTo(60, 66);
    dc.SelectStockObject(BLACK_BRUSH);
    const POINT band[] = {{2, 68}, {58, 68}, {58, 79}, {2, 79}};
    dc.Polygon(band, 4);
    dc.SelectStockObject(BLACK_PEN);
    dc.DeleteObject(wide);
}

QImage PaintOn(QImage::Format format, bool batching, void (*draw)(CPainterDC&))
{
    QImage image(64, 80, format);
    image.fill(QColor(192, 192, 192));
    {
        QPainter painter(&image);
        CPainterDC dc(painter);
        dc.SetLineBatching(batching);
        draw(dc);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Paint(bool batching)
{
    QImage image(64, 56, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    CPainterDC dc(painter);
    dc.SetLineBatching(batching);
    DrawMix(dc);
    return image;
}

} // namespace

TEST(PainterDC, BatchedLinesPaintTheSamePixelsInTheSameOrder)
{
    const QImage direct = Paint(false);
    const QImage batched = Paint(true);
    EXPECT_EQ(direct, batched);
    // The polygon hides the wide line under it; the line after it is on top.
    EXPECT_EQ(batched.pixelColor(25, 20), QColor(Qt::white));
    EXPECT_EQ(batched.pixelColor(30, 20), QColor(0, 128, 0));
}

TEST(PainterDC, RectanglesWrittenIntoTheImagePaintWhatThePainterPaints)
{
    // A 32-bit image takes rectangles straight into its pixels; an image of another format leaves
    // everything to the painter. Both must come out the same.
    for (const bool batching : {false, true})
        for (auto* draw : {+[](CPainterDC& dc) { DrawMix(dc); }, +[](CPainterDC& dc) { DrawDiscsAndClips(dc); }}) {
            const QImage direct = PaintOn(QImage::Format_RGB32, batching, draw);
            const QImage painted = PaintOn(QImage::Format_RGBX8888, batching, draw);
            EXPECT_EQ(direct, painted) << "batching " << batching;
            EXPECT_EQ(direct, PaintOn(QImage::Format_ARGB32_Premultiplied, batching, draw));
        }
    // The clips held: the green lines and the black band only inside their rectangles.
    const QImage image = PaintOn(QImage::Format_RGB32, true, [](CPainterDC& dc) { DrawDiscsAndClips(dc); });
    const QColor grey(192, 192, 192);
    const QColor green(0, 160, 0);
    EXPECT_EQ(image.pixelColor(5, 20), grey);
    EXPECT_EQ(image.pixelColor(15, 20), green);
    EXPECT_EQ(image.pixelColor(45, 20), grey);
    EXPECT_EQ(image.pixelColor(10, 66), green);
    EXPECT_EQ(image.pixelColor(25, 66), grey);
    EXPECT_EQ(image.pixelColor(40, 66), green);
    EXPECT_EQ(image.pixelColor(55, 66), grey);
    EXPECT_EQ(image.pixelColor(40, 72), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(25, 72), grey);
}

TEST(PainterDC, PendingLinesReachThePainterWhenTheContextEnds)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        {
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            dc.MoveTo(2, 5);
            dc.LineTo(15, 5);
            EXPECT_EQ(image.pixelColor(8, 5), QColor(Qt::white));   // still pending
        }
    }
    EXPECT_EQ(image.pixelColor(8, 5), QColor(Qt::black));
}

TEST(PainterDC, WidePensCoverTheirWidthAndEnds)
{
    struct Case {
        int width;
        int rows;   // rows the horizontal line covers at its middle
        bool endsBeyondPoint;
    };
    for (const Case c : {Case{1, 1, false}, Case{2, 2, true}, Case{3, 3, true}, Case{5, 5, true}}) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            dc.SelectObject(dc.CreatePen(RGB(255, 0, 0), c.width));
            dc.MoveTo(10, 10);
            dc.LineTo(30, 10);
        }
        int rows = 0;
        for (int y = 0; y < 20; ++y)
            rows += image.pixelColor(20, y) == QColor(255, 0, 0);
        EXPECT_EQ(rows, c.rows) << "width " << c.width;
        // Wide pens have round (or, up to 3 pixels, equivalent square) ends beyond the points.
        EXPECT_EQ(image.pixelColor(9, 10) == QColor(255, 0, 0), c.endsBeyondPoint) << "width " << c.width;
    }
}

TEST(PainterDC, WideEndsAreRoundNotSquare)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CPainterDC dc(painter);
        dc.SelectObject(dc.CreatePen(RGB(255, 0, 0), 6));
        dc.MoveTo(10, 10);
        dc.LineTo(30, 10);
    }
    const QColor red(255, 0, 0);
    EXPECT_EQ(image.pixelColor(32, 10), red);   // the end reaches half the width beyond the point
    EXPECT_EQ(image.pixelColor(7, 10), red);
    EXPECT_NE(image.pixelColor(32, 7), red);    // but not into the corners of a square end
    EXPECT_NE(image.pixelColor(32, 12), red);
    EXPECT_NE(image.pixelColor(7, 7), red);
    EXPECT_EQ(image.pixelColor(20, 7), red);    // the band itself is 6 rows: 7..12
    EXPECT_EQ(image.pixelColor(20, 12), red);
    EXPECT_NE(image.pixelColor(20, 13), red);
}

TEST(PainterDC, ThinLinesCoverTheirStartButNotTheirEnd)
{
    struct Case {
        QLine line;
        QRect covered;   // null: nothing
    };
    const Case cases[] = {
        {{5, 10, 25, 10}, QRect(QPoint(5, 10), QPoint(24, 10))},
        {{25, 14, 5, 14}, QRect(QPoint(6, 14), QPoint(25, 14))},
        {{30, 5, 30, 25}, QRect(QPoint(30, 5), QPoint(30, 24))},
        {{34, 25, 34, 5}, QRect(QPoint(34, 6), QPoint(34, 25))},
        {{44, 10, 45, 10}, QRect(44, 10, 1, 1)},
        {{40, 10, 40, 10}, QRect()},
    };
    for (const Case& c : cases) {
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            dc.MoveTo(c.line.x1(), c.line.y1());
            dc.LineTo(c.line.x2(), c.line.y2());
        }
        QRect covered;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::black))
                    covered |= QRect(x, y, 1, 1);
        EXPECT_EQ(covered, c.covered) << c.line.x1() << "," << c.line.y1() << " to " << c.line.x2() << "," << c.line.y2();
    }
}

TEST(PainterDC, SquareEndedLinesAlongAnAxisCoverWhatThePaintersLinesCover)
{
    // Such lines are filled as rectangles; they must match the painter's own square-ended lines
    // pixel for pixel, whatever their direction and length.
    const std::vector<QLine> lines = {{5, 10, 25, 10}, {25, 14, 5, 14}, {30, 5, 30, 25}, {34, 25, 34, 5},
                                      {40, 10, 40, 10}, {44, 10, 45, 10}, {48, 20, 48, 21}};
    for (int width = 2; width <= 3; ++width) {
        QImage ours(60, 30, QImage::Format_RGB32);
        ours.fill(Qt::white);
        QImage reference = ours;
        {
            QPainter painter(&ours);
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            dc.SelectObject(dc.CreatePen(RGB(255, 0, 0), width));
            for (const QLine& l : lines) {
                dc.MoveTo(l.x1(), l.y1());
                dc.LineTo(l.x2(), l.y2());
            }
        }
        {
            QPainter painter(&reference);
            QPen pen(QColor(255, 0, 0), width);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        EXPECT_EQ(ours, reference) << "width " << width;
    }
}
