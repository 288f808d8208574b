// The CLI against a full disk, inputs that never end, outputs that are not files and crafted
// files that ask for more than they hold.
#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/cli_runner.h"
#include "penfile/pendocument.h"
#include "support/craftedfiles.h"
#include "support/randomsteps.h"

namespace {

const std::string kSample = VELMORA_SOURCE_DIR "/res/samples/sample.pen";

// A pen file of about size bytes, as the editor writes it.
std::vector<std::uint8_t> PenFileOfSize(std::size_t size)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CGestureScope build(doc, "Build");
    while (doc.Store().size() + 256 < size) {
        CLineStyle* style = doc.NewLineStyle();
        (*style)[0]->assign(250, 1);
    }
    return doc.Store();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The CLI's libraries take about half of this; the file may add only a little. The sanitizer's
// shadow memory does not fit an address-space limit: there only time and answer count.
constexpr long kMemoryLimitKb = kUnderSanitizers ? 0 : 160 * 1024;

// Runs the CLI with its address space limited (kilobytes, 0 for none), through the shell's ulimit.
CliRun RunCliWithMemoryLimit(long limitKb, const std::vector<std::string>& args, int timeoutMs)
{
    if (limitKb == 0)
        return RunCli(args, timeoutMs);
    return RunCli(args, timeoutMs, {"/bin/sh", "-c", "ulimit -v " + std::to_string(limitKb) + " && exec \"$0\" \"$@\""});
}

TEST(CliFaults, InputsThatAreNotFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(input);
        const auto start = std::chrono::steady_clock::now();
        const CliRun run = RunCli({"info", input}, 10000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "Cannot read \"" + input + "\": not a regular file\n");
    }
}

TEST(CliFaults, OutputsThatAreNotFilesAreLeftAlone)
{
    QTemporaryDir dir;
    std::vector<std::pair<std::string, mode_t>> outputs;
    for (const char* name : {"fifo.pen", "fifo.png"}) {
        const std::string fifo = dir.filePath(QString::fromLatin1(name)).toStdString();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        outputs.emplace_back(fifo, S_IFIFO);
    }
    // Character devices of our own (the null device's numbers) where we may make them.
    for (const char* name : {"mynull.pen", "mynull.png"}) {
        const std::string device = dir.filePath(QString::fromLatin1(name)).toStdString();
        if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
            outputs.emplace_back(device, S_IFCHR);
    }
    for (const auto& [output, type] : outputs) {
        SCOPED_TRACE(output);
        const char* command = output.ends_with(".png") ? "render" : "save";
        const CliRun run = RunCli({command, kSample, output}, 10000);
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "Cannot write \"" + output + "\": not a regular file\n");
        struct stat st {};
        ASSERT_EQ(::lstat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type);
    }
}

// A real full disk: a small tmpfs, filled but for a little. Needs root to mount.
TEST(CliFaults, AFullDiskLeavesTheOldFileAndExitsTwo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    QTemporaryDir dir;
    const std::string mount = dir.filePath(QStringLiteral("full")).toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mount)));
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mount};

    const std::vector<std::uint8_t> old = PenFileOfSize(26);
    const std::string oldPath = mount + "/old.pen";
    const std::string filler = mount + "/filler";
    int refused = 0;
    for (const std::size_t size : {300u, 3000u, 6000u, 9000u, 14000u, 30000u}) {
        const std::string input = dir.filePath(QStringLiteral("in.pen")).toStdString();
        WriteTestFile(input, PenFileOfSize(size));
        for (const std::size_t free : {0u, 4096u, 8192u}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", free " + std::to_string(free));
            ::unlink(filler.c_str());
            WriteTestFile(oldPath, old);
            // Fill the disk, then give back the free pages asked for.
            WriteTestFile(filler, std::vector<std::uint8_t>(16 * 1024, 0xAA));
            struct stat st {};
            ASSERT_EQ(::stat(filler.c_str(), &st), 0);
            const off_t keep = st.st_size > static_cast<off_t>(free) ? st.st_size - static_cast<off_t>(free) : 0;
            ASSERT_EQ(::truncate(filler.c_str(), keep), 0);

            const CliRun run = RunCli({"save", input, oldPath}, 20000);
            ASSERT_FALSE(run.crashed);
            if (run.exitCode == 0) {
                EXPECT_EQ(ReadTestFile(oldPath), ReadTestFile(input));
            } else {
                ++refused;
                EXPECT_EQ(run.exitCode, 2);
                EXPECT_EQ(run.err, "Cannot write \"" + oldPath + "\": No space left on device\n");
                EXPECT_EQ(ReadTestFile(oldPath), old);
            }
            const CliRun render = RunCli({"render", input, mount + "/out.png"}, 20000);
            ASSERT_FALSE(render.crashed);
            if (render.exitCode == 0) {
                EXPECT_FALSE(ReadTestFile(mount + "/out.png").empty());
            } else {
                EXPECT_EQ(render.exitCode, 2);
                EXPECT_TRUE(Contains(render.err, "No space left on device")) << render.err;
                EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(mount + "/out.png")));
            }
            ::unlink((mount + "/out.png").c_str());
            // Nothing half-written is left beside the files.
            EXPECT_EQ(QDir(QString::fromStdString(mount)).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{QStringLiteral("filler"), QStringLiteral("old.pen")}));
        }
    }
    // The table must have reached the full disk, or it showed nothing.
    EXPECT_GT(refused, 3);
}

TEST(CliFaults, CraftedFilesStayWithinBoundedMemoryAndTime)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        crafted::Bytes file;
        int exitCode;
        const char* reason;
    };
    const Case cases[] = {
        {"shared full record", crafted::SharedFullRecord(), 2, "share records so often"},
        {"shared empty passes", crafted::SharedEmptyPasses(), 2, "share records so often"},
        {"32-bit count", crafted::Count32(1000000, 1000000), 2, "more than a pen file can be"},
        // The most that still loads: every line style the format allows, or all the pass bytes.
        {"65534 line styles", crafted::Count32(65534, 65534), 0, ""},
        {"257 shares of 255 passes", crafted::SharedRecord(257, 255, 0), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath(QStringLiteral("crafted.pen")).toStdString();
        WriteTestFile(path, c.file);
        const auto start = std::chrono::steady_clock::now();
        const CliRun run = RunCliWithMemoryLimit(kMemoryLimitKb, {"info", path}, 20000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        ASSERT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
    }
}

} // namespace
