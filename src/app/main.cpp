#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "app/application.h"
#include "app/messageboxsink.h"
#include "app/resources.h"
#include "app/singleinstance.h"
#include "platform/version.h"

namespace {

// Both parsers are set up here, so the early answer and the real parse know the same options.
void SetUpCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Velmora edits MapInfo line-style (pen) files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Pen files to open."),
                                 QStringLiteral("[FILE...]"));
}

// --help and --version answer before the GUI starts, so they work without a display.
bool AnswerWithoutGui(int argc, char** argv, int& exitCode)
{
    QCommandLineParser parser;
    SetUpCommandLine(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);   // Qt's own options are not known yet: errors wait for the real parse
    exitCode = 0;
    // Version is looked at first, so with both options given only the version is printed.
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("velmora %s\n", kVelmoraVersion);
        return true;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // With no application object yet, Qt leaves a placeholder for the program name in the help
        // text.
        std::fputs(parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("velmora")).toLocal8Bit().constData(),
                   stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (int exitCode = 0; AnswerWithoutGui(argc, argv, exitCode))
        return exitCode;
    QApplication qtApp(argc, argv);
    VelmoraInitResources();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVelmoraVersion));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    QCommandLineParser parser;
    SetUpCommandLine(parser);
    parser.process(QApplication::arguments());   // an unknown option ends the program with a message
    const QStringList files = parser.positionalArguments();

    CSingleInstance instance;
    if (!files.isEmpty()) {
        // Handed over: this start ends with the running copy's answer, as a start of its own
        // would end when a file does not open.
        if (const auto failures = instance.HandOff(files)) {
            for (const QString& failure : *failures)
                std::fprintf(stderr, "velmora: %s\n", failure.toLocal8Bit().constData());
            return failures->isEmpty() ? 0 : 1;
        }
    }
    instance.Listen();

    CMessageBoxSink sink;
    CScopedMessageSink scopedSink(sink);
    CLineStylesApp app(AppOptions{CLineStylesApp::DefaultSettingsPath(), true});
    app.AcceptHandOvers(instance);
    if (!app.InitInstance(files))
        return 1;
    return QApplication::exec();
}
