/*
 * Checks the pen file format in both directions, first on bytes in memory and then on files on
 * disk. LoadBytes turns one load into plain data: the passes, the messages, the magic and whether
 * it threw. The cases separate two kinds of trouble: a broken header throws and sends no message,
 * while a damaged line style is reported by message and the rest still loads. Saving is held to
 * exact bytes and to the size limits, which CheckLimits puts into words and WritePenFile refuses
 * to exceed.
 */
#include <gtest/gtest.h>

#include "contents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "platform/archive.h"
#include "platform/messages.h"

namespace {

const Bytes kNewDocument = {0x50, 0x45, 0x4E, 0x32, 0x1A, 0x00, 0x03, 0x00, 0x0E, 0x00, 0x11, 0x00, 0x14,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00};

// An unreadable file comes back as no bytes, just like an empty one, so a size check is what tells
// a missing fixture from a failing load.
Bytes ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    QFile file(QString::fromStdString(path));
    // ASSERT leaves only this helper, not the calling test, which goes on without the file. The
    // QFile destructor closes the file, so the bytes can be read back on return.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Loads bytes with messages captured.
struct Loaded {
    std::vector<std::vector<Bytes>> styles;
    std::vector<std::string> messages;
    bool threw = false;
    std::string magic;
};

// Catches only CArchiveException; any other exception fails the test. The contents are read after
// a throw too, and show what the failed load left.
Loaded LoadBytes(const Bytes& file)
{
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    Loaded loaded;
    try {
        doc.Load(file);
    } catch (const CArchiveException&) {
        loaded.threw = true;
    }
    loaded.styles = ContentsOf(doc);
    loaded.messages = sink.messages;
    loaded.magic = doc.FileMagic();
    return loaded;
}

} // namespace

TEST(PenFile, NewAndEmptyDocumentsWriteTheKnownBytes)
{
    CPenDocument doc;
    EXPECT_EQ(doc.Store(), (Bytes{0x50, 0x45, 0x4E, 0x32, 0x08, 0x00, 0x00, 0x00}));
    doc.InitNewDocument();
    EXPECT_EQ(doc.Store(), kNewDocument);
}

