// What reading takes in: only regular files, never more than a pen file can be, and bounded
// memory whatever the offset table says.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "contents.h"
#include "penfile/pendocument.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "support/craftedfiles.h"

namespace {

void PutFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ReadOutcome {
    FileResult result;
    int lineStyles = 0;
    std::size_t messages = 0;
};

ReadOutcome Read(const std::string& path)
{
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    doc.InitNewDocument();
    ReadOutcome outcome;
    outcome.result = ReadPenFile(path, doc);
    outcome.lineStyles = doc.LineStyleCount();
    outcome.messages = sink.messages.size();
    return outcome;
}

TEST(ReadLimits, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe nobody writes to and a device that never ends: refused at once, not read.
    const std::string folder = dir.path().toStdString();
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "not a regular file"}, {"/dev/zero", "not a regular file"}, {folder, "Is a directory"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        const ReadOutcome outcome = Read(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(outcome.result.ok);
        EXPECT_EQ(outcome.result.message, "Cannot read \"" + path + "\": " + reason);
    }
}

TEST(ReadLimits, TheLongestReadableFileLoadsAndOneByteMoreIsRefused)
{
    QTemporaryDir dir;
    // 65534 line styles in the 32-bit count form: the longest file any reader can reach into.
    const Bytes longest = crafted::Count32(65534, 65534);
    ASSERT_EQ(longest.size(), 131080u);
    const std::string path = dir.filePath(QStringLiteral("longest.pen")).toStdString();
    PutFile(path, longest);
    const ReadOutcome loaded = Read(path);
    EXPECT_TRUE(loaded.result.ok) << loaded.result.message;
    EXPECT_EQ(loaded.lineStyles, 65534);
    EXPECT_EQ(loaded.messages, 0u);

    Bytes longer = longest;
    longer.push_back(0);
    PutFile(path, longer);
    const ReadOutcome refused = Read(path);
    EXPECT_FALSE(refused.result.ok);
    EXPECT_EQ(refused.result.message,
              "Cannot read \"" + path + "\": the file is larger than 131080 bytes, more than a pen file can be");

    // A huge file is refused from its size, without being read.
    const std::string huge = dir.filePath(QStringLiteral("huge.pen")).toStdString();
    PutFile(huge, {'P', 'E', 'N', '2'});
    ASSERT_EQ(::truncate(huge.c_str(), 1LL << 32), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Read(huge).result.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ReadLimits, OffsetTablesThatAskForTooMuchAreRefused)
{
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const std::string tooManyPasses = "its line styles share records so often that their passes come to more than "
                                      "131080 bytes; a pen file holds at most 65535.";
    const Case cases[] = {
        {"full record shared 32000 times", crafted::SharedFullRecord(), tooManyPasses},
        {"empty passes shared 30000 times", crafted::SharedEmptyPasses(), tooManyPasses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCapturingSink sink;
        CScopedMessageSink scope(sink);
        CPenDocument doc;
        try {
            doc.Load(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const CPenFileLimitError& limit) {
            EXPECT_EQ(limit.what(), c.reason);
        }
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("crafted.pen")).toStdString();
        PutFile(path, c.file);
        const ReadOutcome outcome = Read(path);
        EXPECT_EQ(outcome.result.message, "Cannot read \"" + path + "\": " + c.reason);
        EXPECT_EQ(outcome.lineStyles, 0);
    }
}

TEST(ReadLimits, ATableBeyondTheFormatIsRefusedBeforeItIsRead)
{
    // Longer than any file is read, so only callers of Load with bytes of their own see this.
    CPenDocument doc;
    try {
        doc.Load(crafted::Count32(65535, 65535));
        ADD_FAILURE() << "loaded";
    } catch (const CPenFileLimitError& limit) {
        EXPECT_STREQ(limit.what(), "it has 65535 line styles; a pen file holds at most 65534.");
    }
    // A count the data cannot hold is a damaged header, as it always was.
    EXPECT_THROW(doc.Load(crafted::Count32(1000000, 4)), CArchiveException);
}

TEST(ReadLimits, SharingWithinWhatAFileCouldHoldStillLoads)
{
    // Two entries share the largest record a file can hold twice over: still loads, as copies.
    const Bytes file = crafted::SharedRecord(2, 255, 254);
    CPenDocument doc;
    doc.Load(file);
    ASSERT_EQ(doc.LineStyleCount(), 2);
    EXPECT_EQ(PassesOf(*doc.LineStyleAt(0)), PassesOf(*doc.LineStyleAt(1)));
    EXPECT_EQ(doc.LineStyleAt(0)->size(), 255u);
    // Thousands of entries sharing an empty record cost no pass bytes at all.
    doc.Load(crafted::SharedRecord(20000, 0, 0));
    EXPECT_EQ(doc.LineStyleCount(), 20000);
}

} // namespace
