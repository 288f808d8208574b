#include "penfile/samplepainter.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "penfile/linestyle.h"
#include "platform/painterdc.h"

namespace {

// Samples are drawn pixel for pixel like the line styles' own device units: no smoothing.
void PrepareForSamples(QPainter& painter) { painter.setRenderHint(QPainter::Antialiasing, false); }

} // namespace

int PenListItemHeight(const QFont& font) { return std::max(kPenListMinItemHeight, QFontMetrics(font).height()); }

int PenListRowsPerColumn(int clientHeight, int itemHeight)
{
    return itemHeight > 0 ? std::max(1, clientHeight / itemHeight) : 1;
}

QRect PenListItemRect(int index, int rowsPerColumn, int itemHeight)
{
    const int rows = std::max(1, rowsPerColumn);
    return QRect((index / rows) * kPenListColumnWidth, (index % rows) * itemHeight, kPenListColumnWidth, itemHeight);
}

void PaintPenListBackground(QPainter& painter, const QRect& area, const PenListSettings& settings)
{
    painter.fillRect(area, ToQColor(settings.bkColor));
}

void PaintPenListCell(QPainter& painter, const QRect& item, int number, const CLineStyle& style,
                      const PenListSettings& settings, bool selected)
{
    painter.save();
    PrepareForSamples(painter);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(item.left() + 2, item.top() + metrics.ascent()), QString::number(number));

    painter.setClipRect(item, Qt::IntersectClip);
    {
        const RECT r = FromQRect(item);
        CPainterDC dc(painter);
        style.Draw(&dc, r.left + kPenListSampleLeft, r.right - kPenListSampleRight, r.top + r.Height() / 2,
                   settings.lineColor, settings.lineWidth);
    }
    painter.restore();
    PaintPenListCellFrame(painter, item, settings, selected);
}

void PaintPenListCellFrame(QPainter& painter, const QRect& item, const PenListSettings& settings, bool selected)
{
    painter.save();
    PrepareForSamples(painter);
    QPen pen(ToQColor(selected ? settings.highlightColor : settings.bkColor), 2);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen on these lines covers the two outermost pixel rows and columns of the cell.
    const RECT r = FromQRect(item);
    const QPoint corners[] = {{r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1},
                              {r.left + 1, r.bottom - 1}, {r.left + 1, r.top + 1}};
    painter.drawPolyline(corners, 5);
    painter.restore();
}

void PaintPenList(QPainter& painter, const QRect& client, std::span<const std::unique_ptr<CLineStyle>> styles,
                  const PenListSettings& settings, int selected)
{
    PaintPenListBackground(painter, client, settings);
    const int itemHeight = PenListItemHeight(painter.font());
    const int rows = PenListRowsPerColumn(client.height(), itemHeight);
    // Only the columns that reach into the client area are painted.
    const int columns = (client.width() + kPenListColumnWidth - 1) / kPenListColumnWidth;
    const int visible = std::min<int>(static_cast<int>(styles.size()), columns * rows);
    for (int i = 0; i < visible; ++i) {
        const QRect item = PenListItemRect(i, rows, itemHeight).translated(client.topLeft());
        PaintPenListCell(painter, item, i, *styles[static_cast<std::size_t>(i)], settings, i == selected);
    }
}

QSize PenListSizeFor(int count, int rowsPerColumn, int itemHeight)
{
    const int rows = std::max(1, rowsPerColumn);
    const int columns = std::max(1, (count + rows - 1) / rows);
    return QSize(columns * kPenListColumnWidth, rows * itemHeight);
}

QSize PenListImageSize(int count, const QFont& font)
{
    return PenListSizeFor(count, std::min(count, kPenListDefaultRows), PenListItemHeight(font));
}

QImage RenderPenListImage(std::span<const std::unique_ptr<CLineStyle>> styles, const PenListSettings& settings,
                          QSize size)
{
    if (size.isEmpty())
        size = PenListImageSize(static_cast<int>(styles.size()));
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(QFont());
    PaintPenList(painter, QRect(QPoint(0, 0), size), styles, settings);
    return image;
}

void PaintSampleStrip(QPainter& painter, const QRect& client, const CLineStyle* style,
                      const SampleStripSettings& settings)
{
    painter.fillRect(client, ToQColor(settings.bkColor));
    if (!style)
        return;
    painter.save();
    PrepareForSamples(painter);
    painter.setClipRect(client, Qt::IntersectClip);
    {
        const RECT r = FromQRect(client);
        CPainterDC dc(painter);
        style->Draw(&dc, r.left + kSampleStripMargin, r.right - kSampleStripMargin, r.top + r.Height() / 2,
                    settings.lineColor, settings.lineWidth);
    }
    painter.restore();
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