TEST(PenFile, HeaderForms)
{
    struct Case {
        const char* name;
        Bytes file;
        bool throws;
        std::size_t styles;
        const char* magic;
    };
    // After the magic come a 16-bit length, a 16-bit count and one 16-bit offset for each line
    // style, low byte first. A count of 0xFFFF means that a 32-bit count follows. With a 32-bit
    // count of 2 the header takes 12 bytes and the offsets 4, so both entries point at 16, where
    // one record serves them both.
    const std::vector<Case> cases = {
        {"empty file: no line styles, no message", {}, false, 0, ""},
        {"PEN2 without line styles", {'P', 'E', 'N', '2', 8, 0, 0, 0}, false, 0, "PEN2"},
        {"PENS reads like PEN2", {'P', 'E', 'N', 'S', 8, 0, 0, 0}, false, 0, "PENS"},
        {"wrong file length is ignored", {'P', 'E', 'N', '2', 0xEE, 0xEE, 1, 0, 10, 0, 0, 0, 0}, false, 1, "PEN2"},
        {"32-bit count", {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF, 2, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0}, false, 2, "PEN2"},
        {"32-bit count of zero", {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, false, 0, "PEN2"},
        {"wrong magic", {'P', 'E', 'N', '3', 8, 0, 0, 0}, true, 0, ""},
        {"lowercase magic", {'p', 'e', 'n', '2', 8, 0, 0, 0}, true, 0, ""},
        {"shorter than the magic", {'P', 'E', 'N'}, true, 0, ""},
        {"magic only", {'P', 'E', 'N', '2'}, true, 0, ""},
        {"no count", {'P', 'E', 'N', '2', 8, 0}, true, 0, ""},
        {"half a count", {'P', 'E', 'N', '2', 8, 0, 3}, true, 0, ""},
        {"offset table cut short", {'P', 'E', 'N', '2', 8, 0, 2, 0, 12, 0}, true, 0, ""},
        {"32-bit count cut short", {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF, 1, 0}, true, 0, ""},
        {"huge 32-bit count", {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadBytes(c.file);
        EXPECT_EQ(loaded.threw, c.throws);
        if (!c.throws) {
            EXPECT_EQ(loaded.styles.size(), c.styles);
            EXPECT_EQ(loaded.magic, c.magic);
        }
        EXPECT_TRUE(loaded.messages.empty());
    }
}

TEST(PenFile, DamagedFixtureKeepsWhatEachLineStyleReadAndReportsIt)
{
    const Bytes file = ReadBytes(VELMORA_TEST_DATA "/damaged.pen");
    // Also stops the test when the fixture could not be read. The size explains the first message
    // below: offset 5c is 92, the first byte past the end.
    ASSERT_EQ(file.size(), 92u);
    const Loaded loaded = LoadBytes(file);
    ASSERT_FALSE(loaded.threw);
    // One row for each line style and one inner list for each pass: {} has no passes, {{}} has one
    // empty pass.
    const std::vector<std::vector<Bytes>> expected = {
        {{2, 5, 3, 5}},          // intact
        {},                      // wrong offset
        {{}},                    // L = 0
        {{2, 5}},                // cut before code 25
        {{}},                    // bad terminator
        {{1, 16, 3, 4, 2}},      // cut back to the group head
        {{2, 5, 3, 5}},          // shares the record of line style 0
        {{1}, {}},               // the first pass read, the failing one empty
        {{4, 0x35, 0, 0, 0}},    // file ended inside the codes
    };
    EXPECT_EQ(loaded.styles, expected);
    EXPECT_EQ(loaded.messages, (std::vector<std::string>{
                                   "Pen 1 has wrong offset: 5c",
                                   "Pen 2 (offset 23) has error(s)",
                                   "Pen 3 (offset 27) has error(s)",
                                   "Pen 4 (offset 30) has error(s)",
                                   "Pen 5 (offset 37) has error(s)",
                                   "Pen 7 (offset 4d) has error(s)",
                                   "Pen 8 (offset 56) has error(s)",
                               }));
}

TEST(PenFile, OffsetAtTheFileEndIsAWrongOffset)
{
    // 26 bytes; line style 3 points at byte 26, line style 1 shares the record of 0, one stray byte.
    const Bytes file = {'P', 'E', 'N', '2', 26, 0, 4, 0, 16, 0, 16, 0, 19, 0, 26, 0,
                        0, 0, 0, 1, 0, 0, 2, 1, 0, 0xAB};
    ASSERT_EQ(file.size(), 26u);
    const Loaded loaded = LoadBytes(file);
    // Line styles 0 and 1 have a record with no passes, which is valid and silent, unlike entry 3,
    // whose offset 26 (1a) equals the file size. The stray byte at 25 belongs to no record and is
    // ignored.
    EXPECT_EQ(loaded.styles, (std::vector<std::vector<Bytes>>{{}, {}, {{1}}, {}}));
    EXPECT_EQ(loaded.messages, (std::vector<std::string>{"Pen 3 has wrong offset: 1a"}));
}

TEST(PenFile, SharedRecordsLoadAsIndependentCopies)
{
    CPenDocument doc;
    // Both offsets are 12, the first byte after the header and two entries. The record there holds
    // one pass: 3 counts the codes 2 and 5 and the closing 0.
    doc.Load(Bytes{'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 12, 0, 1, 0, 0, 3, 2, 5, 0});
    ASSERT_EQ(doc.LineStyleCount(), 2);
    (*(*doc.LineStyleAt(0))[0])[1] = 9;
    EXPECT_EQ(*(*doc.LineStyleAt(1))[0], (CLinePass{2, 5}));
}

TEST(PenFile, SavingIsDeterministic)
{
    // A file the program wrote saves to the same bytes.
    const Bytes sample = ReadBytes(VELMORA_SOURCE_DIR "/res/samples/sample.pen");
    ASSERT_FALSE(sample.empty());
    CPenDocument doc;
    doc.Load(sample);
    EXPECT_EQ(doc.Store(), sample);

    // A file from elsewhere is normalised once: PEN2, true length, records back to back in
    // table order, empty passes gone, extent and flags recomputed.
    const Bytes foreign = {'P', 'E', 'N', 'S', 0, 0, 2, 0, 20, 0, 12, 0, 2, 9, 9, 1, 0, 2, 1, 0, 0, 0, 0};
    doc.Load(foreign);
    // The 23 bytes become 21, because the empty pass (length 1 and its closing 0) goes. The record
    // of line style 0, stored last at 20, moves to 12, and line style 1 follows 3 bytes later at
    // 15.
    const Bytes once = doc.Store();
    EXPECT_EQ(once, (Bytes{'P', 'E', 'N', '2', 21, 0, 2, 0, 12, 0, 15, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0}));
    doc.Load(once);
    EXPECT_EQ(doc.Store(), once);
}

TEST(PenFile, DamagedLineStylesAreSavedAsLoadingLeftThem)
{
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    doc.Load(ReadBytes(VELMORA_TEST_DATA "/damaged.pen"));
    const auto loaded = ContentsOf(doc);
    const Bytes saved = doc.Store();
    EXPECT_EQ(saved[4] | (saved[5] << 8), static_cast<int>(saved.size()));
    // Reading the saved file gives the same line styles, except that empty passes are gone and
    // the damage left in a pass (a group head without ticks, zero padding) is cut again.
    sink.messages.clear();
    doc.Load(saved);
    const std::vector<std::vector<Bytes>> expected = {
        {{2, 5, 3, 5}}, {}, {}, {{2, 5}}, {}, {{1}}, {{2, 5, 3, 5}}, {{1}}, {{4, 0x35}},
    };
    EXPECT_EQ(ContentsOf(doc), expected);
    // Only 5 and 8 come back damaged: {1, 16, 3, 4, 2} is cut to {1}, and the zeros behind 4, 0x35
    // go. Offset 33 is 51: 26 bytes of header and table, then records of 9, 3, 3, 7 and 3 bytes.
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"Pen 5 (offset 33) has error(s)", "Pen 8 (offset 4c) has error(s)"}));
}

namespace {

CLinePass Filled(std::size_t size) { return CLinePass(size, PassCode::Loop); }

// Two line styles that together make a file of exactly 65535 bytes, plus extra bytes.
void FillToLimit(CPenDocument& doc, std::size_t extra)
{
    doc.ReplaceLineStyles({});
    CGestureScope build(doc, "Build");
    auto big = std::make_unique<CLineStyle>();
    // Each pass costs 256 bytes: a length byte, 254 codes and a closing 0. With 3 bytes at the
    // head of the record that is 65283, the header and table add 12, and the second line style
    // adds 3 + 1 + 235 + 1 = 240, which makes 65535.
    for (int i = 0; i < 255; ++i)
        big->AddPass(Filled(254));
    big->AddPass();   // empty passes do not count
    doc.AddLineStyle(std::move(big));
    auto rest = std::make_unique<CLineStyle>();
    rest->AddPass(Filled(235 + extra));
    doc.AddLineStyle(std::move(rest));
}

} // namespace

TEST(PenFile, LimitsAreCheckedAtTheirBoundaries)
{
    CPenDocument doc;
    FillToLimit(doc, 0);
    EXPECT_EQ(doc.CheckLimits(), std::nullopt);
    const Bytes full = doc.Store();
    EXPECT_EQ(full.size(), 65535u);
    CPenDocument reread;
    reread.Load(full);
    EXPECT_EQ(ContentsOf(reread).size(), 2u);
    EXPECT_EQ(reread.LineStyleAt(0)->size(), 255u);
    EXPECT_EQ(reread.Store(), full);

    FillToLimit(doc, 1);
    EXPECT_EQ(doc.CheckLimits(), "The file would be 65536 bytes long; a pen file holds at most 65535 bytes "
                                 "(line style 1 is the first that does not fit).");
    FillToLimit(doc, 20);
    // The last pass has 235 + 20 = 255 bytes. The file is too long as well, at 65555 bytes, but
    // the pass is what gets reported.
    EXPECT_EQ(doc.CheckLimits(), "Line style 1, pass 0 has 255 bytes; a pass holds at most 254.");
    FillToLimit(doc, 0);
    doc.LineStyleAt(0)->AddPass(CLinePass{1});
    EXPECT_EQ(doc.CheckLimits(), "Line style 0 has 256 non-empty passes; a line style holds at most 255.");

    CPenDocument many;
    CGestureScope build(many, "Build");
    for (int i = 0; i < 65535; ++i)
        many.AddLineStyle(std::make_unique<CLineStyle>());
    // As a 16-bit count 65535 is 0xFFFF, the mark for a 32-bit count, so 65534 is the highest
    // plain count. The empty styles would exceed the byte limit too, yet the count is named first.
    EXPECT_EQ(many.CheckLimits(), "The file has 65535 line styles; a pen file holds at most 65534.");
}

TEST(PenFile, ReadAndWriteFiles)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string path = base + "/a.pen";
    CCapturingSink sink;
    CScopedMessageSink scope(sink);

    CPenDocument doc;
    doc.InitNewDocument();
    EXPECT_TRUE(WritePenFile(path, doc).ok);
    EXPECT_EQ(ReadBytes(path), kNewDocument);

    CPenDocument loaded;
    EXPECT_TRUE(ReadPenFile(path, loaded).ok);
    EXPECT_EQ(loaded.LineStyleCount(), 3);

    // Beyond the limits: refused, the file on disk stays as it was.
    FillToLimit(doc, 1);
    const FileResult refused = WritePenFile(path, doc);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Cannot save \"" + path + "\": The file would be 65536 bytes long; a pen file holds "
                                                          "at most 65535 bytes (line style 1 is the first that does not fit).");
    EXPECT_EQ(ReadBytes(path), kNewDocument);

    const FileResult missing = ReadPenFile(base + "/missing.pen", loaded);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "Cannot read \"" + base + "/missing.pen\": No such file or directory");

    WriteBytes(base + "/bad.pen", {'P', 'E', 'N', '2', 8, 0, 5, 0});
    // Puts three line styles back, so that the count of 0 below can only come from the failed
    // load.
    loaded.InitNewDocument();
    const FileResult bad = ReadPenFile(base + "/bad.pen", loaded);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "Unexpected file format.");
    EXPECT_EQ(loaded.LineStyleCount(), 0);

    const FileResult toDir = WritePenFile(base, doc);
    EXPECT_FALSE(toDir.ok);
    EXPECT_TRUE(sink.messages.empty());
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
