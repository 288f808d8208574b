/*
 * Pins down what the info command prints, as JSON and as text, and how it ends for files that
 * load, load with problems or do not load. The first two tests read the same damaged file and
 * share its list of expected messages, so the two output forms are held to the same content.
 * Messages go to stderr in both forms, and the JSON repeats them. The remaining tests write tiny
 * files of their own or only pass arguments.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"

namespace {

const std::string kDamaged = VELMORA_TEST_DATA "/damaged.pen";

// Offsets are in hexadecimal. Line styles 0 and 6 are missing from the list because they load
// without a message.
const std::vector<std::string> kDamagedMessages = {
    "Pen 1 has wrong offset: 5c",     "Pen 2 (offset 23) has error(s)", "Pen 3 (offset 27) has error(s)",
    "Pen 4 (offset 30) has error(s)", "Pen 5 (offset 37) has error(s)", "Pen 7 (offset 4d) has error(s)",
    "Pen 8 (offset 56) has error(s)",
};

} // namespace

TEST(CliInfo, JsonShowsWhatEachDamagedLineStyleKeeps)
{
    const CliRun run = RunCli({"info", kDamaged, "--json"});
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, kExitFindings);
    // The whole output is compared, so spacing, key order and the final newline count too. Style
    // 1, whose offset is wrong, keeps no passes and prints [], while styles 2 and 4 keep one empty
    // pass and print [[]].
    EXPECT_EQ(run.out,
              "{\"magic\": \"PENS\", \"styles\": ["
              "{\"passes\": [[2,5,3,5]]}, "
              "{\"passes\": []}, "
              "{\"passes\": [[]]}, "
              "{\"passes\": [[2,5]]}, "
              "{\"passes\": [[]]}, "
              "{\"passes\": [[1,16,3,4,2]]}, "
              "{\"passes\": [[2,5,3,5]]}, "
              "{\"passes\": [[1], []]}, "
              "{\"passes\": [[4,53,0,0,0]]}], "
              "\"messages\": [\"Pen 1 has wrong offset: 5c\", \"Pen 2 (offset 23) has error(s)\", "
              "\"Pen 3 (offset 27) has error(s)\", \"Pen 4 (offset 30) has error(s)\", "
              "\"Pen 5 (offset 37) has error(s)\", \"Pen 7 (offset 4d) has error(s)\", "
              "\"Pen 8 (offset 56) has error(s)\"]}\n");
    EXPECT_EQ(CliLines(run.err), kDamagedMessages);
}

TEST(CliInfo, TextListsEveryPassWithExtentAndFlags)
{
    const CliRun run = RunCli({"info", kDamaged});
    EXPECT_EQ(run.exitCode, kExitFindings);
    const std::vector<std::string> lines = CliLines(run.out);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "magic PENS, 9 line styles");
    EXPECT_EQ(lines[1], "0: 1 pass");
    EXPECT_EQ(lines[2], "  pass 0: 02 05 03 05 (extent 0, flags 0x00)");
    // The newlines at both ends tie the match to whole lines, so "5: 1 pass" cannot be found
    // inside a longer number. Bytes are in hexadecimal here but decimal in the JSON: 01 10 03 04
    // 02 is [1,16,3,4,2].
    EXPECT_NE(run.out.find("\n5: 1 pass\n  pass 0: 01 10 03 04 02 (extent 8, flags 0x10)\n"), std::string::npos);
    // Also covers the plural "passes" and the word "empty" that stands in for the bytes of an
    // empty pass.
    EXPECT_NE(run.out.find("\n7: 2 passes\n  pass 0: 01 (extent 0, flags 0x00)\n  pass 1: empty (extent 0, flags 0x00)\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n8: 1 pass\n  pass 0: 04 35 00 00 00 (extent 10, flags 0x01)\n"), std::string::npos);
    EXPECT_EQ(CliLines(run.err), kDamagedMessages);
}

TEST(CliInfo, ExitCodesAndMessagesForFilesThatDoNotLoad)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    WriteTestFile(base + "/clean.pen", {'P', 'E', 'N', '2', 8, 0, 0, 0});
    WriteTestFile(base + "/magic.pen", {'P', 'E', 'N', '3', 8, 0, 0, 0});
    WriteTestFile(base + "/short.pen", {'P', 'E', 'N', '2', 8, 0, 2, 0, 10});
    // A file of zero bytes counts as a document without line styles: it must load with an empty
    // magic and no messages, unlike short.pen, which breaks off early and is refused.
    WriteTestFile(base + "/empty.pen", {});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;   // whole stderr, or its first line when it ends in usage text
    };
    // Every entry needs at least one argument, since the loop uses the last one as its trace. The
    // a.pen and b.pen entries fail on the argument count, so those files need not exist.
    const std::vector<Case> cases = {
        {{"info", base + "/clean.pen", "--json"}, kExitOk, "{\"magic\": \"PEN2\", \"styles\": [], \"messages\": []}\n", ""},
        {{"info", base + "/empty.pen", "--json"}, kExitOk, "{\"magic\": \"\", \"styles\": [], \"messages\": []}\n", ""},
        {{"info", base + "/magic.pen", "--json"}, kExitError, "", "Unexpected file format.\n"},
        {{"info", base + "/short.pen"}, kExitError, "", "Unexpected file format.\n"},
        {{"info", base + "/missing.pen"}, kExitError, "", "Cannot read \"" + base + "/missing.pen\": No such file or directory\n"},
        {{"info", base}, kExitError, "", "Cannot read \"" + base + "\": Is a directory\n"},
        {{"info"}, kExitError, "", "velmora-cli info: expected one FILE"},
        {{"info", "a.pen", "b.pen"}, kExitError, "", "velmora-cli info: expected one FILE"},
        {{"info", base + "/clean.pen", "--jsn"}, kExitError, "", "velmora-cli info: unknown option --jsn"},
        {{"info", "-j", base + "/clean.pen"}, kExitError, "", "velmora-cli info: unknown option -j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = RunCli(c.args);
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        // An expected text that is empty or ends in a newline is compared with all of stderr; one
        // without a newline, such as the "unknown option" texts, only with the first line. The
        // empty() test must come first, as back() needs a character. If stderr has no lines, at(0)
        // throws and the test fails.
        if (c.err.empty() || c.err.back() == '\n')
            EXPECT_EQ(run.err, c.err);
        else
            EXPECT_EQ(CliLines(run.err).at(0), c.err);
    }
}

TEST(CliInfo, HelpPrintsUsage)
{
    const CliRun run = RunCli({"info", "--help"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // Only the start is fixed, so text after the usage line can change freely. Help asked for goes
    // to stdout with kExitOk, even though no FILE is given.
    EXPECT_EQ(run.out.rfind("usage: velmora-cli info FILE [--json]", 0), 0u);
}
