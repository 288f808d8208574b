/*
 * Writes map data to a GeoPackage and gives each packaged layer a QGIS style built from the pen
 * file. PackageForQgis passes WriteGeoPackage a callback that calls QgisPackageStyle, which
 * compiles a layer's patterns into symbols, ties their widths and colours to the feature's pen
 * fields and joins them to rules by name. Along the way the callback fills a map of style reports
 * shared by the layers. Once writing has succeeded, that map and the writer's counts become the
 * report lines and the verdict on completeness.
 */
#include "export/qgispackage.h"

#include <cstdio>

#include "mapdata/mapscene.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUserWidthVariable = "@user_line_width";
// A pixel in millimetres at 96 dpi, as the export counts it.
constexpr double kMillimetresPerPixel = 25.4 / 96.0;

// In a QGIS expression double quotes name a field, where single quotes would make a text literal.
std::string Field(const char* name) { return std::string("\"") + name + "\""; }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // cannot loop forever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Unlike the style writer's own escaping, this turns each byte outside printable ASCII into a
// question mark, so a two-byte UTF-8 letter gives two.
std::string XmlAttr(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters cannot appear in XML 1.0; bytes beyond ASCII may not be UTF-8.
            out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
        }
    }
    return out;
}

// The <symbol> elements of symbols as the export writes them into a style file.
std::string SymbolElements(const std::vector<QgisSymbol>& symbols)
{
    const std::string file = WriteQgisStyleXml(symbols);
    // The writer escapes < in names and values, so these tags can only be its own markup.
    const std::size_t open = file.find("<symbols>");
    const std::size_t close = file.rfind("</symbols>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    // The writer ends the opening tag with a line break, and the elements start after it. With no
    // symbols the closing tag follows at once, the length comes to 0 and the result is empty.
    const std::size_t start = file.find('\n', open);
    return file.substr(start + 1, close - start - 1);
}

std::string Length(double pixels, QgisUnits units)
{
    char text[32];
    // Six significant digits are kept: 1 pixel gives "1", or "0.264583" in millimetres.
    std::snprintf(text, sizeof text, "%g", units == QgisUnits::Pixel ? pixels : pixels * kMillimetresPerPixel);
    return text;
}

// "MM" is what QGIS assumes for a missing unit, so the style writer leaves that attribute out.
const char* UnitName(QgisUnits units) { return units == QgisUnits::Pixel ? "Pixel" : "MM"; }

std::string WidthFromField(QgisUnits units)
{
    const std::string w = Field(kPenWidthField);
    // The field counts pixels, so millimetres need the factor inside the expression: the field *
    // 0.264583.
    return units == QgisUnits::Pixel ? w : w + " * " + Length(1, units);
}

// A pattern the pen file lacks draws, as on our map, as a solid line in the pen.
QgisSymbol SolidLine(QgisUnits units)
{
    QgisLayer l;
    l.className = "SimpleLine";
    l.Set("line_color", "0,0,0,255");
    l.Set("line_width", Length(1, units));
    l.Set("line_width_unit", UnitName(units));
    l.Set("line_style", "solid");
    l.Set("capstyle", "round");
    l.Set("joinstyle", "round");
    // The expressions override the fixed width and black colour set above, which remain as the
    // fallback.
    l.SetExpression("outlineWidth", WidthFromField(units));
    l.SetExpression("outlineColor", Field(kPenColorField));
    QgisSymbol s;
    s.type = "line";
    s.layers.push_back(std::move(l));
    return s;
}

// A region: its brush as a plain fill, then its border drawn along each ring as along a line.
QgisSymbol RegionSymbol(QgisSymbol border)
{
    QgisLayer fill;
    fill.className = "SimpleFill";
    fill.locked = true;
    fill.Set("style", "solid");
    fill.Set("color", "0,0,0,0");   // no brush: nothing
    // The fill draws no outline of its own, or the border would appear twice.
    fill.Set("outline_style", "no");
    fill.SetExpression("fillColor", Field(kBrushColorField));
    QgisLayer outline;
    outline.className = "GeometryGenerator";
    outline.Set("SymbolType", "Line");
    outline.Set("geometryModifier", "boundary($geometry)");
    border.name = "@0@1";
    outline.subSymbol.push_back(std::move(border));
    QgisSymbol s;
    s.type = "fill";
    // Layers draw in order, so the fill goes first and the border lies on top of it.
    s.layers.push_back(std::move(fill));
    s.layers.push_back(std::move(outline));
    return s;
}

std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

} // namespace

void DriveSymbolFromPenFields(QgisSymbol& symbol)
{
    const std::string width = Field(kPenWidthField);
    const std::string color = Field(kPenColorField);
    // Widths are replaced in locked layers too, since the lock only concerns colour. New colour
    // expressions are added after the loop over the existing ones, because adding to that list
    // while walking it could invalidate the iteration.
    for (QgisLayer& layer : symbol.layers) {
        for (auto& entry : layer.expressions)
            ReplaceAll(entry.second, kUserWidthVariable, width);
        // A layer in the user colour is the one the symbol's colour would set.
        if (!layer.locked) {
            // Prop gives an empty text for an attribute that is not set, so a layer gets an
            // expression only for a colour it has. One with both an outline and a fill colour gets
            // both.
            if (!layer.Prop("line_color").empty() || !layer.Prop("outline_color").empty())
                layer.SetExpression("outlineColor", color);
            if (!layer.Prop("color").empty())
                layer.SetExpression("fillColor", color);
        }
        for (QgisSymbol& sub : layer.subSymbol)
            DriveSymbolFromPenFields(sub);
    }
}

