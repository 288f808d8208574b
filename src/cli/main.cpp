#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef VELMORA_CLI_FRONT
#include <cerrno>
#include <climits>
#include <string>
#include <dlfcn.h>
#include <unistd.h>
#else
#include <QGuiApplication>
#endif

#include "cli/command.h"
#include "platform/version.h"

std::vector<CliCommand>& CliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

namespace {

// Qt's own notes (such as the missing XDG_RUNTIME_DIR of a plain shell) would land in front of the
// loading messages that scripts read from standard error; only failures of Qt itself get through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void PrintCommandList(std::FILE* out)
{
    std::fprintf(out, "usage: velmora-cli COMMAND [ARGS...]\n\nCommands:\n");
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : commands)
        std::fprintf(out, "  %-14s %s\n", c.name, c.summary);
    std::fprintf(out, "\nvelmora-cli COMMAND --help shows the options of a command;\n"
                      "velmora-cli --version prints the version.\n");
}

#ifdef VELMORA_CLI_FRONT
// This program's own directory, never PATH or argv[0], so nothing outside picks what runs.
std::string OwnDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/'));
}

// Runs the same command line in velmora-cli-commands.so, loaded into this process (with Qt Gui
// and whatever else its commands need) only now: beside this program in a build, in the libexec
// directory once installed. Without the library, velmora-cli-all takes over the process.
int HandOver(int argc, char** argv)
{
    const std::string dir = OwnDirectory();
    for (const std::string& candidate :
         {dir + "/velmora-cli-commands.so", dir + "/" VELMORA_CLI_HELPER_DIR "/velmora-cli-commands.so"}) {
        if (access(candidate.c_str(), R_OK) != 0)
            continue;
        void* commands = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = commands ? reinterpret_cast<int (*)(int, char**)>(dlsym(commands, "VelmoraCliMain")) : nullptr;
        if (!entry) {
            std::fprintf(stderr, "velmora-cli: cannot load %s: %s\n", candidate.c_str(), dlerror());
            return kExitError;
        }
        return entry(argc, argv);
    }
    for (const std::string& candidate : {dir + "/velmora-cli-all", dir + "/" VELMORA_CLI_HELPER_DIR "/velmora-cli-all"}) {
        if (access(candidate.c_str(), X_OK) == 0) {
            execv(candidate.c_str(), argv);
            std::fprintf(stderr, "velmora-cli: cannot run %s: %s\n", candidate.c_str(), std::strerror(errno));
            return kExitError;
        }
    }
    std::fprintf(stderr, "velmora-cli: velmora-cli-all is missing beside %s\n", dir.c_str());
    return kExitError;
}
#endif

} // namespace

#ifdef VELMORA_CLI_MODULE
// The whole program as velmora-cli's front calls it, in its own process.
extern "C" __attribute__((visibility("default"))) int VelmoraCliMain(int argc, char** argv)
#else
int main(int argc, char** argv)
#endif
{
    // Rendering needs fonts and paint engines but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
#ifdef VELMORA_CLI_FRONT
        return HandOver(argc, argv);
#endif
        PrintCommandList(stderr);
        return kExitError;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
#ifdef VELMORA_CLI_FRONT
        return HandOver(argc, argv);
#endif
        PrintCommandList(stdout);
        return kExitOk;
    }
    if (name == "--version" || name == "-V") {
        std::printf("velmora-cli %s\n", kVelmoraVersion);
        return kExitOk;
    }
    const auto& commands = CliCommands();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return name == c.name; });
    if (it == commands.end()) {
#ifdef VELMORA_CLI_FRONT
        return HandOver(argc, argv);
#endif
        std::fprintf(stderr, "velmora-cli: unknown command '%s'\n", name.c_str());
        PrintCommandList(stderr);
        return kExitError;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) != args.end()) {
        std::fprintf(stdout, "%s\n", it->usage);
        return kExitOk;
    }
    qInstallMessageHandler(QuietQtMessages);
#ifndef VELMORA_CLI_FRONT
    if (it->paints) {
        QGuiApplication app(argc, argv);
        return it->run(args);
    }
#endif
    return it->run(args);
}
