/*
 * Runs the check command of the real velmora-cli on pen files in a temporary directory and
 * compares exit code, printed text and the file written. PenFile turns a table of passes into an
 * input file, and Passes reads an output file back into such a table. A plain check answers
 * kExitFindings when it finds something, while a successful --apply answers kExitOk even if some
 * findings could not be repaired.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

#include <QFileInfo>
#include <QTemporaryDir>

#include "check/checkcases.h"
#include "check/styletables.h"
#include "cli/command.h"
#include "cli_runner.h"
#include "penfile/pendocument.h"
#include "platform/strings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using styletables::PenFile;
using styletables::Passes;
using styletables::Styles;

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

const char* const kNoErrors = "The structure has been checked. No errors were found\n";

// GoogleTest builds a new fixture object for each test, so each one gets its own empty directory,
// which Qt deletes with the object. An out.pen from one test can't be seen by another.
class CliCheck : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CliCheck, ReportsEveryPassAndAppliesTheRepairs)
{
    const std::string in = Path("in.pen");
    const std::string out = Path("out.pen");
    WriteTestFile(in, PenFile({{{2, 5}}, {}, {{2, 3, 2, 4}, {9, 2, 5}}}));
    const std::string report =
        "Line 2, pass 0:\tOne or more groups of neighboring Draw objects (can be merged)\n"
        "Line 2, pass 1:\tOne or more pen width settings are not needed (can be removed)\n";

    const CliRun check = RunCli({"check", in});
    EXPECT_EQ(check.exitCode, kExitFindings);
    EXPECT_EQ(check.out, report);

    const CliRun apply = RunCli({"check", in, "--apply", "-o", out});
    // Apply prints the same report as the plain check but ends with kExitOk, since the findings
    // were dealt with.
    EXPECT_EQ(apply.exitCode, kExitOk) << apply.err;
    EXPECT_EQ(apply.out, report);
    // Draw 3 and Draw 4 merge into Draw 7, and the unneeded width code 9 is dropped from the
    // second pass.
    EXPECT_EQ(Passes(ReadTestFile(out)), (Styles{{{2, 5}}, {}, {{2, 7}, {2, 5}}}));

    const CliRun again = RunCli({"check", out});
    EXPECT_EQ(again.exitCode, kExitOk);
    EXPECT_EQ(again.out, kNoErrors);
}

TEST_F(CliCheck, EmptyPassesAreReportedAndRemoved)
{
    // Empty pass records are never written, so the file is put together by hand: one line style
    // with passes [empty], [empty], [2,5].
    const Bytes file = {'P', 'E', 'N', '2', 21, 0, 1, 0, 10, 0, 3, 0, 0, 1, 0, 1, 0, 3, 2, 5, 0};
    const std::string in = Path("in.pen");
    const std::string out = Path("out.pen");
    WriteTestFile(in, file);
    const std::string report =
        "Line 0, pass 0:\tEmpty layer (MUST be removed!)\n"
        "Line 0, pass 1:\tEmpty layer (MUST be removed!)\n";
    const CliRun check = RunCli({"check", in});
    EXPECT_EQ(check.exitCode, kExitFindings);
    EXPECT_EQ(check.out, report);

    const CliRun apply = RunCli({"check", in, "--apply", "--output", out});
    EXPECT_EQ(apply.exitCode, kExitOk) << apply.err;
    EXPECT_EQ(apply.out, report);
    // Both empty passes are gone, so the remaining one moves from pass 2 to pass 0.
    EXPECT_EQ(Passes(ReadTestFile(out)), (Styles{{{2, 5}}}));
}

TEST_F(CliCheck, UnrepairableFindingsStayAfterApply)
{
    const std::string file = Path("file.pen");
    // The first pass has Draws to merge and two end markers, 1 and 15. The second has a Skip and
    // an end marker but draws nothing, so apply removes it as a whole.
    WriteTestFile(file, PenFile({{{2, 3, 2, 4, 1, 15}, {3, 4, 15}}}));
    // Input and output are the same path here, so the input must be read completely before the
    // result is written over it.
    const CliRun apply = RunCli({"check", file, "--apply", "-o", file});
    EXPECT_EQ(apply.exitCode, kExitOk) << apply.err;
    EXPECT_EQ(CliLines(apply.out),
              (std::vector<std::string>{
                  "Line 0, pass 0:\tOne or more groups of neighboring Draw objects (can be merged)",
                  "Line 0, pass 0:\tMore than one Draw To End, Skip To End or Loop objects (can not be corrected "
                  "automatically)",
                  "Line 0, pass 1:\tLayer does not have drawing elements (can be removed)"}));
    // The Draws are merged, but both end markers stay, as the check can't tell which one to keep.
    EXPECT_EQ(Passes(ReadTestFile(file)), (Styles{{{2, 7, 1, 15}}}));

    const CliRun again = RunCli({"check", file});
    EXPECT_EQ(again.exitCode, kExitFindings);
    EXPECT_EQ(CliLines(again.out),
              (std::vector<std::string>{"Line 0, pass 0:\tMore than one Draw To End, Skip To End or Loop objects "
                                        "(can not be corrected automatically)"}));
}

TEST_F(CliCheck, NothingFoundWritesNothing)
{
    const std::string in = Path("in.pen");
    const std::string out = Path("out.pen");
    WriteTestFile(in, PenFile({{{2, 5}}, {}, {{1}}}));
    const CliRun check = RunCli({"check", in});
    EXPECT_EQ(check.exitCode, kExitOk);
    EXPECT_EQ(check.out, kNoErrors);
    // Without findings, apply succeeds but creates no output file, so exit code kExitOk alone
    // doesn't mean that the file exists.
    const CliRun apply = RunCli({"check", in, "--apply", "-o", out});
    EXPECT_EQ(apply.exitCode, kExitOk);
    EXPECT_EQ(apply.out, kNoErrors);
    EXPECT_FALSE(Exists(out));
}

TEST_F(CliCheck, ErrorsWriteNothing)
{
    const std::string in = Path("in.pen");
    const std::string out = Path("out.pen");
    // The input has Draws to merge, so a run that wrongly went ahead would have something to
    // write.
    WriteTestFile(in, PenFile({{{2, 3, 2, 4}}}));
    // In order: no input, --apply without -o, -o without --apply, two inputs, an input that does
    // not exist, and an output directory that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {"check"},
        {"check", in, "--apply"},
        {"check", in, "-o", out},
        {"check", in, in, "--apply", "-o", out},
        {"check", Path("missing.pen"), "--apply", "-o", out},
        {"check", in, "--apply", "-o", Path("no/such/dir/out.pen")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_FALSE(run.err.empty());
        EXPECT_FALSE(Exists(out));
    }
    // The first letter is not the P a pen file starts with, so loading fails and the exit code is
    // kExitError, not kExitFindings.
    WriteTestFile(in, {'X', 'E', 'N', '2', 8, 0, 0, 0});
    EXPECT_EQ(RunCli({"check", in}).exitCode, kExitError);
}

TEST_F(CliCheck, SampleRepairsLeaveOnlyWhatCannotBeRepaired)
{
    const std::string sample = std::string(VELMORA_SOURCE_DIR) + "/res/samples/sample.pen";
    const std::string out = Path("out.pen");
    const CliRun check = RunCli({"check", sample});
    // Line style 3 sets the own width 1 (the user width), line style 13 the user brush (already
    // in effect) in front of its polygon; the rest of the sample is clean.
    EXPECT_EQ(check.exitCode, kExitFindings) << check.err;
    EXPECT_EQ(check.out,
              "Line 3, pass 1:\tOne or more pen width settings are not needed (can be removed)\n"
              "Line 13, pass 1:\tOne or more brush color settings are not needed (can be removed)\n");
    const CliRun apply = RunCli({"check", sample, "--apply", "-o", out});
    ASSERT_EQ(apply.exitCode, kExitOk) << apply.err;
    EXPECT_EQ(apply.out, check.out);
    // With findings the repaired file was written; what a second check finds cannot be repaired.
    ASSERT_EQ(Exists(out), check.exitCode == kExitFindings);
    // When the sample has no findings no output is written, and the sample itself is checked again
    // instead.
    const CliRun again = RunCli({"check", Exists(out) ? out : sample});
    for (const std::string& line : CliLines(again.out)) {
        // The one finding allowed after the repairs is a surplus end marker.
        if (line != LoadString(Ids::IDS_CHECK_NO_ERRORS)) {
            EXPECT_NE(line.find(LoadString(Ids::IDS_CHECK_MANY_END_MARKERS)), std::string::npos) << line;
        }
    }
}

TEST_F(CliCheck, EveryCaseOfTheLibraryThroughTheCli)
{
    // One line style per case; a file cannot hold an empty pass, so that case stays out.
    std::vector<const checkcases::CheckCase*> cases;
    Styles styles;
    for (const checkcases::CheckCase& c : checkcases::kCheckCases) {
        if (c.before.empty())
            continue;
        // Cases and styles grow together, so the line style number the CLI prints is also the
        // index into cases, even after the empty case was left out.
        cases.push_back(&c);
        styles.push_back({CLinePass(c.before.begin(), c.before.end())});
    }
    const std::string in = Path("in.pen");
    const std::string out = Path("out.pen");
    WriteTestFile(in, PenFile(styles));

    const CliRun check = RunCli({"check", in});
    EXPECT_EQ(check.exitCode, kExitFindings) << check.err;
    std::vector<int> linesPerStyle(cases.size());
    for (const std::string& line : CliLines(check.out)) {
        int style = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "Line %d, pass 0:", &style), 1) << line;
        // The number comes from printed text and is used as an index below, so it must be in range
        // first.
        ASSERT_TRUE(style >= 0 && style < static_cast<int>(cases.size())) << line;
        EXPECT_EQ(line.find('\t'), line.find(':') + 1) << line;
        ++linesPerStyle[static_cast<std::size_t>(style)];
    }
    // Each finding bit prints one line: a case with two bits set must give two lines.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(linesPerStyle[i], std::popcount(static_cast<unsigned>(cases[i]->findings))) << cases[i]->what;

    const CliRun apply = RunCli({"check", in, "--apply", "-o", out});
    EXPECT_EQ(apply.exitCode, kExitOk) << apply.err;
    const Styles repaired = Passes(ReadTestFile(out));
    // A line style that loses its only pass stays in the file without passes, so the indices still
    // match the cases.
    ASSERT_EQ(repaired.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i]->what);
        const checkcases::CheckCase& c = *cases[i];
        // The library check leaves CHK_PASS_MUST_GO set and keeps the pass; the check of a whole
        // file then removes it, so the line style is expected to be empty.
        const std::vector<CLinePass> expected =
            (c.left & CHK_PASS_MUST_GO) ? std::vector<CLinePass>{} : std::vector<CLinePass>{CLinePass(c.after.begin(), c.after.end())};
        EXPECT_EQ(repaired[i], expected);
    }
}
