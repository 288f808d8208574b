/*
 * Rewrites a pen file with its rows of tick marks turned into polygons. The command line is
 * checked first, then the document is loaded, changed in memory by ConvertAllLineStyles and saved,
 * so a failure before the save leaves OUT untouched. The outcome goes to standard output in the
 * program's own string resources.
 */
#include <cstdio>

#include "check/tickconversion.h"
#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "platform/strings.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli convert-ticks FILE -o OUT\n"
    "\n"
    "Turns every row of tick marks one unit apart, in every pass of every line style, into a\n"
    "filled polygon, as the pen list's Convert Ticks to Polygons does, and writes the file to OUT\n"
    "(replaced whole or not at all; OUT may be FILE). Prints \"Done\", or \"No groups of ticks to\n"
    "convert.\" and writes nothing.\n"
    "\n"
    "Exit status: 0 converted and written, 1 nothing to convert, 2 nothing written (FILE\n"
    "unreadable, OUT not writable, bad usage). Loading messages of damaged line styles go to\n"
    "standard error; such line styles are converted as loading left them.";

int RunConvertTicks(const std::vector<std::string>& args)
{
    const CliSyntax syntax{"convert-ticks", kUsage, {"-o", "--output"}, {}, 1, "expected FILE and -o OUT"};
    const auto parsed = ParseCliCommand(args, syntax);
    if (!parsed)
        return kExitError;
    const std::string* out = parsed->Output();
    if (!out)
        return syntax.UsageError(syntax.wanted);
    CPenDocument doc;
    if (LoadPenFileForCli(parsed->positional[0], doc).status == CliLoadResult::Failed)
        return kExitError;
    // A false result means that no line style held a row to convert. The command then ends with
    // status 1 before the save, so OUT is neither created nor replaced, even when it names another
    // file than FILE.
    if (!ConvertAllLineStyles(doc)) {
        std::printf("%s\n", LoadString(Ids::IDS_NO_TICKS_TO_CONVERT).c_str());
        return kExitFindings;
    }
    if (!SavePenFileForCli(*out, doc))
        return kExitError;
    std::printf("%s\n", LoadString(Ids::IDS_DONE).c_str());
    return kExitOk;
}

} // namespace

VELMORA_CLI_COMMAND(convertTicks, "convert-ticks", "turn rows of tick marks into polygons", kUsage, RunConvertTicks)
