// Map data read through the real GDAL: the pens of features from their style strings, and
// their lines in the data's coordinates.

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "mapdata/mapdata.h"
#include "mapfixtures.h"

namespace {

using Points = std::vector<MapPoint>;

// One row of the expected table. rings runs parallel to parts: rings[p] tells whether parts[p] is
// a closed ring, so both lists must have the same length, since ExpectFeatures sizes its loop by
// parts alone.
struct ExpectedFeature {
    MapFeatureKind kind;
    std::optional<MapPen> pen;
    std::optional<COLORREF> fill;
    std::vector<Points> parts;
    std::vector<bool> rings;
};

// Rows stand in feature order, because ExpectFeatures pairs them with a layer's features by index.
// Inserting a row shifts the feature numbers that callers pass in widths.
const std::vector<ExpectedFeature>& KindsExpected()
{
    static const std::vector<ExpectedFeature> expected = {
        {MapFeatureKind::Line, MapPen{5, 2, RGB(0, 0, 255)}, std::nullopt, {{{10, 50}, {100, 120}, {200, 50}}}, {false}},
        {MapFeatureKind::Line, MapPen{13, 1, RGB(0, 0, 0)}, RGB(255, 255, 0),
         {{{300, 300}, {500, 300}, {500, 500}, {300, 300}}}, {true}},
        {MapFeatureKind::Line, MapPen{73, 3, RGB(255, 0, 0)}, std::nullopt,
         {{{10, 400}, {200, 400}}, {{10, 450}, {100, 480}, {200, 450}}}, {false, false}},
        {MapFeatureKind::Line, MapPen{140, 1, RGB(0, 0, 0)}, std::nullopt, {{{10, 300}, {200, 300}}}, {false}},
        {MapFeatureKind::Point, std::nullopt, std::nullopt, {}, {}},
        // Half a point comes through GDAL as w:0pt: the thinnest line.
        {MapFeatureKind::Line, MapPen{5, 0, RGB(0, 0, 255)}, std::nullopt, {{{0, 20}, {10, 30}}}, {false}},
        {MapFeatureKind::Line, MapPen{2, 1, RGB(0, 0, 0)}, std::nullopt,
         {{{600, 600}, {700, 600}, {700, 700}, {600, 600}}, {{620, 620}, {650, 620}, {650, 650}, {620, 620}}},
         {true, true}},
        {MapFeatureKind::Text, std::nullopt, std::nullopt, {}, {}},
        // 2 pt at 96 dpi: 2.67 pixels.
        {MapFeatureKind::Line, MapPen{2, 3, RGB(0, 255, 0)}, std::nullopt, {{{800, 100}, {900, 100}}}, {false}},
    };
    return expected;
}

// widths: feature number to the width expected instead.
void ExpectFeatures(const MapLayer& layer, bool withPens, double tolerance, const std::string& what,
                    const std::map<std::size_t, int>& widths = {})
{
    const auto& expected = KindsExpected();
    // The sizes must agree before the loop indexes both lists. A fatal assertion leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(layer.features.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Numbers count from 1, as the keys of widths do, so a failure at index 5 is reported as
        // feature 6.
        SCOPED_TRACE(what + " feature " + std::to_string(i + 1));
        const MapFeature& f = layer.features[i];
        const ExpectedFeature& e = expected[i];
        // Without the style, a text is a point like any other.
        EXPECT_EQ(f.kind, !withPens && e.kind == MapFeatureKind::Text ? MapFeatureKind::Point : e.kind);
        if (withPens) {
            // A copy, since the table is shared by the tests and an override must not leak into
            // the next comparison.
            std::optional<MapPen> pen = e.pen;
            // A key may only name a feature that has a pen, because the optional is dereferenced
            // unchecked. {6, 1} turns the sixth row's width 0 into 1; {9, 2} turns the ninth row's
            // 3 into 2.
            if (widths.count(i + 1))
                pen->width = widths.at(i + 1);
            EXPECT_EQ(f.pen, pen);
            EXPECT_EQ(f.fill, e.fill);
        } else {
            EXPECT_EQ(f.pen, std::nullopt);
            EXPECT_EQ(f.fill, std::nullopt);
        }
        ASSERT_EQ(f.parts.size(), e.parts.size());
        for (std::size_t p = 0; p < e.parts.size(); ++p) {
            EXPECT_EQ(f.parts[p].ring, e.rings[p]);
            ASSERT_EQ(f.parts[p].points.size(), e.parts[p].size());
            for (std::size_t k = 0; k < e.parts[p].size(); ++k) {
                // With a tolerance of 0 this demands equal coordinates; only a format that shifts
                // points needs more.
                EXPECT_NEAR(f.parts[p].points[k].x, e.parts[p][k].x, tolerance);
                EXPECT_NEAR(f.parts[p].points[k].y, e.parts[p][k].y, tolerance);
            }
        }
    }
}

