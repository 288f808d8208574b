#include "mapdata/mappainter.h"

#include <QPainter>

#include "platform/painterdc.h"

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

std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report)
{
    return EncodePicture(format, QSize(view.Width(), view.Height()), [&](QPainter& painter, const QRect&) {
        PaintMap(painter, scene, view, styles, settings, background, report);
    });
}
