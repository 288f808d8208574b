/*
 * Builds a GeoPackage from map data and a pen file. RunPackageQgis gathers and checks the options,
 * makes sure the output is none of the files being read, loads the line styles and leaves the
 * copying and writing to PackageForQgis. Warnings go to standard error and the report to standard
 * output, so a script can read the report alone.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "export/qgispackage.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli package-qgis DATA --pens FILE.pen -o OUT.gpkg [--layer NAME]... [--units pixel|mm]\n"
    "\n"
    "Copies every line and region layer of map data (MapInfo TAB or MIF, anything GDAL reads) into a\n"
    "GeoPackage for QGIS, with its features, attributes and CRS, and gives each feature its pen as\n"
    "fields: mi_pen_pattern, mi_pen_width (pixels), mi_pen_color (#rrggbb) and, for regions,\n"
    "mi_brush_color. Each layer's default style, which QGIS applies when it opens the layer, draws\n"
    "the features of pattern N with line style N of FILE.pen at their pen's width and colour; region\n"
    "fills in their brush's colour under their borders. A layer holding lines and regions becomes\n"
    "NAME_lines and NAME_regions. OUT is replaced whole or not at all.\n"
    "\n"
    "  --pens FILE.pen       the line styles (needed)\n"
    "  -o, --output OUT      the GeoPackage (needed)\n"
    "  --layer NAME          this layer (repeat for more); default all\n"
    "  --units pixel|mm      pen lengths in pixels (the default, as on screen) or in millimetres at\n"
    "                        96 dots per inch (the same size on paper)\n"
    "\n"
    "Features without a pen of their own get Pen (1, 2, #000000). A pattern FILE.pen lacks is drawn\n"
    "as a solid line. The report counts the features per pattern, those left out (points, text)\n"
    "and says for each pattern's line style whether QGIS draws it exactly.\n"
    "\n"
    "Exit status: 0 written, every pattern's line style exact; 1 written, some approximate or\n"
    "missing, features left out or FILE.pen damaged; 2 nothing written (DATA unreadable, no such\n"
    "layer, FILE.pen unreadable, OUT not writable or one of the inputs, bad usage).";

constexpr const char* kCommand = "package-qgis";

int RunPackageQgis(const std::vector<std::string>& args)
{
    // Options that may be repeated are taken out of a copy first. ParseCliCommand below gets what
    // is left and does not list --layer among its options, so the order of these two steps
    // matters.
    std::vector<std::string> rest = args;
    std::vector<std::string> layers;
    if (std::string error; !TakeRepeatedOption(rest, "--layer", layers, error))
        return CliUsageError(kCommand, error, kUsage);
    const auto parsed =
        ParseCliCommand(rest, {kCommand, kUsage, {"--pens", "-o", "--output", "--units"}, {}, 1, "expected one DATA"});
    if (!parsed)
        return kExitError;
    const std::string& data = parsed->positional[0];
    const std::string* pens = parsed->Value("--pens");
    // The syntax table only says which options exist, so the two that are needed are checked by
    // hand, each with its own message.
    if (!pens)
        return CliUsageError(kCommand, "--pens FILE.pen is needed", kUsage);
    const std::string* out = parsed->Output();
    if (!out)
        return CliUsageError(kCommand, "-o OUT.gpkg is needed", kUsage);
    QgisPackageOptions options;
    options.layers = layers;
    if (const std::string* v = parsed->Value("--units")) {
        const auto units = ParseQgisUnits(*v);
        if (!units)
            return CliUsageError(kCommand, "--units wants pixel or mm, not " + *v, kUsage);
        options.units = *units;
    }
    // The package replaces OUT: never one of the files it is made from.
    // A TAB's .dat and .map, a MIF's .mid: every file GDAL reads for DATA.
    std::vector<std::string> inputs{*pens, data};
    for (std::string& file : MapDataFiles(data))
        inputs.push_back(std::move(file));
    if (OutputIsAnInput(kCommand, *out, inputs))
        return kExitError;

    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(*pens, doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    const QgisPackageResult result = PackageForQgis(data, doc, *out, options);
    // The package has already been written when this call returns ok, so everything after it only
    // reports and picks the exit status.
    if (!result.ok)
        return CliFailure(kCommand, result.message);
    // Each warning is prefixed with the path of the map data, the input it was raised for.
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "%s: %s\n", data.c_str(), warning.c_str());
    for (const std::string& line : result.lines)
        std::printf("%s\n", line.c_str());
    // Status 0 needs a complete package and a clean load. A package that was written but left
    // something out returns 1, as does one made from a damaged pen file.
    return result.complete && load.status == CliLoadResult::Clean ? kExitOk : kExitFindings;
}

} // namespace

VELMORA_CLI_COMMAND(packageqgis, "package-qgis",
                    "copy map data into a GeoPackage whose layers open in QGIS with the pen file's line styles",
                    kUsage, RunPackageQgis)
