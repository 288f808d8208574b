/*
 * Copies the lines and regions of a map data source into a GeoPackage, with pen and brush fields
 * and a table of default styles. WriteGeoPackage checks the requested layers, builds the package
 * in GDAL's in-memory file system and hands the finished bytes to ReplaceFile. CPackageWriter
 * reads each source layer twice: first to choose the output layers and their geometry types, then
 * to write the features in a transaction. The OutLayer records it gathers feed WriteStyles, which
 * therefore has to run last. One error collector spans the whole run, and a message left in it at
 * the end rejects the package.
 */
#include "mapdata/gpkgwriter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_featurestyle.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include "mapdata/gdalsupport.h"
#include "platform/fileio.h"

namespace {

std::string OrElse(std::string text, const char* fallback) { return text.empty() ? fallback : text; }

struct DatasetCloser {
    // Closing flushes a written dataset, so letting a DatasetPtr go is a step that can itself
    // report failures.
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

DatasetPtr OpenSource(const std::string& path)
{
    return DatasetPtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                        nullptr, nullptr, nullptr));
}

std::string HexColor(COLORREF c)
{
    // The hash, six hex digits and the terminating zero fill exactly 8 bytes; RGB(255, 0, 128)
    // gives "#ff0080".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A feature's geometry split by kind: its lines and its regions; points only counted.
struct SplitGeometry {
    OGRMultiLineString lines;
    OGRMultiPolygon regions;
    bool points = false;
    bool multiLines = false;     // a source geometry held more than one line
    bool multiRegions = false;
    bool z = false;
};

// Appends to out as it walks down, so out must start fresh for each feature. Nesting is flattened:
// a collection holding two lines and a polygon ends as two members in lines and one in regions.
void Split(const OGRGeometry& geometry, SplitGeometry& out, int depth = 0)
{
    if (depth > 32)   // a crafted file must not run the stack out
        return;
    if (geometry.hasCurveGeometry()) {
        // Curves are replaced by straight segments first. The second check keeps a geometry that
        // still has curves from recursing again; it is left out.
        std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        if (linear && !linear->hasCurveGeometry())
            Split(*linear, out, depth + 1);
        return;
    }
    if (geometry.Is3D())
        out.z = true;
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint:
    case wkbMultiPoint:
        // An empty point does not count, so a feature with nothing else is later tallied as empty
        // and not as a point.
        out.points = out.points || !geometry.IsEmpty();
        break;
    case wkbLineString:
    case wkbLinearRing: {
        if (geometry.IsEmpty())
            break;
        OGRLineString line;   // a ring is written as the line it is
        line.addSubLineString(geometry.toLineString());
        out.lines.addGeometry(&line);
        break;
    }
    case wkbPolygon:
    case wkbTriangle: {
        if (geometry.IsEmpty())
            break;
        // Rebuilding from the rings also turns a triangle into a plain polygon, the member type a
        // multi polygon accepts.
        OGRPolygon polygon;
        for (const OGRLinearRing* ring : *geometry.toPolygon())
            polygon.addRing(const_cast<OGRLinearRing*>(ring));   // copied
        out.regions.addGeometry(&polygon);
        break;
    }
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
        const auto* collection = geometry.toGeometryCollection();
        // A general collection of several members sets both flags, whatever the members are. That
        // can make a layer multi without need, which Put copes with by writing a single part as a
        // multi geometry of one.
        if (collection->getNumGeometries() > 1) {
            out.multiLines = out.multiLines || wkbFlatten(geometry.getGeometryType()) != wkbMultiPolygon;
            out.multiRegions = out.multiRegions || wkbFlatten(geometry.getGeometryType()) != wkbMultiLineString;
        }
        for (const OGRGeometry* member : *collection)
            if (member)
                Split(*member, out, depth + 1);
        break;
    }
    case wkbPolyhedralSurface:
    case wkbTIN:
        out.multiRegions = true;
        for (const OGRPolygon* member : *geometry.toPolyhedralSurface())
            if (member)
                Split(*member, out, depth + 1);
        break;
    default:
        break;
    }
}

// A feature without geometry gives an empty split, which CopyLayer leaves out and counts.
SplitGeometry SplitOf(const OGRFeature& feature)
{
    SplitGeometry split;
    if (const OGRGeometry* g = feature.GetGeometryRef())
        Split(*g, split);
    return split;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Table and column names in SQLite ignore ASCII case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters for bytes above 127, as in UTF-8 names: a negative char passed
               // to tolower is undefined.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// name, or name_2, name_3, ... when taken is already holding it.
std::string UniqueName(const std::string& name, std::vector<std::string>& taken)
{
    // The comparison ignores case and restarts from the base name: with "Roads" and "roads_2"
    // taken, "roads" becomes "roads_3". The answer joins taken, so the next call avoids it too.
    std::string candidate = name.empty() ? std::string("layer") : name;
    for (int n = 2; std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return SameName(t, candidate); }); ++n)
        candidate = (name.empty() ? std::string("layer") : name) + "_" + std::to_string(n);
    taken.push_back(candidate);
    return candidate;
}

