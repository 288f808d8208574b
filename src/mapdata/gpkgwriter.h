#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/mapdata.h"

// Map data copied into a GeoPackage for QGIS: every line and region layer with its features,
// attributes and CRS, plus each feature's MapInfo pen as fields, and a default style per layer
// in the layer_styles table QGIS reads on open.

// The fields each packaged feature gets from its pen (and a region from its brush).
inline constexpr const char* kPenPatternField = "mi_pen_pattern";   // integer
inline constexpr const char* kPenWidthField = "mi_pen_width";       // pixels, real
inline constexpr const char* kPenColorField = "mi_pen_color";       // #rrggbb
inline constexpr const char* kBrushColorField = "mi_brush_color";   // #rrggbb; null for no fill
inline constexpr const char* kPackageGeometryColumn = "geom";

enum class PackageGeometry { Lines, Regions };

// One layer of the package, as its style needs to know it.
struct PackagedLayer {
    std::string name;     // in the GeoPackage
    std::string source;   // the layer of the data it came from
    PackageGeometry geometry = PackageGeometry::Lines;
    std::map<int, int> patterns;   // pattern to its features
    int features = 0;
};

struct GeoPackageRequest {
    std::string data;
    std::vector<std::string> layers;   // these source layers, in this order; none: all
    std::string out;
    // The pen of features without a MapInfo pen of their own.
    MapPen defaultPen = kDefaultMapPen;
};

struct GeoPackageResult {
    bool ok = false;
    // On failure a sentence naming the file and the reason; nothing was written.
    std::string message;
    // Problems GDAL reported while reading features that were copied all the same.
    std::vector<std::string> warnings;
    std::vector<PackagedLayer> layers;
    int withoutPen = 0;   // packaged with the default pen
    int points = 0;       // left out: points, text, no geometry
    int texts = 0;
    int empty = 0;
};

// The QML of a packaged layer's default style.
using GeoPackageStyler = std::function<std::string(const PackagedLayer&)>;

// Writes the package to request.out whole or not at all: it is built in memory and replaces
// the file only once GDAL has closed it without an error. A source layer holding lines and
// regions becomes two layers, NAME_lines and NAME_regions.
GeoPackageResult WriteGeoPackage(const GeoPackageRequest& request, const GeoPackageStyler& styler);

// The files GDAL reads for the map data at path (a TAB's .dat, .map and .id too); none when
// GDAL cannot open it.
std::vector<std::string> MapDataFiles(const std::string& path);

// A pen width of an OGR style string ("PEN(w:2px,...)", "w:1pt") in pixels at 96 dpi, fractions
// kept; 0 is the thinnest line. None without a pen or a width.
std::optional<double> PenWidthPixelsOf(std::string_view style);
