/*
 * Prints a pen file, or one of its line styles, in the text form made by textform.h. The whole
 * text is built in memory and then written in one go, so a style number that is out of range fails
 * before anything is printed.
 */
#include <cstdio>
#include <string>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "penfile/textform.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli disasm FILE [--style N]\n"
    "\n"
    "Loads FILE as the editor opens it and prints its text form: a \"style N\" block per line\n"
    "style, a \"pass\" block per pass and one line per code (the manual lists the mnemonics).\n"
    "velmora-cli asm turns the text back into the same pen file that velmora-cli save writes.\n"
    "Damaged line styles are printed as loading left them; the loading messages go to standard\n"
    "error, one per line.\n"
    "\n"
    "  --style N   print line style N only (counted from 0)\n"
    "\n"
    "Exit status: 0 printed (also when FILE had damaged line styles, so that git can use the\n"
    "command as a diff text conversion), 2 not a readable pen file, no such line style, output\n"
    "failed or bad usage.";

constexpr const char* kCommand = "disasm";

int RunDisasm(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {kCommand, kUsage, {"--style"}, {}, 1, "expected one FILE", true});
    if (!parsed)
        return kExitError;
    const std::optional<long>& style = parsed->style;
    const std::string& path = parsed->positional[0];
    CPenDocument doc;
    // Only a failed load ends the command. A document loaded with damage goes on to be printed and
    // returns 0, unlike describe and info, which return load.ExitCode().
    if (LoadPenFileForCli(path, doc).status == CliLoadResult::Failed)
        return kExitError;
    std::string text;
    if (style) {
        if (*style >= doc.LineStyleCount())
            return CliFailure(kCommand, NoSuchLineStyle(*style, path, doc.LineStyleCount()));
        text = LineStyleToText(*doc.LineStyleAt(static_cast<int>(*style)), static_cast<int>(*style));
    } else {
        text = PenFileToText(doc);
    }
    // Standard output is buffered, so a full disk or a similar error may surface only at the
    // flush. Both results are checked so that a cut-off text does not end with status 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return CliFailure(kCommand, "could not write to standard output");
    return kExitOk;
}

} // namespace

VELMORA_CLI_COMMAND(disasm, "disasm", "print a pen file in its text form", kUsage, RunDisasm)
