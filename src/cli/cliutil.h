#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geometry.h"

class CPenDocument;

// The pieces every velmora-cli command shares: options, loading a pen file the way the editor
// opens one, and output files that are written whole or not at all.

struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;   // --name VALUE
    std::set<std::string> flags;                 // --name

    // --style N, read as a line style number, for a command whose syntax reads it.
    std::optional<long> style;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The option's value, or null when it was not given.
    const std::string* Value(const std::string& name) const;
    // The value of -o or --output, or null.
    const std::string* Output() const;
};

// Splits args into positional arguments and options: "NAME VALUE" for valueOptions, "NAME" for
// flagOptions (names as given, e.g. "--style" or "-o"; "--name=VALUE" also accepted). Another
// argument starting with '-' (but not a negative number), or a missing value, gives nothing and
// sets error to a sentence for the user.
std::optional<CliArgs> ParseCliArgs(const std::vector<std::string>& args,
                                    std::initializer_list<std::string_view> valueOptions,
                                    std::initializer_list<std::string_view> flagOptions, std::string& error);

// Prints "velmora-cli COMMAND: problem" and the usage text to standard error; answers kExitError.
int CliUsageError(std::string_view command, std::string_view problem, std::string_view usage);

// Prints "velmora-cli COMMAND: problem" to standard error; answers kExitError.
int CliFailure(std::string_view command, std::string_view problem);

// What a command accepts. Meant to be written in place, as ParseCliCommand's argument.
struct CliSyntax {
    std::string_view command;   // as typed, for "velmora-cli COMMAND: problem"
    std::string_view usage;     // printed after every usage mistake
    std::initializer_list<std::string_view> valueOptions;
    std::initializer_list<std::string_view> flagOptions;
    std::size_t positionals;    // exactly this many positional arguments
    std::string_view wanted;    // the mistake otherwise, e.g. "expected one FILE"
    bool readsStyle = false;    // --style N into CliArgs::style, checked as a line style number

    int UsageError(std::string_view problem) const { return CliUsageError(command, problem, usage); }
    int Failure(std::string_view problem) const { return CliFailure(command, problem); }
};

// The prologue every command shares: the options parsed, the positional arguments counted and,
// when the syntax says so, --style read. A mistake is printed with the usage and gives nothing
// (the command then exits with kExitError).
std::optional<CliArgs> ParseCliCommand(const std::vector<std::string>& args, const CliSyntax& syntax);

// Every "NAME VALUE" and "NAME=VALUE" of an option that may repeat, in order, taken out of args
// (the shared parser keeps one value per option). False, with error set, for a missing value.
bool TakeRepeatedOption(std::vector<std::string>& args, std::string_view name, std::vector<std::string>& values,
                        std::string& error);

// A whole decimal number in [min, max], nothing else.
std::optional<long> ParseCliInt(std::string_view text, long min, long max);
// A colour written #RRGGBB.
std::optional<COLORREF> ParseCliColor(std::string_view text);
// WxH with each side from 1 to max.
std::optional<std::pair<int, int>> ParseCliSize(std::string_view text, int max);

// The --style N option into style (left empty when not given); false, with error set, when N is
// no line style number.
bool ParseStyleOption(const CliArgs& args, std::optional<long>& style, std::string& error);
// The failure for a --style beyond the file's line styles.
std::string NoSuchLineStyle(long style, const std::string& path, int count);

struct CliLoadResult {
    enum Status { Clean, Damaged, Failed };
    Status status = Failed;
    // The loading messages in the order the editor would show them; for Failed the one reason
    // ("Unexpected file format." or why the file could not be read).
    std::vector<std::string> messages;

    // kExitOk, kExitFindings or kExitError.
    int ExitCode() const;
};

// Loads path into doc as the editor opens a file. Every message also goes to standard error,
// one per line.
CliLoadResult LoadPenFileForCli(const std::string& path, CPenDocument& doc);

// Every command that writes asks this first: an output that is the same file as one of its
// inputs (by device and inode, so through links and bind mounts too) would replace what it
// reads. Then prints "velmora-cli COMMAND: ..." naming both and answers true.
bool OutputIsAnInput(std::string_view command, const std::string& output, const std::vector<std::string>& inputs);

// Writes the bytes to path through a temporary file and a rename; on failure prints the reason
// to standard error and answers false (the old file, if any, is left as it was).
bool WriteCliOutput(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a whole pen file, as the editor's Save writes it (limits checked first).
bool SavePenFileForCli(const std::string& path, const CPenDocument& doc);

// text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);
