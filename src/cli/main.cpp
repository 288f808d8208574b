#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QGuiApplication>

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

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs fonts and paint engines but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        PrintCommandList(stderr);
        return kExitError;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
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
    if (!it->paints)
        return it->run(args);
    QGuiApplication app(argc, argv);
    return it->run(args);
}
