#include <gtest/gtest.h>

#include <map>

#include <QStringDecoder>
#include <QXmlStreamReader>

#include "export/qgisexport.h"
#include "penfile/linestyle.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "largefile.h"
#include "randomsteps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Attrs = std::map<std::string, std::string>;

CLineStyle StyleOf(std::initializer_list<Bytes> passes)
{
    CLineStyle style;
    for (const Bytes& p : passes)
        style.AddPass(CLinePass(p.begin(), p.end()));
    return style;
}

// The fixed index 7 comes back in the report's text. The default options must allow geometry
// generators, as several cases expect them.
QgisCompiledStyle Compile(std::initializer_list<Bytes> passes, QgisExportOptions options = {})
{
    return CompileLineStyle(StyleOf(passes), 7, options);
}

// What a layer must have: its class, the attributes that matter here (others may be present),
// and its data-defined expressions. "-" as a value: the attribute must be absent.
struct Want {
    // An empty map of expressions checks nothing, while a key with an empty value demands that the
    // layer has no such expression, as for a pen of fixed width.
    std::string className;
    Attrs attrs;
    Attrs expressions = {};
};

void ExpectLayer(const QgisLayer& layer, const Want& want, const std::string& where)
{
    EXPECT_EQ(layer.className, want.className) << where;
    for (const auto& [key, value] : want.attrs) {
        // An absent attribute reads as an empty string, so this can't tell a missing attribute
        // from one that is there but empty.
        if (value == "-")
            EXPECT_EQ(layer.Prop(key), "") << where << " " << key;
        else
            EXPECT_EQ(layer.Prop(key), value) << where << " " << key;
    }
    for (const auto& [key, value] : want.expressions)
        EXPECT_EQ(layer.Expression(key), value) << where << " " << key;
}

// One pass and its layers. A dash drawn once is written as a pattern with a gap of 100000: Draw
// 10, Loop, Draw 3, Skip 3 gives 10;100000 for the first dash, then 3;3 trimmed by 10 for the
// rounds.
struct LayerCase {
    const char* what;
    Bytes pass;
    std::vector<Want> layers;
};

const std::string kW = "coalesce(@user_line_width, 1)";
// A dashed line of the thinnest pen is drawn a hair wider, so Qt measures its dashes along the line.
const std::string kThinW = "max(1.01, " + kW + ")";

// One pass each; the layers it must compile into, in order. All of these map exactly.
const std::vector<LayerCase> kExactCases = {
    {"dash and gap", {2, 8, 3, 4},
     {{"SimpleLine", {{"use_custom_dash", "1"}, {"customdash", "8;4"}, {"trim_distance_start", "-"},
                      {"dash_pattern_offset", "-"}, {"capstyle", "flat"}, {"line_width", "1.01"}},
       {{"outlineWidth", kThinW}}}}},
    {"a first dash before the loop", {2, 10, 5, 2, 3, 3, 3},
     {{"SimpleLine", {{"customdash", "10;100000"}, {"trim_distance_start", "-"}}},
      {"SimpleLine", {{"customdash", "3;3"}, {"trim_distance_start", "10"}}}}},
    {"a skip before the loop trims the repetition", {3, 5, 5, 2, 4, 3, 4},
     {{"SimpleLine", {{"customdash", "4;4"}, {"trim_distance_start", "5"}, {"trim_distance_end", "0"}}}}},
    {"a gap first starts the pattern at its dash", {3, 4, 2, 8},
     {{"SimpleLine", {{"customdash", "8;4"}, {"trim_distance_start", "4"}}}}},
    {"draw to end", {1},
     {{"SimpleLine", {{"use_custom_dash", "-"}, {"line_style", "solid"}, {"line_color", "0,0,0,255"}},
       {{"outlineWidth", kThinW}, {"capStyle", "if(" + kW + " <= 1, 'flat', if(" + kW + " <= 3, 'square', 'round'))"}}}}},
    {"draw to end short, ticks before and on the end", {23, 6, 4, 0x22, 3, 6, 4, 0x22},
     {{"SimpleLine", {{"trim_distance_start", "0"}, {"trim_distance_end", "6"}}},
      {"HashLine", {{"placement", "lastvertex"}, {"offset_along_line", "6"}, {"hash_length", "4"}}},
      {"HashLine", {{"placement", "lastvertex"}, {"offset_along_line", "0"}}}}},
    {"ticks at the end of every round reach the line's end", {3, 10, 4, 0x33},
     {{"HashLine", {{"placement", "interval"}, {"interval", "10"}, {"offset_along_line", "9.999"},
                    {"hash_length", "6"}, {"rotate", "1"}, {"average_angle_length", "0"}}}}},
    {"ticks at the start of a round stop before the end", {4, 0x33, 3, 10},
     {{"HashLine", {{"interval", "10"}, {"offset_along_line", "0"}}}}},
    {"a single tick, a hair along the first segment (on a ring QGIS turns it at the vertex)", {6, 1, 4, 0x22},
     {{"HashLine", {{"placement", "firstvertex"}, {"offset_along_line", "0.001"}}}}},
    {"unequal tick halves", {3, 10, 4, 0x15},
     {{"MarkerLine", {{"interval", "10"}, {"offset_along_line", "9.999"}}}}},
    {"own colour and width", {7, 255, 0, 0, 6, 2, 5, 2, 8, 3, 4},
     {{"SimpleLine", {{"line_color", "255,0,0,255"}, {"line_width", "2"}, {"capstyle", "square"}, {"customdash", "8;4"}},
       {{"outlineWidth", ""}}}}},
    {"user width plus", {10, 2, 2, 6, 3, 3},
     {{"SimpleLine", {{"line_width", "3"}, {"capstyle", "square"}}, {{"outlineWidth", kW + " + 2"}}}}},
    {"user width kept at a minimum", {9, 11, 3, 2, 10, 3, 2},
     {{"SimpleLine", {{"line_width", "3"}}, {{"outlineWidth", "max(3, " + kW + ")"}}}}},
    {"pen colours inside the round: one pattern each", {7, 255, 0, 0, 2, 5, 7, 0, 0, 255, 2, 5, 3, 5},
     {{"SimpleLine", {{"line_color", "255,0,0,255"}, {"customdash", "5;10"}, {"trim_distance_start", "-"}}},
      {"SimpleLine", {{"line_color", "0,0,255,255"}, {"customdash", "5;10"}, {"trim_distance_start", "5"}}}}},
    {"a colour set after the first dash", {2, 5, 7, 255, 0, 0, 3, 5},
     {{"SimpleLine", {{"line_color", "0,0,0,255"}, {"customdash", "5;100000"}}},
      {"SimpleLine", {{"line_color", "255,0,0,255"}, {"customdash", "5;5"}, {"trim_distance_start", "10"}}}}},
    {"a dash across the round's end", {2, 3, 3, 4, 2, 3},
     {{"SimpleLine", {{"customdash", "3;100000"}, {"trim_distance_start", "-"}}},
      {"SimpleLine", {{"customdash", "6;4"}, {"trim_distance_start", "7"}}}}},
    {"a piece from the end", {24, 20, 2, 10},
     {{"GeometryGenerator",
       {{"SymbolType", "Line"}, {"units", "Pixel"},
        {"geometryModifier", "line_substring($geometry, length($geometry) - 20, length($geometry) - 10)"}}}}},
};

