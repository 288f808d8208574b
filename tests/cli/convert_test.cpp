/*
 * Runs the convert-ticks command as a user would, through RunCli, and checks what it leaves on
 * disk. A test builds a pen file with PenFile, writes it to a temporary directory of its own, runs
 * the command and reads the result back with ReadTestFile and Passes. The nested braces are line
 * styles, then passes, then the bytes of a pass. A conversion ends in kExitOk, a file with nothing
 * to convert in kExitFindings and a failure in kExitError; the last two must not create an output
 * file.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "check/conversioncases.h"
#include "check/styletables.h"
#include "cli/command.h"
#include "cli_runner.h"
#include "penfile/pendocument.h"
#include "platform/messages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using styletables::PenFile;
using styletables::Passes;

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

} // namespace

TEST(CliConvertTicks, ConvertsEveryLineStyleAndSaysDone)
{
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    // In the second style, three 0x22 ticks with Skip 1 between them become a 16 and one 17 whose
    // first operand is 2, the sum 1 + 1 of the two gaps; the last Skip 1 and the Draw 5 stay. Its
    // other pass holds two unlike ticks, 0x03 and 0x30, and must come back unchanged. In the third
    // style the bytes 255, 0, 0 that follow 7 must appear again after an added 20, ahead of the
    // 16.
    WriteTestFile(in, PenFile({{{2, 5}},
                               {{4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x22, 3, 1, 2, 5}, {4, 0x03, 3, 1, 4, 0x30}},
                               {{7, 255, 0, 0, 4, 0x22, 3, 1, 4, 0x22, 2, 5}}}));
    const CliRun run = RunCli({"convert-ticks", in, "-o", out});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, "Done\n");
    const std::vector<std::vector<CLinePass>> expected = {
        {{2, 5}},
        {{16, 1, 1, 3, 17, 2, 1, 3, 3, 1, 2, 5}, {4, 0x03, 3, 1, 4, 0x30}},
        {{7, 255, 0, 0, 20, 255, 0, 0, 16, 1, 1, 3, 17, 1, 1, 3, 2, 5}}};
    EXPECT_EQ(Passes(ReadTestFile(out)), expected);

    // Converting the result again finds nothing.
    const CliRun again = RunCli({"convert-ticks", out, "--output", out});
    EXPECT_EQ(again.exitCode, kExitFindings);
}

TEST(CliConvertTicks, NothingToConvertWritesNothing)
{
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    // Two like ticks with Skip 2 between them are no group, while Skip 1 would make them one. The
    // second line style has no passes at all, which must not turn the result into an error.
    WriteTestFile(in, PenFile({{{4, 0x22, 3, 2, 4, 0x22}}, {}}));
    const CliRun run = RunCli({"convert-ticks", in, "-o", out});
    EXPECT_EQ(run.exitCode, kExitFindings);
    EXPECT_EQ(run.out, "No groups of ticks to convert.\n");
    EXPECT_FALSE(Exists(out));
}

TEST(CliConvertTicks, OutputMayBeTheInputWhenNamed)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/file.pen";
    WriteTestFile(file, PenFile({{{4, 0x11, 3, 1, 4, 0x11}}}));
    const CliRun run = RunCli({"convert-ticks", file, "-o", file});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(Passes(ReadTestFile(file)), (std::vector<std::vector<CLinePass>>{{{16, 1, 0, 1, 17, 1, 0, 1}}}));
}

TEST(CliConvertTicks, ErrorsWriteNothing)
{
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    // This input would convert, so a case in the table can fail only for the reason it names.
    WriteTestFile(in, PenFile({{{4, 0x11, 3, 1, 4, 0x11}}}));
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"no output named", {"convert-ticks", in}},
        {"two inputs", {"convert-ticks", in, in, "-o", out}},
        {"unknown option", {"convert-ticks", in, "-o", out, "--fast"}},
        {"missing input", {"convert-ticks", dir.path().toStdString() + "/missing.pen", "-o", out}},
        {"output directory missing", {"convert-ticks", in, "-o", dir.path().toStdString() + "/no/such/dir/out.pen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_FALSE(run.err.empty());
        EXPECT_FALSE(Exists(out));
    }
    // This overwrites the good input, so it has to come after the loop, whose cases still need
    // that input.
    WriteTestFile(in, {'N', 'O', 'P', 'E', 0, 0, 0, 0});
    const CliRun notAPenFile = RunCli({"convert-ticks", in, "-o", out});
    EXPECT_EQ(notAPenFile.exitCode, kExitError);
    EXPECT_FALSE(Exists(out));
}

TEST(CliConvertTicks, EveryCaseOfTheLibraryThroughTheCli)
{
    // One line style per case, leaving out those a pen file cannot hold as they are (an empty
    // pass, a byte that is no pass code).
    std::vector<const checkcases::ConversionCase*> cases;
    // Runs parallel to cases: styles[i] is the input of cases[i], so both must grow together. The
    // pointers in cases stay valid because the loop below takes the table's entries by reference.
    std::vector<std::vector<CLinePass>> styles;
    CCapturingSink loadingMessages;
    CScopedMessageSink scope(loadingMessages);
    for (const checkcases::ConversionCase& c : checkcases::kConversionCases) {
        const std::vector<std::vector<CLinePass>> single = {{CLinePass(c.before.begin(), c.before.end())}};
        // A case is kept only if its pass survives being stored and loaded again unchanged;
        // otherwise the command would start from other bytes than the table's.
        if (c.before.empty() || Passes(PenFile(single)) != single)
            continue;
        cases.push_back(&c);
        styles.push_back(single.front());
    }
    // Guards against the filter above dropping so many cases that the test would pass without
    // showing much.
    ASSERT_GT(cases.size(), 15u);
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    WriteTestFile(in, PenFile(styles));
    const CliRun run = RunCli({"convert-ticks", in, "-o", out});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::vector<CLinePass>> converted = Passes(ReadTestFile(out));
    // Must stop the test on a mismatch, since the loop indexes converted by positions in cases.
    ASSERT_EQ(converted.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i]->what);
        EXPECT_EQ(converted[i], (std::vector<CLinePass>{CLinePass(cases[i]->after.begin(), cases[i]->after.end())}));
    }
}
