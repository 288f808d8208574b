#include <initializer_list>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli make-sample OUT\n"
    "\n"
    "Writes the sample pen file shipped as res/samples/sample.pen: a line style for each kind of\n"
    "pass code. Exit status: 0 written, 2 not written or bad usage.";

using namespace PassCode;

constexpr std::uint8_t Below(int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(-v)); }
constexpr std::uint8_t Tick(int above, int below) { return static_cast<std::uint8_t>(above | (below << 4)); }

void AddStyle(CPenDocument& doc, std::initializer_list<CLinePass> passes)
{
    auto style = std::make_unique<CLineStyle>();
    for (const CLinePass& pass : passes)
        style->AddPass(pass);
    doc.AddLineStyle(std::move(style));
}

// Every code 1..24 occurs somewhere; every pass is well formed and every tail length matches
// what follows its marker.
void BuildSample(CPenDocument& doc)
{
    CGestureScope build(doc, "Make Sample");
    // 0 solid line
    AddStyle(doc, {{DrawToEnd}});
    // 1 dashes
    AddStyle(doc, {{Draw, 8, Skip, 4}});
    // 2 dash-dot
    AddStyle(doc, {{Draw, 10, Skip, 3, Draw, 1, Skip, 3}});
    // 3 railway: the line, then cross ticks on a thin own width
    AddStyle(doc, {{DrawToEnd}, {PenWidthOwn, 1, Skip, 8, TickMark, Tick(4, 4)}});
    // 4 arrows both ways with angle ticks
    AddStyle(doc, {{DrawToEnd}, {Skip, 20, AngleTickLeft, Tick(3, 3), Skip, 20, AngleTickRight, Tick(3, 3)}});
    // 5 filled band: own pen and brush colours, a polygon of one tick per repetition
    AddStyle(doc, {{BrushColorOwn, 0, 160, 0, PenColorOwn, 0, 96, 0, PolygonBegin, 1, 3, 6, PolygonTick, 10, 3, 6,
                    Skip, 4}});
    // 6 zigzag polyline
    AddStyle(doc, {{PolylineBegin, 2, 3, PolylinePoint, 4, Below(3), PolylinePoint, 4, 3}});
    // 7 cased road: a wide casing in the user colour, a yellow core above it
    AddStyle(doc, {{PenWidthUserPlus, 4, DrawToEnd}, {PenWidthUserPlus, 2, PenColorOwn, 255, 220, 120, DrawToEnd}});
    // 8 own colour and widths within limits, then back to the user's
    AddStyle(doc, {{PenColorOwn, 200, 0, 0, PenWidthOwn, 4, LimitWidthMin, 2, LimitWidthMax, 3, Draw, 10, PenColorUser,
                    PenWidthUser, Draw, 6, Skip, 4}});
    // 9 a long first dash, then the loop repeats short ones
    AddStyle(doc, {{Draw, 20, Loop, Draw, 4, Skip, 4}});
    // 10 a line that stops short of both ends
    AddStyle(doc, {{Skip, 2, Draw, 6, Skip, 2, DrawToEndShort, 10, Skip, 4, Draw, 6}});
    // 11 a dash at each end only
    AddStyle(doc, {{Draw, 10, SkipToEndShort, 10, Draw, 10}});
    // 12 open rectangles
    AddStyle(doc, {{BrushTransparent, PolygonBegin, 1, 2, 4, PolygonTick, 10, 2, 4, Skip, 4}});
    // 13 a bead chain filled in the user colour
    AddStyle(doc, {{DrawToEnd},
                   {BrushColorUser, PolygonBegin, 2, 3, 6, PolygonTick, 6, 1, 2, PolygonTick, 6, 3, 6, Skip, 6}});
    // 14 a thick start marker, nothing after it
    AddStyle(doc, {{PenWidthOwn, 3, Draw, 8, SkipToEnd}});
}

int RunMakeSample(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {"make-sample", kUsage, {}, {}, 1, "expected one OUT file"});
    if (!parsed)
        return kExitError;
    CPenDocument doc;
    BuildSample(doc);
    return SavePenFileForCli(parsed->positional[0], doc) ? kExitOk : kExitError;
}

} // namespace

VELMORA_CLI_COMMAND(makeSample, "make-sample", "write the sample pen file", kUsage, RunMakeSample)
