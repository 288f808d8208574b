#include "penfile/samplepainter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <cstring>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QGlyphRun>
#include <QTextLayout>

#include "penfile/linegallery.h"
#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/renderer.h"
#include "platform/painterdc.h"

namespace {

// Samples are drawn pixel for pixel like the line styles' own device units: no smoothing.
void PrepareForSamples(QPainter& painter) { painter.setRenderHint(QPainter::Antialiasing, false); }

// Fills client with the background, then, when there is something to draw, hands draw a
// batching context clipped to client; the painter is left as it was.
template <typename Draw>
void FillAndDrawSamples(QPainter& painter, const QRect& client, COLORREF bkColor, bool anything, Draw&& draw)
{
    // Filled before the state is saved and whether or not there is a sample, so a strip without a
    // style still gets its background.
    painter.fillRect(client, ToQColor(bkColor));
    if (!anything)
        return;
    painter.save();
    PrepareForSamples(painter);
    // Intersecting keeps a clip the caller has already set; replacing it would let samples draw
    // outside that area.
    painter.setClipRect(client, Qt::IntersectClip);
    {
        // The context must end before painter.restore(), as it still works on this painter and
        // relies on the clip and hints set above.
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        draw(dc);
    }
    painter.restore();
}

} // namespace

int PenListItemHeight(const QFont& font) { return std::max(kPenListMinItemHeight, QFontMetrics(font).height()); }

int PenListRowsPerColumn(int clientHeight, int itemHeight)
{
    // Whole rows only: a height of 325 with items of 16 gives 20. A client lower than one item
    // still gets one row, and an item height of zero never reaches the division.
    return itemHeight > 0 ? std::max(1, clientHeight / itemHeight) : 1;
}

QRect PenListItemRect(int index, int rowsPerColumn, int itemHeight)
{
    const int rows = std::max(1, rowsPerColumn);
    // Items run down a column before the next one starts. With 20 rows of height 16, index 43 lies
    // in column 2, row 3, so its cell starts at x 240, y 48.
    return QRect((index / rows) * kPenListColumnWidth, (index % rows) * itemHeight, kPenListColumnWidth, itemHeight);
}

void PaintPenListBackground(QPainter& painter, const QRect& area, const PenListSettings& settings)
{
    painter.fillRect(area, ToQColor(settings.bkColor));
}

