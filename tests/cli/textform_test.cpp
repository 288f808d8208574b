/*
 * Tests the text form of pen files in both directions: disasm prints a file as text and asm builds
 * a file from such text. The two are checked against each other through the save command, then one
 * by one for damaged input, standard input and syntax errors. The last test sets up a real git
 * repository that uses disasm as its text converter and looks for the converted lines in git's
 * output.
 */
#include <string>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/cli_runner.h"

namespace {

const std::string kSample = std::string(VELMORA_SOURCE_DIR) + "/res/samples/sample.pen";
const std::string kDamaged = std::string(VELMORA_TEST_DATA) + "/damaged.pen";

void WriteText(const std::string& path, const std::string& text)
{
    WriteTestFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Turning a file into text and back must give the same bytes as saving it, for the sample and for
// the damaged file alike. So the text loses nothing that a save would keep.
TEST(CliTextForm, AsmOfDisasmIsWhatSaveWrites)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    for (const std::string& file : {kSample, kDamaged}) {
        SCOPED_TRACE(file);
        const CliRun disasm = RunCli({"disasm", file});
        ASSERT_EQ(disasm.exitCode, 0) << disasm.err;
        WriteText(d + "/text", disasm.out);
        const CliRun assembled = RunCli({"asm", d + "/text", "-o", d + "/asm.pen"});
        ASSERT_EQ(assembled.exitCode, 0) << assembled.err;
        EXPECT_EQ(assembled.err, "");
        // The exit code is not checked, because saving a damaged file reports findings.
        RunCli({"save", file, d + "/saved.pen"});
        const auto saved = ReadTestFile(d + "/saved.pen");
        // Without this check two empty reads would compare equal and the test would prove nothing.
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ReadTestFile(d + "/asm.pen"), saved);
    }
}

TEST(CliTextForm, DisasmOfDamagedFilePrintsAndReportsOnStandardError)
{
    const CliRun run = RunCli({"disasm", kDamaged});
    // git stops the diff when a text conversion fails, so damage is no failure here.
    EXPECT_EQ(run.exitCode, 0);
    // The offset in the message is hexadecimal.
    EXPECT_EQ(CliLines(run.err).front(), "Pen 1 has wrong offset: 5c");
    EXPECT_NE(run.out.find("style 8\n"), std::string::npos);

    const CliRun one = RunCli({"disasm", kSample, "--style", "1"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "style 1\n  pass\n    draw 8\n    skip 4\n");
    // A style number beyond the file is an error, unlike damage, and standard output stays empty.
    const CliRun beyond = RunCli({"disasm", kSample, "--style", "999"});
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_EQ(beyond.out, "");
}

// Starts the program through QProcess because the text has to be fed to its standard input, which
// the "-" argument selects.
TEST(CliTextForm, AsmFromStandardInputGivesCanonicalText)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/out.pen";
    QProcess process;
    process.start(QStringLiteral(VELMORA_CLI_PATH), {QStringLiteral("asm"), QStringLiteral("-"), QStringLiteral("-o"),
                                                     QString::fromStdString(out)});
    ASSERT_TRUE(process.waitForStarted());
    // Mixes comments, a hexadecimal number, a tab and uneven indentation; the disassembly below
    // must show none of these.
    process.write("# hand written\nstyle 0\npass\n  draw 0x5   # dash\n\tskip  3\n  pass\nstyle 1\n");
    // Closing the channel gives asm its end of input. Without it the program would go on waiting
    // for text and waitForFinished would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const CliRun disasm = RunCli({"disasm", out});
    // The empty pass is not written to the file.
    EXPECT_EQ(disasm.out, "style 0\n  pass\n    draw 5\n    skip 3\nstyle 1\n");
}