// Ties one output table to what is known about it. The layer pointer belongs to the target dataset
// and is valid only while that is open. A field index of -1 means no such field, which is the
// normal state of brush in a line layer.
struct OutLayer {
    OGRLayer* layer = nullptr;
    PackagedLayer info;
    std::vector<int> fieldMap;   // source field to output field, -1 left out
    int pattern = -1, width = -1, color = -1, brush = -1;
    bool multi = false;
};

// The source's fields (a name ours or the GeoPackage's own columns use is renamed), then ours.
bool CreateFields(OGRLayer& source, OutLayer& out)
{
    OGRFeatureDefn* defn = source.GetLayerDefn();
    // Our names are reserved before any source field is added, so a source column "geom" becomes
    // "geom_2" and our fields keep their constant names.
    std::vector<std::string> taken{"fid", kPackageGeometryColumn, kPenPatternField, kPenWidthField, kPenColorField};
    if (out.info.geometry == PackageGeometry::Regions)
        taken.push_back(kBrushColorField);
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        OGRFieldDefn field(defn->GetFieldDefn(i));
        field.SetName(UniqueName(field.GetNameRef(), taken).c_str());
        if (out.layer->CreateField(&field) != OGRERR_NONE)
            return false;
        // A created field is the last one, hence count - 1. One entry is pushed per source field
        // in order, since SetFrom in Put looks the map up by source field number.
        out.fieldMap.push_back(out.layer->GetLayerDefn()->GetFieldCount() - 1);
    }
    const auto add = [&](const char* name, OGRFieldType type, int width) {
        OGRFieldDefn field(name, type);
        field.SetWidth(width);
        if (out.layer->CreateField(&field) != OGRERR_NONE)
            return -1;
        return out.layer->GetLayerDefn()->GetFieldIndex(name);
    };
    // Width 0 sets no limit; the 7 of the colour fields is the length of "#rrggbb".
    out.pattern = add(kPenPatternField, OFTInteger, 0);
    out.width = add(kPenWidthField, OFTReal, 0);
    out.color = add(kPenColorField, OFTString, 7);
    if (out.info.geometry == PackageGeometry::Regions)
        out.brush = add(kBrushColorField, OFTString, 7);
    return out.pattern >= 0 && out.width >= 0 && out.color >= 0
        && (out.info.geometry == PackageGeometry::Lines || out.brush >= 0);
}

// CopyLayer asks this only of features with neither lines nor regions, so a labelled line is still
// packaged.
bool IsText(const char* style) { return style && std::string_view(style).find("LABEL(") != std::string_view::npos; }

// Keeps references to the caller's request, result and error collector, which must outlive it.
// Counts and warnings go straight into the result, so they remain there even when Write fails.
class CPackageWriter {
public:
    CPackageWriter(const GeoPackageRequest& request, GeoPackageResult& result, CGdalErrors& failures)
        : m_request(request), m_result(result), m_failures(failures)
    {
    }

    bool Write(GDALDataset& source, GDALDataset& target)
    {
        std::vector<OGRLayer*> layers;
        if (m_request.layers.empty()) {
            for (int i = 0; i < source.GetLayerCount(); ++i)
                if (OGRLayer* l = source.GetLayer(i))
                    layers.push_back(l);
        } else {
            // WriteGeoPackage has checked that each name exists; the loop below dereferences the
            // pointers, so an unknown name must not get this far. A name listed twice is copied
            // twice, the second time under a numbered name.
            for (const std::string& name : m_request.layers)
                layers.push_back(source.GetLayerByName(name.c_str()));
        }
        for (OGRLayer* layer : layers)
            if (!CopyLayer(*layer, target))
                return false;
        return true;
    }

