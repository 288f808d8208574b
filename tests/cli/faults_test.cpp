// The CLI against a full disk, inputs that never end, outputs that are not files and crafted
// files that ask for more than they hold.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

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

// The text form is read as pen files are: regular files only, looked at without blocking,
// never more than a pen file's text can be. Standard input is bounded the same way.
TEST(CliFaults, AsmReadsOnlyBoundedRegularText)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::string fifo = d + "/t.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = d + "/sparse.txt";
    WriteTestFile(sparse, {});
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(10) << 30), 0);
    const std::string tooLarge = "larger than 8388608 bytes, too large for a text form";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"/dev/urandom", "not a regular file"},
        {d, "Is a directory"},
        {sparse, tooLarge},
    };
    for (const auto& [input, reason] : cases) {
        SCOPED_TRACE(input);
        const CliRun run = RunCliWithMemoryLimit(kMemoryLimitKb, {"asm", input, "-o", d + "/o.pen"}, 10000);
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "velmora-cli asm: cannot read \"" + input + "\": " + reason + "\n");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(d + "/o.pen")));
    }
    // Standard input: the same limit, and what is within it is read.
    const std::string big = d + "/big.txt";
    WriteTestFile(big, std::vector<std::uint8_t>((8 << 20) + 1, ' '));
    const std::vector<std::string> fromStdin = {"/bin/sh", "-c", "exec \"$0\" asm - -o " + d + "/o.pen < " + big};
    const CliRun run = RunCli({}, 10000, fromStdin);
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "velmora-cli asm: cannot read standard input: " + tooLarge + "\n");
    ::truncate(big.c_str(), 8 << 20);
    const CliRun fits = RunCli({}, 10000, fromStdin);
    // Blanks only: a pen file without line styles.
    EXPECT_EQ(fits.exitCode, 0) << fits.err;
    EXPECT_EQ(ReadTestFile(d + "/o.pen").size(), 8u);
}

// No command may write over one of its inputs, by whatever name the output reaches it.
TEST(CliFaults, OutputsThatAreAnInputAreRefused)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::vector<std::uint8_t> pen = ReadTestFile(kSample);
    const std::string text = "style 0\n  pass\n    draw 5\n";
    WriteTestFile(d + "/src.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    WriteTestFile(d + "/w.pen", pen);
    WriteTestFile(d + "/pen.png", pen);   // a pen file under a picture's name
    const std::string path = "10,10\n90,10\n";
    WriteTestFile(d + "/path.png", std::vector<std::uint8_t>(path.begin(), path.end()));
    ASSERT_EQ(::symlink("src.txt", (d + "/link.txt").c_str()), 0);
    ASSERT_EQ(::link((d + "/w.pen").c_str(), (d + "/hard.xml").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string output;
        std::string input;   // the file that must stay as it was
    };
    std::vector<Case> cases = {
        {{"asm", d + "/src.txt", "-o", d + "/src.txt"}, d + "/src.txt", d + "/src.txt"},
        {{"asm", d + "/src.txt", "-o", d + "/link.txt"}, d + "/link.txt", d + "/src.txt"},
        {{"render", d + "/pen.png", d + "/pen.png"}, d + "/pen.png", d + "/pen.png"},
        {{"render", d + "/w.pen", d + "/path.png", "--style", "2", "--path", d + "/path.png"}, d + "/path.png",
         d + "/path.png"},
        {{"export-qgis", d + "/w.pen", "-o", d + "/w.pen"}, d + "/w.pen", d + "/w.pen"},
        {{"export-qgis", d + "/w.pen", "-o", d + "/hard.xml"}, d + "/hard.xml", d + "/w.pen"},
        {{"render-map", d + "/map.gpkg", "--pens", d + "/pen.png", "-o", d + "/pen.png"}, d + "/pen.png", d + "/pen.png"},
    };
    // The same folder under a second name, where this user may mount.
    const std::string alias = d + "/alias";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(alias)));
    struct Unmount {
        std::string path;
        bool mounted = false;
        ~Unmount()
        {
            if (mounted)
                ::umount2(path.c_str(), MNT_DETACH);
        }
    } unmount{alias};
    unmount.mounted = ::mount(d.c_str(), alias.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (unmount.mounted)
        cases.push_back({{"export-qgis", d + "/w.pen", "-o", alias + "/w.pen"}, alias + "/w.pen", d + "/w.pen"});
    else
        std::fprintf(stderr, "no bind mount here (%s): that case is left out\n", std::strerror(errno));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.output);
        const std::vector<std::uint8_t> before = ReadTestFile(c.input);
        const CliRun run = RunCli(c.args, 10000);
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, "velmora-cli " + c.args.front() + ": the output \"" + c.output
                                          + "\" is the same file as the input \""))
            << run.err;
        EXPECT_EQ(ReadTestFile(c.input), before);
    }
    // Saving a pen file over itself is what save is for.
    EXPECT_EQ(RunCli({"save", d + "/w.pen", d + "/w.pen"}).exitCode, 0);
}

} // namespace