// Two cases traced: Draw 3, Skip 4, Draw 3 repeats every 10, so the dash from 7 to 10 runs on into
// the next one from 10 to 13. That makes one pattern 6;4 from 7 on, with the first 3 units apart.
// A red dash of 5, a blue one of 5 and a skip of 5 make a round of 15, so each colour gets its own
// pattern 5;10, the blue one trimmed by 5.
TEST(QgisCompile, PassesGiveTheirLayers)
{
    for (const LayerCase& c : kExactCases) {
        const QgisCompiledStyle out = Compile({c.pass});
        EXPECT_TRUE(out.report.Exact()) << c.what << ": " << out.report.Line();
        ASSERT_EQ(out.symbol.layers.size(), c.layers.size()) << c.what;
        for (std::size_t i = 0; i < c.layers.size(); ++i)
            ExpectLayer(out.symbol.layers[i], c.layers[i], std::string(c.what) + ", layer " + std::to_string(i));
    }
}

// Equal arms become one arrowhead of twice the arm's size, 6 for 0x33, and '<' is the arrowhead of
// '>' turned by 180 degrees. Unequal arms don't fit that shape and get one line marker each.
TEST(QgisCompile, TicksAndAngleTicksAsMarkers)
{
    const auto marker = [](const Bytes& pass) {
        const QgisCompiledStyle out = Compile({pass});
        EXPECT_TRUE(out.report.Exact());
        EXPECT_EQ(out.symbol.layers.at(0).className, "MarkerLine");
        return out.symbol.layers.at(0).subSymbol.at(0);
    };
    // A line marker is centred on its point. The tick is 5 + 1 = 6 long and its middle lies (5 -
    // 1) / 2 = 2 above the line, which is -2 because y grows downwards.
    const QgisSymbol asym = marker({3, 10, 4, 0x15});   // 5 above, 1 below
    ASSERT_EQ(asym.layers.size(), 1u);
    ExpectLayer(asym.layers[0], {"SimpleMarker", {{"name", "line"}, {"size", "6"}, {"offset", "0,-2"}}}, "tick");

    ExpectLayer(marker({13, 0x33, 3, 10}).layers.at(0),
                {"SimpleMarker", {{"name", "arrowhead"}, {"size", "6"}, {"angle", "180"}}}, "'<'");
    ExpectLayer(marker({14, 0x22, 3, 8}).layers.at(0),
                {"SimpleMarker", {{"name", "arrowhead"}, {"size", "4"}, {"angle", "0"}}}, "'>'");
    // Arms of 1 and 2: each a stroke from the point to its end, turned from the upright.
    const QgisSymbol arms = marker({13, 0x21, 3, 10});
    // An arm is the diagonal of a square: 1.41421 for the arm of 1 up, 2 * 1.41421 = 2.82843 for
    // the arm of 2 down. The offset of half that length brings the stroke's end, not its middle,
    // to the point.
    ASSERT_EQ(arms.layers.size(), 2u);
    ExpectLayer(arms.layers[0], {"SimpleMarker", {{"name", "line"}, {"size", "1.41421"}, {"angle", "225"}, {"offset", "0,0.707107"}}},
                "arm up");
    ExpectLayer(arms.layers[1], {"SimpleMarker", {{"name", "line"}, {"size", "2.82843"}, {"angle", "315"}, {"offset", "0,1.41421"}}},
                "arm down");
}