// GoogleTest builds a new fixture object for each test, so the tests get their own directory and
// their own MIF file, and what one of them writes cannot disturb another.
class MapReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test reads or writes
        // below a directory that could not be created.
        ASSERT_TRUE(dir.isValid());
        mif = WriteMif(Dir(), "kinds", kKindsObjects, kKindsObjectCount);
    }
    std::string Dir() const { return dir.path().toStdString(); }

    // Deletes the directory with its contents when the fixture is destroyed, so paths built from
    // Dir() hold only as long as the test runs.
    QTemporaryDir dir;
    std::string mif;
};

TEST_F(MapReader, MifFeaturesGiveTheirPensFillsAndLines)
{
    const MapReadResult read = ReadMapData(mif);
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.data.layers.size(), 1u);
    EXPECT_EQ(read.data.layers[0].name, "kinds");
    ExpectFeatures(read.data.layers[0], true, 0, "MIF");
    // The bounds hold every feature, the point and the text included.
    const MapBounds b = read.data.Bounds();
    EXPECT_EQ(b.minX, 0);
    // The lowest line point in the table has y = 20, so a minimum of 5 can only come from the
    // point or the text, which have no parts.
    EXPECT_EQ(b.minY, 5);
    EXPECT_EQ(b.maxX, 900);
    EXPECT_EQ(b.maxY, 700);
    // The style string is kept beside the pen parsed from it: pattern 5 comes from mapinfo-pen-5,
    // not from ogr-pen-3, and the width from w:2px.
    EXPECT_EQ(read.data.layers[0].features[0].style,
              "PEN(w:2px,c:#0000ff,id:\"mapinfo-pen-5,ogr-pen-3\",p:\"3 1px\",cap:r,j:r)");
}

TEST_F(MapReader, TabKeepsThePensAndGeoPackageKeepsOnlyTheLines)
{
    const std::string tab = Dir() + "/kinds.tab";
    const std::string gpkg = Dir() + "/kinds.gpkg";
    QString error;
    // Both conversions must succeed before anything is read back, and both start from the same
    // MIF, so one table serves for the two results.
    ASSERT_TRUE(ConvertMapData(mif, tab, "MapInfo File", &error)) << error.toStdString();
    ASSERT_TRUE(ConvertMapData(mif, gpkg, "GPKG", &error)) << error.toStdString();

    const MapReadResult fromTab = ReadMapData(tab);
    ASSERT_TRUE(fromTab.ok) << fromTab.message;
    ASSERT_EQ(fromTab.data.layers.size(), 1u);
    // TAB stores coordinates on a grid fitted to the bounds; GDAL's writer stores the widths in
    // points it read (0 and 2 pt) as pixels.
    ExpectFeatures(fromTab.data.layers[0], true, 0.05, "TAB", {{6, 1}, {9, 2}});

    const MapReadResult fromGpkg = ReadMapData(gpkg);
    ASSERT_TRUE(fromGpkg.ok) << fromGpkg.message;
    ASSERT_EQ(fromGpkg.data.layers.size(), 1u);
    // Without pens the text is expected as a point, and pens and fills must be absent rather than
    // defaulted.
    ExpectFeatures(fromGpkg.data.layers[0], false, 0, "GeoPackage");
    // The default comes in only when a caller asks through PenOr; the feature itself still reports
    // no pen.
    EXPECT_EQ(fromGpkg.data.layers[0].features[0].PenOr(kDefaultMapPen), kDefaultMapPen);
}

