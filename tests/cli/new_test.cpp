/*
 * Runs the new command and compares the file it writes with a fixed byte sequence, then checks the
 * exit code and message for bad arguments and for targets that cannot be written.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"

TEST(CliNew, WritesTheTwentySixByteNewDocument)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/new.pen";
    const CliRun run = RunCli({"new", out});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.err, "");
    // The same bytes stand in the render tests as kNewDocument, so a change to the new document
    // has to be made in both places.
    const std::vector<std::uint8_t> expected = {0x50, 0x45, 0x4E, 0x32, 0x1A, 0x00, 0x03, 0x00, 0x0E,
                                                0x00, 0x11, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00};
    EXPECT_EQ(ReadTestFile(out), expected);
}

TEST(CliNew, RefusesBadUsageAndUnwritablePlaces)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const CliRun noArgs = RunCli({"new"});
    EXPECT_EQ(noArgs.exitCode, kExitError);
    EXPECT_EQ(CliLines(noArgs.err).at(0), "velmora-cli new: expected one OUT file");

    const CliRun missingDir = RunCli({"new", base + "/no/such/dir/new.pen"});
    EXPECT_EQ(missingDir.exitCode, kExitError);
    // A result of 0 from rfind with start 0 means the text begins with this prefix; what follows
    // the colon is left open.
    EXPECT_EQ(missingDir.err.rfind("Cannot write \"" + base + "/no/such/dir/new.pen\": ", 0), 0u);

    // The target is a directory: nothing replaces it.
    const CliRun onDir = RunCli({"new", base});
    EXPECT_EQ(onDir.exitCode, kExitError);
    EXPECT_EQ(onDir.err.rfind("Cannot write \"" + base + "\": ", 0), 0u);
}