    std::vector<OutLayer>& Layers() { return m_out; }

private:
    bool CopyLayer(OGRLayer& source, GDALDataset& target)
    {
        // A first reading finds which kinds the layer holds, and whether any is a multi-part one.
        bool lines = false, regions = false, multiLines = false, multiRegions = false, z = false;
        source.ResetReading();
        while (std::unique_ptr<OGRFeature> f{source.GetNextFeature()}) {
            const SplitGeometry split = SplitOf(*f);
            lines = lines || !split.lines.IsEmpty();
            regions = regions || !split.regions.IsEmpty();
            // A table declares a single geometry type, so one feature with several parts makes the
            // whole output layer multi, and one with z values makes the layers 3D.
            multiLines = multiLines || split.multiLines || split.lines.getNumGeometries() > 1;
            multiRegions = multiRegions || split.multiRegions || split.regions.getNumGeometries() > 1;
            z = z || split.z;
        }
        const std::string name = source.GetName();
        OutLayer* lineLayer = nullptr;
        OutLayer* regionLayer = nullptr;
        // Create returns a pointer into m_out. Without room for both records, adding the region
        // layer could move the line layer's record and leave lineLayer dangling.
        m_out.reserve(m_out.size() + 2);
        // The suffix is added only when the other kind is present too. A source layer with neither
        // kind gets no table, but its features are still counted below.
        if (lines && !(lineLayer = Create(source, target, name + (regions ? "_lines" : ""), PackageGeometry::Lines, multiLines, z)))
            return false;
        if (regions
            && !(regionLayer = Create(source, target, name + (lines ? "_regions" : ""), PackageGeometry::Regions, multiRegions, z)))
            return false;

        // One transaction around the layer spares SQLite a commit per feature. A failure inside
        // the loop returns without committing, and the caller then discards the whole package.
        if (target.StartTransaction() != OGRERR_NONE)
            return false;
        // The first reading ran to the end, so the cursor has to be put back.
        source.ResetReading();
        while (std::unique_ptr<OGRFeature> f{source.GetNextFeature()}) {
            SplitGeometry split = SplitOf(*f);
            const char* style = f->GetStyleString();
            if (split.lines.IsEmpty() && split.regions.IsEmpty()) {
                // Text is tested before points because a label usually sits on a point and would
                // otherwise be counted as one.
                if (IsText(style))
                    ++m_result.texts;
                else if (split.points)
                    ++m_result.points;
                else
                    ++m_result.empty;
                continue;
            }
            // GetStyleString may give null, from which a string_view must not be built.
            const std::string_view styleText = style ? style : "";
            const std::optional<MapPen> own = MapInfoPenOf(styleText);
            if (!own)
                ++m_result.withoutPen;
            const MapPen pen = own.value_or(m_request.defaultPen);
            // MapInfoPenOf rounds to whole pixels, so the feature's own width is read again with
            // its fraction: "w:1pt" is stored as 1.33, not 1. The default pen has no style text
            // and keeps its width as given.
            const double width = own ? PenWidthPixelsOf(styleText).value_or(own->width) : pen.width;
            // The layer pointers are set because this reading splits the features just as the
            // first one did. A feature with both kinds is written once to each layer, with the
            // same attributes and pen.
            if (!split.lines.IsEmpty()
                && !Put(*lineLayer, *f, std::move(split.lines), pen, width, std::nullopt))
                return false;
            if (!split.regions.IsEmpty()
                && !Put(*regionLayer, *f, std::move(split.regions), pen, width, RegionFillOf(styleText)))
                return false;
        }
        // Taking the messages here turns problems that stopped no call into warnings under this
        // layer's name. It comes before the commit, so a commit failure stays in the collector and
        // can fail the package. After an early return the messages also stay, to explain the
        // failure.
        for (const std::string& w : m_failures.Take())
            m_result.warnings.push_back(name + ": " + w);
        return target.CommitTransaction() == OGRERR_NONE;
    }

    // Null on failure. The returned pointer lasts only while m_out does not reallocate, which
    // CopyLayer secures by reserving.
    OutLayer* Create(OGRLayer& source, GDALDataset& target, const std::string& wanted, PackageGeometry kind, bool multi,
                     bool z)
    {
        OutLayer out;
        out.info.name = UniqueName(wanted, m_taken);
        out.info.source = source.GetName();
        out.info.geometry = kind;
        out.multi = multi;
        OGRwkbGeometryType type = kind == PackageGeometry::Lines ? (multi ? wkbMultiLineString : wkbLineString)
                                                                 : (multi ? wkbMultiPolygon : wkbPolygon);
        if (z)
            type = wkbSetZ(type);
        CPLStringList options;
        // CreateFields reserves these same two column names; a change here needs one there.
        options.SetNameValue("GEOMETRY_NAME", kPackageGeometryColumn);
        options.SetNameValue("FID", "fid");
        out.layer = target.CreateLayer(out.info.name.c_str(), source.GetSpatialRef(), type, options.List());
        if (!out.layer || !CreateFields(source, out))
            return nullptr;
        m_out.push_back(std::move(out));
        return &m_out.back();
    }