TEST_F(MapReader, GeoJsonWithStylesAndWithoutIsReadToo)
{
    const std::string path = Dir() + "/styled.geojson";
    // The json delimiter is needed because the text itself contains )" after the style string. The
    // stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read.
    std::ofstream(path) << R"json({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"OGR_STYLE":"PEN(w:2mm,c:#ff8000,id:\"mapinfo-pen-7\")"},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}},
{"type":"Feature","properties":{},"geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[4,0],[4,4],[0,0]]],[[[5,5],[6,5],[6,6],[5,5]]]]}},
{"type":"Feature","properties":{},"geometry":null},
{"type":"Feature","properties":{},"geometry":{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[9,9]},{"type":"LineString","coordinates":[[7,7],[8,8]]}]}}
]})json";
    const MapReadResult read = ReadMapData(path);
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.data.layers.size(), 1u);
    const auto& features = read.data.layers[0].features;
    // The feature with a null geometry counts too, so numbering stays that of the source.
    ASSERT_EQ(features.size(), 4u);
    // 2 mm at 96 dpi: 7.56 pixels.
    EXPECT_EQ(features[0].pen, (MapPen{7, 8, RGB(255, 128, 0)}));
    EXPECT_EQ(features[1].kind, MapFeatureKind::Line);
    EXPECT_EQ(features[1].pen, std::nullopt);
    // Two polygons with one ring each give two parts, both closed.
    ASSERT_EQ(features[1].parts.size(), 2u);
    EXPECT_TRUE(features[1].parts[0].ring && features[1].parts[1].ring);
    EXPECT_EQ(features[2].kind, MapFeatureKind::Empty);
    EXPECT_EQ(features[3].kind, MapFeatureKind::Line);
    // Of the collection only the line becomes a part, and it decides the kind over the point.
    ASSERT_EQ(features[3].parts.size(), 1u);
    // The line ends at (8, 8), so the maximum of 9 shows that the point still widens the bounds.
    EXPECT_EQ(features[3].bounds, (MapBounds{7, 7, 9, 9}));
}

