/*
 * Reads map data through GDAL into plain structs and decodes MapInfo pens and brushes from OGR
 * style strings. ReadMapData walks layers and features; ReadFeature flattens each geometry into
 * parts and bounds, derives the feature's kind from these, and looks for a pen only where there
 * are parts. The style functions work on text alone and need no open dataset. Bounds are gathered
 * upwards, from points to feature to layer. The last functions build file dialog filters from
 * GDAL's drivers and a readable text for a pen.
 */
#include "mapdata/mapdata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_featurestyle.h>
#include <ogrsf_frmts.h>

#include "mapdata/gdalsupport.h"

namespace {

struct GdalDatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};

bool Finite(double v) { return std::isfinite(v); }

void AddLine(const OGRSimpleCurve& line, bool ring, MapFeature& feature)
{
    MapPart part;
    part.ring = ring;
    const int n = line.getNumPoints();
    // The max keeps a negative count from turning into a huge size.
    part.points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const MapPoint p{line.getX(i), line.getY(i)};
        if (!Finite(p.x) || !Finite(p.y))
            continue;
        part.points.push_back(p);
        feature.bounds.Include(p);
    }
    // Fewer than two usable points make no part, but they have already widened the bounds, so
    // ReadFeature may still class the feature as a point or text.
    if (part.points.size() >= 2)
        feature.parts.push_back(std::move(part));
}

// Lines and rings of any geometry, collections included; points only widen the bounds.
void AddGeometry(const OGRGeometry& geometry, MapFeature& feature, int depth = 0)
{
    if (depth > 32)   // GDAL limits nesting too; this keeps a crafted file off the stack
        return;
    if (geometry.hasCurveGeometry()) {
        std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        // Only a fully straightened geometry is followed; one that still reports curves is skipped
        // and not converted again.
        if (linear && !linear->hasCurveGeometry())
            AddGeometry(*linear, feature, depth + 1);
        return;
    }
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const auto& p = *geometry.toPoint();
        if (!p.IsEmpty() && Finite(p.getX()) && Finite(p.getY()))
            feature.bounds.Include(MapPoint{p.getX(), p.getY()});
        break;
    }
    case wkbLineString:
    case wkbLinearRing:
        // A ring met outside a polygon is treated as an open line, so it does not make ReadFeature
        // look for a fill.
        AddLine(*geometry.toSimpleCurve(), false, feature);
        break;
    case wkbPolygon:
        for (const OGRLinearRing* ring : *geometry.toPolygon())
            AddLine(*ring, true, feature);
        break;
    case wkbTriangle:
    case wkbPolyhedralSurface:
    case wkbTIN:
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        // The class decides here, not the type code: the multi types derive from the collection
        // class, a TIN from the polyhedral surface and a triangle from the polygon. Surfaces are
        // not collections in OGR and need their own branch.
        if (const auto* collection = dynamic_cast<const OGRGeometryCollection*>(&geometry)) {
            for (const OGRGeometry* member : *collection)
                if (member)
                    AddGeometry(*member, feature, depth + 1);
        } else if (const auto* surface = dynamic_cast<const OGRPolyhedralSurface*>(&geometry)) {
            for (const OGRPolygon* member : *surface)
                if (member)
                    AddGeometry(*member, feature, depth + 1);
        } else if (const auto* triangle = dynamic_cast<const OGRPolygon*>(&geometry)) {
            for (const OGRLinearRing* ring : *triangle)
                AddLine(*ring, true, feature);
        }
        break;
    default:
        break;
    }
}

// A width with its unit in pixels at 96 dpi, rounded; 0 stays the thinnest line.
int WidthInPixels(std::string_view text)
{
    const std::optional<double> pixels = StyleWidthPixels(text);
    if (!pixels || *pixels <= 0)
        return 0;
    // Rounds halves up: 1.5 gives 2, while "1pt" at 1.33 gives 1. The cap is applied before the
    // cast, so a huge width cannot overflow int.
    return static_cast<int>(std::min(std::floor(*pixels + 0.5), double(kMaxMapPenWidth)));
}

bool IsText(std::string_view style)
{
    // A MapInfo text object is a point that carries a LABEL and no pen of a line.
    return style.find("LABEL(") != std::string_view::npos;
}

MapFeature ReadFeature(OGRFeature& f)
{
    MapFeature feature;
    feature.fid = f.GetFID();
    if (const char* style = f.GetStyleString())
        feature.style = style;
    if (const OGRGeometry* geometry = f.GetGeometryRef())
        AddGeometry(*geometry, feature);
    // Parts win over everything else, so a geometry mixing lines and points is a line. Without
    // parts, bounds that are not empty mean a point, and the style tells whether it is text.
    if (!feature.parts.empty())
        feature.kind = MapFeatureKind::Line;
    else if (!feature.bounds.IsEmpty())
        feature.kind = IsText(feature.style) ? MapFeatureKind::Text : MapFeatureKind::Point;
    else
        feature.kind = MapFeatureKind::Empty;
    if (feature.kind == MapFeatureKind::Line) {
        feature.pen = MapInfoPenOf(feature.style);
        // Only polygon rings can carry a fill; for plain lines the brush is not looked up.
        const bool hasRing = std::any_of(feature.parts.begin(), feature.parts.end(), [](const MapPart& p) { return p.ring; });
        if (hasRing)
            feature.fill = RegionFillOf(feature.style);
    }
    return feature;
}

