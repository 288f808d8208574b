#pragma once

#include <memory>
#include <optional>
#include <span>

#include <QByteArray>

#include "mapdata/mapscene.h"
#include "penfile/sampleexport.h"

class QPainter;

// A map on a painter: the background over the picture (or over area), then the scene. The
// painter's clip, when area is given, is the caller's.
void PaintMap(QPainter& painter, const CMapScene& scene, const CMapTransform& view,
              std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings, COLORREF background,
              MapDrawReport* report = nullptr, const MapBounds* area = nullptr);

// The map as a PNG or SVG file of the view's size; none when encoding failed.
std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report);
