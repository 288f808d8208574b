#include <gtest/gtest.h>

#include "penfile/pendocument.h"
#include "penfile/passcodes.h"
#include "platform/archive.h"
#include "platform/messages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes StoreNew()
{
    CPenDocument doc;
    doc.InitNewDocument();
    return doc.Store();
}

} // namespace

TEST(PenFile, NewDocumentWritesTheTwentySixBytes)
{
    const Bytes expected = {0x50, 0x45, 0x4E, 0x32, 0x1A, 0x00, 0x03, 0x00, 0x0E, 0x00, 0x11, 0x00, 0x14,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00};
    EXPECT_EQ(StoreNew(), expected);
}

TEST(PenFile, EmptyDocumentWritesEightBytes)
{
    CPenDocument doc;
    EXPECT_EQ(doc.Store(), (Bytes{0x50, 0x45, 0x4E, 0x32, 0x08, 0x00, 0x00, 0x00}));
}

TEST(PenFile, WrongOffsetIsReportedAndOthersLoad)
{
    // Four line styles; the last points at the end of the file.
    Bytes file = {'P', 'E', 'N', 'S', 0, 0, 4, 0, 16, 0, 19, 0, 22, 0, 28, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0};
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    doc.Load(file);
    ASSERT_EQ(doc.LineStyleCount(), 4);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Pen 3 has wrong offset: 1c");
    EXPECT_EQ(doc.m_lineStyles[2]->size(), 1u);
    EXPECT_TRUE(doc.m_lineStyles[3]->empty());
}

TEST(PenFile, BadMagicThrows)
{
    const Bytes file = {'P', 'E', 'N', '3', 8, 0, 0, 0};
    CPenDocument doc;
    EXPECT_THROW(doc.Load(file), CArchiveException);
}