// A locked layer keeps its colour when the symbol's colour is changed, and an unlocked one
// follows. So a colour set in the pass must be locked and the user's must not, in the inner layers
// too.
TEST(QgisCompile, UserColourUnlockedOwnColourLocked)
{
    // Ticks in the user colour over an own-coloured line, then a polygon with a user pen and an own brush.
    const QgisCompiledStyle out = Compile({{7, 255, 0, 0, 1}, {3, 10, 4, 0x33}, {20, 0, 0, 255, 16, 1, 2, 4, 17, 10, 2, 4}});
    ASSERT_EQ(out.symbol.layers.size(), 3u);
    EXPECT_TRUE(out.symbol.layers[0].locked);
    EXPECT_FALSE(out.symbol.layers[1].locked);
    EXPECT_FALSE(out.symbol.layers[1].subSymbol.at(0).layers.at(0).locked);
    const QgisLayer& polygon = out.symbol.layers[2];
    EXPECT_FALSE(polygon.locked) << "its outline follows the symbol's colour";
    const QgisSymbol& fill = polygon.subSymbol.at(0);
    ASSERT_EQ(fill.layers.size(), 2u);
    ExpectLayer(fill.layers[0], {"SimpleFill", {{"color", "0,0,255,255"}, {"outline_style", "no"}}}, "fill");
    EXPECT_TRUE(fill.layers[0].locked);
    EXPECT_EQ(fill.layers[1].className, "SimpleLine");
    EXPECT_FALSE(fill.layers[1].locked);
    // Passes keep their number for QGIS's symbol levels.
    EXPECT_EQ(out.symbol.layers[0].pass, 0);
    EXPECT_EQ(out.symbol.layers[2].pass, 2);
}

