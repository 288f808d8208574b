/*
 * Loads a pen file into a document and writes that document to a second path, so the output is
 * made anew from what loading understood and is no copy of the input's bytes.
 */
#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli save IN OUT\n"
    "\n"
    "Loads IN as the editor opens it and writes it to OUT as the editor's Save does: magic PEN2,\n"
    "recomputed header, extents and flags, records back to back, empty passes left out. OUT may\n"
    "be IN; it is replaced whole or not at all.\n"
    "\n"
    "Exit status: 0 saved, 1 saved but IN had damaged line styles (messages on standard error,\n"
    "saved as loading left them), 2 nothing written (IN unreadable, limits exceeded, OUT not\n"
    "writable, bad usage).";

int RunSave(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {"save", kUsage, {}, {}, 2, "expected IN and OUT"});
    if (!parsed)
        return kExitError;
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(parsed->positional[0], doc);
    // A load with damage goes on to be saved, and its status is returned at the end so that the
    // caller still learns of it.
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    // IN has been loaded by now, which is what lets OUT be the same path.
    if (!SavePenFileForCli(parsed->positional[1], doc))
        return kExitError;
    return load.ExitCode();
}

} // namespace

VELMORA_CLI_COMMAND(save, "save", "load a pen file and write it as the editor saves it", kUsage, RunSave)
