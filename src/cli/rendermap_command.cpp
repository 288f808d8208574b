/*
 * Draws map features into a PNG or SVG using the line styles of a pen file, as one command of the
 * command line tool. The arguments become a MapRequest first, so a bad option ends the run before
 * any data is read. The pen file and the map data are then loaded, a scene is built from the
 * chosen layers and fitted to the picture, and the picture is encoded in memory. The output is
 * written only after all of that has succeeded, and the report goes to standard output last. Exit
 * statuses combine what loading, reading and drawing found.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "mapdata/mapdata.h"
#include "mapdata/mappainter.h"
#include "mapdata/mapscene.h"
#include "mapdata/mapview.h"
#include "penfile/pendocument.h"
#include "penfile/renderer.h"
#include "penfile/sampleexport.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli render-map DATA --pens FILE.pen -o OUT.png|OUT.svg [--layer NAME]... [--size WxH]\n"
    "                              [--extent MINX,MINY,MAXX,MAXY] [--scale N] [--background #RRGGBB]\n"
    "                              [--pen N,W,#RRGGBB]\n"
    "\n"
    "Draws map data (MapInfo TAB or MIF, GeoPackage, Shapefile, GeoJSON, anything GDAL reads) with\n"
    "the line styles of FILE.pen as the host GIS draws it: a feature whose pen has pattern N is drawn\n"
    "with line style N at its pen's width and colour; region fills in their brush's colour, under\n"
    "their borders; points and text are not drawn. Coordinates are drawn as they are, y up. The\n"
    "format follows OUT's extension; OUT is replaced whole or not at all.\n"
    "\n"
    "  --pens FILE.pen       the line styles (needed)\n"
    "  -o, --output OUT      the picture (needed)\n"
    "  --layer NAME          draw this layer (repeat for more, drawn in that order); default all\n"
    "  --size WxH            the picture in pixels, each side 1..8192 (default 1024x768)\n"
    "  --extent MINX,MINY,MAXX,MAXY\n"
    "                        the map area onto the picture, widened about its centre to the\n"
    "                        picture's aspect (default: the data's extent plus 2%)\n"
    "  --scale N             pens N times as wide and their patterns N times as long, 1..8, for\n"
    "                        print; the picture stays --size\n"
    "  --background #RRGGBB  the background colour (default white)\n"
    "  --pen N,W,#RRGGBB     every feature with pattern N, width W (0..255 pixels) and that colour\n"
    "                        instead of its own\n"
    "\n"
    "Features without a pen of their own are drawn with Pen (1, 2, #000000): line style 2, width 1,\n"
    "black. A pattern FILE.pen lacks is drawn as a solid line. The report on standard output counts\n"
    "the features drawn per pattern, the patterns missing and the features skipped.\n"
    "\n"
    "Exit status: 0 every feature drawn with its own pen, 1 drawn but some patterns missing, some\n"
    "features skipped or FILE.pen damaged, 2 nothing written (DATA unreadable, no such layer, a bad\n"
    "option, FILE.pen unreadable, OUT not writable).";

constexpr const char* kCommand = "render-map";
// The usage text and the --size message spell this limit out as 8192, so a change here has to be
// made in both texts too.
constexpr int kMaxSide = 8192;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// Keeps empty parts, so callers can rely on the count: "1,,3" gives three parts with an empty
// middle one, "1,2," ends with an empty third, and an empty text gives one empty part. The parts
// are views into the caller's text and must not outlive it.
std::vector<std::string_view> SplitCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the rest of the text is the last part; npos is passed on as it
        // is, because subtracting start from it would mean something else.
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// The whole text has to be one finite number. std::from_chars skips no leading blanks and takes no
// plus sign, so " 1" and "+1" are refused, while "1e3" gives 1000.
std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means trailing characters, as in "12px". from_chars also accepts
    // "inf" and "nan", which only the isfinite test turns away.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<MapBounds> ParseExtent(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitCommas(text);
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = ParseNumber(parts[i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    // An area of no width or height, such as 5,0,5,10, is refused, as are swapped corners. The
    // differences are tested as well because two finite ends can lie too far apart: -1e308 to
    // 1e308 overflows to infinity.
    if (!(v[0] < v[2] && v[1] < v[3]) || !std::isfinite(v[2] - v[0]) || !std::isfinite(v[3] - v[1]))
        return std::nullopt;
    return MapBounds{v[0], v[1], v[2], v[3]};
}

// Reads the three parts in the order pattern, width, colour, and gives no pen at all if one of
// them fails. "3,2,#FF0000" becomes pattern 3, width 2 and red.
std::optional<MapPen> ParsePen(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitCommas(text);
    if (parts.size() != 3)
        return std::nullopt;
    const auto pattern = ParseCliInt(parts[0], 0, kMaxMapPattern);
    const auto width = ParseCliInt(parts[1], 0, kMaxMapPenWidth);
    const auto color = ParseCliColor(parts[2]);
    if (!pattern || !width || !color)
        return std::nullopt;
    return MapPen{static_cast<int>(*pattern), static_cast<int>(*width), *color};
}

// What the user asked for, with the defaults already in place so that ParseRequest only touches
// what was given. An empty layers list stands for every layer. Without an extent the area comes
// from the scene, and without a pen the features keep their own.
struct MapRequest {
    std::string data;
    std::string pens;
    std::string out;
    SamplePictureFormat format = SamplePictureFormat::Png;
    std::vector<std::string> layers;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<MapBounds> extent;
    int scale = 1;
    COLORREF background = RGB(255, 255, 255);
    std::optional<MapPen> pen;
};

// Each --layer given, in order, taken out of args (the option repeats, which the shared parser
// does not keep).
bool TakeLayers(std::vector<std::string>& args, std::vector<std::string>& layers, std::string& error)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The argument after --layer is taken as the name whatever it looks like, even if it
        // starts with a dash. Only a --layer at the very end has no value.
        if (args[i] == "--layer") {
            if (i + 1 >= args.size()) {
                error = "option --layer needs a value";
                return false;
            }
            layers.push_back(args[++i]);
        } else if (args[i].rfind("--layer=", 0) == 0) {
            // Eight is the length of "--layer=", so "--layer=roads" gives "roads".
            layers.push_back(args[i].substr(8));
        } else {
            rest.push_back(args[i]);
        }
    }
    // Replaced only once the whole list has been gone through; after an error args is still as it
    // was given.
    args.swap(rest);
    return true;
}

// The request, or none after the mistake was printed with the usage.
std::optional<MapRequest> ParseRequest(std::vector<std::string> args)
{
    MapRequest r;
    std::string error;
    // Has to run before ParseCliCommand, whose option list below does not name --layer. args is
    // taken by value because this call shortens it.
    if (!TakeLayers(args, r.layers, error)) {
        CliUsageError(kCommand, error, kUsage);
        return std::nullopt;
    }
    const auto parsed = ParseCliCommand(
        args, {kCommand, kUsage, {"--pens", "-o", "--output", "--size", "--extent", "--scale", "--background", "--pen"},
               {}, 1, "expected one DATA"});
    if (!parsed)
        return std::nullopt;
    r.data = parsed->positional[0];
    const std::string* pens = parsed->Value("--pens");
    if (!pens) {
        CliUsageError(kCommand, "--pens FILE.pen is needed", kUsage);
        return std::nullopt;
    }
    r.pens = *pens;
    const std::string* out = parsed->Output();
    if (!out) {
        CliUsageError(kCommand, "-o OUT.png or -o OUT.svg is needed", kUsage);
        return std::nullopt;
    }
    r.out = *out;
    // The extension decides the format here, before anything is loaded, so a name like map.jpg
    // fails at once.
    const auto format = SamplePictureFormatOf(r.out);
    if (!format) {
        CliUsageError(kCommand, "OUT must end in .png or .svg: " + r.out, kUsage);
        return std::nullopt;
    }
    r.format = *format;
    if (const std::string* v = parsed->Value("--size")) {
        const auto size = ParseCliSize(*v, kMaxSide);
        if (!size) {
            CliUsageError(kCommand, "--size wants WxH with each side from 1 to 8192, not " + *v, kUsage);
            return std::nullopt;
        }
        r.width = size->first;
        r.height = size->second;
    }
    if (const std::string* v = parsed->Value("--extent")) {
        r.extent = ParseExtent(*v);
        if (!r.extent) {
            CliUsageError(kCommand, "--extent wants MINX,MINY,MAXX,MAXY with MINX < MAXX and MINY < MAXY, not " + *v, kUsage);
            return std::nullopt;
        }
    }
    if (const std::string* v = parsed->Value("--scale")) {
        // The upper bound comes from kMaxRenderScale, but the message and the usage text say 8 in
        // words of their own and have to follow it.
        const auto scale = ParseCliInt(*v, 1, kMaxRenderScale);
        if (!scale) {
            CliUsageError(kCommand, "--scale wants a whole number from 1 to 8, not " + *v, kUsage);
            return std::nullopt;
        }
        r.scale = static_cast<int>(*scale);
    }
    if (const std::string* v = parsed->Value("--background")) {
        const auto color = ParseCliColor(*v);
        if (!color) {
            CliUsageError(kCommand, "--background wants a colour as #RRGGBB, not " + *v, kUsage);
            return std::nullopt;
        }
        r.background = *color;
    }
    if (const std::string* v = parsed->Value("--pen")) {
        r.pen = ParsePen(*v);
        if (!r.pen) {
            CliUsageError(kCommand, "--pen wants N,W,#RRGGBB (a pattern, a width from 0 to 255, a colour), not " + *v, kUsage);
            return std::nullopt;
        }
    }
    return r;
}

// Joins the names for the message about an unknown layer, for example "roads, rivers", or "none"
// if the data has no layers.
std::string LayerNames(const MapData& data)
{
    std::string names;
    for (const MapLayer& layer : data.layers)
        names += (names.empty() ? "" : ", ") + layer.name;
    return names.empty() ? "none" : names;
}

// Runs the command from arguments to exit status. Each step that fails returns before
// WriteCliOutput is reached.
int RunRenderMap(const std::vector<std::string>& args)
{
    const auto request = ParseRequest(args);
    if (!request)
        return kExitError;
    // Checked before either file is opened, since writing the picture over the pen file or the map
    // data would destroy an input.
    if (OutputIsAnInput(kCommand, request->out, {request->pens, request->data}))
        return kExitError;
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(request->pens, doc);
    // Only a failed load stops here. A pen file that loaded with damage is still drawn with, and
    // its status comes back through load.ExitCode() at the end.
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    const MapReadResult read = ReadMapData(request->data);
    if (!read.ok)
        return CliFailure(kCommand, read.message);
    // All the names are looked up before drawing starts, so one misspelt layer gives an error
    // instead of a picture that lacks it.
    for (const std::string& name : request->layers)
        if (!read.data.FindLayer(name))
            return CliFailure(kCommand, "no layer " + name + " in " + request->data + " (it has " + LayerNames(read.data) + ")");
    // Warnings do not stop the drawing, but they are remembered: if there are any, the exit status
    // below is kExitFindings.
    for (const std::string& warning : read.warnings)
        std::fprintf(stderr, "%s: %s\n", request->data.c_str(), warning.c_str());

    const CMapScene scene = request->layers.empty() ? CMapScene(read.data) : CMapScene(read.data, request->layers);
    // The default area is worked out from the scene's bounds, so the scene has to be built before
    // the transform.
    const MapBounds extent = request->extent ? *request->extent : DefaultMapExtent(scene.Bounds());
    const CMapTransform view = CMapTransform::Fit(extent, request->width, request->height);
    MapDrawSettings settings;
    settings.scale = request->scale;
    settings.penForAll = request->pen;
    MapDrawReport report;
    bool overBudget = false;
    // Gives no picture on failure. The order of the tests that follow matters: the SVG size and
    // the element budget have their own advice for the user, and the plain encoding error is what
    // remains after them.
    const auto picture = EncodeMapPicture(request->format, scene, view, doc.LineStyles(), settings, request->background,
                                          &report, &overBudget);
    const std::string lessDrawing = "draw less with --size or --scale, or with another line style by --pen";
    // An SVG fails only for its size, found out as soon as the drawing grew too large.
    if (!picture && request->format == SamplePictureFormat::Svg)
        return CliFailure(kCommand, "an SVG of this map would be larger than " + std::to_string(kMaxSvgBytes >> 20)
                                        + " MiB: write a PNG, or " + lessDrawing);
    if (overBudget) {
        // With --pen a single line style is drawn for every feature, so the message can name its
        // number; otherwise several styles may share the blame.
        const std::string drawing = request->pen ? "line style " + std::to_string(request->pen->pattern) + " draws"
                                                 : "the line styles draw";
        return CliFailure(kCommand, drawing + " more than " + std::to_string(MapPictureDrawingUnits(scene, view))
                                        + " elements into this map picture, too many to draw: " + lessDrawing);
    }
    if (!picture)
        return CliFailure(kCommand, "could not encode the picture for " + request->out);
    // The span refers to the picture's own memory without copying it, so picture has to live until
    // the write is done.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture->constData());
    if (!WriteCliOutput(request->out, std::span(bytes, static_cast<std::size_t>(picture->size()))))
        return kExitError;
    // Printed after the write, so a report on standard output means that the picture was written.
    for (const std::string& line : report.Lines(settings.defaultPen))
        std::printf("%s\n", line.c_str());
    // Missing patterns, skipped features and read warnings come before the pen file's own status,
    // which decides only when the drawing had nothing to report.
    if (!report.Complete() || !read.warnings.empty())
        return kExitFindings;
    return load.ExitCode();
}

} // namespace

// The command name is written out again here and has to stay equal to kCommand, which the error
// messages carry.
VELMORA_CLI_COMMAND(rendermap, "render-map", "draw map data (TAB, MIF, GeoPackage, ...) with a pen file's line styles",
                    kUsage, RunRenderMap, true)
