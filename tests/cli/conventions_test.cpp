/*
 * Starts the built programs as separate processes and checks what a user or a script sees: exit
 * status, standard output, standard error and installed files. RunCli starts the command line
 * program from the build directory, while RunProgram starts the editor, installed copies and
 * outside tools, with an environment the test can choose. CommandNames turns the help text into a
 * list that also serves as the expectation for shell completion. The InstallTest cases work on a
 * fresh installation, and the last tests look at how the front program and its command library are
 * split. The tests need cmake, bash, readelf and appstreamcli on the search path.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/cli_runner.h"

namespace {

// The result of one RunProgram call. An exitCode of -1 stands for a program that did not start,
// ran out of time or ended abnormally, so a comparison with a real exit status fails in these
// cases.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Waits up to 60 seconds for the start and 120 seconds for the end. After a failed wait the output
// stays empty, and the QProcess destructor ends a program that is still running. A program name
// without a path is looked up on the search path.
ProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForStarted(60000) || !process.waitForFinished(120000))
        return run;
    // A program ended by a signal has no meaningful exit code, so it is mapped to -1 here.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// The command names of velmora-cli --help, in its order.
std::vector<std::string> CommandNames(const std::string& help)
{
    // Reads the indented block after the line "Commands:" and stops at the first line without two
    // leading spaces. In "  asm TEXT" the next space after position 2 is at 5, so three characters
    // are taken: "asm". A line with the name alone is taken to its end. Each command must keep to
    // one line, because a further indented line would be counted as a name too.
    std::vector<std::string> names;
    bool inList = false;
    for (const std::string& line : CliLines(help)) {
        if (line == "Commands:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (inList) {
            break;
        }
    }
    return names;
}

TEST(CliConventions, VersionAndHelpOfBothPrograms)
{
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The number is written out here and in the editor's check below, so a change of
    // kVelmoraVersion needs both texts changed.
    EXPECT_EQ(version.out, "velmora-cli 2.0\n");
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The whole list is compared in order, so a command that is added, renamed or moved in the
    // help must be changed here too.
    EXPECT_EQ(CommandNames(help.out), (std::vector<std::string>{"asm", "check", "convert-ticks", "describe", "disasm",
                                                                "export-qgis", "info", "make-sample", "new", "package-qgis",
                                                                "render", "render-map", "save"}));
    const CliRun asmHelp = RunCli({"asm", "--help"});
    EXPECT_EQ(asmHelp.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the usage text open.
    EXPECT_EQ(asmHelp.out.rfind("usage: velmora-cli asm TEXT -o OUT", 0), 0u);
    const CliRun unknown = RunCli({"disassemble", "x.pen"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(CliLines(unknown.err).front(), "velmora-cli: unknown command 'disassemble'");

    // The editor answers without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables must go. A test machine that sets QT_QPA_PLATFORM to a platform without
    // a display, such as offscreen, would otherwise let the editor pass even if it needed one for
    // these options.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun editorVersion = RunProgram(QStringLiteral(VELMORA_EDITOR_PATH), {QStringLiteral("--version")}, env);
    EXPECT_EQ(editorVersion.exitCode, 0);
    EXPECT_EQ(editorVersion.out, "velmora 2.0\n");
    const ProgramRun editorHelp = RunProgram(QStringLiteral(VELMORA_EDITOR_PATH), {QStringLiteral("--help")}, env);
    EXPECT_EQ(editorHelp.exitCode, 0);
    EXPECT_EQ(editorHelp.out.rfind("Usage: velmora [options] [FILE...]\n", 0), 0u) << editorHelp.out;
    EXPECT_NE(editorHelp.out.find("--version"), std::string::npos);
}

// Installs the build into a temporary directory for each test, so no test sees files from another
// one or from the system. The directory is a member and is removed with the fixture when the test
// ends.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The prefix sends the installed files to the temporary directory instead of the one
        // configured for the build. If this step fails, the fatal assertion keeps the test body
        // from running on a partial installation.
        const ProgramRun install = RunProgram(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR),
                                                                 QStringLiteral("--prefix"), m_dir.path()});
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }
    // Takes a path relative to the installation prefix, such as "bin/velmora".
    QString Installed(const char* path) const { return m_dir.filePath(QString::fromLatin1(path)); }

    QTemporaryDir m_dir;
};

// Every command reads its command line through one prologue: a mistake is one line naming the
// command, then the command's usage, on standard error, and exit status 2 with nothing done.
TEST(CliConventions, UsageMistakesNameTheCommandThenShowItsUsage)
{
    // Each case holds the arguments, with the command first, and the text expected after the
    // command's name. None of the files is created here: the usage mistake must be what gets
    // reported, not a file that cannot be opened. The style cases use both spellings, "--style=x"
    // and "--style" with a separate value, and 70000 shows that a number can be refused just like
    // a word.
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"asm"}, "expected one TEXT"},
        {{"asm", "a.txt"}, "expected -o OUT"},
        {{"asm", "a.txt", "--output"}, "option --output needs a value"},
        {{"check"}, "expected one FILE"},
        {{"check", "a.pen", "--apply"}, "--apply and -o OUT go together"},
        {{"check", "a.pen", "--fix"}, "unknown option --fix"},
        {{"convert-ticks", "a.pen"}, "expected FILE and -o OUT"},
        {{"convert-ticks", "-o", "b.pen"}, "expected FILE and -o OUT"},
        {{"describe", "a.pen", "--style=x"}, "--style wants a line style number, not x"},
        {{"disasm"}, "expected one FILE"},
        {{"disasm", "a.pen", "--style", "70000"}, "--style wants a line style number, not 70000"},
        {{"export-qgis"}, "expected one FILE.pen"},
        {{"export-qgis", "a.pen"}, "-o STYLE.xml is needed"},
        {{"export-qgis", "a.pen", "-o", "s.xml", "--style", "q"}, "--style wants a line style number, not q"},
        {{"info", "a.pen", "b.pen"}, "expected one FILE"},
        {{"make-sample"}, "expected one OUT file"},
        {{"new", "a.pen", "b.pen"}, "expected one OUT file"},
        {{"render", "a.pen", "b.png", "--style", "z"}, "--style wants a line style number, not z"},
        {{"save", "a.pen"}, "expected IN and OUT"},
    };
    for (const auto& c : cases) {
        const std::string& command = c.args.front();
        SCOPED_TRACE(command + ": " + c.problem);
        const CliRun run = RunCli(c.args);
        // A fatal failure here ends the whole test, so the remaining cases are not run.
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = CliLines(run.err);
        // Guards the access to the first two lines below.
        ASSERT_GE(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines[0], "velmora-cli " + command + ": " + c.problem);
        // The space after the command keeps the usage of render-map from passing for that of
        // render.
        EXPECT_EQ(lines[1].rfind("usage: velmora-cli " + command + " ", 0), 0u) << lines[1];
    }
}

TEST_F(InstallTest, PutsManPagesCompletionAndMetainfoInPlace)
{
    for (const char* path : {"share/man/man1/velmora.1", "share/man/man1/velmora-cli.1",
                             "share/bash-completion/completions/velmora-cli",
                             "share/metainfo/io.github.velmora.Velmora.metainfo.xml", "share/applications/velmora.desktop",
                             "bin/velmora", "bin/velmora-cli", "libexec/velmora/velmora-cli-all"})
        EXPECT_TRUE(QFile::exists(Installed(path))) << path;

    // Without network access the result depends on the metainfo file alone, not on whether its
    // links can be reached. If appstreamcli is not installed, the exit code is -1 and the test
    // fails.
    const ProgramRun validate = RunProgram(QStringLiteral("appstreamcli"),
                                    {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                     Installed("share/metainfo/io.github.velmora.Velmora.metainfo.xml")});
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;

    // The installed front end finds its helper for the commands it hands over.
    const std::string sample = std::string(VELMORA_SOURCE_DIR) + "/res/samples/sample.pen";
    const ProgramRun describe = RunProgram(Installed("bin/velmora-cli"), {QStringLiteral("describe"), QString::fromStdString(sample)});
    EXPECT_EQ(describe.exitCode, 0) << describe.err;
    EXPECT_FALSE(describe.out.empty());
}

TEST_F(InstallTest, CompletionOffersEveryCommandAndItsOptions)
{
    // bash-completion's helpers, reduced to what the script needs.
    const QString script = QStringLiteral(
        "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${words[cword]}; "
        "prev=${words[cword-1]}; }\n"
        "_filedir() { COMPREPLY=(FILES); }\n"
        "complete() { :; }\n"
        "source \"$1\"\n"
        "ask() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _velmora_cli; echo \"${COMPREPLY[*]}\"; }\n"
        "ask velmora-cli ''\n"
        "ask velmora-cli dis\n"
        "ask velmora-cli disasm --\n"
        "ask velmora-cli asm text -o ''\n");
    // After -c and the script, bash takes the next argument as $0 and the one after it as $1,
    // which is the path the script sources. Each ask treats its last argument as the word under
    // the cursor, calls the completion function and prints the replies on one line joined by
    // spaces.
    const ProgramRun run = RunProgram(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("bash"),
                                                        Installed("share/bash-completion/completions/velmora-cli")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = CliLines(run.out);
    // One line for each of the four questions, even when there is no reply, so the indexes below
    // match the order of the ask calls.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    std::vector<std::string> offered;
    for (std::size_t start = 0; start < lines[0].size();) {
        // The last word has no space after it, and the minimum then ends it at the end of the
        // line. For "asm check" the words are 0 to 3 and 4 to 9, and the next start of 10 ends the
        // loop.
        const std::size_t end = std::min(lines[0].find(' ', start), lines[0].size());
        offered.push_back(lines[0].substr(start, end - start));
        start = end + 1;
    }
    // Taken from the program's own help, so a new command missing in the completion script makes
    // this test fail.
    std::vector<std::string> expected = CommandNames(RunCli({"--help"}).out);
    expected.push_back("--help");
    expected.push_back("--version");
    // Both lists are sorted because the order of the offers does not matter, only that none is
    // missing or extra.
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    // "dis" fits disasm but not describe, which starts with "des".
    EXPECT_EQ(lines[1], "disasm");
    EXPECT_EQ(lines[2], "--help --style");
    EXPECT_EQ(lines[3], "FILES");
}

} // namespace

namespace {

// The shared libraries a program names as NEEDED, as readelf -d lists them.
std::vector<std::string> NeededLibraries(const QString& program)
{
    // Lists only what the file itself names, not what those libraries need in turn. If readelf
    // cannot run, the result is an empty list.
    const ProgramRun run = RunProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    std::vector<std::string> needed;
    for (const std::string& line : CliLines(run.out)) {
        // The searched text has 17 characters, so the name starts 17 after open and ends before
        // the bracket. For "Shared library: [libQt6Core.so.6]" that leaves "libQt6Core.so.6".
        const std::size_t open = line.find("Shared library: [");
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos)
            needed.push_back(line.substr(open + 17, line.find(']', open) - open - 17));
    }
    return needed;
}

} // namespace

// The commands on plain pen files start with Qt Core alone: the front names no Qt library but
// Qt Core, while the commands it loads draw with Qt Gui.
TEST(CliConventions, FrontLinksQtCoreOnly)
{
    const std::vector<std::string> front = NeededLibraries(QStringLiteral(VELMORA_CLI_PATH));
    // Tells a failed readelf apart from a program with wrong libraries.
    ASSERT_FALSE(front.empty()) << "readelf read nothing";
    std::vector<std::string> qt;
    // Keeps the Qt libraries only, so the C and C++ runtime libraries may differ between systems.
    std::copy_if(front.begin(), front.end(), std::back_inserter(qt), [](const std::string& lib) { return lib.rfind("libQt", 0) == 0; });
    EXPECT_EQ(qt, (std::vector<std::string>{"libQt6Core.so.6"}));

    // The library lies next to the program and is loaded at run time, which is why its need for Qt
    // Gui does not show in the front's own list.
    const QString commands = QFileInfo(QStringLiteral(VELMORA_CLI_PATH)).dir().filePath(QStringLiteral("velmora-cli-commands.so"));
    const std::vector<std::string> loaded = NeededLibraries(commands);
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "libQt6Gui.so.6"), loaded.end());
}

// A command the front does not hold runs in the same process, from the commands' library: the
// front and the library alone, without velmora-cli-all, draw and describe; the check needs
// neither.
TEST(CliConventions, HandedOverCommandsRunInTheFrontsProcess)
{
    // An empty directory with just these two files makes sure the front cannot fall back on the
    // velmora-cli-all of the build directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir build = QFileInfo(QStringLiteral(VELMORA_CLI_PATH)).dir();
    for (const char* name : {"velmora-cli", "velmora-cli-commands.so"})
        ASSERT_TRUE(QFile::copy(build.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name)))) << name;
    // The copy must be executable to be started, so the permission is set here and does not depend
    // on what the copying kept.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("velmora-cli")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString sample = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/sample.pen");
    const QString front = dir.filePath(QStringLiteral("velmora-cli"));
    const ProgramRun check = RunProgram(front, {QStringLiteral("check"), sample});
    EXPECT_EQ(check.exitCode, 1) << check.err;   // the sample has findings
    EXPECT_NE(check.out.find("Line"), std::string::npos) << check.out;
    const ProgramRun render = RunProgram(front, {QStringLiteral("render"), sample, dir.filePath(QStringLiteral("list.png"))});
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("list.png"))));
    const ProgramRun help = RunProgram(front, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("render"), std::string::npos);
    // Without the library the front says what it misses, and still checks on its own.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("velmora-cli-commands.so"))));
    // Neither the library nor velmora-cli-all is within reach now, so the command must fail with
    // status 2 and name the missing program.
    const ProgramRun missing = RunProgram(front, {QStringLiteral("render"), sample, dir.filePath(QStringLiteral("again.png"))});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("velmora-cli-all is missing"), std::string::npos) << missing.err;
    const ProgramRun alone = RunProgram(front, {QStringLiteral("check"), sample});
    EXPECT_EQ(alone.exitCode, 1) << alone.err;
    // The same output as with the library present shows that check does not depend on it.
    EXPECT_EQ(alone.out, check.out);
}
