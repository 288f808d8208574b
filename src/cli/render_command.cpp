/*
 * Draws a whole pen file or one of its line styles into a PNG or SVG file. ParseRequest turns the
 * arguments into a checked RenderRequest, and RunRender loads the document and picks RenderList or
 * RenderStrip. Both of these merge the request with the painter's default settings and pass a
 * paint callback to Encode, which alone knows the two formats. The picture is complete in memory
 * before the output file is touched.
 */
#include <optional>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "penfile/samplepainter.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli render IN OUT.png|OUT.svg [--style N] [--color #RRGGBB] [--width W]\n"
    "                          [--background #RRGGBB] [--size WxH]\n"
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
    "  --size WxH           the picture's size in pixels (each 1..8192); a list shows the cells\n"
    "                       that fit, as a window of that size would\n"
    "\n"
    "Exit status: 0 written, 1 written but IN had damaged line styles (messages on standard\n"
    "error, drawn as loading left them), 2 nothing written (IN unreadable, no such line style,\n"
    "OUT not writable, bad usage).";

constexpr const char* kCommand = "render";
// Limits each side given with --size. At 32 bits a pixel, the largest PNG picture takes 8192 x
// 8192 x 4 bytes, which is 256 MiB.
constexpr int kMaxSide = 8192;
// The range of the editor's Line Width dialog.
constexpr long kMinWidth = 1;
// The error text for --width in ParseRequest spells these limits out, so it must change along with
// them.
constexpr long kMaxWidth = 7;

enum class Format { Png, Svg };

// The extension alone decides, in either case: "roads.PNG" is a PNG, while a name with another
// ending or none gives nullopt.
std::optional<Format> FormatOf(const std::string& path)
{
    const QString lower = QString::fromStdString(path).toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return Format::Png;
    if (lower.endsWith(QLatin1String(".svg")))
        return Format::Svg;
    return std::nullopt;
}

// Takes exactly a # and six hex digits; short forms and colour names give nullopt. The digits
// gather in one number with red on top: #FF8000 becomes 0xFF8000, which is split into 255, 128 and
// 0. RGB then packs them, so the code does not depend on the byte order inside a COLORREF.
std::optional<COLORREF> ParseColor(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    COLORREF rgb = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        rgb = rgb * 16 + static_cast<COLORREF>(digit);
    }
    return RGB(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

// Splits at the first small x, so "800x600" gives 800 and 600, and a text without an x gives
// nullopt. Both sides must lie within 1..kMaxSide, which means a size that was asked for is never
// empty and cannot be mistaken for the unset one.
std::optional<QSize> ParseSize(const std::string& text)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = ParseCliInt(std::string_view(text).substr(0, x), 1, kMaxSide);
    const auto h = ParseCliInt(std::string_view(text).substr(x + 1), 1, kMaxSide);
    if (!w || !h)
        return std::nullopt;
    return QSize(static_cast<int>(*w), static_cast<int>(*h));
}

// What the user asked for, after the options are checked.
struct RenderRequest {
    std::string in;
    std::string out;
    Format format = Format::Png;
    std::optional<long> style;
    // Both colours stay unset when their option is missing, and the painter's own default then
    // applies; the list and the strip can thus have different defaults.
    std::optional<COLORREF> color;
    std::optional<COLORREF> background;
    int width = 1;
    QSize size;   // empty: the painter's default
};

// Either a request or a sentence saying what is wrong with the command line.
std::optional<RenderRequest> ParseRequest(const std::vector<std::string>& args, std::string& error)
{
    const auto parsed = ParseCliArgs(args, {"--style", "--color", "--width", "--background", "--size"}, {}, error);
    if (!parsed)
        return std::nullopt;
    if (parsed->positional.size() != 2) {
        error = "expected IN and OUT";
        return std::nullopt;
    }
    RenderRequest r;
    r.in = parsed->positional[0];
    r.out = parsed->positional[1];
    const auto format = FormatOf(r.out);
    if (!format) {
        error = "OUT must end in .png or .svg: " + r.out;
        return std::nullopt;
    }
    r.format = *format;
    if (const std::string* v = parsed->Value("--style")) {
        r.style = ParseCliInt(*v, 0, 65535);
        if (!r.style) {
            error = "--style wants a line style number, not " + *v;
            return std::nullopt;
        }
    }
    // Returns true when the option is missing or valid. It judges by the shared error text, so
    // error must still be empty when it is called; RunRender passes in a fresh string for that
    // reason.
    const auto color = [&](const char* name, std::optional<COLORREF>& into) {
        if (const std::string* v = parsed->Value(name)) {
            into = ParseColor(*v);
            if (!into)
                error = std::string(name) + " wants a colour as #RRGGBB, not " + *v;
        }
        return error.empty();
    };
    // The || stops at the first bad colour, so its message is not replaced by one about the
    // background.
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
    return r;
}

