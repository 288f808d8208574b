#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <QByteArray>

#include "mapdata/mapscene.h"
#include "penfile/sampleexport.h"

class CDrawingBudget;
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
// image's size and format), which keeps its other pixels. Every tile spends from budget (none:
// unlimited); once it is spent the tiles left are not drawn.
void PaintMapImage(QImage& image, const CMapScene& scene, const CMapTransform& view,
                   std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                   COLORREF background, const QRegion* region = nullptr, QImage* regionInto = nullptr,
                   CDrawingBudget* budget = nullptr);

// What the line styles may draw into a PNG of the map in the view: kMaxPngDrawingUnits, and more
// for every pixel of the lines in it, so that a dense map is drawn however large and a line style
// that draws without end is stopped within seconds for each line.
std::int64_t MapPictureDrawingUnits(const CMapScene& scene, const CMapTransform& view);

// The map as a PNG or SVG file of the view's size; none when encoding failed or the drawing was
// over its budget (MapPictureDrawingUnits for a PNG, kMaxSvgDrawingUnits for an SVG), which
// overBudget then says.
std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report,
                                           bool* overBudget = nullptr);
