#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

// Map data as the drawing needs it: per layer, the lines of its features in the data's own
// coordinates (y up) and each feature's pen. GDAL reads the sources; nothing outside this
// library sees GDAL.

struct MapPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// An axis-parallel box in data coordinates; a fresh one is empty and takes the first point.
struct MapBounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool IsEmpty() const { return !(minX <= maxX && minY <= maxY); }
    double Width() const { return IsEmpty() ? 0 : maxX - minX; }
    double Height() const { return IsEmpty() ? 0 : maxY - minY; }
    void Include(MapPoint p)
    {
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
    }
    void Include(const MapBounds& b)
    {
        if (b.IsEmpty())
            return;
        Include(MapPoint{b.minX, b.minY});
        Include(MapPoint{b.maxX, b.maxY});
    }
    // Touching counts: a line along the edge of a view is in it.
    bool Intersects(const MapBounds& b) const
    {
        return !IsEmpty() && !b.IsEmpty() && minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY;
    }
    friend bool operator==(const MapBounds&, const MapBounds&) = default;
};

// A feature's pen as the host GIS stores it: pattern N draws line style N of the pen file;
// width in screen pixels, 0 the thinnest line.
struct MapPen {
    int pattern = 2;
    int width = 1;
    COLORREF color = RGB(0, 0, 0);
    friend bool operator==(const MapPen&, const MapPen&) = default;
};

// For features without a pen of their own, unless the user picks another.
inline constexpr MapPen kDefaultMapPen{2, 1, RGB(0, 0, 0)};
// Wider pens are cut to this many pixels.
inline constexpr int kMaxMapPenWidth = 255;
// A pattern number beyond any pen file, kept so a report can name it.
inline constexpr int kMaxMapPattern = 1 << 20;

// One line of a feature: a section of a line, or a ring of a region's border (drawn closed;
// the repeated first point as the data gives it).
struct MapPart {
    std::vector<MapPoint> points;
    bool ring = false;
};

enum class MapFeatureKind {
    Line,     // lines and region borders: drawn
    Point,    // not drawn
    Text,     // not drawn
    Empty,    // no geometry, or none with two points: not drawn
};

struct MapFeature {
    std::int64_t fid = -1;
    MapFeatureKind kind = MapFeatureKind::Empty;
    std::vector<MapPart> parts;
    // The MapInfo pen of its style; none: the pen the user chose for such features.
    std::optional<MapPen> pen;
    // A region's fill (the brush's foreground colour); none: no fill.
    std::optional<COLORREF> fill;
    // The OGR style string as GDAL handed it over.
    std::string style;
    MapBounds bounds;

    MapPen PenOr(const MapPen& fallback) const { return pen ? *pen : fallback; }
};

struct MapLayer {
    std::string name;
    std::vector<MapFeature> features;   // in file order
    MapBounds bounds;                   // of every feature, the ones not drawn included
};

struct MapData {
    std::string source;   // the path it was read from
    std::vector<MapLayer> layers;

    const MapLayer* FindLayer(std::string_view name) const;
    MapBounds Bounds() const;
    std::size_t FeatureCount() const;
};

struct MapReadResult {
    bool ok = false;
    // On failure a sentence naming the source and GDAL's reason.
    std::string message;
    // Problems GDAL reported while reading features that were read all the same.
    std::vector<std::string> warnings;
    MapData data;
};

// Reads every layer of a vector source GDAL opens (MapInfo TAB and MIF, GeoPackage, Shapefile,
// GeoJSON, ...). Nothing is reprojected.
MapReadResult ReadMapData(const std::string& path);

// The pieces of an OGR style string (parsed with GDAL's style manager): the MapInfo pen
// (pattern from "mapinfo-pen-N", width from w: in pixels with points and millimetres at 96 dpi,
// colour from c:), none when the style holds no MapInfo pen.
std::optional<MapPen> MapInfoPenOf(std::string_view style);
// The region fill of a style: the brush's foreground colour; none without a brush, or for a
// brush of pattern 1 (no fill).
std::optional<COLORREF> RegionFillOf(std::string_view style);

// The patterns a file dialog offers for map data: first "*.tab *.mif", then every extension of
// the vector formats this GDAL reads. Each entry is "Name (*.a *.b)".
std::vector<std::string> MapDataFileFilters();

// "Pen (2, 73, #ff0000)": width, pattern, colour, as the host GIS writes a pen.
std::string MapPenText(const MapPen& pen);
