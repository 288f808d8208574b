/*
 * Tests a line style as a sequence of passes: its record, reordering and copying. The record is a
 * pass count, the combined extent, the combined flags and then the pass records. Reading accepts
 * empty pass records while writing leaves them out, so an empty pass does not survive storing.
 */
#include <gtest/gtest.h>

#include "contents.h"

#include <vector>

#include "penfile/linestyle.h"
#include "platform/archive.h"

TEST(LineStyleRecord, ReadKeepsThePassesBeforeAFailure)
{
    struct Case {
        const char* name;
        Bytes record;
        std::vector<Bytes> kept;
        bool throws;
    };
    // When a pass fails, what was read of it stays as the last entry, even if empty: {{1}, {}} is
    // one good pass and one that failed at its first code. A header that ends early adds no pass.
    const std::vector<Case> cases = {
        {"no passes", {0, 0, 0}, {}, false},
        {"extent and flags are not trusted", {1, 0xFF, 0xFF, 2, 1, 0}, {{1}}, false},
        {"empty pass record", {2, 0, 0, 1, 0, 2, 1, 0}, {{}, {1}}, false},
        {"second pass fails, third is not read", {3, 0, 0, 2, 1, 0, 3, 25, 1, 0, 2, 1, 0}, {{1}, {}}, true},
        {"first pass has a bad terminator", {2, 0, 0, 3, 2, 5, 9, 2, 1, 0}, {{}}, true},
        {"fewer pass records than announced", {2, 0, 0, 2, 1, 0}, {{1}, {}}, true},
        {"header cut after P", {1, 0}, {}, true},
        {"nothing at all", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar(c.record);
        CLineStyle style;
        bool threw = false;
        try {
            style.ReadRecord(ar);
        } catch (const CArchiveException&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(PassesOf(style), c.kept);
    }
}

TEST(LineStyleRecord, WriteLeavesOutEmptyPassesAndCombinesExtentAndFlags)
{
    struct Case {
        const char* name;
        std::vector<Bytes> passes;
        Bytes record;
    };
    // In the last case the extents are 10, 4 and 0, and the largest is stored; the flags 0x01,
    // 0x10 and 0x08 combine to 0x19. The count is 3, not 4, because the empty pass is skipped.
    const std::vector<Case> cases = {
        {"no passes", {}, {0, 0, 0}},
        {"only an empty pass", {{}}, {0, 0, 0}},
        {"solid line", {{1}}, {1, 0, 0, 2, 1, 0}},
        {"largest extent, flags or-ed",
         {{4, 0x35}, {}, {16, 1, 2, 0, 17, 1, 2, 0}, {10, 1, 1}},
         {3, 10, 0x19, 3, 4, 0x35, 0, 9, 16, 1, 2, 0, 17, 1, 2, 0, 0, 4, 10, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CLineStyle style = StyleOf(c.passes);
        CArchive ar;
        style.WriteRecord(ar);
        EXPECT_EQ(ar.Bytes(), c.record);
        EXPECT_EQ(style.GetRecordSize(), c.record.size());
    }
}

TEST(LineStyle, MovePass)
{
    struct Case {
        int from;
        int to;
        std::vector<Bytes> result;
    };
    // The target is the index the pass has afterwards. An index outside 0 to 2 on either side
    // leaves the order alone.
    const std::vector<Case> cases = {
        {0, 2, {{2}, {3}, {1}}},
        {2, 0, {{3}, {1}, {2}}},
        {1, 2, {{1}, {3}, {2}}},
        {1, 1, {{1}, {2}, {3}}},
        {3, 0, {{1}, {2}, {3}}},
        {0, -1, {{1}, {2}, {3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        CLineStyle style = StyleOf({{1}, {2}, {3}});
        style.MovePass(c.from, c.to);
        EXPECT_EQ(PassesOf(style), c.result);
    }
}

TEST(LineStyle, CloneIsDeep)
{
    CLineStyle style = StyleOf({{2, 5}, {}});
    // If the clone shared its pass objects, the write through the original that follows would show
    // in it.
    const auto copy = style.Clone();
    (*style[0])[1] = 9;
    EXPECT_EQ(PassesOf(*copy), (std::vector<Bytes>{{2, 5}, {}}));
}
