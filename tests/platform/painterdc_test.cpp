#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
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

namespace {

// The same rectangle as polygons of every start corner and direction, with points in between on
// its sides.
std::vector<std::vector<POINT>> RectanglePolygons(QRect r)
{
    const POINT corners[] = {{r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    std::vector<std::vector<POINT>> out;
    for (const bool reversed : {false, true})
        for (int start = 0; start < 4; ++start) {
            std::vector<POINT> p;
            for (int i = 0; i < 4; ++i) {
                const int k = reversed ? (start + 4 - i) % 4 : (start + i) % 4;
                const int next = reversed ? (k + 3) % 4 : (k + 1) % 4;
                p.push_back(corners[k]);
                if ((i + start) % 2 == 0)   // a point in the middle of every other side
                    p.push_back({(corners[k].x + corners[next].x) / 2, (corners[k].y + corners[next].y) / 2});
            }
            out.push_back(p);
        }
    return out;
}

QImage Blank() { QImage image(48, 48, QImage::Format_RGB32); image.fill(QColor(192, 192, 192)); return image; }

// What the painter itself draws for a polygon with a one-pixel pen (or none) and a brush (or none).
QImage PainterPolygon(const std::vector<POINT>& points, bool pen, bool brush)
{
    QImage image = Blank();
    QPainter painter(&image);
    QPen thin(QColor(0, 0, 255), 0);
    thin.setCapStyle(Qt::FlatCap);
    painter.setPen(pen ? thin : QPen(Qt::NoPen));
    painter.setBrush(brush ? QBrush(QColor(255, 0, 0)) : QBrush(Qt::NoBrush));
    std::vector<QPoint> q;
    for (const POINT& p : points)
        q.push_back(ToQPoint(p));
    painter.drawPolygon(q.data(), static_cast<int>(q.size()), Qt::OddEvenFill);
    return image;
}

QImage ContextPolygon(const std::vector<POINT>& points, bool pen, bool brush, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(48, 48, format);
    image.fill(QColor(192, 192, 192));
    {
        QPainter painter(&image);
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        dc.SelectObject(pen ? dc.CreatePen(RGB(0, 0, 255), 1) : NULL_PEN);
        dc.SelectObject(brush ? dc.CreateSolidBrush(RGB(255, 0, 0)) : HOLLOW_BRUSH);
        dc.Polygon(points.data(), static_cast<int>(points.size()));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PainterDC, RectanglePolygonsPaintWhatThePainterPaints)
{
    // Rectangles are filled without the painter's polygon code: pixel for pixel the same, with a
    // thin pen, without a pen and without a brush, into an image or through the painter.
    for (const QRect r : {QRect(QPoint(5, 5), QPoint(30, 20)), QRect(QPoint(10, 8), QPoint(11, 40)),
                          QRect(QPoint(3, 30), QPoint(44, 31)), QRect(QPoint(-5, -3), QPoint(20, 12))})
        for (const std::vector<POINT>& polygon : RectanglePolygons(r))
            for (const auto& [pen, brush] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
                const QImage expected = PainterPolygon(polygon, pen, brush);
                EXPECT_EQ(ContextPolygon(polygon, pen, brush), expected) << r.x() << "," << r.y() << " pen " << pen;
                EXPECT_EQ(ContextPolygon(polygon, pen, brush, QImage::Format_RGBX8888), expected);
            }
}

TEST(PainterDC, ShapesOnlyLikeRectanglesAreLeftToThePainter)
{
    const std::vector<std::vector<POINT>> shapes = {
        {{5, 5}, {30, 5}, {30, 20}, {5, 20}, {5, 5}, {30, 5}, {30, 20}, {5, 20}},   // twice around: empty inside
        {{5, 5}, {30, 5}, {20, 5}, {30, 5}, {30, 20}, {5, 20}},                     // a step back on a side
        {{5, 5}, {30, 5}, {30, 5}, {30, 20}, {5, 20}},                              // an empty edge
        {{5, 5}, {30, 5}, {30, 20}, {20, 20}, {20, 12}, {5, 12}},                   // an L
        {{5, 5}, {30, 5}, {30, 5}, {5, 5}},                                         // no height
    };
    for (const std::vector<POINT>& shape : shapes)
        EXPECT_EQ(ContextPolygon(shape, true, true), PainterPolygon(shape, true, true)) << shape.size() << " points";
}

TEST(PainterDC, WideOutlinedRectanglesAreTheFillAndTheOutlineLines)
{
    for (const std::vector<POINT>& polygon : RectanglePolygons(QRect(QPoint(8, 8), QPoint(36, 30))))
        for (const int width : {2, 3, 5}) {
            QImage reference = Blank();
            {
                QPainter painter(&reference);
                std::vector<QPoint> q;
                for (const POINT& p : polygon)
                    q.push_back(ToQPoint(p));
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(255, 0, 0));
                painter.drawPolygon(q.data(), static_cast<int>(q.size()), Qt::OddEvenFill);
                CPainterDC dc(painter);
                dc.SelectObject(dc.CreatePen(RGB(0, 0, 255), width));
                dc.MoveTo(polygon.back());
                for (const POINT& p : polygon)
                    dc.LineTo(p);
            }
            QImage ours = Blank();
            {
                QPainter painter(&ours);
                CPainterDC dc(painter);
                dc.SelectObject(dc.CreatePen(RGB(0, 0, 255), width));
                dc.SelectObject(dc.CreateSolidBrush(RGB(255, 0, 0)));
                dc.Polygon(polygon.data(), static_cast<int>(polygon.size()));
            }
            EXPECT_EQ(ours, reference) << "width " << width;
        }
}

namespace {

// A device that only counts: the most lines and rectangles the painter was handed in one call.
class CCountingEngine : public QPaintEngine {
public:
    CCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawLines(const QLine*, int count) override { mostLines = std::max(mostLines, count); }
    void drawRects(const QRect*, int count) override { mostRects = std::max(mostRects, count); }

    int mostLines = 0;
    int mostRects = 0;
};

class CCountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    CCountingEngine& Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    mutable CCountingEngine m_engine;
};

// Many short lines of one pen, along both axes and slanted, as a dense line style draws them.
void DrawManyLines(CDC& dc, int width, int count)
{
    const HGDIOBJ pen = dc.CreatePen(RGB(0, 0, 200), width);
    dc.SelectObject(pen);
    for (int i = 0; i < count; ++i) {
        const int x = 10 + i % 1900;
        const int y = 10 + (i / 1900) % 60 * 30;
        dc.MoveTo(x, y);
        dc.LineTo(i % 3 == 0 ? x + 4 : x, i % 3 == 1 ? y + 9 : y + 9 * (i % 3 / 2));
    }
    dc.SelectStockObject(BLACK_PEN);
    dc.DeleteObject(pen);
}

} // namespace

// Memory for pending lines must not grow with what a line style draws: however many lines of one
// pen follow each other, they reach the painter in bounded batches, and the pixels are those of
// lines drawn one by one.
TEST(PainterDC, BatchesOfOnePenStayBoundedAndPaintTheSamePixels)
{
    constexpr int kLines = 60000;
    for (const int width : {1, 3, 9, 40}) {
        SCOPED_TRACE(width);
        CCountingDevice device;
        {
            QPainter painter(&device);
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            DrawManyLines(dc, width, kLines);
        }
        EXPECT_GT(device.Engine().mostLines + device.Engine().mostRects, 0);
        EXPECT_LE(device.Engine().mostLines, 4096);
        EXPECT_LE(device.Engine().mostRects, 1 << 18);

        QImage batched(2000, 2000, QImage::Format_RGB32), direct(2000, 2000, QImage::Format_RGB32);
        for (auto [image, batching] : {std::pair{&batched, true}, std::pair{&direct, false}}) {
            image->fill(QColor(192, 192, 192));
            QPainter painter(image);
            CPainterDC dc(painter);
            dc.SetLineBatching(batching);
            DrawManyLines(dc, width, kLines);
        }
        EXPECT_EQ(batched, direct);
    }
}