TEST(MapStyles, PensAndFillsFromStyleStrings)
{
    struct Case {
        const char* style;
        std::optional<MapPen> pen;
        std::optional<COLORREF> fill;
    };
    // Widths round to whole pixels: 4pt is 4 * 96 / 72 = 5.33, so 5, and 1mm is 96 / 25.4 = 3.78,
    // so 4. Numbers too large are cut to the limits, not rejected.
    const Case cases[] = {
        {R"(PEN(w:2px,c:#ff0000,id:"mapinfo-pen-73,ogr-pen-0",cap:r,j:r))", MapPen{73, 2, RGB(255, 0, 0)}, std::nullopt},
        {R"(PEN(w:1px,c:#0000ff,id:"mapinfo-pen-13,ogr-pen-4",p:"12 12px",cap:r,j:r))", MapPen{13, 1, RGB(0, 0, 255)},
         std::nullopt},
        {R"(PEN(c:#000000,w:4pt,id:"ogr-pen-0,mapinfo-pen-9"))", MapPen{9, 5, RGB(0, 0, 0)}, std::nullopt},
        {R"(PEN(w:0pt,c:#00ff00,id:"mapinfo-pen-5,ogr-pen-3"))", MapPen{5, 0, RGB(0, 255, 0)}, std::nullopt},
        {R"(PEN(w:1mm,c:#102030,id:"mapinfo-pen-2"))", MapPen{2, 4, RGB(0x10, 0x20, 0x30)}, std::nullopt},
        // No MapInfo pen: GDAL's own patterns are not line styles of a pen file.
        {R"(PEN(w:2px,c:#ff0000,id:"ogr-pen-0"))", std::nullopt, std::nullopt},
        {R"(PEN(w:2px,c:#ff0000))", std::nullopt, std::nullopt},
        {R"(PEN(w:2px,c:#ff0000,id:"mapinfo-pen-x"))", std::nullopt, std::nullopt},
        {R"(BRUSH(fc:#ffff00,bc:#000000,id:"mapinfo-brush-2,ogr-brush-0");PEN(w:1px,c:#000000,id:"mapinfo-pen-13"))",
         MapPen{13, 1, 0}, RGB(255, 255, 0)},
        {R"(BRUSH(fc:#ffffff,bc:#000000,id:"mapinfo-brush-1,ogr-brush-1");PEN(w:1px,c:#000000,id:"mapinfo-pen-2"))",
         MapPen{2, 1, 0}, std::nullopt},
        // Brush 10 is a hatch, not the empty brush: drawn solid in its foreground colour.
        {R"(BRUSH(fc:#00ffff,id:"mapinfo-brush-10,ogr-brush-1"))", std::nullopt, RGB(0, 255, 255)},
        {R"(BRUSH(fc:#0000ff,id:"ogr-brush-1"))", std::nullopt, std::nullopt},
        // A pattern no pen file holds is kept, so the report can name it.
        {R"(PEN(w:1px,c:#000000,id:"mapinfo-pen-99999999999999999999"))", MapPen{kMaxMapPattern, 1, 0}, std::nullopt},
        {R"(PEN(w:9999px,c:#000000,id:"mapinfo-pen-3"))", MapPen{3, kMaxMapPenWidth, 0}, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"PEN(", std::nullopt, std::nullopt},
        {"garbage ;; ((", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Both parsers get the same string, so a row also checks that a pen gives no fill and a
        // brush no pen.
        EXPECT_EQ(MapInfoPenOf(c.style), c.pen);
        EXPECT_EQ(RegionFillOf(c.style), c.fill);
    }
}

TEST(MapStyles, PenTextIsWrittenAsTheHostGisWritesIt)
{
    // The text puts the width before the pattern, the reverse of MapPen's own order.
    EXPECT_EQ(MapPenText(MapPen{73, 2, RGB(255, 0, 0)}), "Pen (2, 73, #ff0000)");
    // Three different channels expose swapped red and blue, since a COLORREF holds red in its
    // lowest byte; 0x0f shows that the leading zero is kept.
    EXPECT_EQ(MapPenText(MapPen{5, 0, RGB(0x12, 0xab, 0x0f)}), "Pen (0, 5, #12ab0f)");
}

TEST(MapReaderErrors, GdalsReasonIsInTheMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/missing.mif";
    const std::string garbage = dir.path().toStdString() + "/garbage.tab";
    std::ofstream(garbage) << "not a table\n";
    const std::string broken = dir.path().toStdString() + "/broken.mif";
    // The header goes straight to Data without a Columns section, which is what the message below
    // must name.
    std::ofstream(broken) << "Version 300\nData\nPline 5\n1 2\n";

    const MapReadResult a = ReadMapData(missing);
    EXPECT_FALSE(a.ok);
    // The path appears twice: once as the reader's prefix, once inside GDAL's own text.
    EXPECT_EQ(a.message, missing + ": cannot read map data: " + missing + ": No such file or directory");
    const MapReadResult b = ReadMapData(garbage);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.message.find("not recognized as a supported file format"), std::string::npos) << b.message;
    const MapReadResult c = ReadMapData(broken);
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.message.find("COLUMNS keyword not found"), std::string::npos) << c.message;
    // A failed read hands back no layers, not a half-read file.
    EXPECT_TRUE(c.data.layers.empty());
}

TEST(MapDataFilters, StartWithMapInfoAndOfferTheVectorFormats)
{
    const std::vector<std::string> filters = MapDataFileFilters();
    // Guards the fixed indices below.
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters[0], "MapInfo (*.tab *.mif)");
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(filters[1].rfind("All map data (*.tab *.mif *.", 0), 0u) << filters[1];
    bool gpkg = false, shp = false;
    for (const std::string& f : filters) {
        // The flags gather over the whole list, so the order of the entries between the first and
        // the last does not matter.
        gpkg = gpkg || f.find("*.gpkg") != std::string::npos;
        shp = shp || f.find("*.shp") != std::string::npos;
    }
    EXPECT_TRUE(gpkg && shp);
    EXPECT_EQ(filters.back(), "All files (*)");
}

} // namespace
