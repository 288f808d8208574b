/*
 * Runs the CLI's describe command on pen files and checks its exit code, its text and its errors.
 * Two tests share an example document that is built in memory, stored in a temporary folder and
 * read back by the CLI; the others use a damaged file, the sample file or bad arguments. The
 * listings are compared as whole lines in order, so a change to the command's wording or spacing
 * has to be made here too. A damaged file gives both a description on standard output and a
 * message on standard error.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"
#include "penfile/pendocument.h"

namespace {

// A file whose line style 2 is the pass Draw 5, Skip 2, Tick Mark 0x22, and whose line style 3
// has an empty pass and a pass with a polygon and a Draw to End.
std::string WriteExample(const QTemporaryDir& dir)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CGestureScope build(doc, "Build");
    *doc.LineStyleAt(2)->at(0) = CLinePass{2, 5, 3, 2, 4, 0x22};
    // The new style follows 0 to 2 and so gets number 3. Clearing it first makes the polygon pass
    // its pass 0, whatever passes it came with.
    CLineStyle* style = doc.NewLineStyle();
    style->clear();
    style->push_back(std::make_unique<CLinePass>(CLinePass{9, 16, 1, 2, 4, 17, 3, 2, 4, 23, 2, 3, 2}));
    const std::string path = dir.filePath(QStringLiteral("example.pen")).toStdString();
    WriteTestFile(path, doc.Store());
    return path;
}

} // namespace

// An object's x is the sum of the lengths before it. In line style 2, Draw 5 and Skip 2 put the
// tick at x 7, the very end of the layer, and the tick adds no length of its own. Its 0x22 reaches
// 2 to each side, printed as top 2 and bottom -2.
TEST(CliDescribe, PrintsEveryPassAsItsLayerSeesIt)
{
    QTemporaryDir dir;
    const std::string path = WriteExample(dir);
    const CliRun run = RunCli({"describe", path});
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(CliLines(run.out), (std::vector<std::string>{
                                     "Line 2, pass 0: len 7, top 4, bottom 4",
                                     "  Draw, x: 0, len: 5",
                                     "  SKIP, Len: 2",
                                     "  Tick Mark, x: 7, top: 2, bottom: -2",
                                     "Line 3, pass 0: len 5, top 4, bottom 4",
                                     "  Draw Tools, x: 0",
                                     "  Polygon Begin, x: 0, top: 2, bottom: -2",
                                     "  Polygon Tick, x: 3, top: 2, bottom: -2",
                                     "  Draw to End, x: 3",
                                     "  SKIP, Len: 2",
                                 }))
        << "line styles 0 and 1 have no passes; a layer's length is the sum of its objects' lengths";
}

TEST(CliDescribe, StyleOptionPicksOneLineStyle)
{
    QTemporaryDir dir;
    const std::string path = WriteExample(dir);
    const CliRun run = RunCli({"describe", path, "--style", "2"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // One header and three objects make four lines, so nothing of line style 3 may follow.
    EXPECT_EQ(CliLines(run.out).size(), 4u);
    EXPECT_EQ(CliLines(run.out).front(), "Line 2, pass 0: len 7, top 4, bottom 4");

    // The example's last line style is 3, so 4 is the first number past the end.
    const CliRun none = RunCli({"describe", path, "--style", "4"});
    EXPECT_EQ(none.exitCode, kExitError);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no line style 4"), std::string::npos);
}

TEST(CliDescribe, DamagedFileIsDescribedAsLoadingLeftIt)
{
    const CliRun run = RunCli({"describe", VELMORA_TEST_DATA "/damaged.pen"});
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, kExitFindings);
    const std::vector<std::string> lines = CliLines(run.out);
    // Line 8 kept a tick followed by bytes that are no pass codes: they stand for nothing.
    const auto line8 = std::find(lines.begin(), lines.end(), "Line 8, pass 0: len 0, top 6, bottom 4");
    // Both assertions must end the test when they fail, because the line after the header is read
    // through the iterator below.
    ASSERT_NE(line8, lines.end());
    ASSERT_NE(line8 + 1, lines.end());
    EXPECT_EQ(*(line8 + 1), "  Tick Mark, x: 0, top: 5, bottom: -3");
    EXPECT_EQ(line8 + 2, lines.end());
    EXPECT_FALSE(run.err.empty());
}

TEST(CliDescribe, UsageAndFileErrors)
{
    // The test writes no a.pen: the usage errors have to come from the arguments alone. A negative
    // number is refused just as a word is. For the missing file the name must appear, whatever the
    // rest of the message says.
    const struct {
        std::vector<std::string> args;
        const char* inError;
    } cases[] = {
        {{"describe"}, "expected one FILE"},
        {{"describe", "a.pen", "b.pen"}, "expected one FILE"},
        {{"describe", "a.pen", "--style", "x"}, "--style wants a line style number"},
        {{"describe", "a.pen", "--style", "-1"}, "--style wants a line style number"},
        {{"describe", "/nonexistent/none.pen"}, "none.pen"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, kExitError) << c.args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.inError), std::string::npos) << run.err;
    }
}

TEST(CliDescribe, SampleFileInWords)
{
    const std::string sample = VELMORA_SOURCE_DIR "/res/samples/sample.pen";
    const CliRun run = RunCli({"describe", sample, "--style", "13"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(CliLines(run.out), (std::vector<std::string>{
                                     "Line 13, pass 0: len 0, top 4, bottom 4",
                                     "  Draw to End, x: 0",
                                     "Line 13, pass 1: len 18, top 4, bottom 4",
                                     "  Draw Tools, x: 0",
                                     "  Polygon Begin, x: 0, top: 3, bottom: -3",
                                     "  Polygon Tick, x: 6, top: 1, bottom: -1",
                                     "  Polygon Tick, x: 12, top: 3, bottom: -3",
                                     "  SKIP, Len: 6",
                                 }));
    // Traced by x: Skip 2, Draw 6 and Skip 2 lead to 10, where the Draw to End stands. It adds no
    // length, so Skip 4 leads on to 14 and the last Draw 6 ends at 20, the length in the header.
    const CliRun ten = RunCli({"describe", sample, "--style", "10"});
    EXPECT_EQ(CliLines(ten.out), (std::vector<std::string>{
                                     "Line 10, pass 0: len 20, top 4, bottom 4",
                                     "  SKIP, Len: 2",
                                     "  Draw, x: 2, len: 6",
                                     "  SKIP, Len: 2",
                                     "  Draw to End, x: 10",
                                     "  SKIP, Len: 4",
                                     "  Draw, x: 14, len: 6",
                                 }))
        << "a Draw to End with its tail length";
}
