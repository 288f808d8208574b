// velmora-cli package-qgis through the real GDAL: the GeoPackage's layers, fields and default
// styles read back with GDAL's own ogr2ogr and ogrinfo, the report, the exit codes, and that a
// failure writes nothing.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "mapfixtures.h"
#include "penfile/pendocument.h"

namespace {

// What ogrinfo prints about a layer (its geometry type, CRS and fields).
std::string OgrInfo(const std::string& path, const std::string& layer)
{
    // An ogrinfo that cannot start within 30 seconds or finish within 60 gives an empty string,
    // not a test failure here. The searches made on the result then find nothing and fail in the
    // test itself.
    QProcess process;
    process.start(QStringLiteral("ogrinfo"), {QStringLiteral("-so"), QStringLiteral("-ro"), QString::fromStdString(path),
                                              QString::fromStdString(layer)});
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000))
        return {};
    return process.readAllStandardOutput().toStdString();
}

// The layer names ogrinfo lists, in order.
std::vector<std::string> OgrLayers(const std::string& path)
{
    QProcess process;
    process.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-q"), QString::fromStdString(path)});
    std::vector<std::string> names;
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000))
        return names;
    // For "1: roads (Line String)" the colon is at 1 and the last " (" at 8, so substr(3, 5) gives
    // "roads". Searching for the parenthesis from the right keeps a name that itself contains "
    // (". A line without ": " is skipped, and one without a parenthesis gives the rest of the
    // line.
    for (const std::string& line : CliLines(process.readAllStandardOutput().toStdString())) {
        // "1: roads (Line String)"
        const std::size_t colon = line.find(": ");
        const std::size_t paren = line.rfind(" (");
        if (colon != std::string::npos)
            names.push_back(line.substr(colon + 2, paren == std::string::npos || paren < colon ? std::string::npos
                                                                                               : paren - colon - 2));
    }
    return names;
}

// The CRS as ogrinfo writes it, between "Layer SRS WKT:" and the axis mapping.
std::string SrsOf(const std::string& info)
{
    const std::size_t start = info.find("Layer SRS WKT:");
    const std::size_t end = info.find("Data axis", start);
    // When "Data axis" is not found, end is npos and the length becomes huge, which substr cuts to
    // the end of the text. Only a missing start needs a case of its own, because substr would
    // throw on it.
    return start == std::string::npos ? std::string() : info.substr(start, end - start);
}

// GoogleTest builds a new fixture object for each test, so each one gets its own folder, map data
// and pen file, and can overwrite them without disturbing the others.
class CliPackageQgis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_kinds = WriteMif(Dir(), "kinds", kKindsObjects, kKindsObjectCount);
        CPenDocument doc;
        // The tests count on this set holding pattern 73 but not pattern 140: the missing one is
        // what turns the exit code of packaging the kinds data into 1.
        doc.ReplaceLineStyles(MapTestStyles(80));
        m_pens = Path("styles.pen");
        WriteTestFile(m_pens, doc.Store());
    }
    std::string Dir() const { return m_dir.path().toStdString(); }
    std::string Path(const std::string& name) const { return Dir() + "/" + name; }

    // The features of a layer of the package as GeoJSON, through ogr2ogr.
    QJsonArray Features(const std::string& gpkg, const std::string& layer)
    {
        // The counter gives each read its own file, for example kinds_lines-1.geojson and then
        // kinds_regions-2.geojson, so that a second read of the same layer cannot pick up or
        // collide with the output of the first.
        const std::string json = Path(layer + "-" + std::to_string(++m_reads) + ".geojson");
        QString error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return. After a failed conversion the array comes back empty, so callers assert its
        // size before they look at single features.
        EXPECT_TRUE(RunOgr2ogr({QStringLiteral("-f"), QStringLiteral("GeoJSON"), QString::fromStdString(json),
                                QString::fromStdString(gpkg), QString::fromStdString(layer)},
                               &error))
            << error.toStdString();
        QFile file(QString::fromStdString(json));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("features")).toArray();
    }
    static QJsonObject Properties(const QJsonArray& features, int i)
    {
        // An index past the end gives an undefined value and so an empty object, not a crash. A
        // missing feature therefore looks like one without attributes.
        return features.at(i).toObject().value(QStringLiteral("properties")).toObject();
    }
    static std::string Text(const QJsonObject& o, const char* key)
    {
        // A missing key, a null and a value that is not a string all come back as an empty string.
        // Where the difference matters, the tests look at the JSON value itself.
        return o.value(QString::fromLatin1(key)).toString().toStdString();
    }

    // Removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::string m_kinds;
    std::string m_pens;
    int m_reads = 0;
};