// ---- Style strings ------------------------------------------------------------------------

// The number after "PREFIX-" in a comma-separated list of ids ("mapinfo-pen-73,ogr-pen-0").
std::optional<int> SpecificId(std::string_view ids, std::string_view prefix)
{
    std::size_t start = 0;
    // The last id ends at ids.size(), which puts start one past it and stops the loop.
    while (start <= ids.size()) {
        std::size_t end = ids.find(',', start);
        if (end == std::string_view::npos)
            end = ids.size();
        std::string_view id = ids.substr(start, end - start);
        while (!id.empty() && id.front() == ' ')
            id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ')
            id.remove_suffix(1);
        if (id.size() > prefix.size() + 1 && id.substr(0, prefix.size()) == prefix && id[prefix.size()] == '-') {
            const std::string_view digits = id.substr(prefix.size() + 1);
            long long value = 0;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The number must reach the end of the id, so "mapinfo-pen-7x" is passed over and the
            // next id is tried.
            if (ptr == digits.data() + digits.size() && value >= 0) {
                // On overflow from_chars leaves value untouched, so the error code has to be
                // checked as well; too large a pattern becomes kMaxMapPattern.
                if (ec == std::errc::result_out_of_range || value > kMaxMapPattern)
                    return kMaxMapPattern;
                if (ec == std::errc())
                    return static_cast<int>(value);
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<COLORREF> ColorOf(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    int r = 0, g = 0, b = 0, a = 255;
    if (!OGRStyleTool::GetRGBFromString(text, r, g, b, a))
        return std::nullopt;
    // COLORREF has no alpha, so any transparency in the text is dropped.
    return RGB(r, g, b);
}

// Calls use(tool) for every tool of the style of class wanted, until use answers true.
template <typename Use>
void ForEachTool(std::string_view style, OGRSTClassId wanted, Use&& use)
{
    if (style.empty())
        return;
    OGRStyleMgr manager;
    const std::string text(style);
    // Keeps complaints about a malformed style out of the collector of a caller such as
    // ReadMapData, where they would turn into warnings.
    CGdalErrors quiet;
    if (!manager.InitStyleString(text.c_str()))
        return;
    const int count = manager.GetPartCount();
    for (int i = 0; i < count; ++i) {
        // GetPart makes a new tool that the caller owns. Text or pointers taken from it last only
        // until the end of this round.
        std::unique_ptr<OGRStyleTool> tool(manager.GetPart(i));
        if (tool && tool->GetType() == wanted && use(*tool))
            return;
    }
}

} // namespace

std::optional<MapPen> MapInfoPenOf(std::string_view style)
{
    std::optional<MapPen> found;
    ForEachTool(style, OGRSTCPen, [&](OGRStyleTool& tool) {
        // The text as written: once parsed, the tool writes its values back in its own unit.
        const char* raw = tool.GetStyleString();
        const std::optional<std::string_view> width = raw ? StyleToolParameter(raw, "w") : std::nullopt;
        // A pen without a width is 1 pixel wide; one whose width cannot be read gets 0, the
        // thinnest line.
        const int pixels = width ? WidthInPixels(*width) : 1;
        auto& pen = static_cast<OGRStylePen&>(tool);
        GBool isNull = TRUE;
        const char* id = pen.Id(isNull);
        const std::optional<int> pattern = !isNull && id ? SpecificId(id, "mapinfo-pen") : std::nullopt;
        // Answering false moves on to the next pen, so the first pen with a MapInfo id is used and
        // others are ignored.
        if (!pattern)
            return false;
        MapPen p;
        p.pattern = *pattern;
        p.width = pixels;
        const char* color = pen.Color(isNull);
        // A missing or unreadable colour becomes black.
        p.color = !isNull ? ColorOf(color).value_or(RGB(0, 0, 0)) : RGB(0, 0, 0);
        found = p;
        return true;
    });
    return found;
}

// The first brush decides, whatever it holds, since every path answers true. No value means no
// brush, an empty one, or one without a readable colour.
std::optional<COLORREF> RegionFillOf(std::string_view style)
{
    std::optional<COLORREF> fill;
    ForEachTool(style, OGRSTCBrush, [&](OGRStyleTool& tool) {
        auto& brush = static_cast<OGRStyleBrush&>(tool);
        GBool isNull = TRUE;
        const char* id = brush.Id(isNull);
        // The MapInfo id outranks GDAL's own: "mapinfo-brush-2,ogr-brush-1" is filled, because
        // ogr-brush counts only when no mapinfo-brush is given.
        if (!isNull && id) {
            // Pattern 1 is the host GIS's empty brush, as ogr-brush-1 is GDAL's.
            if (SpecificId(id, "mapinfo-brush") == 1 || (!SpecificId(id, "mapinfo-brush") && SpecificId(id, "ogr-brush") == 1))
                return true;
        }
        const char* color = brush.ForeColor(isNull);
        if (!isNull)
            fill = ColorOf(color);
        return true;
    });
    return fill;
}

// The name must match exactly, case included, and the first match wins. The pointer leads into
// layers, so changing that list can invalidate it.
const MapLayer* MapData::FindLayer(std::string_view name) const
{
    for (const MapLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

MapBounds MapData::Bounds() const
{
    MapBounds b;
    for (const MapLayer& layer : layers)
        b.Include(layer.bounds);
    return b;
}

std::size_t MapData::FeatureCount() const
{
    std::size_t n = 0;
    for (const MapLayer& layer : layers)
        n += layer.features.size();
    return n;
}

MapReadResult ReadMapData(const std::string& path)
{
    RegisterGdal();
    MapReadResult result;
    result.data.source = path;
    // Declared before ds, so it is still collecting when the dataset closes.
    CGdalErrors errors;
    std::unique_ptr<GDALDataset, GdalDatasetCloser> ds(GDALDataset::Open(
        path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr));
    if (!ds) {
        std::string reason = errors.TakeJoined();
        if (reason.empty())
            reason = "GDAL cannot open it";
        result.message = path + ": cannot read map data: " + reason;
        return result;
    }
    const int count = ds->GetLayerCount();
    for (int i = 0; i < count; ++i) {
        OGRLayer* source = ds->GetLayer(i);
        if (!source)
            continue;
        MapLayer layer;
        layer.name = source->GetName();
        source->ResetReading();
        for (;;) {
            std::unique_ptr<OGRFeature> f(source->GetNextFeature());
            if (!f)
                break;
            MapFeature feature = ReadFeature(*f);
            layer.bounds.Include(feature.bounds);
            layer.features.push_back(std::move(feature));
        }
        // Emptied after each layer, so every message is filed under the layer being read when it
        // came. Such messages do not make the result fail.
        for (const std::string& w : errors.Take())
            result.warnings.push_back(layer.name + ": " + w);
        result.data.layers.push_back(std::move(layer));
    }
    result.ok = true;
    return result;
}

std::vector<std::string> MapDataFileFilters()
{
    RegisterGdal();
    std::vector<std::string> filters{"MapInfo (*.tab *.mif)"};
    // Seeded with the two MapInfo extensions already in all, so a driver that lists them does not
    // add them again.
    std::set<std::string> seen{"tab", "mif"};
    std::vector<std::string> all{"*.tab", "*.mif"};
    std::vector<std::string> formats;
    GDALDriverManager* manager = GetGDALDriverManager();
    for (int i = 0; i < manager->GetDriverCount(); ++i) {
        GDALDriver* driver = manager->GetDriver(i);
        if (!driver || !driver->GetMetadataItem(GDAL_DCAP_VECTOR))
            continue;
        const char* extensions = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
        const char* name = driver->GetMetadataItem(GDAL_DMD_LONGNAME);
        if (!extensions || !*extensions)
            continue;
        std::string patterns;
        std::string_view rest(extensions);
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            // When no space is left, substr with npos takes the whole rest, and the next line then
            // ends the loop.
            const std::string ext(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            if (ext.empty())
                continue;
            patterns += (patterns.empty() ? "*." : " *.") + ext;
            // Only the combined list drops repeats; each format's own entry keeps its full set, so
            // "shp shz" gives "*.shp *.shz" there in any case.
            if (seen.insert(ext).second)
                all.push_back("*." + ext);
        }
        // Falls back on the driver's short name when it has no long one.
        if (!patterns.empty())
            formats.push_back(std::string(name && *name ? name : driver->GetDescription()) + " (" + patterns + ")");
    }
    std::string joined;
    for (const std::string& p : all)
        joined += (joined.empty() ? "" : " ") + p;
    filters.push_back("All map data (" + joined + ")");
    filters.insert(filters.end(), formats.begin(), formats.end());
    filters.push_back("All files (*)");
    return filters;
}

std::string MapPenText(const MapPen& pen)
{
    char text[64];
    // Width comes before pattern, as in "Pen (2, 73, #ff0000)". Even two ints of 11 characters
    // make only 39, well within the buffer.
    std::snprintf(text, sizeof text, "Pen (%d, %d, #%02x%02x%02x)", pen.width, pen.pattern, GetRValue(pen.color),
                  GetGValue(pen.color), GetBValue(pen.color));
    return text;
}
