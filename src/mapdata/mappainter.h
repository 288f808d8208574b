#pragma once

#include <memory>
#include <optional>
#include <span>

#include <QByteArray>

#include "mapdata/mapscene.h"
#include "penfile/sampleexport.h"

class QImage;
class QPainter;

// A map on a painter: the background over the picture (or over area), then the scene. The
// painter's clip, when area is given, is the caller's.
void PaintMap(QPainter& painter, const CMapScene& scene, const CMapTransform& view,
              std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings, COLORREF background,
              MapDrawReport* report = nullptr, const MapBounds* area = nullptr);

// The map into image (of the view's size), in tiles drawn side by side on several threads;
// the picture is the same as PaintMap's, whatever the number of threads. With region,
// only the features that may draw into it are drawn, whole, over the background filled below
// them: the caller takes the region's pixels from image, or has them copied into regionInto (of
// image's size and format), which keeps its other pixels.
void PaintMapImage(QImage& image, const CMapScene& scene, const CMapTransform& view,
                   std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                   COLORREF background, const QRegion* region = nullptr, QImage* regionInto = nullptr);

// The map as a PNG or SVG file of the view's size; none when encoding failed.
std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report);
