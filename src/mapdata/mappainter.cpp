#include "mapdata/mappainter.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/painterdc.h"

namespace {

constexpr int kMaxThreads = 8;
// Rows per band: one band per thread at most, as each band walks every feature that meets it
// whole; the height follows the picture's alone, so that the bands, and with them the picture,
// do not depend on the number of threads, and a redrawn part meets the bands of the whole.
constexpr int kMinBandRows = 64;
int BandRows(int height) { return std::max(kMinBandRows, (height + kMaxThreads - 1) / kMaxThreads); }

} // namespace

void PaintMap(QPainter& painter, const CMapScene& scene, const CMapTransform& view,
              std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings, COLORREF background,
              MapDrawReport* report, const MapBounds* area)
{
    QRect fill(0, 0, view.Width(), view.Height());
    if (area) {
        const PathPoint a = view.ToPixel({area->minX, area->maxY});
        const PathPoint b = view.ToPixel({area->maxX, area->minY});
        fill = (QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)) & QRectF(fill)).toAlignedRect();
    }
    painter.fillRect(fill, ToQColor(background));
    CPainterDC dc(painter);
    dc.SetLineBatching(true);
    scene.Draw(&dc, view, styles, settings, report, area);
    dc.Flush();
}

void PaintMapImage(QImage& image, const CMapScene& scene, const CMapTransform& view,
                   std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                   COLORREF background, const QRegion* region)
{
    if (image.isNull() || image.depth() != 32)
        return;
    const int width = std::min(image.width(), view.Width());
    const int height = std::min(image.height(), view.Height());
    // Each band paints on an image of its own over the band's rows of the one image.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();
    const int bandRows = BandRows(image.height());
    const int bands = (height + bandRows - 1) / bandRows;
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int band = next++; band < bands; band = next++) {
            const int top = band * bandRows;
            const int rows = std::min(bandRows, height - top);
            QRegion part(0, top, width, rows);
            if (region)
                part &= *region;
            if (part.isEmpty())
                continue;
            QImage rowsImage(bits + top * stride, width, rows, stride, format);
            const CMapTransform bandView = view.Part(0, top, width, rows);
            QPainter painter(&rowsImage);
            painter.fillRect(part.boundingRect().translated(0, -top), ToQColor(background));
            CPainterDC dc(painter);
            dc.SetLineBatching(true);
            scene.DrawIn(&dc, bandView, styles, settings, part.translated(0, -top));
            dc.Flush();
        }
    };
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(kMaxThreads, bands));
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}

std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report)
{
    if (format == SamplePictureFormat::Svg)
        return EncodePicture(format, QSize(view.Width(), view.Height()), [&](QPainter& painter, const QRect&) {
            PaintMap(painter, scene, view, styles, settings, background, report);
        });
    if (report)
        scene.Draw(nullptr, view, styles, settings, report);
    QImage image(view.Width(), view.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    PaintMapImage(image, scene, view, styles, settings, background);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}
