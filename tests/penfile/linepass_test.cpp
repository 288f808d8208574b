/*
 * Pins down the byte form of one pass record: a length byte L, L - 1 code bytes and a terminating
 * 0. The read cases feed raw bytes through ReadPass and compare what stays in the pass, and the
 * cause of the exception if there was one. A failed read can still leave codes in the pass, and
 * the table fixes how many.
 */
#include <gtest/gtest.h>

#include <vector>

#include "penfile/linepass.h"
#include "penfile/passcodes.h"
#include "platform/archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Cause = CArchiveException::Cause;

struct ReadResult {
    Bytes pass;
    Cause cause = CArchiveException::none;
    std::size_t position = 0;
};

ReadResult ReadPass(const Bytes& record)
{
    CArchive ar(record);
    CLinePass pass;
    ReadResult result;
    try {
        pass.ReadRecord(ar);
    } catch (const CArchiveException& e) {
        result.cause = e.m_cause;
    }
    // Copied after the catch, so codes kept by a failing read are compared too.
    result.pass.assign(pass.begin(), pass.end());
    result.position = ar.GetPosition();
    return result;
}

} // namespace

TEST(LinePassRecord, ReadKeepsWhatLoadingKeeps)
{
    struct Case {
        const char* name;
        Bytes record;
        Bytes kept;
        Cause cause;
    };
    const Cause ok = CArchiveException::none;
    const Cause bad = CArchiveException::badIndex;
    const Cause eof = CArchiveException::endOfFile;
    // In the broken groups below, the head stays if enough bytes are left for the whole group,
    // even when one of them is wrong. A polygon of 3 needs 4 + 3 * 4 = 16 bytes: with 17 code
    // bytes, 16 are left after the leading 1, so the head stays and the ticks go; with 15 code
    // bytes just 14 are left and the head goes too. Zero padding after the end of the data is
    // kept, unlike a code 0 read from the record.
    const std::vector<Case> cases = {
        {"L = 1 is an empty pass", {1, 0}, {}, ok},
        {"plain pass", {5, 2, 5, 3, 5, 0}, {2, 5, 3, 5}, ok},
        {"L = 0", {0, 2, 5, 0}, {}, bad},
        {"terminator 5 empties the pass", {3, 2, 5, 5}, {}, bad},
        {"last code may lack its operand", {2, 2, 0}, {2}, ok},
        {"last colour may lack bytes", {4, 1, 7, 9, 0}, {1, 7, 9}, ok},
        {"code 0 cuts before it", {5, 2, 5, 0, 1, 0}, {2, 5}, bad},
        {"code 25 cuts before it", {5, 2, 5, 25, 1, 0}, {2, 5}, bad},
        {"code 255 as the first byte", {2, 255, 0}, {}, bad},
        {"a colour operand of 25 is no code", {5, 20, 25, 0, 17, 0}, {20, 25, 0, 17}, ok},
        {"polygon tick outside a group", {3, 1, 17, 0}, {1}, bad},
        {"polyline point outside a group", {4, 3, 1, 19, 0}, {3, 1}, bad},
        {"polygon with k = 0", {6, 1, 16, 0, 1, 1, 0}, {1}, bad},
        {"polygon head alone at the end", {3, 1, 16, 0}, {1}, bad},
        {"polygon head without its operands", {4, 1, 16, 2, 0}, {1}, bad},
        {"complete polygon", {9, 16, 1, 3, 5, 17, 4, 3, 5, 0}, {16, 1, 3, 5, 17, 4, 3, 5}, ok},
        {"polygon of 3 with 2 ticks, then 4 bytes that are no tick",
         {18, 1, 16, 3, 4, 2, 17, 2, 4, 2, 17, 2, 4, 2, 2, 5, 3, 5, 0},
         {1, 16, 3, 4, 2},
         bad},
        {"polygon of 3 with 2 ticks, then fewer than 4 bytes",
         {16, 1, 16, 3, 4, 2, 17, 2, 4, 2, 17, 2, 4, 2, 2, 5, 0},
         {1},
         bad},
        {"polygon tick that lacks bytes", {8, 16, 1, 3, 5, 17, 4, 3, 0}, {}, bad},
        {"complete polyline then an incomplete draw", {8, 18, 1, 2, 19, 4, 2, 2, 0}, {18, 1, 2, 19, 4, 2, 2}, ok},
        {"polyline of 2 with a draw in the second slot", {12, 3, 1, 18, 2, 2, 19, 4, 2, 2, 5, 3, 0}, {3, 1, 18, 2, 2}, bad},
        {"polyline of 2 with only one point", {9, 3, 1, 18, 2, 2, 19, 4, 2, 0}, {3, 1}, bad},
        {"data ends inside the codes: zero padded", {5, 2, 5}, {2, 5, 0, 0}, eof},
        {"data ends before the terminator", {3, 2, 5}, {2, 5}, eof},
        {"no data at all", {}, {}, eof},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ReadPass(c.record);
        EXPECT_EQ(r.pass, c.kept);
        EXPECT_EQ(r.cause, c.cause);
    }
}

// The bytes after the terminator belong to whatever follows, so the archive must stop after 1 + 2
// + 1 = 4 bytes.
TEST(LinePassRecord, ReadStopsAtTheRecordsEnd)
{
    const ReadResult r = ReadPass({3, 2, 5, 0, 0xAA, 0xBB});
    EXPECT_EQ(r.cause, CArchiveException::none);
    EXPECT_EQ(r.position, 4u);
}

TEST(LinePassRecord, LongestPassRoundTrips)
{
    // 254 codes are the most a record can hold, since L = 254 + 1 = 255 fills its byte; the record
    // is then 1 + 254 + 1 = 256 bytes. The round brackets give 254 copies, where braces would list
    // two bytes.
    CLinePass pass(254, PassCode::Loop);
    CArchive out;
    pass.WriteRecord(out);
    ASSERT_EQ(out.Bytes().size(), 256u);
    EXPECT_EQ(out.Bytes().front(), 255);
    EXPECT_EQ(out.Bytes().back(), 0);
    const ReadResult r = ReadPass(out.Bytes());
    EXPECT_EQ(r.cause, CArchiveException::none);
    EXPECT_EQ(r.pass, Bytes(pass.begin(), pass.end()));
}

TEST(LinePassRecord, WriteFramesTheCodes)
{
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {{}, {1, 0}},
        {{1}, {2, 1, 0}},
        {{2, 5, 3, 5}, {5, 2, 5, 3, 5, 0}},
    };
    for (const auto& [pass, record] : cases) {
        CArchive ar;
        CLinePass(pass.begin(), pass.end()).WriteRecord(ar);
        EXPECT_EQ(ar.Bytes(), record);
    }
}