namespace {

// A number is drawn digit by digit from laid-out digits kept per font: laying out a short text
// costs more than drawing a sample, and a list has numbers up to 65534. The digits are kept as
// glyph runs, which draw straight from their font engine: a static text looks its engine up
// again at every draw, under the font database's lock that the threads of a large picture share.
// Nothing clips a number: a five-digit one runs on over the edge of the number area, whole.
// Per thread, as painters are.
void DrawNumber(QPainter& painter, QPoint topLeft, int number)
{
    struct Digits {
        QFont font;
        std::array<QGlyphRun, 10> glyphs;
        std::array<qreal, 10> advances{};
    };
    thread_local std::optional<Digits> digits;
    if (!digits || digits->font != painter.font()) {
        digits.emplace();
        digits->font = painter.font();
        const QFontMetricsF metrics(digits->font);
        for (int d = 0; d < 10; ++d) {
            const QString text(QChar(u'0' + d));
            QTextLayout layout(text, digits->font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (!runs.isEmpty())
                digits->glyphs[static_cast<std::size_t>(d)] = runs.front();
            digits->advances[static_cast<std::size_t>(d)] = metrics.horizontalAdvance(text);
        }
    }
    const QString text = QString::number(number);
    qreal x = topLeft.x();
    for (const QChar c : text) {
        if (c == u'-') {
            painter.drawText(QPointF(x, topLeft.y() + QFontMetricsF(painter.font()).ascent()), QString(c));
            x += QFontMetricsF(painter.font()).horizontalAdvance(c);
            continue;
        }
        const std::size_t d = static_cast<std::size_t>(c.unicode() - u'0');
        painter.drawGlyphRun(QPointF(x, topLeft.y()), digits->glyphs[d]);
        x += digits->advances[d];
    }
}

// The number and the sample; the frame is left to the caller.
void PaintCellContents(QPainter& painter, const QRect& item, int number, const CLineStyle& style,
                       const PenListSettings& settings)
{
    painter.save();
    PrepareForSamples(painter);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Drawn before the clip is narrowed to the cell, so that clip affects only the sample.
    DrawNumber(painter, QPoint(item.left() + 2, item.top()), number);

    painter.setClipRect(item, Qt::IntersectClip);
    {
        const RECT r = FromQRect(item);
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        style.Draw(&dc, r.left + kPenListSampleLeft, r.right - kPenListSampleRight, r.top + r.Height() / 2,
                   settings.lineColor, settings.lineWidth);
    }
    painter.restore();
}

} // namespace

void PaintPenListCell(QPainter& painter, const QRect& item, int number, const CLineStyle& style,
                      const PenListSettings& settings, bool selected)
{
    // The frame comes second because a sample may reach into the cell's outer two pixels, which
    // the frame then covers.
    PaintCellContents(painter, item, number, style, settings);
    PaintPenListCellFrame(painter, item, settings, selected);
}

void PaintPenListCellFrame(QPainter& painter, const QRect& item, const PenListSettings& settings, bool selected)
{
    // The two outermost pixel rows and columns of the cell, as a 2-pixel pen drawn around it
    // one pixel inside covers them.
    const QColor color = ToQColor(selected ? settings.highlightColor : settings.bkColor);
    const int w = item.width();
    const int h = item.height();
    // The strips overlap at the corners, which does not show as they share one colour. In a 120x16
    // cell they cover rows 0, 1, 14 and 15 and columns 0, 1, 118 and 119.
    painter.fillRect(QRect(item.left(), item.top(), w, 2), color);
    painter.fillRect(QRect(item.left(), item.top() + h - 2, w, 2), color);
    painter.fillRect(QRect(item.left(), item.top(), 2, h), color);
    painter.fillRect(QRect(item.left() + w - 2, item.top(), 2, h), color);
}

void PaintPenList(QPainter& painter, const QRect& client, std::span<const std::unique_ptr<CLineStyle>> styles,
                  const PenListSettings& settings, int selected)
{
    PaintPenListPart(painter, client, client, styles, settings, selected);
}

void PaintPenListPart(QPainter& painter, const QRect& client, const QRect& exposedArea,
                      std::span<const std::unique_ptr<CLineStyle>> styles, const PenListSettings& settings,
                      int selected)
{
    const QRect exposed = exposedArea.intersected(client);
    PaintPenListBackground(painter, exposed, settings);
    const int itemHeight = PenListItemHeight(painter.font());
    const int rows = PenListRowsPerColumn(client.height(), itemHeight);
    // Only the columns that reach into the client area are painted.
    const int columns = (client.width() + kPenListColumnWidth - 1) / kPenListColumnWidth;
    const int visible = std::min<int>(static_cast<int>(styles.size()), columns * rows);
    const auto itemAt = [&](int i) { return PenListItemRect(i, rows, itemHeight).translated(client.topLeft()); };
    // The cells that reach into exposed: in each column, the rows between its top and bottom.
    std::vector<int> cells;
    if (!exposed.isEmpty()) {
        const int firstRow = std::max(0, (exposed.top() - client.top()) / itemHeight);
        const int lastRow = std::min(rows - 1, (exposed.bottom() - client.top()) / itemHeight);
        const int firstColumn = std::max(0, (exposed.left() - client.left()) / kPenListColumnWidth);
        const int lastColumn = std::min(columns - 1, (exposed.right() - client.left()) / kPenListColumnWidth);
        for (int column = firstColumn; column <= lastColumn; ++column)
            for (int row = firstRow; row <= lastRow; ++row)
                if (const int i = column * rows + row; i < visible)
                    cells.push_back(i);
    }

    // Numbers first, then the samples through one context: cells do not overlap, so each cell
    // looks as if painted on its own, without a context and a change of pen per cell.
    painter.save();
    PrepareForSamples(painter);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const int i : cells)
        DrawNumber(painter, itemAt(i).topLeft() + QPoint(2, 0), i);
    const bool clipped = painter.hasClipping();
    const QRegion outerClip = clipped ? painter.clipRegion() : QRegion();
    {
        CPainterDC dc(painter);
        dc.SetLineBatching(true);
        for (const int i : cells) {
            const QRect item = itemAt(i);
            const CLineStyle& style = *styles[static_cast<std::size_t>(i)];
            // An empty line style draws nothing: no context work for it.
            if (style.empty())
                continue;
            // What is pending belongs to the cell before; the context flushes it first.
            if (clipped)
                dc.SetClipRegion(outerClip.intersected(item));
            else
                dc.SetClipRect(item);
            const RECT r = FromQRect(item);
            style.Draw(&dc, r.left + kPenListSampleLeft, r.right - kPenListSampleRight, r.top + r.Height() / 2,
                       settings.lineColor, settings.lineWidth);
        }
    }
    painter.restore();
    // Unselected frames too: they cover what a sample draws over the cell's edge.
    for (const int i : cells)
        PaintPenListCellFrame(painter, itemAt(i), settings, i == selected);
}

