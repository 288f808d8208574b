// The package's default styles: the exported symbols with width and colour from the feature's
// pen fields, one rule per pattern, regions as a fill under their border; and the package written
// whole or not at all.

#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "export/qgispackage.h"
#include "mapfixtures.h"
#include "penfile/linestyle.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "platform/fileio.h"

namespace {

QgisLayer Layer(const char* className, bool locked, std::vector<std::pair<std::string, std::string>> props,
                std::vector<std::pair<std::string, std::string>> expressions = {})
{
    QgisLayer l;
    l.className = className;
    l.locked = locked;
    l.props = std::move(props);
    l.expressions = std::move(expressions);
    return l;
}

TEST(QgisPackageSymbol, WidthAndUserColourComeFromThePenFields)
{
    QgisSymbol marker;
    marker.type = "marker";
    marker.layers.push_back(Layer("SimpleMarker", false, {{"color", "0,0,0,255"}, {"outline_color", "0,0,0,255"}},
                                  {{"outlineWidth", "coalesce(@user_line_width, 1)"}}));
    marker.layers.push_back(Layer("SimpleMarker", true, {{"color", "255,0,0,255"}}));
    QgisSymbol symbol;
    symbol.type = "line";
    symbol.layers.push_back(Layer("SimpleLine", false, {{"line_color", "0,0,0,255"}},
                                  {{"outlineWidth", "max(2, coalesce(@user_line_width, 1) + 3)"},
                                   {"capStyle", "CASE WHEN coalesce(@user_line_width, 1) <= 1 THEN 'flat' END"}}));
    symbol.layers.push_back(Layer("SimpleLine", true, {{"line_color", "0,255,0,255"}, {"line_width", "4"}}));
    QgisLayer markers = Layer("MarkerLine", false, {{"interval", "8"}});
    markers.subSymbol.push_back(marker);
    symbol.layers.push_back(markers);
    QgisLayer fill = Layer("SimpleFill", false, {{"color", "0,0,0,255"}, {"outline_style", "no"}});
    symbol.layers.push_back(fill);

    DriveSymbolFromPenFields(symbol);

    // The user's pen: width from mi_pen_width in every expression, colour from mi_pen_color.
    const QgisLayer& user = symbol.layers[0];
    EXPECT_EQ(user.Expression("outlineWidth"), "max(2, coalesce(\"mi_pen_width\", 1) + 3)");
    EXPECT_EQ(user.Expression("capStyle"), "CASE WHEN coalesce(\"mi_pen_width\", 1) <= 1 THEN 'flat' END");
    EXPECT_EQ(user.Expression("outlineColor"), "\"mi_pen_color\"");
    // A pen of its own keeps its colour and width.
    EXPECT_TRUE(symbol.layers[1].expressions.empty());
    // The marker line has no colour of its own; its unlocked marker takes both colours.
    EXPECT_TRUE(symbol.layers[2].expressions.empty());
    const QgisSymbol& sub = symbol.layers[2].subSymbol.at(0);
    EXPECT_EQ(sub.layers[0].Expression("fillColor"), "\"mi_pen_color\"");
    EXPECT_EQ(sub.layers[0].Expression("outlineColor"), "\"mi_pen_color\"");
    EXPECT_EQ(sub.layers[0].Expression("outlineWidth"), "coalesce(\"mi_pen_width\", 1)");
    EXPECT_TRUE(sub.layers[1].expressions.empty());
    // A brush in the user colour, which is the pen's in the host GIS.
    EXPECT_EQ(symbol.layers[3].Expression("fillColor"), "\"mi_pen_color\"");
    EXPECT_EQ(symbol.layers[3].Expression("outlineColor"), "");
}

// The QML parsed: rules (filter, symbol) and the symbols' layer classes, top level and nested.
struct ParsedStyle {
    std::vector<std::pair<std::string, std::string>> rules;
    std::map<std::string, std::vector<std::string>> symbolLayers;   // name to its layers' classes, depth first
    std::map<std::string, std::string> symbolTypes;
    std::string geometryType;
    std::string renderer;
    bool wellFormed = false;
};

ParsedStyle Parse(const std::string& qml)
{
    ParsedStyle parsed;
    QXmlStreamReader xml(QString::fromStdString(qml));
    std::vector<std::string> open;   // names of the symbols being read, the outermost first
    int depth = 0, symbolDepth = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto attr = [&](const char* n) { return xml.attributes().value(QString::fromLatin1(n)).toString().toStdString(); };
            if (xml.name() == QStringLiteral("renderer-v2"))
                parsed.renderer = attr("type");
            else if (xml.name() == QStringLiteral("rule"))
                parsed.rules.emplace_back(attr("filter"), attr("symbol"));
            else if (xml.name() == QStringLiteral("symbol") && symbolDepth < 0) {
                symbolDepth = depth;
                open.push_back(attr("name"));
                parsed.symbolTypes[attr("name")] = attr("type");
            } else if (xml.name() == QStringLiteral("layer") && !open.empty())
                parsed.symbolLayers[open.front()].push_back(attr("class"));
            else if (xml.name() == QStringLiteral("layerGeometryType"))
                parsed.geometryType = xml.readElementText().toStdString(), --depth;
        } else if (xml.isEndElement()) {
            if (depth == symbolDepth && xml.name() == QStringLiteral("symbol")) {
                symbolDepth = -1;
                open.clear();
            }
            --depth;
        }
    }
    parsed.wellFormed = !xml.hasError();
    return parsed;
}

class QgisPackageStyleTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.ReplaceLineStyles(MapTestStyles(30)); }
    CPenDocument m_doc;
};

TEST_F(QgisPackageStyleTest, OneRulePerPatternTheMissingOneSolid)
{
    PackagedLayer layer;
    layer.name = "roads";
    layer.patterns = {{2, 4}, {9, 1}, {10, 2}, {140, 3}};
    std::map<int, QgisStyleReport> reports;
    const ParsedStyle style = Parse(QgisPackageStyle(layer, m_doc, QgisUnits::Pixel, &reports));
    ASSERT_TRUE(style.wellFormed);
    EXPECT_EQ(style.renderer, "RuleRenderer");
    EXPECT_EQ(style.geometryType, "1");
    EXPECT_EQ(style.rules, (std::vector<std::pair<std::string, std::string>>{{"\"mi_pen_pattern\" = 2", "0"},
                                                                             {"\"mi_pen_pattern\" = 9", "1"},
                                                                             {"\"mi_pen_pattern\" = 10", "2"},
                                                                             {"\"mi_pen_pattern\" = 140", "3"}}));
    // Each the export of its line style: 9 has ticks, 10 a polygon; 140 is beyond the file.
    const QgisCompiledStyle nine = CompileLineStyle(*m_doc.LineStyles()[9], 9, {});
    ASSERT_EQ(style.symbolLayers.at("1").size(), nine.symbol.layers.size() + 1);   // and the tick's sub-symbol layer
    EXPECT_EQ(style.symbolLayers.at("3"), std::vector<std::string>{"SimpleLine"});
    for (const auto& [name, type] : style.symbolTypes)
        EXPECT_EQ(type, "line") << name;
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.count(140), 0u);
}

TEST_F(QgisPackageStyleTest, RegionsFillUnderTheirBorder)
{
    PackagedLayer layer;
    layer.name = "parcels";
    layer.geometry = PackageGeometry::Regions;
    layer.patterns = {{5, 1}, {200, 1}};
    const std::string qml = QgisPackageStyle(layer, m_doc, QgisUnits::Millimetre);
    const ParsedStyle style = Parse(qml);
    ASSERT_TRUE(style.wellFormed);
    EXPECT_EQ(style.geometryType, "2");
    ASSERT_EQ(style.rules.size(), 2u);
    for (const char* name : {"0", "1"}) {
        EXPECT_EQ(style.symbolTypes.at(name), "fill");
        const std::vector<std::string>& classes = style.symbolLayers.at(name);
        ASSERT_GE(classes.size(), 3u);
        EXPECT_EQ(classes[0], "SimpleFill");
        EXPECT_EQ(classes[1], "GeometryGenerator");
    }
    EXPECT_NE(qml.find("&quot;mi_brush_color&quot;"), std::string::npos);
    EXPECT_NE(qml.find("boundary($geometry)"), std::string::npos);
    // Millimetres: the solid line of the missing pattern too.
    EXPECT_NE(qml.find("&quot;mi_pen_width&quot; * 0.264583"), std::string::npos) << qml;
    EXPECT_EQ(qml.find("Pixel"), std::string::npos);
}

// Every step of the final write failing in turn: the old file stays, nothing is left beside it.
class CFailingRename : public CFileOps {
public:
    int Rename(const char*, const char*) override
    {
        errno = EACCES;
        return -1;
    }
};
class CFailingSync : public CFileOps {
public:
    int Sync(int) override
    {
        errno = EIO;
        return -1;
    }
};

TEST(QgisPackageWrite, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const std::string mif = WriteMif(dir.path().toStdString(), "kinds", kKindsObjects, kKindsObjectCount);
    const std::string out = dir.filePath(QStringLiteral("out.gpkg")).toStdString();
    std::ofstream(out) << "old";
    CPenDocument doc;
    doc.ReplaceLineStyles(MapTestStyles(20));
    CFailingRename rename;
    CFailingSync sync;
    for (CFileOps* ops : std::initializer_list<CFileOps*>{&rename, &sync}) {
        QgisPackageResult result;
        {
            CScopedFileOps scope(*ops);
            result = PackageForQgis(mif, doc, out, {});
        }
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("Cannot write \"" + out + "\": "), std::string::npos) << result.message;
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);   // kinds.mif, .mid, out.gpkg
    }
    // And through: the same request with the real system calls.
    const QgisPackageResult written = PackageForQgis(mif, doc, out, {});
    ASSERT_TRUE(written.ok) << written.message;
    std::ifstream in(out, std::ios::binary);
    char magic[16] = {};
    in.read(magic, 16);
    EXPECT_EQ(std::string(magic, 15), "SQLite format 3");
}

} // namespace
