/*
 * Turns the line styles of a pen file into a QGIS style file and reports how closely each one was
 * matched. All options are checked before the pen file is loaded, and the export is built
 * completely in memory before WriteCliOutput touches the output. The report lines come last, so
 * they are printed only for a file that was written. The exit status joins two findings: whether
 * every symbol is exact and whether the load was clean.
 */
#include <cstdio>
#include <new>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "export/qgisexport.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli export-qgis FILE.pen -o STYLE.xml [--style N] [--units pixel|mm]\n"
    "                               [--qgis-version 3.22|3.20|3.8] [--prefix NAME]\n"
    "\n"
    "Writes the line styles of FILE.pen as QGIS line symbols into a style file that QGIS's Style\n"
    "Manager imports (replaced whole or not at all), and prints one line per line style: exact,\n"
    "or approximate with the reasons.\n"
    "\n"
    "  -o STYLE.xml          the style file to write\n"
    "  --style N             line style N only (counted from 0)\n"
    "  --units pixel|mm      lengths in pixels (the default; one unit is one pixel, as on screen)\n"
    "                        or in millimetres at 96 dots per inch (the same size on paper)\n"
    "  --qgis-version V      leave out what an older QGIS cannot read (default 3.22): 3.20 has no\n"
    "                        geometry generators, 3.8 also no trims and no dash offsets\n"
    "  --prefix NAME         symbol names are NAME followed by the line style's number (default:\n"
    "                        the file's name and an underscore, as in roads_3)\n"
    "\n"
    "Every symbol is tagged with the file's name. Layers in the user colour follow the symbol's\n"
    "colour in QGIS; the user width is the variable @user_line_width (1 when not set).\n"
    "\n"
    "Exit status: 0 written, every line style exact; 1 written, some approximate (or FILE.pen had\n"
    "damaged line styles, exported as loading left them); 2 nothing written (FILE.pen unreadable,\n"
    "no such line style, STYLE.xml not writable, bad usage).";

constexpr const char* kCommand = "export-qgis";

int RunExportQgis(const std::vector<std::string>& args)
{
    const auto parsed =
        ParseCliCommand(args, {kCommand, kUsage, {"-o", "--output", "--style", "--units", "--qgis-version", "--prefix"},
                               {}, 1, "expected one FILE.pen"});
    if (!parsed)
        return kExitError;
    const std::string* out = parsed->Output();
    if (!out)
        return CliUsageError(kCommand, "-o STYLE.xml is needed", kUsage);
    const std::string& in = parsed->positional[0];
    QgisExportOptions options;
    // Both defaults derive from the input's name. A --prefix option replaces the prefix further
    // down, while the tag keeps the name taken from the file.
    options.prefix = DefaultQgisPrefix(in);
    options.tag = QgisTagFor(in);
    // An option that is not given leaves the value QgisExportOptions starts with; one that is
    // given but not understood ends the command, so a typing mistake never falls back to the
    // default.
    if (const std::string* v = parsed->Value("--units")) {
        const auto units = ParseQgisUnits(*v);
        if (!units)
            return CliUsageError(kCommand, "--units wants pixel or mm, not " + *v, kUsage);
        options.units = *units;
    }
    if (const std::string* v = parsed->Value("--qgis-version")) {
        const auto version = ParseQgisVersion(*v);
        if (!version)
            return CliUsageError(kCommand, "--qgis-version wants 3.22, 3.20 or 3.8, not " + *v, kUsage);
        options.version = *version;
    }
    if (const std::string* v = parsed->Value("--prefix"))
        options.prefix = *v;
    std::optional<long> style;
    // The --style text is parsed here by a separate call, and its error becomes a usage error.
    // Whether the number exists in the file can be told only after loading, further down.
    if (std::string error; !ParseStyleOption(*parsed, style, error))
        return CliUsageError(kCommand, error, kUsage);

    // A slip of the keyboard must not replace the pen file by its export.
    if (OutputIsAnInput(kCommand, *out, {in}))
        return kExitError;
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(in, doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    // An empty list stands for all line styles; with --style N it holds just that number.
    std::vector<int> numbers;
    if (style) {
        if (*style >= doc.LineStyleCount())
            return CliFailure(kCommand, NoSuchLineStyle(*style, in, doc.LineStyleCount()));
        numbers.push_back(static_cast<int>(*style));
    }
    QgisExportResult result;
    // The result grows in memory with the document, so running out of memory is turned into an
    // ordinary failure message. Nothing has been opened for writing at this point, which is what
    // lets both messages promise "nothing written".
    try {
        result = ExportToQgis(doc, numbers, options);
    } catch (const std::bad_alloc&) {
        return CliFailure(kCommand, "not enough memory to export " + in + "; nothing written");
    }
    if (!result.error.empty())
        return CliFailure(kCommand, result.error + "; nothing written");
    const auto* data = reinterpret_cast<const std::uint8_t*>(result.xml.data());
    if (!WriteCliOutput(*out, std::span(data, result.xml.size())))
        return kExitError;
    for (const QgisStyleReport& report : result.reports)
        std::printf("%s\n", report.Line().c_str());
    // Both conditions must hold for status 0. An export whose symbols are all exact still returns
    // 1 when the pen file was loaded with damage.
    return result.AllExact() && load.status == CliLoadResult::Clean ? kExitOk : kExitFindings;
}

} // namespace

VELMORA_CLI_COMMAND(exportqgis, "export-qgis", "write the line styles as QGIS line symbols (a style file)", kUsage,
                    RunExportQgis)
