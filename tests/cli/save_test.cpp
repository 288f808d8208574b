/*
 * Runs the save command on pen files given as bytes and compares the result byte for byte. The
 * first test covers what saving normalises and that a second save changes nothing more; the others
 * cover failures that must keep an existing output, saving a file over itself, and content too
 * large for the format.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One input with the exit code and the exact output expected for it.
struct SaveCase {
    const char* name;
    Bytes in;
    int exitCode;
    Bytes out;
};

} // namespace

TEST(CliSave, WritesWhatTheEditorsSaveWrites)
{
    // In every output the two bytes after the signature hold the real file length, low byte first.
    // In the shared-record case the two table entries both say 12; written apart, the six-byte
    // records start at 12 and 18 and end at 24, which is the length stored.
    const std::vector<SaveCase> cases = {
        {"PENS becomes PEN2, the file-length field is recomputed",
         {'P', 'E', 'N', 'S', 0x99, 0x99, 1, 0, 10, 0, 1, 0, 0, 2, 1, 0},
         kExitOk,
         {'P', 'E', 'N', '2', 16, 0, 1, 0, 10, 0, 1, 0, 0, 2, 1, 0}},
        {"empty pass records vanish, extent and flags are recomputed",
         {'P', 'E', 'N', '2', 0, 0, 1, 0, 10, 0, 3, 7, 7, 1, 0, 3, 4, 0x35, 0, 1, 0},
         kExitOk,
         {'P', 'E', 'N', '2', 17, 0, 1, 0, 10, 0, 1, 10, 1, 3, 4, 0x35, 0}},
        {"a shared record is written twice, records back to back",
         {'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 12, 0, 1, 0, 0, 2, 1, 0},
         kExitOk,
         {'P', 'E', 'N', '2', 24, 0, 2, 0, 12, 0, 18, 0, 1, 0, 0, 2, 1, 0, 1, 0, 0, 2, 1, 0}},
        {"a damaged line style is saved as loading left it",
         {'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 99, 0, 1, 0, 0, 4, 2, 5, 25, 0},
         kExitFindings,
         {'P', 'E', 'N', '2', 22, 0, 2, 0, 12, 0, 19, 0, 1, 0, 0, 3, 2, 5, 0, 0, 0, 0}},
        {"an empty file saves as a file without line styles", {}, kExitOk, {'P', 'E', 'N', '2', 8, 0, 0, 0}},
    };
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestFile(in, c.in);
        const CliRun run = RunCli({"save", in, out});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(ReadTestFile(out), c.out);
        // What was saved saves again to the same bytes.
        const CliRun again = RunCli({"save", out, in});
        EXPECT_EQ(again.exitCode, kExitOk);
        EXPECT_EQ(ReadTestFile(in), c.out);
    }
}

TEST(CliSave, UnreadableInputLeavesTheOutputUntouched)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const Bytes previous = {'k', 'e', 'e', 'p'};
    WriteTestFile(base + "/out.pen", previous);
    WriteTestFile(base + "/bad.pen", {'X', 'E', 'N', '2', 8, 0, 0, 0});

    const CliRun bad = RunCli({"save", base + "/bad.pen", base + "/out.pen"});
    EXPECT_EQ(bad.exitCode, kExitError);
    EXPECT_EQ(bad.err, "Unexpected file format.\n");
    const CliRun missing = RunCli({"save", base + "/missing.pen", base + "/out.pen"});
    EXPECT_EQ(missing.exitCode, kExitError);
    const CliRun usage = RunCli({"save", base + "/bad.pen"});
    EXPECT_EQ(usage.exitCode, kExitError);
    EXPECT_EQ(CliLines(usage.err).at(0), "velmora-cli save: expected IN and OUT");
    // One comparison at the end covers all the runs above, since none of them may have changed the
    // file.
    EXPECT_EQ(ReadTestFile(base + "/out.pen"), previous);
}

// Input and output are one file, so the content must have been read completely before the output
// replaces it.
TEST(CliSave, SavesOverItsOwnInput)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/same.pen";
    WriteTestFile(path, {'P', 'E', 'N', 'S', 0, 0, 1, 0, 10, 0, 0, 0, 0});
    const CliRun run = RunCli({"save", path, path});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(ReadTestFile(path), (Bytes{'P', 'E', 'N', '2', 13, 0, 1, 0, 10, 0, 0, 0, 0}));
}

TEST(CliSave, RefusesWhatAPenFileCannotHold)
{
    // 400 table entries share one record of a 254-byte pass: it loads, but written out the
    // copies need far more than 65535 bytes.
    const int count = 400;
    // 16-bit numbers are stored low byte first: 400 becomes 144, 1.
    Bytes file = {'P', 'E', 'N', '2', 0, 0, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
    // The shared record starts right after the table, at 8 + 2 * 400 = 808.
    const int record = 8 + 2 * count;
    for (int i = 0; i < count; ++i)
        file.insert(file.end(), {static_cast<std::uint8_t>(record & 0xFF), static_cast<std::uint8_t>(record >> 8)});
    file.insert(file.end(), {1, 0, 0, 255});
    // Here 254 is the number of bytes inserted and 1 their value. With the four bytes before and
    // the one after, the record has 259 bytes.
    file.insert(file.end(), 254, 1);
    file.push_back(0);

    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in.pen";
    const std::string out = dir.path().toStdString() + "/out.pen";
    WriteTestFile(in, file);
    const Bytes previous = {'o', 'l', 'd'};
    WriteTestFile(out, previous);
    const CliRun run = RunCli({"save", in, out});
    EXPECT_EQ(run.exitCode, kExitError);
    // 808 + 400 * 259 = 104408. Styles 0 to 248 end at 808 + 249 * 259 = 65299, which still fits;
    // style 249 would end at 65558.
    EXPECT_EQ(run.err, "Cannot save \"" + out + "\": The file would be 104408 bytes long; a pen file holds at most "
                       "65535 bytes (line style 249 is the first that does not fit).\n");
    EXPECT_EQ(ReadTestFile(out), previous);
}