    bool Put(OutLayer& out, const OGRFeature& source, OGRGeometryCollection&& parts, const MapPen& pen, double width,
             std::optional<COLORREF> brush)
    {
        OGRFeature feature(out.layer->GetLayerDefn());
        // SetFrom copies the attributes through fieldMap, but also the source's geometry and style
        // string. Both are replaced or cleared below, since the output holds only one kind of
        // geometry and keeps the pen in fields.
        if (feature.SetFrom(&source, out.fieldMap.data(), TRUE) != OGRERR_NONE)
            return false;
        // Without an id the GeoPackage numbers the row itself.
        feature.SetFID(OGRNullFID);
        feature.SetStyleString(nullptr);
        OGRGeometry* geometry = nullptr;
        // A multi layer gets the collection even for a single part, so the geometry matches the
        // declared type. Otherwise the one part is taken out, which relies on parts not being
        // empty; CopyLayer checks that before calling.
        if (out.multi || parts.getNumGeometries() > 1)
            geometry = parts.clone();
        else
            geometry = parts.getGeometryRef(0)->clone();
        // The feature takes ownership of the clone, so it must not be deleted here.
        feature.SetGeometryDirectly(geometry);
        feature.SetField(out.pattern, pen.pattern);
        feature.SetField(out.width, width);
        feature.SetField(out.color, HexColor(pen.color).c_str());
        if (out.brush >= 0) {
            if (brush)
                feature.SetField(out.brush, HexColor(*brush).c_str());
            else
                feature.SetFieldNull(out.brush);
        }
        if (out.layer->CreateFeature(&feature) != OGRERR_NONE)
            return false;
        // Counted only after the row is written; the styler later receives these totals in
        // PackagedLayer.
        ++out.info.features;
        ++out.info.patterns[pen.pattern];
        return true;
    }

    const GeoPackageRequest& m_request;
    GeoPackageResult& m_result;
    // What GDAL reports while a layer is copied without a failed call: read problems, warnings.
    CGdalErrors& m_failures;
    std::vector<OutLayer> m_out;
    // Holds the style table's name from the start, so a source layer called "layer_styles" is
    // renamed and WriteStyles can still create its table.
    std::vector<std::string> m_taken{"layer_styles"};
};

// Adds one default style row per packaged layer. It has to follow the copying, because the styler
// works from the finished names, patterns and feature counts.
bool WriteStyles(GDALDataset& target, const std::vector<OutLayer>& layers, const GeoPackageStyler& styler)
{
    CPLStringList options;
    options.SetNameValue("FID", "id");
    OGRLayer* table = target.CreateLayer("layer_styles", nullptr, wkbNone, options.List());
    if (!table)
        return false;
    const auto text = [&](const char* name) {
        OGRFieldDefn field(name, OFTString);
        return table->CreateField(&field) == OGRERR_NONE;
    };
    OGRFieldDefn useAsDefault("useAsDefault", OFTInteger);
    useAsDefault.SetSubType(OFSTBoolean);
    OGRFieldDefn updateTime("update_time", OFTDateTime);
    if (!text("f_table_catalog") || !text("f_table_schema") || !text("f_table_name") || !text("f_geometry_column")
        || !text("styleName") || !text("styleQML") || !text("styleSLD") || table->CreateField(&useAsDefault) != OGRERR_NONE
        || !text("description") || !text("owner") || !text("ui") || table->CreateField(&updateTime) != OGRERR_NONE)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    for (const OutLayer& layer : layers) {
        OGRFeature row(table->GetLayerDefn());
        // QGIS looks a style up by schema '' (a null matches nothing), table and geometry column.
        row.SetField("f_table_catalog", "");
        row.SetField("f_table_schema", "");
        row.SetField("f_table_name", layer.info.name.c_str());
        row.SetField("f_geometry_column", kPackageGeometryColumn);
        row.SetField("styleName", layer.info.name.c_str());
        row.SetField("styleQML", styler(layer.info).c_str());
        row.SetField("styleSLD", "");
        row.SetField("useAsDefault", 1);
        row.SetField("description", "MapInfo pens as line styles of a pen file");
        row.SetField("owner", "");
        // tm counts years from 1900 and months from 0; the final 100 is OGR's flag for UTC.
        row.SetField("update_time", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                     static_cast<float>(utc.tm_sec), 100);
        if (table->CreateFeature(&row) != OGRERR_NONE)
            return false;
    }
    return true;
}

