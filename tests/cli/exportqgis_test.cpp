/*
 * Runs the CLI's export-qgis command on small pen files given as bytes and checks the XML it
 * writes, the report of one line for each exported style, and the exit code. The fixture gives
 * each test its own folder, where the input is written and the output is read back as text. The
 * XML is searched for pieces of text and not parsed, so the checks depend on the exact order and
 * quoting of its attributes. An approximate style or a damaged file still gives an export, but
 * with the exit code for findings; errors must leave no output.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Line styles 0 and 1 empty, 2 a solid line.
const Bytes kNewDocument = {'P', 'E', 'N', '2', 26, 0, 3, 0, 14, 0, 17, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0};
// Line style 0 the solid line; line style 1 ticks right after a Draw (approximate at the line's end).
const Bytes kOneApproximate = {'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 18, 0, 1, 0, 0, 2, 1, 0,
                               1, 0, 0, 7, 2, 8, 4, 0x33, 3, 4, 0};
// Line style 0 dashes; line style 1 points past the end of the file.
const Bytes kDamaged = {'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 99, 0, 1, 0, 0, 5, 2, 5, 3, 5, 0};

class CliExportQgis : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    // The default name matters: without a prefix option the symbols are called roads_0, roads_1
    // and so on after it, and the tag in the XML is the full file name.
    std::string Input(const Bytes& bytes, const char* name = "roads.pen") const
    {
        const std::string path = Path(name);
        WriteTestFile(path, bytes);
        return path;
    }
    static std::string Text(const std::string& path)
    {
        const Bytes b = ReadTestFile(path);
        return std::string(b.begin(), b.end());
    }
    // Counts matches of plain text. The search goes on one character after the start of the last
    // match, so overlapping matches count too: "aa" is found twice in "aaa".
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    QTemporaryDir m_dir;
};

TEST_F(CliExportQgis, WritesEverySymbolAndReportsEachStyle)
{
    const std::string in = Input(kNewDocument);
    const CliRun run = RunCli({"export-qgis", in, "-o", Path("style.xml")});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(CliLines(run.out), (std::vector<std::string>{"roads_0 (line style 0): exact", "roads_1 (line style 1): exact",
                                                           "roads_2 (line style 2): exact"}));
    const std::string xml = Text(Path("style.xml"));
    // Line styles without passes get a symbol as well, so the count equals the number of table
    // entries.
    EXPECT_EQ(Count(xml, "<symbol type=\"line\""), 3);
    EXPECT_NE(xml.find("name=\"roads_2\""), std::string::npos);
    EXPECT_NE(xml.find("tags=\"roads.pen\""), std::string::npos);
}

// The prefix is put before the number as it stands, so "rail " gives "rail 1" with no underscore.
// Draw 8 and Skip 4 of line style 1 must come out as 2.11667 and 1.05833, which is 8 and 4 times
// 25.4/96 millimetres.
TEST_F(CliExportQgis, OptionsPickTheStyleNamesUnitsAndVersion)
{
    const std::string in = Input(kOneApproximate);
    CliRun run = RunCli({"export-qgis", in, "-o", Path("one.xml"), "--style", "1", "--prefix", "rail ", "--units", "mm",
                         "--qgis-version", "3.20"});
    EXPECT_EQ(run.exitCode, kExitFindings) << run.err;
    ASSERT_EQ(CliLines(run.out).size(), 1u);
    // Searching backwards from position 0 can match only at the start of the line, so the reason
    // after "pass 1: " may be reworded freely.
    EXPECT_EQ(CliLines(run.out)[0].rfind("rail 1 (line style 1): approximate: pass 1: ", 0), 0u) << run.out;
    const std::string xml = Text(Path("one.xml"));
    EXPECT_EQ(Count(xml, "name=\"rail 1\""), 1);
    EXPECT_EQ(Count(xml, "name=\"rail 0\""), 0);
    // Lengths in millimetres, QGIS's own unit, which the file need not name.
    EXPECT_NE(xml.find("v=\"2.11667;1.05833\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("v=\"Pixel\""), std::string::npos);

    // The same file now ends with success: the exit code follows the exported style, not the
    // approximate one left out.
    run = RunCli({"export-qgis", in, "-o", Path("zero.xml"), "--style", "0"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
}

TEST_F(CliExportQgis, ErrorsWriteNothing)
{
    const std::string in = Input(kNewDocument);
    const std::string out = Path("style.xml");
    // The input has line styles 0 to 2, so 3 is the first number that does not exist. In the last
    // case the output is the input itself, which is why the input is compared with its bytes after
    // the loop.
    const std::vector<std::vector<std::string>> bad = {
        {"export-qgis", in},
        {"export-qgis", in, "-o", out, "--style", "3"},
        {"export-qgis", in, "-o", out, "--units", "inch"},
        {"export-qgis", in, "-o", out, "--qgis-version", "3.16"},
        {"export-qgis", Path("missing.pen"), "-o", out},
        {"export-qgis", in, "-o", Path("no/such/dir/style.xml")},
        {"export-qgis", in, "-o", in},
    };
    for (const auto& args : bad) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, kExitError) << args.back();
        EXPECT_FALSE(run.err.empty()) << args.back();
    }
    EXPECT_TRUE(ReadTestFile(out).empty()) << "nothing written";
    EXPECT_EQ(ReadTestFile(in), kNewDocument) << "the pen file is never replaced by its export";
}

// The table entry 99 appears in the message in hexadecimal, as 63. The line style it belongs to is
// still reported and still gets its symbol, so the numbers of the styles do not shift.
TEST_F(CliExportQgis, DamagedFileIsExportedAsLoadedWithItsMessage)
{
    const CliRun run = RunCli({"export-qgis", Input(kDamaged), "-o", Path("style.xml")});
    EXPECT_EQ(run.exitCode, kExitFindings);
    EXPECT_EQ(CliLines(run.err), std::vector<std::string>{"Pen 1 has wrong offset: 63"});
    EXPECT_EQ(CliLines(run.out).size(), 2u);
    EXPECT_EQ(Count(Text(Path("style.xml")), "<symbol type=\"line\""), 2);
}

// Table entries that all point at one record: the export compiles the record once, and stays
// within memory a fraction of what writing every copy in full took.
TEST_F(CliExportQgis, SharedRecordsExportWithinBoundedMemory)
{
    // Builds a file of an 8-byte head, a table of 16-bit offsets with the low byte first, and one
    // record. The offset may also lie inside the table: 0x100 is 8 + 2 * 124, the low byte of
    // entry 124, which is itself 0 and so reads as a count of no passes.
    const auto shared = [](std::uint16_t entries, std::uint16_t at, const Bytes& record) {
        Bytes file = {'P', 'E', 'N', '2', 0, 0, static_cast<std::uint8_t>(entries & 0xFF),
                      static_cast<std::uint8_t>(entries >> 8)};
        for (int i = 0; i < entries; ++i)
            file.insert(file.end(), {static_cast<std::uint8_t>(at & 0xFF), static_cast<std::uint8_t>(at >> 8)});
        file.insert(file.end(), record.begin(), record.end());
        return file;
    };
    // Each step of the loop adds two ticks of two bytes, so 63 steps give 126 ticks in 252 bytes.
    // The 253 here is one more than that and has to change along with the loop.
    Bytes angles = {1, 0, 0, 253};
    for (int i = 0; i < 63; ++i)
        angles.insert(angles.end(), {0x0D, 0xFF, 0x0E, 0xFF});
    angles.push_back(0);
    // 500 entries of 126 angle ticks in one place: 1,265 bytes.
    const Bytes ticks = shared(500, 8 + 2 * 500, angles);
    ASSERT_EQ(ticks.size(), 1265u);
    // 65,534 entries whose offsets all point into the table, at a record of no passes.
    const Bytes empty = shared(65534, 0x100, {});
    // The cases refer to the files above without copying them. The limits allow about 8 KB of XML
    // for each of the 500 symbols and 1 KB for each of the 65,534.
    const struct {
        const char* what;
        const Bytes& file;
        std::size_t maxXml;
    } cases[] = {{"500 shares of angle ticks", ticks, 4u << 20}, {"65534 shares of nothing", empty, 64u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = Input(c.file);
        const std::string out = Path("shared.xml");
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves terabytes of address space for itself: no limit there.
        const CliRun run = RunCli({"export-qgis", in, "-o", out}, 120000);
#else
        // The shell limits its own address space to 400,000 KB and then becomes the CLI through
        // exec, so the limit carries over and the exit code is the CLI's own.
        const CliRun run = RunCli({"export-qgis", in, "-o", out}, 60000,
                                  {"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\" \"$@\""});
#endif
        ASSERT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        const std::string xml = Text(out);
        EXPECT_LE(xml.size(), c.maxXml);
        // Sharing a record must not lose symbols: each table entry needs its own. The file size
        // tells the cases apart, 1,265 bytes against more than 131,000.
        EXPECT_EQ(static_cast<std::size_t>(Count(xml, "<symbol type=\"line\" name=\"roads_")),
                  c.file.size() > 2000 ? 65534u : 500u);
    }
}

} // namespace
