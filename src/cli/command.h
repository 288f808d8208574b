#pragma once

#include <string>
#include <vector>

// A velmora-cli command. Each command lives in its own source file and registers itself, so
// adding one touches nothing else.
struct CliCommand {
    const char* name;
    const char* summary;   // one line for the command list
    const char* usage;     // full --help text
    int (*run)(const std::vector<std::string>& args);   // args after the command name
    // Only commands that paint need the GUI application; the others start without it, which
    // matters when git runs one per file version.
    bool paints = false;
};

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;   // loaded with damage, findings printed, nothing to do
inline constexpr int kExitError = 2;      // unreadable file, missing file, bad usage

std::vector<CliCommand>& CliCommands();

struct CliRegistration {
    explicit CliRegistration(const CliCommand& command) { CliCommands().push_back(command); }
};

#define VELMORA_CLI_COMMAND(id, ...) static const CliRegistration id##Registration{CliCommand{__VA_ARGS__}};
