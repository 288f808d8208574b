/*
 * Writes the document that InitNewDocument sets up to the given file.
 */
#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli new OUT\n"
    "\n"
    "Writes the editor's new document to OUT: line styles 0 and 1 empty, line style 2 a solid\n"
    "line (26 bytes). Exit status: 0 written, 2 not written or bad usage.";

int RunNew(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {"new", kUsage, {}, {}, 1, "expected one OUT file"});
    if (!parsed)
        return kExitError;
    CPenDocument doc;
    // A CPenDocument that was only constructed is not yet the editor's new document; this call has
    // to come before the save.
    doc.InitNewDocument();
    return SavePenFileForCli(parsed->positional[0], doc) ? kExitOk : kExitError;
}

} // namespace

VELMORA_CLI_COMMAND(newFile, "new", "write the new document's pen file", kUsage, RunNew)
