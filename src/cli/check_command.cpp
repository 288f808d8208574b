/*
 * Implements the check command: loads a pen file, runs the document's structure check and turns
 * its outcome into an exit status. The check hands its report to a callback, which prints it and
 * answers whether to repair, taking the place of the results dialog. A repaired document is saved
 * to the output path.
 */
#include <cstdio>

#include "check/documentcheck.h"
#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "platform/strings.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli check FILE [--apply -o OUT]\n"
    "\n"
    "Checks the structure of every pass of every line style, as the pen list's Check Structure\n"
    "does, and prints one line per finding (\"Line N, pass M:\", a TAB, the message), or \"The\n"
    "structure has been checked. No errors were found\".\n"
    "With --apply the suggested changes are then made, as pressing OK in the results dialog\n"
    "does (passes that draw nothing or are empty are removed), and the file is written to OUT\n"
    "(replaced whole or not at all; OUT may be FILE). When nothing is found nothing is written.\n"
    "\n"
    "Exit status: 0 nothing found, or repaired and written; 1 findings printed; 2 FILE unreadable,\n"
    "OUT not writable or bad usage. Loading messages of damaged line styles go to standard error;\n"
    "such line styles are checked as loading left them.";

// The report as lines on standard output, without the CR of the dialog's text.
void PrintReport(const std::string& report)
{
    // The report has CR LF line ends; dropping each CR leaves plain LF lines for the terminal or a
    // pipe.
    std::string text;
    for (char c : report) {
        if (c != '\r')
            text += c;
    }
    std::fputs(text.c_str(), stdout);
}

int RunCheck(const std::vector<std::string>& args)
{
    const auto parsed =
        ParseCliCommand(args, {"check", kUsage, {"-o", "--output"}, {"--apply"}, 1, "expected one FILE"});
    if (!parsed)
        return kExitError;
    const std::string* out = parsed->Output();
    const bool apply = parsed->Has("--apply");
    // Refuses either one without the other: --apply would have nowhere to write, and -o alone
    // would name a file that is never written.
    if (apply != (out != nullptr))
        return CliUsageError("check", "--apply and -o OUT go together", kUsage);
    CPenDocument doc;
    // Only a failed load stops here; a damaged file goes on to the check, and its damage does not
    // affect the exit status.
    if (LoadPenFileForCli(parsed->positional[0], doc).status == CliLoadResult::Failed)
        return kExitError;
    // The answer plays the part of OK or Cancel, so without --apply the findings are printed and
    // the outcome is Cancelled.
    const CheckOutcome outcome = CheckDocumentStructure(doc, [&](const std::string& report) {
        PrintReport(report);
        return apply;
    });
    switch (outcome) {
    case CheckOutcome::NoFindings:
        std::printf("%s\n", LoadString(Ids::IDS_CHECK_NO_ERRORS).c_str());
        return kExitOk;
    case CheckOutcome::Cancelled: return kExitFindings;
    // out is null without --apply, so this relies on Repaired coming only after the callback
    // answered true.
    case CheckOutcome::Repaired: return SavePenFileForCli(*out, doc) ? kExitOk : kExitError;
    }
    return kExitError;
}

} // namespace

VELMORA_CLI_COMMAND(check, "check", "check the structure of every pass, and repair it with --apply", kUsage, RunCheck)