TEST_F(CliPackageQgis, SplitsLinesAndRegionsAndGivesEveryFeatureItsPen)
{
    const std::string out = Path("kinds.gpkg");
    const CliRun run = RunCli({"package-qgis", m_kinds, "--pens", m_pens, "-o", out});
    EXPECT_EQ(run.exitCode, 1) << run.err;   // pattern 140 is missing, a point and a text left out
    const std::vector<std::string> lines = CliLines(run.out);
    // Taking at most nine lines keeps the range inside a report that is too short. The comparison
    // below then fails and prints what was there.
    const std::vector<std::string> head(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 9));
    // The numbers add up over both layers: 2 + 2 + 1 + 1 + 1 = 7 features by pattern are the 5
    // lines and 2 regions, and the 2 skipped ones make up the 9 objects of the fixture. Pattern 2
    // is counted once from a line, f9, and once from a region.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "layer kinds_lines: 5 lines from kinds", "layer kinds_regions: 2 regions from kinds",
                        "pattern 2: 2 features", "pattern 5: 2 features", "pattern 13: 1 feature",
                        "pattern 73: 1 feature", "pattern 140: 1 feature, not in this pen file",
                        "skipped: 1 feature, points are not drawn", "skipped: 1 feature, text is not drawn"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "pattern 140: not in this pen file, packaged as a solid line"),
              lines.end());
    // The style table is listed as well, since ogrinfo shows tables without geometry among the
    // layers. The order is part of the check.
    EXPECT_EQ(OgrLayers(out), (std::vector<std::string>{"kinds_lines", "kinds_regions", "layer_styles"}));

    const QJsonArray lineFeatures = Features(out, "kinds_lines");
    ASSERT_EQ(lineFeatures.size(), 5);
    struct Expected {
        const char* name;
        int pattern;
        // In pixels at 96 to the inch, while a point is 1/72 inch: the 2 points of f9 are 2 * 96 /
        // 72, about 2.67 pixels.
        double width;
        const char* color;
    };
    // Objects 1, 3, 4, 6 and 9 of the fixture, in file order; 6 is half a point (GDAL: 0pt).
    const Expected lineCases[] = {{"f1", 5, 2, "#0000ff"}, {"f3", 73, 3, "#ff0000"}, {"f4", 140, 1, "#000000"},
                                  {"f6", 5, 0, "#0000ff"}, {"f9", 2, 2 * 96.0 / 72.0, "#00ff00"}};
    for (int i = 0; i < 5; ++i) {
        const QJsonObject p = Properties(lineFeatures, i);
        SCOPED_TRACE(lineCases[i].name);
        EXPECT_EQ(Text(p, "NAME"), lineCases[i].name);
        EXPECT_EQ(p.value(QStringLiteral("mi_pen_pattern")).toInt(), lineCases[i].pattern);
        EXPECT_NEAR(p.value(QStringLiteral("mi_pen_width")).toDouble(), lineCases[i].width, 1e-9);
        EXPECT_EQ(Text(p, "mi_pen_color"), lineCases[i].color);
        // The line layer must not have the brush field at all. In the region layer the field
        // exists and is null where there is no fill; isNull() is false for a missing key, so the
        // two cases stay apart.
        EXPECT_FALSE(p.contains(QStringLiteral("mi_brush_color")));
    }
    // Feature 1 is f3, which has several parts. It stays one feature with one pen, and so counts
    // once among the five lines.
    const QString two = lineFeatures.at(1).toObject().value(QStringLiteral("geometry")).toObject().value(QStringLiteral("type")).toString();
    EXPECT_EQ(two, QStringLiteral("MultiLineString"));

    const QJsonArray regions = Features(out, "kinds_regions");
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(Text(Properties(regions, 0), "NAME"), "f2");
    EXPECT_EQ(Properties(regions, 0).value(QStringLiteral("mi_pen_pattern")).toInt(), 13);
    EXPECT_EQ(Text(Properties(regions, 0), "mi_brush_color"), "#ffff00");
    // Brush pattern 1 is no fill: null, which the style draws as nothing.
    EXPECT_TRUE(Properties(regions, 1).value(QStringLiteral("mi_brush_color")).isNull());
    // The coordinates of a GeoJSON polygon are a list of rings, the outer one first and then the
    // holes, so 2 means one outline and one hole.
    const QJsonArray rings = regions.at(1).toObject().value(QStringLiteral("geometry")).toObject().value(QStringLiteral("coordinates")).toArray();
    EXPECT_EQ(rings.size(), 2);   // the hole kept

    // Field types as GDAL reads them, and the source's CRS.
    const std::string info = OgrInfo(out, "kinds_regions");
    for (const char* field : {"NAME: String (20.0)", "mi_pen_pattern: Integer", "mi_pen_width: Real",
                              "mi_pen_color: String", "mi_brush_color: String", "Geometry Column = geom"})
        EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
    EXPECT_NE(info.find("Geometry: Polygon"), std::string::npos) << info;
    // The source's engineering CRS (GDAL names its axes its own way in a GeoPackage).
    EXPECT_NE(SrsOf(info).find("ENGCRS[\"Nonearth\""), std::string::npos) << info;
}