TEST(QgisCompile, PolygonsFollowTheLineThroughAGenerator)
{
    // Unfilled rectangles 10 long, 2 above to 2 below, one after the other.
    const QgisCompiledStyle out = Compile({{22, 16, 1, 2, 4, 17, 10, 2, 4}});
    EXPECT_TRUE(out.report.Exact());
    ASSERT_EQ(out.symbol.layers.size(), 1u);
    const QgisLayer& g = out.symbol.layers[0];
    EXPECT_EQ(g.className, "GeometryGenerator");
    EXPECT_EQ(g.Prop("SymbolType"), "Fill");
    EXPECT_EQ(g.Prop("units"), "Pixel");
    const std::string& e = g.Prop("geometryModifier");
    // Every 10 from 0, none starting on the end itself (the next round would start there).
    EXPECT_NE(e.find("generate_series(0,length($geometry)-0-0.001,10)"), std::string::npos) << e;
    // The top and bottom edges follow the line at their heights through its vertices, mitred;
    // the bottom runs backwards.
    EXPECT_NE(e.find("make_polygon(make_line(array_cat(array(project(line_interpolate_point(@g,@element),2,"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("array_foreach(array_slice(@X,num_points(line_substring(@g,0,@element))-1,num_points(line_substring("
                     "@g,0,@element+10))-2),make_point(@element[1]+2*@element[3],@element[2]+2*@element[4]))"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("array_foreach(array_reverse(array_slice(@X,num_points(line_substring(@g,0,@element))-1,num_points("
                     "line_substring(@g,0,@element+10))-2)),make_point(@element[1]+-2*@element[3],@element[2]+-2*@element[4]))"),
              std::string::npos)
        << e;
    // A ring runs on round itself.
    EXPECT_NE(e.find("make_line(array_cat(@r,array_remove_at(@r,0)))"), std::string::npos) << e;
    EXPECT_NE(e.find("extend($geometry,0,11)"), std::string::npos) << e;
    // No fill: only the outline.
    ASSERT_EQ(g.subSymbol.at(0).layers.size(), 1u);
    EXPECT_EQ(g.subSymbol[0].layers[0].className, "SimpleLine");
}

// Groups drawn with the same pen and brush share one generator, which finds the line once for
// all of them: one after the other, or with what lies between drawn in the symbol's colour as
// they are, since then the order shows nowhere. A colour of its own between keeps them apart.
TEST(QgisCompile, GroupsDrawnAlikeShareAGenerator)
{
    const Bytes rectangle = {16, 1, 2, 4, 17, 10, 2, 4};
    const Bytes lower = {16, 1, 1, 5, 17, 10, 1, 5};
    const Bytes dash = {2, 5, 3, 2};
    const Bytes red = {7, 255, 0, 0};
    const Bytes userColour = {8};
    const auto pass = [&](std::initializer_list<Bytes> parts) {
        Bytes bytes = {22};
        for (const Bytes& part : parts)
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    const struct {
        const char* what;
        Bytes pass;
        std::vector<std::string> classes;
        std::size_t groupsInFirst;
    } cases[] = {
        {"two rectangles", pass({rectangle, lower}), {"GeometryGenerator"}, 2},
        {"a dash in the symbol's colour between", pass({rectangle, dash, lower}), {"GeometryGenerator", "SimpleLine"}, 2},
        {"a red dash between", pass({rectangle, red, dash, userColour, lower}),
         {"GeometryGenerator", "SimpleLine", "GeometryGenerator"}, 1},
        {"red rectangles with a red dash between", pass({red, rectangle, dash, lower}),
         {"GeometryGenerator", "SimpleLine", "GeometryGenerator"}, 1},
        {"another pen", pass({rectangle, red, lower}), {"GeometryGenerator", "GeometryGenerator"}, 1},
    };
    for (const auto& c : cases) {
        const QgisCompiledStyle out = Compile({c.pass});
        EXPECT_TRUE(out.report.Exact()) << c.what << ": " << out.report.Line();
        std::vector<std::string> classes;
        for (const QgisLayer& l : out.symbol.layers)
            classes.push_back(l.className);
        EXPECT_EQ(classes, c.classes) << c.what;
        const std::string& e = out.symbol.layers.at(0).Prop("geometryModifier");
        std::size_t groups = 0;
        for (std::size_t at = e.find("make_polygon("); at != std::string::npos; at = e.find("make_polygon(", at + 1))
            ++groups;
        EXPECT_EQ(groups, c.groupsInFirst) << c.what << ": " << e;
        EXPECT_EQ(e.find("array_cat(array_foreach(") != std::string::npos, c.groupsInFirst > 1) << c.what;
    }
}

// An empty list of classes means that the pass has no counterpart in that version and comes out as
// the placeholder layer.
struct VersionCase {
    const char* what;
    Bytes pass;
    QgisVersion version;
    std::vector<std::string> classes;
    const char* reason;   // part of the report's reason
};

TEST(QgisCompile, OlderVersionsGetTheNearestForm)
{
    const std::vector<VersionCase> cases = {
        {"polygons become rigid pictures before 3.22", {22, 16, 1, 2, 4, 17, 10, 2, 4}, QgisVersion::V3_20,
         {"MarkerLine"}, "rigid pictures"},
        {"a piece from the end is left out before 3.22", {24, 20, 2, 10}, QgisVersion::V3_20, {}, "left out"},
        {"no trims in 3.8", {3, 5, 5, 2, 4, 3, 4}, QgisVersion::V3_8, {"SimpleLine"}, "needs QGIS 3.20"},
        {"no trims for draw to end short in 3.8", {23, 6}, QgisVersion::V3_8, {"SimpleLine"}, "needs QGIS 3.20"},
    };
    for (const VersionCase& c : cases) {
        QgisExportOptions options;
        options.version = c.version;
        const QgisCompiledStyle out = Compile({c.pass}, options);
        std::vector<std::string> classes;
        for (const QgisLayer& l : out.symbol.layers)
            classes.push_back(l.className);
        if (c.classes.empty())
            EXPECT_EQ(classes, std::vector<std::string>{"SimpleLine"}) << c.what << ": a symbol keeps one layer";
        else
            EXPECT_EQ(classes, c.classes) << c.what;
        EXPECT_FALSE(out.report.Exact()) << c.what;
        EXPECT_NE(out.report.Line().find(c.reason), std::string::npos) << c.what << ": " << out.report.Line();
        if (c.version == QgisVersion::V3_8) {
            for (const QgisLayer& l : out.symbol.layers)
                EXPECT_EQ(l.Prop("trim_distance_start") + l.Prop("trim_distance_end"), "") << c.what << ": 3.8 has no trims";
        }
    }
    // The picture of a rectangle: an outline (no fill) of 11 x 5 pixels, with the pen's half width around it.
    QgisExportOptions old;
    old.version = QgisVersion::V3_20;
    const QgisCompiledStyle rigid = Compile({{22, 16, 1, 2, 4, 17, 10, 2, 4}}, old);
    const QgisLayer& picture = rigid.symbol.layers.at(0).subSymbol.at(0).layers.at(0);
    ExpectLayer(picture, {"SvgMarker", {{"size", "11"}, {"offset", "0,0"}, {"fixedAspectRatio", "0"}}}, "picture");
    EXPECT_EQ(picture.Prop("name").rfind("base64:", 0), 0u);
    // QGIS scales the picture whole: a pen that follows the user width is approximate, an own one is not.
    EXPECT_NE(rigid.report.Line().find("keeps the pen width"), std::string::npos) << rigid.report.Line();
    EXPECT_EQ(Compile({{6, 2, 22, 16, 1, 2, 4, 17, 10, 2, 4}}, old).report.Line().find("keeps the pen width"),
              std::string::npos);
}

TEST(QgisCompile, ApproximateWhereTheLineEndDecides)
{
    // A tick after a Draw stands at the end whenever the end cuts the Draw short.
    const QgisCompiledStyle out = Compile({{2, 8, 4, 0x33, 3, 4}});
    EXPECT_FALSE(out.report.Exact());
    EXPECT_EQ(out.report.Line(), "7 (line style 7): approximate: pass 1: a tick or group right after a Draw is drawn "
                                 "at the line's end when the end cuts that Draw short");
    // A skip in between moves the running point past the end first: exact.
    EXPECT_TRUE(Compile({{2, 8, 3, 1, 4, 0x33, 3, 4}}).report.Exact());
    // A wide pen (or the user's, which may be wide) draws a piece of no length as a dot; QGIS does not.
    EXPECT_FALSE(Compile({{6, 3, 15, 2, 4}}).report.Exact());
    EXPECT_FALSE(Compile({{15, 2, 4}}).report.Exact());
    EXPECT_TRUE(Compile({{6, 1, 15, 2, 4}}).report.Exact());
    // A wide pen's piece to some way before the end draws a dot where the line is shorter.
    EXPECT_FALSE(Compile({{6, 3, 23, 5}}).report.Exact());
    EXPECT_TRUE(Compile({{6, 1, 23, 5}}).report.Exact());
    // Very wide pens, own or through the user width, end and turn otherwise in QGIS.
    EXPECT_NE(Compile({{6, 17, 2, 8, 3, 4}}).report.Line().find("wider than 16 pixels"), std::string::npos);
    EXPECT_NE(Compile({{10, 10, 2, 8, 3, 4}}).report.Line().find("wider than 16 pixels"), std::string::npos);
    EXPECT_TRUE(Compile({{6, 16, 2, 8, 3, 4}}).report.Exact());
    // A tick of unequal halves on the first point, with a pen that may be wide, stands off on a ring.
    EXPECT_FALSE(Compile({{4, 0x21}}).report.Exact());
    EXPECT_TRUE(Compile({{6, 1, 4, 0x21}}).report.Exact());
}

// No pass, an empty pass, and a Loop around a mere change of width. That Loop never advances along
// the line, so the compiler must notice this and stop.
TEST(QgisCompile, StylesThatDrawNothingKeepOneLayer)
{
    for (const auto& passes : {std::vector<Bytes>{}, std::vector<Bytes>{{}}, std::vector<Bytes>{{5, 6, 3}}}) {
        CLineStyle style;
        for (const Bytes& p : passes)
            style.AddPass(CLinePass(p.begin(), p.end()));
        const QgisCompiledStyle out = CompileLineStyle(style, 0, {});
        ASSERT_EQ(out.symbol.layers.size(), 1u);
        EXPECT_EQ(out.symbol.layers[0].Prop("line_style"), "no");
        EXPECT_TRUE(out.report.Exact());
    }
}

TEST(QgisCompile, MillimetresScaleEveryLength)
{
    QgisExportOptions mm;
    mm.units = QgisUnits::Millimetre;
    const QgisCompiledStyle out = Compile({{10, 1, 3, 10, 5, 2, 8, 3, 4}}, mm);
    ASSERT_EQ(out.symbol.layers.size(), 1u);
    ExpectLayer(out.symbol.layers[0],
                {"SimpleLine", {{"customdash", "2.11667;1.05833"}, {"customdash_unit", "MM"}, {"trim_distance_start", "2.64583"},
                                {"line_width", "0.529167"}, {"line_width_unit", "MM"}}},
                "mm");
    EXPECT_EQ(out.symbol.layers[0].Expression("outlineWidth"), "(" + kW + " + 1) * 0.264583");
    const QgisCompiledStyle thin = Compile({{2, 8, 3, 4}}, mm);
    EXPECT_EQ(thin.symbol.layers.at(0).Prop("line_width"), "0.267229");
    EXPECT_EQ(thin.symbol.layers.at(0).Expression("outlineWidth"), "(" + kThinW + ") * 0.264583");
}

TEST(QgisCompile, OperandsCutOffAtTheEndAreNotRead)
{
    // Each code lacks its operands: nothing is drawn and nothing beyond the pass is read.
    for (std::uint8_t code = 1; code <= 24; ++code) {
        // Codes 1, 5, 9, 15 and 22 take no operand, so for them the pass is whole, and code 1 even
        // draws from 5 to the line's end. That is why the check asks for one layer and not for an
        // empty drawing.
        const QgisCompiledStyle out = Compile({{3, 5, code}});
        EXPECT_EQ(out.symbol.layers.size(), 1u) << int(code);
    }
    // A polygon group that ends early is never drawn.
    const QgisCompiledStyle open = Compile({{16, 2, 2, 4, 17, 10, 2, 4}});
    EXPECT_FALSE(open.report.Exact());
    EXPECT_EQ(open.symbol.layers.at(0).Prop("line_style"), "no");
}

// ---- the style file ---------------------------------------------------------------------------

// The symbols of a style file, read back as QGIS reads them: a layer's attributes from its
// prop elements, its expressions from data_defined_properties.
std::vector<QgisSymbol> ReadSymbols(const std::string& xml)
{
    QXmlStreamReader r(QString::fromStdString(xml));
    std::vector<QgisSymbol> top;
    std::vector<QgisSymbol*> symbols;
    std::vector<QgisLayer*> layers;
    std::vector<std::pair<std::string, std::string>> path;   // element names and their name attributes
    while (!r.atEnd()) {
        r.readNext();
        const std::string element = r.name().toString().toStdString();
        if (r.isEndElement()) {
            if (element == "layer") {
                layers.pop_back();
            } else if (element == "symbol") {
                symbols.pop_back();
            }
            path.pop_back();
            continue;
        }
        if (!r.isStartElement())
            continue;
        const auto attr = [&](const char* a) { return r.attributes().value(QLatin1String(a)).toString().toStdString(); };
        // Where this element stands below the innermost layer.
        std::vector<std::string> below;
        for (auto it = path.rbegin(); it != path.rend() && it->first != "layer"; ++it)
            below.insert(below.begin(), it->first + ":" + it->second);
        path.emplace_back(element, attr("name"));
        if (element == "symbol") {
            QgisSymbol s{attr("type"), attr("name"), attr("tags"), {}};
            if (layers.empty()) {
                top.push_back(s);
                symbols.assign(1, &top.back());
            } else {
                layers.back()->subSymbol.push_back(s);
                symbols.push_back(&layers.back()->subSymbol.back());
            }
        } else if (element == "layer") {
            QgisLayer l;
            l.className = attr("class");
            l.locked = attr("locked") == "1";
            // QGIS reads a layer without these as unlocked and in pass 0.
            l.pass = attr("pass").empty() ? 0 : std::stoi(attr("pass"));
            symbols.back()->layers.push_back(l);
            layers.push_back(&symbols.back()->layers.back());
        } else if (layers.empty()) {
            continue;
        } else if (element == "prop" && below.empty()) {
            layers.back()->props.emplace_back(attr("k"), attr("v"));
        } else if (element == "Option" && below.size() == 4 && below[0] == "data_defined_properties:"
                   && below[2] == "Option:properties" && attr("name") == "expression") {
            layers.back()->expressions.emplace_back(below[3].substr(below[3].find(':') + 1), attr("value"));
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return top;
}

// A symbol as the style file holds it: without the attributes QGIS reads the same when absent.
QgisSymbol AsWritten(QgisSymbol symbol)
{
    for (QgisLayer& layer : symbol.layers) {
        std::erase_if(layer.props, [&](const auto& kv) { return IsQgisDefault(layer.className, kv.first, kv.second); });
        for (QgisSymbol& sub : layer.subSymbol)
            sub = AsWritten(std::move(sub));
    }
    return symbol;
}

TEST(QgisStyleFile, HoldsTheSymbolsAsCompiled)
{
    CPenDocument doc;
    CGestureScope build(doc, "Build");
    doc.AddLineStyle(std::make_unique<CLineStyle>(StyleOf({{1}, {3, 10, 4, 0x15}})));
    doc.AddLineStyle(std::make_unique<CLineStyle>(StyleOf({{20, 0, 200, 0, 16, 2, 0, 0, 17, 3, 4, 4, 17, 3, 0, 0, 3, 4}})));
    QgisExportOptions options;
    options.prefix = "roads & rails <";
    options.tag = "roads.pen";
    const QgisExportResult result = ExportToQgis(doc, {}, options);
    ASSERT_EQ(result.reports.size(), 2u);
    EXPECT_EQ(result.reports[1].name, "roads & rails <1");
    EXPECT_TRUE(result.AllExact());

    EXPECT_EQ(result.xml.rfind("<!DOCTYPE qgis_style>", 0), 0u);
    EXPECT_NE(result.xml.find("<qgis_style version=\"2\">"), std::string::npos);
    const std::vector<QgisSymbol> read = ReadSymbols(result.xml);
    ASSERT_EQ(read.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read[static_cast<std::size_t>(i)], AsWritten(CompileLineStyle(*doc.LineStyleAt(i), i, options).symbol))
            << i;
    // What QGIS takes by default is left out; what differs from it stays.
    EXPECT_EQ(read[0].layers.at(0).Prop("line_style"), "");
    EXPECT_EQ(read[0].layers.at(0).Prop("joinstyle"), "round");
    EXPECT_EQ(read[0].layers.at(0).Prop("line_width_unit"), "Pixel");
    EXPECT_EQ(read[0].tags, "roads.pen");
    EXPECT_EQ(read[0].layers.at(1).subSymbol.at(0).name, "@roads & rails <0@1");

    // One line style alone.
    const QgisExportResult one = ExportToQgis(doc, {1}, options);
    ASSERT_EQ(one.reports.size(), 1u);
    EXPECT_EQ(ReadSymbols(one.xml).size(), 1u);
}

// The prefix is the file name without folder and extension, plus an underscore. A name that begins
// with its one dot, such as .pen, has no extension to cut.
TEST(QgisStyleFile, NamesAndTagsFromTheFile)
{
    EXPECT_EQ(DefaultQgisPrefix("/maps/roads.pen"), "roads_");
    EXPECT_EQ(DefaultQgisPrefix("plain"), "plain_");
    EXPECT_EQ(DefaultQgisPrefix("/x/.pen"), ".pen_");
    // Commas separate tags in QGIS.
    EXPECT_EQ(QgisTagFor("/maps/a,b.pen"), "a b.pen");
    EXPECT_EQ(ParseQgisVersion("3.20"), QgisVersion::V3_20);
    EXPECT_EQ(ParseQgisVersion("3.21"), std::nullopt);
    EXPECT_EQ(ParseQgisUnits("mm"), QgisUnits::Millimetre);
    EXPECT_EQ(ParseQgisUnits("MM"), std::nullopt);
}

} // namespace

namespace {

const int kRandomStyles = RandomStepCount(300, 60);

TEST(QgisStyleFile, AnyBytesGiveAWellFormedFile)
{
    // Passes of random bytes, codes or not, cut anywhere: every symbol keeps a layer and the
    // file parses. Under the sanitizers this also shows that no read leaves the pass.
    std::uint32_t state = 15;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    CPenDocument doc;
    CGestureScope build(doc, "Build");
    for (int s = 0; s < kRandomStyles; ++s) {
        auto style = std::make_unique<CLineStyle>();
        for (std::uint32_t p = next() % 4; p > 0; --p) {
            CLinePass pass;
            for (std::uint32_t n = next() % 60; n > 0; --n)
                pass.push_back(static_cast<std::uint8_t>(next() % 4 == 0 ? next() % 256 : 1 + next() % 24));
            style->AddPass(std::move(pass));
        }
        doc.AddLineStyle(std::move(style));
    }
    for (const QgisVersion version : {QgisVersion::V3_8, QgisVersion::V3_20, QgisVersion::V3_22}) {
        QgisExportOptions options;
        options.version = version;
        const QgisExportResult result = ExportToQgis(doc, {}, options);
        ASSERT_EQ(result.reports.size(), static_cast<std::size_t>(kRandomStyles));
        const std::vector<QgisSymbol> read = ReadSymbols(result.xml);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(kRandomStyles));
        for (const QgisSymbol& symbol : read)
            EXPECT_FALSE(symbol.layers.empty()) << symbol.name;
    }
}

} // namespace

namespace {

// Ticks placed from the line's end get a layer each, so 255 rounds of a hundred ticks would swamp
// the symbol. The compiler has to cut the run short and say so in the report.
TEST(QgisCompile, SweepsFromTheEndAreBounded)
{
    // From 255 before the end, each sweep steps one unit and draws a hundred ticks: some 25000.
    Bytes pass = {PassCode::SkipToEndShort, 255, PassCode::Loop, PassCode::Skip, 1};
    while (pass.size() + 2 <= kMaxPassBytes)
        pass.insert(pass.end(), {PassCode::TickMark, 0x11});
    const QgisCompiledStyle out = Compile({pass});
    EXPECT_FALSE(out.report.Exact());
    EXPECT_NE(out.report.Line().find("left out"), std::string::npos);
    EXPECT_LE(out.symbol.layers.size(), 2000u);
    // A short run is kept whole: ticks 6, 4 and 2 before the end, and on it.
    const QgisCompiledStyle few = Compile({{24, 8, 5, 3, 2, 4, 0x11}});
    // The pass starts 8 before the end, and each round skips 2 before its tick. So the first tick
    // stands at 6 and the fourth on the end itself, with the layers in the order drawn.
    EXPECT_TRUE(few.report.Exact());
    ASSERT_EQ(few.symbol.layers.size(), 4u);
    EXPECT_EQ(few.symbol.layers[2].Prop("offset_along_line"), "2");
    EXPECT_EQ(few.symbol.layers[3].Prop("offset_along_line"), "0");
}

} // namespace

namespace {

// Every character of text is one XML 1.0 allows, in well-formed UTF-8.
bool IsXmlText(const std::string& text)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString s = decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decode.hasError())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char32_t c = s.at(i).isHighSurrogate() && i + 1 < s.size() ? QChar::surrogateToUcs4(s.at(i), s.at(i + 1))
                                                                         : s.at(i).unicode();
        if (c > 0xFFFF)
            ++i;
        else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF || (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return false;
    }
    return true;
}

TEST(QgisStyleFile, NamesOfAnyBytesGiveXmlCharacters)
{
    // Prefixes come from the command line and tags from file names, in whatever bytes they hold.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"Latin-1 e acute", "caf\xE9"},
        {"bytes that are never UTF-8", "\xFF\xFE"},
        {"U+FFFE", "\xEF\xBF\xBE"},
        {"U+FFFF", "\xEF\xBF\xBF"},
        {"a lone surrogate", "\xED\xA0\x80"},
        {"an overlong '<'", "\xC0\xBC"},
        {"a sequence cut short", "ab\xE2\x82"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a control character", std::string("a\x01z")},
    };
    CPenDocument doc;
    {
        CGestureScope build(doc, "Build");
        doc.AddLineStyle(std::make_unique<CLineStyle>(StyleOf({{1}})));
    }
    for (const auto& c : cases) {
        QgisExportOptions options;
        options.prefix = c.bytes;
        options.tag = QgisTagFor("/maps/" + c.bytes + ".pen");
        const QgisExportResult result = ExportToQgis(doc, {}, options);
        EXPECT_TRUE(IsXmlText(result.xml)) << c.what;
        const std::vector<QgisSymbol> read = ReadSymbols(result.xml);
        ASSERT_EQ(read.size(), 1u) << c.what;
        EXPECT_NE(read[0].name.find("\xEF\xBF\xBD"), std::string::npos) << c.what << ": replaced, not dropped";
    }
    // Long names are scanned many bytes at a time: a mark at any place in them is still found.
    for (const char mark : {'&', '<', '>', '"', '\x01', '\x1F', '\x80', '\xFF', '\x7F', ' ', '~', '%', '=', '?'}) {
        for (std::size_t at = 0; at < 17; ++at) {
            QgisExportOptions options;
            options.prefix = std::string(24, 'a');
            options.prefix[at] = mark;
            const QgisExportResult result = ExportToQgis(doc, {}, options);
            EXPECT_TRUE(IsXmlText(result.xml)) << int(mark) << " at " << at;
            const std::vector<QgisSymbol> read = ReadSymbols(result.xml);
            ASSERT_EQ(read.size(), 1u) << int(mark) << " at " << at;
            const bool allowed = static_cast<unsigned char>(mark) >= 0x20 && static_cast<unsigned char>(mark) < 0x80;
            std::string expected = options.prefix + "0";
            if (!allowed)
                expected.replace(at, 1, "\xEF\xBF\xBD");
            EXPECT_EQ(read[0].name, expected) << int(mark) << " at " << at;
        }
    }
    // What is well formed stays as it is.
    QgisExportOptions fine;
    fine.prefix = "caf\xC3\xA9 \xF0\x9F\x97\xBA ";
    EXPECT_EQ(ReadSymbols(ExportToQgis(doc, {}, fine).xml).at(0).name, fine.prefix + "0");
}

// A pass that repeats a few marks many times, or a line style of many equal passes, exports
// as what it draws differently: the style file does not grow with the repetitions.
TEST(QgisCompile, RepetitionsExportOnce)
{
    Bytes ticks, angles;
    for (int i = 0; i < 63; ++i) {
        ticks.insert(ticks.end(), {PassCode::TickMark, 0xFF, PassCode::Skip, 1});
        angles.insert(angles.end(), {PassCode::AngleTickLeft, 0xFF, PassCode::AngleTickRight, 0xFF});
    }
    const QgisCompiledStyle t = Compile({ticks});
    ASSERT_EQ(t.symbol.layers.size(), 1u);
    EXPECT_EQ(t.symbol.layers[0].Prop("interval"), "1") << "a round of 63 equal steps repeats one";
    EXPECT_TRUE(t.report.Exact());
    const QgisCompiledStyle a = Compile({angles});
    EXPECT_EQ(a.symbol.layers.size(), 2u) << "126 marks in two places";

    CLineStyle many;
    for (int p = 0; p < CLineStyle::kMaxPasses; ++p)
        many.AddPass(CLinePass(angles.begin(), angles.end()));
    EXPECT_EQ(CompileLineStyle(many, 0, {}).symbol.layers.size(), 2u);
    CLineStyle distinct;
    for (int p = 0; p < CLineStyle::kMaxPasses; ++p) {
        Bytes pass;
        for (int i = 0; i < 42; ++i)
            pass.insert(pass.end(), {PassCode::AngleTickLeft, static_cast<std::uint8_t>(p), PassCode::AngleTickRight,
                                     0xFF, PassCode::Skip, 1});
        distinct.AddPass(CLinePass(pass.begin(), pass.end()));
    }
    const QgisCompiledStyle d = CompileLineStyle(distinct, 0, {});
    EXPECT_LE(d.symbol.layers.size(), 2u * CLineStyle::kMaxPasses);
    EXPECT_LE(WriteQgisStyleXml({d.symbol}).size(), 2u << 20);
}

TEST(QgisStyleFile, EntriesSharingARecordShareItsSymbol)
{
    Bytes angles;
    for (int i = 0; i < 63; ++i)
        angles.insert(angles.end(), {PassCode::AngleTickLeft, 0xFF, PassCode::AngleTickRight, 0xFF});
    CPenDocument one, many;
    {
        CGestureScope buildOne(one, "Build");
        CGestureScope buildMany(many, "Build");
        one.AddLineStyle(std::make_unique<CLineStyle>(StyleOf({angles})));
        for (int i = 0; i < 500; ++i)
            many.AddLineStyle(std::make_unique<CLineStyle>(StyleOf({angles})));
    }
    const QgisExportResult single = ExportToQgis(one, {}, {});
    const QgisExportResult shared = ExportToQgis(many, {}, {});
    ASSERT_EQ(shared.reports.size(), 500u);
    EXPECT_TRUE(shared.error.empty());
    EXPECT_LT(single.xml.size(), 8u << 10);
    EXPECT_LT(shared.xml.size(), 501 * single.xml.size());
    const std::vector<QgisSymbol> read = ReadSymbols(shared.xml);
    ASSERT_EQ(read.size(), 500u);
    EXPECT_EQ(read[499].name, "499");
    EXPECT_EQ(read[499].layers.at(0).subSymbol.at(0).name, "@499@0") << "each entry's own names";
    ASSERT_EQ(read[0].layers.size(), read[499].layers.size());
    for (std::size_t i = 0; i < read[0].layers.size(); ++i) {
        EXPECT_EQ(read[0].layers[i].props, read[499].layers[i].props);
        EXPECT_EQ(read[0].layers[i].subSymbol.at(0).layers, read[499].layers[i].subSymbol.at(0).layers);
    }
}

// The 60 KB sample-size file, some 18 MB of style: attributes QGIS takes by default are left
// out and layers are written on one line each, so it does not grow back towards 19.
TEST(QgisStyleFile, LargeFileStaysSmall)
{
    CPenDocument doc;
    largefile::BuildLargeDocument(doc);
    QgisExportOptions options;
    options.prefix = "large_";
    const QgisExportResult result = ExportToQgis(doc, {}, options);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(result.reports.size(), static_cast<std::size_t>(doc.LineStyleCount()));
    EXPECT_LE(result.xml.size(), std::size_t{15} << 20);
    EXPECT_EQ(ReadSymbols(result.xml).size(), result.reports.size());
    // The same file twice: the output does not depend on the run.
    EXPECT_EQ(ExportToQgis(doc, {}, options).xml, result.xml);
}

} // namespace