// An existing output must survive a failed run, and a new one must not appear.
TEST(CliTextForm, AsmErrorsWriteNothing)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    WriteText(d + "/bad.txt", "style 0\n  pass\n    draw 5\n    tick top 1 bottom 20\n    lopo\n");
    WriteTestFile(d + "/old.pen", {'P', 'E', 'N', '2', 8, 0, 0, 0});
    const CliRun run = RunCli({"asm", d + "/bad.txt", "-o", d + "/old.pen"});
    // Both errors come from a single run, so asm goes on after the first one. Positions are line
    // and column counted from 1: in the fourth line, the number 20 starts at column 23.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(CliLines(run.err), (std::vector<std::string>{d + "/bad.txt:4:23: the bottom 20 is out of range 0..15",
                                                            d + "/bad.txt:5:5: unknown mnemonic 'lopo'"}));
    EXPECT_EQ(ReadTestFile(d + "/old.pen"), (std::vector<std::uint8_t>{'P', 'E', 'N', '2', 8, 0, 0, 0}));

    const CliRun missing = RunCli({"asm", d + "/nothing.txt", "-o", d + "/new.pen"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos);
    const CliRun noOutput = RunCli({"asm", d + "/bad.txt"});
    EXPECT_EQ(noOutput.exitCode, 2);
    // Reading gives no bytes, so the failed run above has left no content under this name.
    EXPECT_TRUE(ReadTestFile(d + "/new.pen").empty());
}

// Runs git in dir with a fixed identity and no user or system configuration.
std::string Git(const QString& dir, const QStringList& args, int* exitCode = nullptr)
{
    QProcess git;
    git.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // Git looks for the user's .gitconfig in HOME, so pointing it at the test directory keeps
    // personal settings out of the result.
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("t@example.org"));
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("t@example.org"));
    git.setProcessEnvironment(env);
    git.start(QStringLiteral("git"), args);
    git.waitForFinished(60000);
    // An abnormal end is reported as -1, which the callers' comparison with 0 catches.
    if (exitCode)
        *exitCode = git.exitStatus() == QProcess::NormalExit ? git.exitCode() : -1;
    // Standard error is appended to standard output, so a failed check prints git's own complaint
    // too.
    return git.readAllStandardOutput().toStdString() + git.readAllStandardError().toStdString();
}

// Commits a pen file, changes one dash from 5 to 6 and expects both git diff and git log -p to
// show that as a changed line of text.
TEST(CliTextForm, GitShowsPenFilesAsText)
{
    QProcess probe;
    probe.start(QStringLiteral("git"), {QStringLiteral("--version")});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        GTEST_SKIP() << "git is not installed";
    QTemporaryDir dir;
    const QString repo = dir.path();
    const std::string r = repo.toStdString();
    int rc = 0;
    Git(repo, {QStringLiteral("init"), QStringLiteral("-q")}, &rc);
    ASSERT_EQ(rc, 0);
    // As the README sets it up, with the program's full path instead of relying on PATH.
    WriteText(r + "/.gitattributes", "*.pen diff=pen\n");
    Git(repo, {QStringLiteral("config"), QStringLiteral("diff.pen.textconv"),
               QStringLiteral(VELMORA_CLI_PATH " disasm")}, &rc);
    ASSERT_EQ(rc, 0);

    WriteText(r + "/styles.txt", "style 0\n  pass\n    draw 5\n    skip 3\n");
    ASSERT_EQ(RunCli({"asm", r + "/styles.txt", "-o", r + "/styles.pen"}).exitCode, 0);
    // The text source styles.txt is left untracked on purpose of the check: if it were added, its
    // own diff would contain the same lines and the test would pass without any conversion.
    Git(repo, {QStringLiteral("add"), QStringLiteral(".gitattributes"), QStringLiteral("styles.pen")});
    Git(repo, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("dashes")}, &rc);
    ASSERT_EQ(rc, 0);
    WriteText(r + "/styles.txt", "style 0\n  pass\n    draw 6\n    skip 3\n");
    ASSERT_EQ(RunCli({"asm", r + "/styles.txt", "-o", r + "/styles.pen"}).exitCode, 0);

    const std::string diff = Git(repo, {QStringLiteral("diff")}, &rc);
    EXPECT_EQ(rc, 0) << diff;
    EXPECT_NE(diff.find("\n-    draw 5\n+    draw 6\n"), std::string::npos) << diff;
    // Git prints these words for a changed binary file that it cannot show as text.
    EXPECT_EQ(diff.find("Binary files"), std::string::npos) << diff;

    // The -a option takes in tracked files only, so styles.txt stays out of this commit as well.
    Git(repo, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("longer")}, &rc);
    ASSERT_EQ(rc, 0);
    const std::string log = Git(repo, {QStringLiteral("log"), QStringLiteral("-p")}, &rc);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("\n-    draw 5\n+    draw 6\n"), std::string::npos) << log;
    // The first commit adds the file, so its whole text appears as added lines.
    EXPECT_NE(log.find("\n+style 0\n+  pass\n+    draw 5\n+    skip 3\n"), std::string::npos) << log;
}

} // namespace
