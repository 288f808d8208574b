/*
 * Draws a pen file's line styles into a PNG or SVG. ParseRequest turns the arguments into a
 * RenderRequest, PathLinesFor turns a --path into lines with a picture size, and PictureOf carries
 * the remaining choices to the encoders. RunRender then loads the pen file and tests the size and
 * cost limits before it encodes. The picture is held in memory until it is complete, so a refused
 * or failed drawing leaves the output alone.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFileInfo>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/linegallery.h"
#include "penfile/pathtext.h"
#include "penfile/pendocument.h"
#include "penfile/renderer.h"
#include "penfile/sampleexport.h"
#include "penfile/samplepainter.h"
#include "platform/fileio.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli render IN OUT.png|OUT.svg [--style N] [--color #RRGGBB] [--width W]\n"
    "                          [--background #RRGGBB] [--size WxH] [--scale N] [--path PATH]\n"
    "\n"
    "Draws the line styles of IN as the editor shows them. Without --style: the whole file as\n"
    "the pen list shows it (numbered cells in columns 120 pixels wide, red 1-pixel samples on\n"
    "grey); with --style N: the sample strip of line style N as the design window shows it\n"
    "(blue on grey). The format follows OUT's extension; OUT is replaced whole or not at all.\n"
    "\n"
    "  --style N            line style N only (counted from 0)\n"
    "  --color #RRGGBB      the user line colour the samples are drawn with\n"
    "  --width W            the user line width, 1..7 as in the editor\n"
    "  --background #RRGGBB the background colour\n"
    "  --size WxH           the picture's size in pixels at scale 1 (each 1..8192); a list shows\n"
    "                       the cells that fit, as a window of that size would\n"
    "  --scale N            N pixels to the unit, 1..8: the picture is N times --size, the line\n"
    "                       style drawn N times as large (a list is magnified as it is)\n"
    "  --path PATH          what line style N is drawn along (needs --style):\n"
    "                       straight  the sample strip (the default)\n"
    "                       zigzag    a zigzag with 30-degree corners\n"
    "                       arc       a gentle arc\n"
    "                       ring      a closed ring\n"
    "                       gallery   eight test lines: straight, zigzags with 30- and 120-degree\n"
    "                                 corners, arc, tight curve, ring, short segments, a loop\n"
    "                       FILE      a polyline: one x,y pair per line, or a WKT LINESTRING, in\n"
    "                                 pixels at scale 1 (-8192..8192); a last point repeating the\n"
    "                                 first closes a ring. Without --size the picture holds it\n"
    "                                 whole, moved in where it runs below 0. At most 1048576\n"
    "                                 pixels long.\n"
    "                       Every pass walks the whole path: the passes times its length are at\n"
    "                       most 2088960. A PNG holds at most 33554432 drawn elements, an SVG\n"
    "                       32 MiB.\n"
    "\n"
    "Exit status: 0 written, 1 written but IN had damaged line styles (messages on standard\n"
    "error, drawn as loading left them), 2 nothing written (IN unreadable, no such line style,\n"
    "OUT not writable, a bad path, bad usage). A bad path is named as FILE:LINE.";

constexpr const char* kCommand = "render";
// Bounds --size and the pictures fitted around path files, and is also a factor of
// kMaxDrawnLength. The usage text and two error messages spell out 8192, so they have to follow a
// change.
constexpr int kMaxSide = 8192;
// The range of the editor's Line Width dialog.
constexpr long kMinWidth = 1;
constexpr long kMaxWidth = 7;
// Taken from the renderer so that the parser accepts no scale beyond its limit. The usage text and
// the --scale message name 8 as the upper end.
constexpr long kMaxScale = kMaxRenderScale;
// A path file is a list of points, never more than this.
constexpr std::size_t kMaxPathFileBytes = 4 << 20;
// The picture around a shape when no --size is given, at scale 1.
const QSize kShapeSize(400, 120);

std::optional<QSize> ParseSize(const std::string& text)
{
    const auto size = ParseCliSize(text, kMaxSide);
    return size ? std::optional<QSize>(QSize(size->first, size->second)) : std::nullopt;
}

// What the user asked for, after the options are checked.
struct RenderRequest {
    std::string in;
    std::string out;
    SamplePictureFormat format = SamplePictureFormat::Png;
    // Not set means the whole file is drawn as a list; a set value selects a single line style.
    std::optional<long> style;
    std::optional<COLORREF> color;
    std::optional<COLORREF> background;
    int width = 1;
    // A default QSize has negative sides, so isEmpty() tells that --size was not given.
    QSize size;   // empty: the painter's default
    int scale = 1;
    std::optional<std::string> path;   // a shape name or a file; none: straight
};

// The shapes --path names; anything else is a file.
struct NamedShape {
    const char* name;
    std::optional<LineShape> shape;   // none: the gallery
};
constexpr NamedShape kNamedShapes[] = {
    {"straight", LineShape::Straight}, {"zigzag", LineShape::SharpZigzag}, {"arc", LineShape::GentleArc},
    {"ring", LineShape::Ring},         {"gallery", std::nullopt},
};

// The match is exact, including case. A null result makes PathLinesFor treat the word as a file
// name, so a new shape name hides a file of the same name unless that file is written with a
// directory, as in ./ring.
const NamedShape* FindShape(const std::string& name)
{
    for (const NamedShape& s : kNamedShapes)
        if (name == s.name)
            return &s;
    return nullptr;
}

// Either a request or a sentence saying what is wrong with the command line.
std::optional<RenderRequest> ParseRequest(const std::vector<std::string>& args, std::string& error)
{
    const auto parsed =
        ParseCliArgs(args, {"--style", "--color", "--width", "--background", "--size", "--scale", "--path"}, {}, error);
    if (!parsed)
        return std::nullopt;
    if (parsed->positional.size() != 2) {
        error = "expected IN and OUT";
        return std::nullopt;
    }
    RenderRequest r;
    r.in = parsed->positional[0];
    r.out = parsed->positional[1];
    // The format is settled from the file name alone, before any file is read.
    const auto format = SamplePictureFormatOf(r.out);
    if (!format) {
        error = "OUT must end in .png or .svg: " + r.out;
        return std::nullopt;
    }
    r.format = *format;
    if (!ParseStyleOption(*parsed, r.style, error))
        return std::nullopt;
    // Returns true when the option is absent or valid. It judges by the shared error string, which
    // therefore has to be empty on entry: a step that left text there and still succeeded would
    // make a good colour look bad.
    const auto color = [&](const char* name, std::optional<COLORREF>& into) {
        if (const std::string* v = parsed->Value(name)) {
            into = ParseCliColor(*v);
            if (!into)
                error = std::string(name) + " wants a colour as #RRGGBB, not " + *v;
        }
        return error.empty();
    };
    if (!color("--color", r.color) || !color("--background", r.background))
        return std::nullopt;
    if (const std::string* v = parsed->Value("--width")) {
        const auto width = ParseCliInt(*v, kMinWidth, kMaxWidth);
        if (!width) {
            error = "--width wants a whole number from 1 to 7, not " + *v;
            return std::nullopt;
        }
        r.width = static_cast<int>(*width);
    }
    if (const std::string* v = parsed->Value("--size")) {
        const auto size = ParseSize(*v);
        if (!size) {
            error = "--size wants WxH with each side from 1 to 8192, not " + *v;
            return std::nullopt;
        }
        r.size = *size;
    }
    if (const std::string* v = parsed->Value("--scale")) {
        const auto scale = ParseCliInt(*v, 1, kMaxScale);
        if (!scale) {
            error = "--scale wants a whole number from 1 to 8, not " + *v;
            return std::nullopt;
        }
        r.scale = static_cast<int>(*scale);
    }
    if (const std::string* v = parsed->Value("--path")) {
        // A word that names no shape and no file is a mistyped shape, not a missing file.
        const bool looksLikeFile = v->find_first_of("/.") != std::string::npos || QFileInfo::exists(QString::fromStdString(*v));
        // A slash or a dot is enough to pass as a file, even when nothing exists there:
        // "points.txt" gets through and ReadPathFile reports it as missing, while "zigzga" is
        // refused here unless a file of that name exists.
        if (!FindShape(*v) && !looksLikeFile) {
            error = "--path wants straight, zigzag, arc, ring, gallery or a file, not " + *v;
            return std::nullopt;
        }
        const NamedShape* named = FindShape(*v);
        // "straight" is the ordinary sample strip, so the path stays unset and the word is
        // accepted without --style. Every other value needs a line style to draw.
        if (!(named && named->shape == LineShape::Straight)) {
            if (!r.style) {
                error = "--path " + *v + " draws one line style: add --style N";
                return std::nullopt;
            }
            r.path = *v;
        }
    }
    return r;
}

// The lines a --path asks for, in pixels at scale 1, and the picture they fill; or a message
// naming the file and line at fault.
struct PathLines {
    std::vector<GalleryLine> lines;
    QSize size;
    // Set for lines read from a file. RunRender then protects that file from being overwritten and
    // words its messages without the picture's size.
    bool fromFile = false;
};

// What drawing a line style along a path may cost: every pass walks the whole path, so the
// passes times the length are bounded by what the widest sample strip of 255 passes draws.
constexpr double kMaxDrawnLength = 255.0 * kMaxSide;

// Adds up all lines, since the gallery holds several. The closed flag is handed on so that a ring
// is measured as a ring.
double PathLength(std::span<const GalleryLine> lines)
{
    double length = 0;
    for (const GalleryLine& line : lines)
        length += CPolylinePath(line.points, line.closed).Length();
    return length;
}

// The picture around a path's points along one axis when no --size is given: from 0 as far as
// the points reach, and out past 0 when they lie beyond it, with a margin beyond the points;
// shift is what moves the points into it. Empty when even the points alone do not fit.
struct AxisFit {
    int extent = 0;
    double shift = 0;
};

// Works on one axis at a time; ReadPathFile calls it once for x and once for y.
std::optional<AxisFit> FitAxis(double low, double high)
{
    // Points from 10 to 100 stay where they are, and the picture runs from 0 to 100 plus the
    // margin, so the gap before 10 is kept. The extent is at least 1 and at most kMaxSide; at the
    // upper end the cap takes from the margin.
    if (low >= 0)
        return AxisFit{static_cast<int>(std::min<double>(std::ceil(std::max(1.0, high + kShapeMargin)), kMaxSide)), 0};
    // Negative coordinates move the whole path in: nothing of it may fall outside.
    const double span = high - low;
    // Only the points count here, not the margin: a path from -8192 to 10 spans 8202 and is
    // refused.
    if (span > kMaxSide)
        return std::nullopt;
    const double extent = std::ceil(span + 2 * kShapeMargin);
    // With room for both margins, the lowest point lands exactly one margin in. Otherwise the rest
    // is halved: if the margins do not fit around a path from -8100 to 80, its span of 8180 leaves
    // 12, the shift is 8106 and the points run from 6 to 8186.
    if (extent <= kMaxSide)
        return AxisFit{static_cast<int>(extent), kShapeMargin - low};
    // Only just fits: what is left of the margin goes to both sides.
    return AxisFit{kMaxSide, (kMaxSide - span) / 2 - low};
}

std::optional<PathLines> ReadPathFile(const std::string& file, QSize requested, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (const auto failure = ReadRegularFile(file, kMaxPathFileBytes, bytes, "larger than 4 MiB, too large for a path")) {
        // Two system errors get shorter words. They are recognised by comparing the text with
        // strerror, so this depends on ReadRegularFile handing that text on unchanged; any other
        // reason is shown as it came.
        const std::string reason = *failure == std::strerror(ENOENT) ? "no such file"
                                   : *failure == std::strerror(EISDIR) ? "not a regular file"
                                                                       : *failure;
        error = file + ": " + reason;
        return std::nullopt;
    }
    // The view points into bytes without copying them, so bytes has to stay alive and unchanged
    // while the text is parsed.
    PathTextResult parsed =
        ParsePathText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parsed.Ok()) {
        error = file + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error;
        return std::nullopt;
    }
    QSize size = requested;
    // A size given with --size is taken as it is and the points are not moved, so parts of the
    // path may lie outside the picture.
    if (size.isEmpty()) {
        // front() needs at least one point, so a result that is Ok() must not be empty. The first
        // point starts both ends of each range.
        double left = parsed.points.front().x, right = left, top = parsed.points.front().y, bottom = top;
        for (const PathPoint& p : parsed.points) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        const auto x = FitAxis(left, right);
        const auto y = FitAxis(top, bottom);
        if (!x || !y) {
            // Measures from 0, or from the lowest point if that is negative, so x from -8192 to 10
            // is reported as 8202. Both sides are named even if only one is too long.
            error = file + ": the path spans " + std::to_string(static_cast<long>(std::ceil(right - std::min(left, 0.0))))
                + "x" + std::to_string(static_cast<long>(std::ceil(bottom - std::min(top, 0.0))))
                + " pixels, more than 8192 a side";
            return std::nullopt;
        }
        // Every point moves by the same amount, so the shape is unchanged. An axis without
        // negative coordinates has a shift of 0.
        for (PathPoint& p : parsed.points) {
            p.x += x->shift;
            p.y += y->shift;
        }
        size = QSize(x->extent, y->extent);
    }
    return PathLines{{GalleryLine{LineShape::Straight, parsed.points, parsed.closed}}, size, true};
}

// Must be called only when r.path is set, as it is dereferenced at once; RunRender checks that.
std::optional<PathLines> PathLinesFor(const RenderRequest& r, std::string& error)
{
    const NamedShape* named = FindShape(*r.path);
    if (!named)
        return ReadPathFile(*r.path, r.size, error);
    if (!named->shape) {
        // The picture is divided evenly into cells. Dividing as double keeps the fractions when
        // the size is not a multiple of the columns or rows.
        const QSize size = r.size.isEmpty() ? GalleryImageSize(1) : r.size;
        return PathLines{GalleryLines(size.width() / double(kGalleryColumns), size.height() / double(kGalleryRows)),
                         size};
    }
    // The shape is made to fit the whole picture, so --size changes the shape's proportions and
    // length along with the picture.
    const QSize size = r.size.isEmpty() ? kShapeSize : r.size;
    return PathLines{{MakeLineShape(*named->shape, {0, 0, double(size.width()), double(size.height())})}, size};
}

SamplePicture PictureOf(const RenderRequest& r)
{
    SamplePicture picture;
    picture.format = r.format;
    picture.scale = r.scale;
    picture.lineWidth = r.width;
    picture.lineColor = r.color;
    picture.bkColor = r.background;
    // May still be empty. For a path the final size is in PathLines, which is why EncodeAlongLines
    // gets it as a separate argument.
    picture.size = r.size;
    return picture;
}

int RunRender(const std::vector<std::string>& args)
{
    std::string error;
    const auto request = ParseRequest(args, error);
    if (!request)
        return CliUsageError(kCommand, error, kUsage);
    std::optional<PathLines> path;
    if (request->path) {
        // The path is worked out before the pen file is loaded, so a bad path is reported first
        // and without any loading messages.
        path = PathLinesFor(*request, error);
        if (!path)
            return CliFailure(kCommand, error);
    }
    std::vector<std::string> inputs{request->in};
    if (path && path->fromFile)
        inputs.push_back(*request->path);
    if (OutputIsAnInput(kCommand, request->out, inputs))
        return kExitError;
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(request->in, doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    std::optional<QByteArray> picture;
    bool overBudget = false;
    const SamplePicture wanted = PictureOf(*request);
    // The pixel size after scaling, worked out without drawing anything. A named shape of 400x120
    // at --scale 2 comes to 800x240.
    const QSize finished = !request->style ? PenListPictureSize(doc.LineStyleCount(), wanted)
                           : path          ? path->size * request->scale
                                           : SampleStripPictureSize(wanted);
    if (!FitsScaledPicture(finished, wanted))
        return CliFailure(kCommand, (request->scale > 1 ? "at --scale " + std::to_string(request->scale) + " " : std::string())
                                        + "the picture would be " + std::to_string(finished.width()) + "x"
                                        + std::to_string(finished.height()) + ", more than "
                                        + std::to_string(request->scale > 1 ? kMaxScaledPictureSide : kMaxPictureSide)
                                        + " pixels a side");
    // Only a list can be judged by its number of cells. A single line style as SVG is caught
    // later, when the encoder returns no picture.
    if (!request->style && request->format == SamplePictureFormat::Svg
        && PenListPictureCells(doc.LineStyleCount(), wanted) > kMaxSvgCells)
        return CliFailure(kCommand, "an SVG of " + std::to_string(PenListPictureCells(doc.LineStyleCount(), wanted))
                                        + " line styles would be larger than " + std::to_string(kMaxSvgBytes >> 20)
                                        + " MiB (at most " + std::to_string(kMaxSvgCells)
                                        + "): write a PNG, or fewer cells with --size");
    if (request->style) {
        if (*request->style >= doc.LineStyleCount())
            return CliFailure(kCommand, NoSuchLineStyle(*request->style, request->in, doc.LineStyleCount()));
        const CLineStyle& style = *doc.LineStyles()[static_cast<std::size_t>(*request->style)];
        if (path) {
            // The length is in pixels at scale 1, so --scale does not count. A path 1000000 pixels
            // long passes with 2 passes (2000000) and is refused with 3, as the limit is 255 *
            // 8192 = 2088960. A line style with no filled pass counts as one.
            const double drawn = PathLength(path->lines) * std::max(1, style.NonEmptyPassCount());
            // A named shape's length depends on the picture, so its size is part of the message; a
            // file's length does not.
            const std::string along = path->fromFile ? *request->path
                                                     : *request->path + " of " + std::to_string(path->size.width())
                                                           + "x" + std::to_string(path->size.height());
            if (drawn > kMaxDrawnLength)
                return CliFailure(kCommand, "line style " + std::to_string(*request->style) + " has "
                                                + std::to_string(style.NonEmptyPassCount()) + " passes: drawn along "
                                                + along + " that is "
                                                + std::to_string(static_cast<long long>(drawn))
                                                + " pixels of line, more than "
                                                + std::to_string(static_cast<long long>(kMaxDrawnLength)));
        }
        picture = path ? EncodeAlongLines(style, wanted, path->lines, path->size, &overBudget)
                       : EncodeSampleStrip(style, wanted, &overBudget);
    } else {
        picture = EncodePenList(doc.LineStyles(), wanted, &overBudget);
    }
    // An SVG fails only for its size, found out as soon as the drawing grew too large.
    if (!picture && request->format == SamplePictureFormat::Svg)
        return CliFailure(kCommand, "an SVG of " + std::string(request->style ? "this line style" : "these line styles")
                                        + " would be larger than " + std::to_string(kMaxSvgBytes >> 20)
                                        + " MiB: write a PNG, or draw less with --size or --scale");
    const std::string drawing = request->style ? "line style " + std::to_string(*request->style) + " draws"
                                               : "these line styles draw";
    // Has to come before the general message below, which would otherwise hide the reason and the
    // advice on how to draw less.
    if (overBudget)
        return CliFailure(kCommand, drawing + " more than " + std::to_string(kMaxPngDrawingUnits)
                                        + " elements into this picture, too many to draw: draw less with --size or --scale");
    if (!picture)
        return CliFailure(kCommand, "could not encode the picture for " + request->out);
    // Points into the buffer of picture, which must not change or go away before the write is
    // done.
    const auto* data = reinterpret_cast<const std::uint8_t*>(picture->constData());
    if (!WriteCliOutput(request->out, std::span(data, static_cast<std::size_t>(picture->size()))))
        return kExitError;
    // Reached only after a successful write, so the status tells a clean load from a damaged one.
    return load.ExitCode();
}

} // namespace

// The final true sets paints, which makes main create the QGuiApplication before it calls
// RunRender.
VELMORA_CLI_COMMAND(render, "render", "draw the line styles of a pen file as a PNG or SVG picture", kUsage, RunRender, true)
