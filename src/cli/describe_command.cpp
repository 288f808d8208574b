/*
 * Prints what the design window would show for a pen file, as text. RunDescribe checks the
 * arguments, loads the document and picks one line style or all of them; PrintLineStyle then
 * builds a CLayer for each pass and prints its measures and objects. The exit status comes from
 * the load result, so damage found while loading still shows after a full printout.
 */
#include <cstdio>
#include <string>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kCommand = "describe";

constexpr const char* kUsage =
    "usage: velmora-cli describe FILE [--style N]\n"
    "\n"
    "Loads FILE as the editor opens it and prints every pass as its design layer sees it: one\n"
    "line per pass with the line style and pass numbers, the layer's length and the rows shown\n"
    "above (top) and below (bottom) the centre line, then one line per object in the editor's\n"
    "own words. Loading messages go to standard error, one per line.\n"
    "\n"
    "  --style N   line style N only (counted from 0)\n"
    "\n"
    "Exit status: 0 loaded cleanly, 1 loaded with damaged line styles (described as loading left\n"
    "them), 2 not a readable pen file, no such line style, or bad usage.";

void PrintLineStyle(int number, CLineStyle& style)
{
    // One canvas serves every pass of the line style. Its flag has to be cleared before the first
    // CLayer is built on it in the loop.
    CHeadlessCanvas canvas;
    canvas.m_showsLayers = false;   // words only: no outlines
    for (std::size_t p = 0; p < style.size(); ++p) {
        const CLayer layer(*style[p], canvas);
        std::printf("Line %d, pass %zu: len %d, top %d, bottom %d\n", number, p, layer.GetLength(), layer.GetTop(),
                    layer.GetBottom());
        for (const CDesignObject* o : layer.GetObjects())
            std::printf("  %s\n", DescribeInWords(*o).c_str());
    }
}

int RunDescribe(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {kCommand, kUsage, {"--style"}, {}, 1, "expected one FILE", true});
    if (!parsed)
        return kExitError;
    const std::optional<long>& only = parsed->style;
    const std::string& path = parsed->positional[0];
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(path, doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    if (only) {
        // The number of line styles is known only after loading, so the upper bound is checked
        // here, before LineStyleAt is called. With 3 line styles, --style 2 is the last one
        // accepted and --style 3 fails.
        if (*only >= doc.LineStyleCount())
            return CliFailure(kCommand, NoSuchLineStyle(*only, path, doc.LineStyleCount()));
        PrintLineStyle(static_cast<int>(*only), *doc.LineStyleAt(static_cast<int>(*only)));
    } else {
        for (int i = 0; i < doc.LineStyleCount(); ++i)
            PrintLineStyle(i, *doc.LineStyleAt(i));
    }
    return load.ExitCode();
}

} // namespace

VELMORA_CLI_COMMAND(describe, "describe", "print every pass of a pen file as the design window's objects", kUsage,
                    RunDescribe)