TEST_F(CliPackageQgis, EveryMapInfoPenWidthFormInPixels)
{
    // Pixels 1..7 as they are (GDAL cuts 8 to 7 and reads 0 as 1); w >= 11 is (w - 10) / 10
    // points, which GDAL writes as whole points, rounded down: 0pt is the thinnest line.
    struct Case {
        int mapinfo;
        double pixels;
    };
    // Some of these worked through: 19 is 0.9 points, cut to 0; 25 is 1.5 points, cut to 1, which
    // is 96 / 72 or about 1.33 pixels; 40 is 3 points, exactly 4 pixels.
    const Case cases[] = {{1, 1}, {2, 2},   {3, 3},           {4, 4},           {5, 5},           {6, 6},
                          {7, 7}, {8, 7},   {0, 1},           {11, 0},          {15, 0},          {19, 0},
                          {20, 96.0 / 72.0}, {25, 96.0 / 72.0}, {30, 2 * 96.0 / 72.0}, {40, 4}, {110, 10 * 96.0 / 72.0},
                          {1000, 99 * 96.0 / 72.0}};
    std::string objects;
    // One line object per case, written in the order of the table, so that feature i of the
    // package can be compared with cases[i] below.
    for (const Case& c : cases)
        objects += "Line 0 0 100 100\n    Pen (" + std::to_string(c.mapinfo) + ",5,0)\n";
    const int count = static_cast<int>(std::size(cases));
    const std::string mif = WriteMif(Dir(), "widths", objects, count);
    const std::string out = Path("widths.gpkg");
    const CliRun run = RunCli({"package-qgis", mif, "--pens", m_pens, "-o", out});
    ASSERT_NE(run.exitCode, 2) << run.err;
    // Data with only lines keeps its plain name. The suffixes _lines and _regions appear when one
    // source is split into two layers.
    const QJsonArray features = Features(out, "widths");
    ASSERT_EQ(features.size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(Properties(features, i).value(QStringLiteral("mi_pen_width")).toDouble(), cases[i].pixels, 1e-9)
            << "Pen (" << cases[i].mapinfo << ",5,0)";
}

TEST_F(CliPackageQgis, DefaultStylesInLayerStylesAsQgisLooksThemUp)
{
    const std::string out = Path("kinds.gpkg");
    // Exit code 1 still leaves a complete package: pattern 140 is missing from the pen file, but
    // its lines are packaged as solid ones.
    ASSERT_EQ(RunCli({"package-qgis", m_kinds, "--pens", m_pens, "-o", out}).exitCode, 1);
    const QJsonArray styles = Features(out, "layer_styles");
    ASSERT_EQ(styles.size(), 2);
    struct Expected {
        const char* table;
        const char* geometryType;
        std::vector<int> patterns;
    };
    // A style has rules only for the patterns its own layer uses. Pattern 2 occurs in both layers
    // and so in both lists, and 140 gets a rule although the pen file lacks it.
    const Expected expected[] = {{"kinds_lines", "<layerGeometryType>1</layerGeometryType>", {2, 5, 73, 140}},
                                 {"kinds_regions", "<layerGeometryType>2</layerGeometryType>", {2, 13}}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject row = Properties(styles, i);
        SCOPED_TRACE(expected[i].table);
        // Schema '' (a null matches nothing), the table, its geometry column, used as default.
        ASSERT_TRUE(row.value(QStringLiteral("f_table_schema")).isString());
        // Text() would give an empty string for a null too, so it is the isString() check before
        // this that proves the schema is a real empty string.
        EXPECT_EQ(Text(row, "f_table_schema"), "");
        EXPECT_EQ(Text(row, "f_table_name"), expected[i].table);
        EXPECT_EQ(Text(row, "f_geometry_column"), "geom");
        // toBool() gives false for a number, even 1, so this also requires the column to be read
        // back as a boolean.
        EXPECT_EQ(row.value(QStringLiteral("useAsDefault")).toBool(), true);
        EXPECT_FALSE(Text(row, "update_time").empty());
        const std::string qml = Text(row, "styleQML");
        EXPECT_NE(qml.find("type=\"RuleRenderer\""), std::string::npos);
        EXPECT_NE(qml.find(expected[i].geometryType), std::string::npos);
        std::size_t rules = 0;
        // The space after "<rule" keeps an enclosing <rules> element out of the count.
        for (std::size_t at = qml.find("<rule "); at != std::string::npos; at = qml.find("<rule ", at + 1))
            ++rules;
        EXPECT_EQ(rules, expected[i].patterns.size());
        // The filter is an XML attribute, so its quotes appear as &quot;. The closing quote in the
        // searched text matters: without it pattern 2 would also be found in a rule for pattern
        // 20.
        for (const int pattern : expected[i].patterns)
            EXPECT_NE(qml.find("filter=\"&quot;mi_pen_pattern&quot; = " + std::to_string(pattern) + "\""), std::string::npos)
                << pattern;
        // The width and colour come from the feature, not from the project's user width.
        EXPECT_EQ(qml.find("@user_line_width"), std::string::npos);
        EXPECT_NE(qml.find("&quot;mi_pen_width&quot;"), std::string::npos);
        EXPECT_NE(qml.find("&quot;mi_pen_color&quot;"), std::string::npos);
    }
    EXPECT_NE(Text(Properties(styles, 1), "styleQML").find("&quot;mi_brush_color&quot;"), std::string::npos);
}

TEST_F(CliPackageQgis, ExitsZeroWhenEveryPatternIsExactAndChoosesLayers)
{
    // Longitude and latitude on WGS 84: the package names the CRS by its EPSG code.
    const std::string a = Path("a.mif");
    std::string mif = MifHeader();
    // Swaps the whole CoordSys clause, up to the line break before Columns, and leaves the rest of
    // the header as it is.
    mif.replace(mif.find("CoordSys"), mif.find("\nColumns") - mif.find("CoordSys"), "CoordSys Earth Projection 1, 104");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the conversion reads it.
    std::ofstream(a) << mif << "Pline 3\n10 50\n10.1 50.2\n10.2 50\n    Pen (2,4,255)\n"
                     << "Line 10 50.3 10.2 50.3\n    Pen (1,2,16711680)\n";
    // One row for each object, in the same order as in the .mif.
    std::ofstream(Path("a.mid")) << "\"x\"\n\"y\"\n";
    const std::string tab = Path("a.tab");
    QString error;
    ASSERT_TRUE(ConvertMapData(a, tab, "MapInfo File", &error)) << error.toStdString();
    const std::string out = Path("a.gpkg");
    const CliRun run = RunCli({"package-qgis", tab, "--pens", m_pens, "-o", out, "--layer", "a"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(CliLines(run.out).front(), "layer a: 2 lines from a");
    EXPECT_EQ(OgrLayers(out), (std::vector<std::string>{"a", "layer_styles"}));
    const std::string info = OgrInfo(out, "a");
    EXPECT_NE(info.find("Geometry: Line String"), std::string::npos) << info;
    EXPECT_NE(SrsOf(info).find("ID[\"EPSG\",4326]"), std::string::npos) << info;
}

TEST_F(CliPackageQgis, FailuresWriteNothing)
{
    const std::string kept = Path("kept.gpkg");
    WriteTestFile(kept, {'o', 'l', 'd'});
    // The arguments name only the .mif, but its attributes live in this file beside it, so it
    // counts as input and must be refused as output too.
    const std::string mid = Path("kinds.mid");
    const std::vector<std::uint8_t> midBefore = ReadTestFile(mid);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"no such layer", {"package-qgis", m_kinds, "--pens", m_pens, "-o", kept, "--layer", "roads"}, "no layer roads in"},
        {"unreadable data", {"package-qgis", Path("none.mif"), "--pens", m_pens, "-o", kept}, "cannot read map data"},
        {"unreadable pens", {"package-qgis", m_kinds, "--pens", Path("none.pen"), "-o", kept}, "none.pen"},
        {"output over the .mid", {"package-qgis", m_kinds, "--pens", m_pens, "-o", mid}, "is the same file as the input"},
        {"output over the pen file", {"package-qgis", m_kinds, "--pens", m_pens, "-o", m_pens}, "is the same file as the input"},
        {"no output", {"package-qgis", m_kinds, "--pens", m_pens}, "-o OUT.gpkg is needed"},
        {"bad units", {"package-qgis", m_kinds, "--pens", m_pens, "-o", kept, "--units", "inch"}, "--units wants"},
        {"unwritable folder", {"package-qgis", m_kinds, "--pens", m_pens, "-o", Path("no/such/dir.gpkg")}, "Cannot write"},
    };
    // Both files are compared after every case, so a failure that wrote something is reported
    // under the case that did it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(ReadTestFile(kept), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(ReadTestFile(mid), midBefore);
    }
    // The missing parent folders of the unwritable target must not have been created on the way to
    // the error.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("no"))));
    // Nothing left beside the target either.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 4);   // kinds.mif/.mid, styles.pen, kept.gpkg
}

} // namespace