QSize PenListSizeFor(int count, int rowsPerColumn, int itemHeight)
{
    const int rows = std::max(1, rowsPerColumn);
    // Rounded up: 45 items in rows of 20 give (45 + 19) / 20 = 3 columns. A count of zero still
    // gives one column, so the size is never without width.
    const int columns = std::max(1, (count + rows - 1) / rows);
    return QSize(columns * kPenListColumnWidth, rows * itemHeight);
}

int PenListImageRows(int count, int itemHeight)
{
    int rows = std::clamp(count, 1, kPenListDefaultRows);
    const auto columns = [&](int r) { return (count + r - 1) / r; };
    // Near the square root first, then row by row while the picture is wider than tall.
    const int square = static_cast<int>(std::sqrt(double(count) * kPenListColumnWidth / std::max(1, itemHeight)));
    rows = std::max(rows, std::min(count, square - 2));
    while (rows < count && columns(rows) * kPenListColumnWidth > rows * itemHeight)
        ++rows;
    return rows;
}

QSize PenListImageSize(int count, const QFont& font)
{
    const int itemHeight = PenListItemHeight(font);
    return PenListSizeFor(count, PenListImageRows(count, itemHeight), itemHeight);
}

QImage RenderPenListImage(std::span<const std::unique_ptr<CLineStyle>> styles, const PenListSettings& settings,
                          QSize size)
{
    if (size.isEmpty())
        size = PenListImageSize(static_cast<int>(styles.size()));
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The font that PenListImageSize assumes by default; with another one the item height, and so
    // the rows per column, might not match the image size.
    painter.setFont(QFont());
    PaintPenList(painter, QRect(QPoint(0, 0), size), styles, settings);
    return image;
}

void PaintSampleStrip(QPainter& painter, const QRect& client, const CLineStyle* style,
                      const SampleStripSettings& settings)
{
    FillAndDrawSamples(painter, client, settings.bkColor, style != nullptr, [&](CPainterDC& dc) {
        const RECT r = FromQRect(client);
        style->Draw(&dc, r.left + kSampleStripMargin, r.right - kSampleStripMargin, r.top + r.Height() / 2,
                    settings.lineColor, settings.lineWidth);
    });
}

QImage RenderSampleImage(const CLineStyle& style, const SampleStripSettings& settings, QSize size)
{
    if (size.isEmpty())
        size = QSize(kSampleStripDefaultWidth, kSampleStripClientHeight);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintSampleStrip(painter, QRect(QPoint(0, 0), size), &style, settings);
    return image;
}

QSize GalleryImageSize(int scale)
{
    return QSize(kGalleryColumns * kGalleryCellWidth, kGalleryRows * kGalleryCellHeight) * scale;
}

void PaintAlongLines(QPainter& painter, const QRect& client, const CLineStyle* style,
                     std::span<const GalleryLine> lines, const PathSampleSettings& settings)
{
    FillAndDrawSamples(painter, client, settings.bkColor, style != nullptr, [&](CPainterDC& dc) {
        std::vector<PathPoint> points;
        for (const GalleryLine& line : lines) {
            points.clear();
            // Points are scaled before the path is built, so distances along it are in device
            // pixels: at scale 2 the point 5, 17 becomes 10, 34 from the client's corner. The
            // vector is reused from line to line.
            for (const PathPoint& p : line.points)
                points.push_back({client.left() + p.x * settings.scale, client.top() + p.y * settings.scale});
            DrawLineStyleAlong(*style, &dc, CPolylinePath(points, line.closed), settings.scale, settings.lineColor,
                               settings.lineWidth);
        }
    });
}

void PaintGallery(QPainter& painter, const QRect& client, const CLineStyle* style, const PathSampleSettings& settings)
{
    // Built on the first call and then shared by later ones, which only read it.
    static const std::vector<GalleryLine> lines = GalleryLines();
    PaintAlongLines(painter, client, style, lines, settings);
}