std::string QgisPackageStyle(const PackagedLayer& layer, const CPenDocument& doc, QgisUnits units,
                             std::map<int, QgisStyleReport>* reports)
{
    // The version keeps its default, 3.22, which matches the one written in the style's header
    // below.
    QgisExportOptions options;
    options.units = units;
    std::vector<QgisSymbol> symbols;
    std::string rules;
    for (const auto& entry : layer.patterns) {
        const int pattern = entry.first;
        QgisSymbol line;
        // Patterns index the line styles from 0: with 78 styles, 0 to 77 are compiled, while -1 or
        // 78 falls back to the solid line and leaves no report.
        if (pattern >= 0 && pattern < doc.LineStyleCount()) {
            QgisCompiledStyle compiled = CompileLineStyle(*doc.LineStyles()[static_cast<std::size_t>(pattern)], pattern, options);
            line = std::move(compiled.symbol);
            DriveSymbolFromPenFields(line);
            // A pattern used by several layers keeps its first report, as emplace does not
            // overwrite.
            if (reports)
                reports->emplace(pattern, std::move(compiled.report));
        } else {
            line = SolidLine(units);
        }
        line.tags.clear();
        // The line is driven from the pen fields before it is wrapped, so the region's brush fill
        // keeps its own colour expression.
        QgisSymbol symbol = layer.geometry == PackageGeometry::Regions ? RegionSymbol(std::move(line)) : std::move(line);
        // A rule finds its symbol by this name, the symbol's position in the list. If a layer uses
        // patterns 4 and 57, their symbols are "0" and "1", and the rule for 57 refers to "1".
        symbol.name = std::to_string(symbols.size());
        const std::string p = std::to_string(pattern);
        rules += "      <rule key=\"{pattern-" + p + "}\" symbol=\"" + symbol.name + "\" label=\"pattern " + p
            + "\" filter=\"" + XmlAttr(Field(kPenPatternField) + " = " + p) + "\"/>\n";
        symbols.push_back(std::move(symbol));
    }
    std::string qml = "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n"
                      "<qgis version=\"3.22.0\" styleCategories=\"Symbology\">\n"
                      "  <renderer-v2 type=\"RuleRenderer\" symbollevels=\"0\" enableorderby=\"0\" forceraster=\"0\">\n"
                      "    <rules key=\"{root}\">\n";
    qml += rules;
    qml += "    </rules>\n    <symbols>\n";
    qml += SymbolElements(symbols);
    qml += "    </symbols>\n  </renderer-v2>\n";
    // QGIS refuses a style of another geometry type: 1 lines, 2 polygons.
    qml += std::string("  <layerGeometryType>") + (layer.geometry == PackageGeometry::Regions ? "2" : "1")
        + "</layerGeometryType>\n</qgis>\n";
    return qml;
}

QgisPackageResult PackageForQgis(const std::string& data, const CPenDocument& doc, const std::string& out,
                                 const QgisPackageOptions& options)
{
    QgisPackageResult result;
    GeoPackageRequest request;
    request.data = data;
    request.out = out;
    request.layers = options.layers;
    std::map<int, QgisStyleReport> reports;
    // The callback fills reports while the package is being written, so the map is read only after
    // this call.
    const GeoPackageResult written = WriteGeoPackage(
        request, [&](const PackagedLayer& layer) { return QgisPackageStyle(layer, doc, options.units, &reports); });
    // On failure only the message is passed on; ok stays false and the report stays empty.
    if (!written.ok) {
        result.message = written.message;
        return result;
    }
    result.ok = true;
    result.warnings = written.warnings;
    MapDrawReport counts;
    counts.withoutPen = written.withoutPen;
    counts.points = written.points;
    counts.texts = written.texts;
    counts.empty = written.empty;
    for (const PackagedLayer& layer : written.layers) {
        const bool regions = layer.geometry == PackageGeometry::Regions;
        result.lines.push_back("layer " + layer.name + ": " + Count(layer.features, regions ? "region" : "line",
                                                                    regions ? "regions" : "lines")
                               + " from " + layer.source);
        for (const auto& [pattern, n] : layer.patterns) {
            // Counts add up across layers: 12 features in one and 5 in another make 17. A pattern
            // outside the pen file counts as both drawn and missing, since it still appears as a
            // solid line.
            counts.drawn[pattern] += n;
            if (pattern < 0 || pattern >= doc.LineStyleCount())
                counts.missing[pattern] += n;
        }
    }
    if (written.layers.empty())
        result.lines.push_back("no lines or regions in " + data + ": the package holds no layer");
    for (const std::string& line : counts.Lines(request.defaultPen))
        result.lines.push_back(line);
    bool exact = true;
    for (const auto& [pattern, n] : counts.drawn) {
        // A pattern without a report was not compiled from a line style, and one such pattern is
        // enough to make the package inexact.
        const auto it = reports.find(pattern);
        if (it == reports.end()) {
            result.lines.push_back("pattern " + std::to_string(pattern) + ": not in this pen file, packaged as a solid line");
            exact = false;
        } else {
            result.lines.push_back(it->second.Line());
            exact = exact && it->second.Exact();
        }
    }
    // Exactness alone is not enough: a warning from the writer or an incomplete feature count also
    // clears the flag. When no pattern was drawn, exact is still true and the other two conditions
    // decide.
    result.complete = exact && counts.Complete() && written.warnings.empty();
    return result;
}
