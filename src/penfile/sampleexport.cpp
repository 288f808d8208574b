#include "penfile/sampleexport.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "penfile/linegallery.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"

std::optional<QByteArray> EncodePicture(SamplePictureFormat format, QSize size,
                                        const std::function<void(QPainter&, const QRect&)>& paint, int magnify)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == SamplePictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size * magnify);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The same text size as in the PNG pictures and on screen.
        svg.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
        QPainter painter;
        if (!painter.begin(&svg))
            return std::nullopt;
        paint(painter, QRect(QPoint(0, 0), size));
        painter.end();
        return bytes;
    }
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paint(painter, QRect(QPoint(0, 0), size));
    }
    if (magnify > 1)
        image = image.scaled(size * magnify, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

namespace {

template <typename Paint>
std::optional<QByteArray> Encode(SamplePictureFormat format, QSize size, Paint&& paint, int magnify = 1)
{
    return EncodePicture(format, size, paint, magnify);
}

} // namespace

std::optional<SamplePictureFormat> SamplePictureFormatOf(std::string_view path)
{
    const QString lower = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return SamplePictureFormat::Png;
    if (lower.endsWith(QLatin1String(".svg")))
        return SamplePictureFormat::Svg;
    return std::nullopt;
}

QSize PenListPictureSize(int count, const SamplePicture& r)
{
    return (r.size.isEmpty() ? PenListImageSize(count) : r.size) * r.scale;
}

QSize SampleStripPictureSize(const SamplePicture& r)
{
    return (r.size.isEmpty() ? QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) : r.size) * r.scale;
}

bool FitsScaledPicture(QSize size, const SamplePicture& r)
{
    return r.scale <= 1 || (size.width() <= kMaxScaledPictureSide && size.height() <= kMaxScaledPictureSide);
}

std::optional<QByteArray> EncodePenList(std::span<const std::unique_ptr<CLineStyle>> styles, const SamplePicture& r)
{
    if (!FitsScaledPicture(PenListPictureSize(static_cast<int>(styles.size()), r), r))
        return std::nullopt;
    PenListSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    const QSize size = r.size.isEmpty() ? PenListImageSize(static_cast<int>(styles.size())) : r.size;
    return Encode(r.format, size, [&](QPainter& painter, const QRect& client) {
        painter.setFont(QFont());
        PaintPenList(painter, client, styles, settings);
    }, r.scale);
}

std::optional<QByteArray> EncodeAlongLines(const CLineStyle& style, const SamplePicture& r,
                                           std::span<const GalleryLine> lines, QSize size)
{
    if (!FitsScaledPicture(size * r.scale, r))
        return std::nullopt;
    PathSampleSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    settings.scale = r.scale;
    return Encode(r.format, size * r.scale, [&](QPainter& painter, const QRect& client) {
        PaintAlongLines(painter, client, &style, lines, settings);
    });
}

std::optional<QByteArray> EncodeSampleStrip(const CLineStyle& style, const SamplePicture& r)
{
    SampleStripSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    const QSize size = r.size.isEmpty() ? QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) : r.size;
    if (r.scale == 1)
        return Encode(r.format, size, [&](QPainter& painter, const QRect& client) {
            PaintSampleStrip(painter, client, &style, settings);
        });
    // Larger, the strip is its straight line drawn at the scale.
    const RECT client = FromQRect(QRect(QPoint(0, 0), size));
    const double y = client.Height() / 2;
    const GalleryLine line{LineShape::Straight,
                           {{double(kSampleStripMargin), y}, {double(client.right - kSampleStripMargin), y}}};
    return EncodeAlongLines(style, r, {&line, 1}, size);
}