std::string MemoryPath()
{
    // The counter gives each call its own file, so packages built at the same time in one process
    // do not share one; it is atomic for calls from several threads.
    static std::atomic<unsigned> counter{0};
    return "/vsimem/velmora-package-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".gpkg";
}

// Removes the in-memory file and every companion SQLite may have made beside it.
void RemoveMemoryFiles(const std::string& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        VSIUnlink((path + suffix).c_str());
}

} // namespace

std::optional<double> PenWidthPixelsOf(std::string_view style)
{
    // The first PEN tool's w: as written (GDAL parses it into its own unit and dpi otherwise).
    const std::size_t at = style.find("PEN(");
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = style.find(')', at);
    // Without a closing parenthesis the rest of the style is taken as the tool.
    const std::string_view tool = style.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at + 1);
    auto width = StyleToolParameter(tool, "w");
    if (!width)
        return std::nullopt;
    const std::optional<double> pixels = StyleWidthPixels(*width);
    if (!pixels)
        return std::nullopt;
    // Negative widths become 0 and large ones stop at kMaxMapPenWidth; unlike the width in MapPen,
    // the fraction stays.
    return std::clamp(*pixels, 0.0, double(kMaxMapPenWidth));
}

std::vector<std::string> MapDataFiles(const std::string& path)
{
    RegisterGdal();
    // Catches what a failed open reports and drops it, so the caller just gets an empty list.
    CGdalErrors quiet;
    DatasetPtr ds = OpenSource(path);
    std::vector<std::string> files;
    if (!ds)
        return files;
    // The list belongs to the caller and may be null, which both the loop and CSLDestroy accept.
    char** list = ds->GetFileList();
    for (char** f = list; f && *f; ++f)
        files.emplace_back(*f);
    CSLDestroy(list);
    return files;
}

GeoPackageResult WriteGeoPackage(const GeoPackageRequest& request, const GeoPackageStyler& styler)
{
    RegisterGdal();
    GeoPackageResult result;
    // Declared before source, so it is destroyed after it and still catches what closing the
    // source reports.
    CGdalErrors failures;
    DatasetPtr source = OpenSource(request.data);
    if (!source) {
        result.message = request.data + ": cannot read map data: " + OrElse(failures.TakeJoined(), "GDAL cannot open it");
        return result;
    }
    // Checked before anything is built, so a wrong name costs no work and the message can list the
    // layers there are.
    for (const std::string& name : request.layers) {
        if (!source->GetLayerByName(name.c_str())) {
            std::string names;
            for (int i = 0; i < source->GetLayerCount(); ++i)
                if (OGRLayer* l = source->GetLayer(i))
                    names += (names.empty() ? "" : ", ") + std::string(l->GetName());
            result.message = "no layer " + name + " in " + request.data + " (it has " + (names.empty() ? "none" : names) + ")";
            return result;
        }
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver) {
        result.message = "Cannot write \"" + request.out + "\": this GDAL has no GeoPackage driver";
        return result;
    }
    const std::string memory = MemoryPath();
    bool written = false;
    {
        DatasetPtr target(driver->Create(memory.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        if (target) {
            CPackageWriter writer(request, result, failures);
            written = writer.Write(*source, *target);
            if (written) {
                // The records are copied out while the writer lives; the styles then use the
                // writer's own list.
                for (const OutLayer& l : writer.Layers())
                    result.layers.push_back(l.info);
                written = WriteStyles(*target, writer.Layers(), styler);
            }
        }
        // Closing flushes the last pages: its failures count too.
    }
    // Reading problems have already moved to the warnings. A message still here, say from the
    // styles table or the closing, rejects the package even if every call returned success.
    written = written && !failures.Any();
    if (!written) {
        result.layers.clear();
        result.message = "Cannot write \"" + request.out + "\": " + OrElse(failures.TakeJoined(), "GDAL could not build the GeoPackage");
        RemoveMemoryFiles(memory);
        return result;
    }
    vsi_l_offset size = 0;
    // TRUE hands over the buffer and detaches it from the in-memory file, so it survives the
    // removal below and must be released with VSIFree.
    GByte* bytes = VSIGetMemFileBuffer(memory.c_str(), &size, TRUE);
    RemoveMemoryFiles(memory);
    if (!bytes) {
        result.layers.clear();
        result.message = "Cannot write \"" + request.out + "\": the GeoPackage was lost in memory";
        return result;
    }
    const auto failure = ReplaceFile(request.out, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)));
    // Freed before the result is looked at, so both outcomes release the buffer.
    VSIFree(bytes);
    if (failure) {
        result.layers.clear();
        result.message = "Cannot write \"" + request.out + "\": " + *failure;
        return result;
    }
    result.ok = true;
    return result;
}
