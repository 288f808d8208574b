/*
 * Implements the asm command, which turns the text form into a pen file. The text is read whole,
 * from standard input or a regular file and under one size limit, and then parsed. Parse errors
 * are all printed and end the command before a document is built. Only styles from an error-free
 * parse go into a new document, which is then saved.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "penfile/textform.h"
#include "platform/fileio.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli asm TEXT -o OUT\n"
    "\n"
    "Reads the text form of a pen file (as velmora-cli disasm prints it; TEXT may be - for\n"
    "standard input; at most 8 MiB) and writes the pen file OUT as the editor saves it. OUT is\n"
    "replaced whole or not at all, and may not be TEXT. Errors name their place as\n"
    "TEXT:LINE:COLUMN: message, one per line on standard error; with any error nothing is\n"
    "written.\n"
    "\n"
    "  -o, --output OUT   the pen file to write\n"
    "\n"
    "Exit status: 0 written, 2 nothing written (errors in TEXT, TEXT unreadable, OUT not\n"
    "writable, bad usage).";

constexpr const char* kCommand = "asm";

std::string TooLarge() { return "larger than " + std::to_string(kMaxTextFormBytes) + " bytes, too large for a text form"; }

// Standard input is read the way a file is: never more than one byte beyond the limit.
std::optional<std::string> ReadStandardInput(std::string& reason)
{
    // Inside the loop the text is at most the limit long, so fread is always asked for at least
    // one byte and a result of 0 means end or error. Text of exactly the limit passes; the one
    // byte beyond it is enough to refuse the input.
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, std::min(sizeof buffer, kMaxTextFormBytes + 1 - text.size()), stdin)) > 0) {
        text.append(buffer, n);
        if (text.size() > kMaxTextFormBytes) {
            reason = TooLarge();
            return std::nullopt;
        }
    }
    // fread returns 0 at the end and on an error alike; this tells them apart, so a partly read
    // text is not taken for a whole one.
    if (std::ferror(stdin)) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

// Only a regular file, looked at without opening anything else: a pipe or a device named by
// mistake would block or never end.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& reason)
{
    std::vector<std::uint8_t> bytes;
    if (const auto failure = ReadRegularFile(path, kMaxTextFormBytes, bytes, TooLarge())) {
        reason = *failure;
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

int RunAsm(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {kCommand, kUsage, {"-o", "--output"}, {}, 1, "expected one TEXT"});
    if (!parsed)
        return kExitError;
    // The parser accepts a command line without options, so the required output is checked here.
    const std::string* out = parsed->Output();
    if (!out)
        return CliUsageError(kCommand, "expected -o OUT", kUsage);
    const std::string& input = parsed->positional[0];
    const bool fromStdin = input == "-";
    std::optional<std::string> text;
    // Asked before anything is read. Standard input has no path to compare, so it skips the test.
    if (!fromStdin && OutputIsAnInput(kCommand, *out, {input}))
        return kExitError;
    if (fromStdin) {
        std::string reason;
        text = ReadStandardInput(reason);
        if (!text)
            return CliFailure(kCommand, "cannot read standard input: " + reason);
    } else {
        std::string reason;
        text = ReadTextFile(input, reason);
        if (!text)
            return CliFailure(kCommand, "cannot read \"" + input + "\": " + reason);
    }
    TextFormParse result = ParseTextForm(*text);
    if (!result.Ok()) {
        // Standard input gets a name of its own here, so that the place in each message does not
        // begin with a bare "-".
        const std::string name = fromStdin ? "<stdin>" : input;
        for (const TextFormError& e : result.errors)
            std::fprintf(stderr, "%s\n", FormatTextFormError(name, e).c_str());
        return kExitError;
    }
    CPenDocument doc;
    doc.ReplaceLineStyles(std::move(result.styles));
    // SavePenFileForCli prints the reason for a failure itself, so only the exit status is left to
    // choose.
    return SavePenFileForCli(*out, doc) ? kExitOk : kExitError;
}

} // namespace

VELMORA_CLI_COMMAND(assemble, "asm", "write a pen file from its text form", kUsage, RunAsm)