// Paints into a fresh picture of the given size in the requested format; its encoded bytes.
template <typename Paint>
std::optional<QByteArray> Encode(Format format, QSize size, Paint&& paint)
{
    // The buffer writes straight into bytes, so bytes has to outlive it and is complete only once
    // the encoder has finished.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        // Makes one drawing unit equal one pixel of the size, so paint can use the same
        // coordinates for both formats.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The same text size as in the PNG pictures and on screen.
        svg.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
        QPainter painter;
        if (!painter.begin(&svg))
            return std::nullopt;
        paint(painter, QRect(QPoint(0, 0), size));
        // The generator writes its document to the buffer when painting ends; returning bytes
        // before this call would give an unfinished SVG.
        painter.end();
        return bytes;
    }
    // A new QImage has undefined pixels, so paint must cover the whole rectangle, background
    // included.
    QImage image(size, QImage::Format_RGB32);
    {
        // The inner block destroys the painter before the image is saved, so that painting is over
        // when the pixels are read.
        QPainter painter(&image);
        paint(painter, QRect(QPoint(0, 0), size));
    }
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> RenderList(const CPenDocument& doc, const RenderRequest& r)
{
    PenListSettings settings;
    settings.lineColor = r.color.value_or(settings.lineColor);
    settings.bkColor = r.background.value_or(settings.bkColor);
    settings.lineWidth = r.width;
    // A QSize that was never set counts as empty. The default size depends on the number of line
    // styles, so that the list has room for its cells; a size from --size is used as it is.
    const QSize size = r.size.isEmpty() ? PenListImageSize(doc.LineStyleCount()) : r.size;
    return Encode(r.format, size, [&](QPainter& painter, const QRect& client) {
        painter.setFont(QFont());
        PaintPenList(painter, client, doc.LineStyles(), settings);
    });
}

// Works like RenderList, but the default size is fixed, since a strip shows a single line style
// whatever the file holds.
std::optional<QByteArray> RenderStrip(const CLineStyle& style, const RenderRequest& r)
{
    SampleStripSettings settings;
    settings.lineColor = r.color.value_or(settings.lineColor);
    settings.bkColor = r.background.value_or(settings.bkColor);
    settings.lineWidth = r.width;
    const QSize size = r.size.isEmpty() ? QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) : r.size;
    return Encode(r.format, size, [&](QPainter& painter, const QRect& client) {
        PaintSampleStrip(painter, client, &style, settings);
    });
}

int RunRender(const std::vector<std::string>& args)
{
    std::string error;
    const auto request = ParseRequest(args, error);
    if (!request)
        return CliUsageError(kCommand, error, kUsage);
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(request->in, doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    std::optional<QByteArray> picture;
    if (request->style) {
        // Must come before the lookup below, which uses the number as an index. Numbers count from
        // 0, so a file with 3 line styles accepts 2 and refuses 3.
        if (*request->style >= doc.LineStyleCount())
            return CliFailure(kCommand, "no line style " + std::to_string(*request->style) + " in " + request->in
                                            + " (it has " + std::to_string(doc.LineStyleCount()) + ")");
        picture = RenderStrip(*doc.LineStyles()[static_cast<std::size_t>(*request->style)], *request);
    } else {
        picture = RenderList(doc, *request);
    }
    // Nothing has been written yet, so an encoding failure leaves an existing output file as it
    // was.
    if (!picture)
        return CliFailure(kCommand, "could not encode the picture for " + request->out);
    const auto* data = reinterpret_cast<const std::uint8_t*>(picture->constData());
    if (!WriteCliOutput(request->out, std::span(data, static_cast<std::size_t>(picture->size()))))
        return kExitError;
    // A damaged but readable input reaches this point too, and its status is passed on although
    // the picture was written.
    return load.ExitCode();
}

} // namespace

VELMORA_CLI_COMMAND(render, "render", "draw the line styles of a pen file as a PNG or SVG picture", kUsage, RunRender)
