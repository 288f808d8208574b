/*
 * Pins down the code table of a line pass and the functions that read it: how long each code is,
 * what it is called and shown as, how a walk steps from one code to the next, and how operand
 * bytes turn into numbers. The tests for sizes and table columns run over all 256 byte values, so
 * bytes that are no codes are covered too. The others play short hand-made passes and compare with
 * results written out beside them. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "penfile/linepass.h"
#include "penfile/passcodes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

TEST(PassCodes, SizesAndNamesOfEveryByte)
{
    // Indexed by code, 0 to 24. A size counts the code byte itself, so code 7 has 4: the code and
    // three colour bytes.
    const std::vector<int> sizes = {1, 1, 2, 2, 2, 1, 2, 4, 1, 1, 2, 2, 2, 2, 2, 1, 4, 4, 3, 3, 4, 1, 1, 2, 2};
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const auto code = static_cast<std::uint8_t>(c);
        // Bytes from 25 up count as one byte long, like 0, so a walk that meets one still moves
        // on.
        EXPECT_EQ(CodeSize(code), c < 25 ? sizes[static_cast<std::size_t>(c)] : 1);
        EXPECT_EQ(IsPassCode(code), c >= 1 && c <= 24);
        EXPECT_EQ(std::string(CodeName(code)).empty(), !IsPassCode(code));
        EXPECT_EQ(IsSettingCode(code), (c >= 6 && c <= 12) || (c >= 20 && c <= 22));
    }
    // The loop only tells an empty name from a filled one; these two fix the exact text.
    EXPECT_STREQ(CodeName(PassCode::AngleTickRight), "Angle Tick '>'");
    EXPECT_STREQ(CodeName(PassCode::SkipToEndShort), "Skip to End Short");
}

TEST(PassCodes, WalkerStepsByTheTableAndMarksAnIncompleteLastCode)
{
    struct Step {
        std::size_t pos;
        std::uint8_t code;
        bool complete;
    };
    struct Case {
        Bytes pass;
        std::vector<Step> steps;
    };
    // In {2, 5, 7, 1, 2} code 2 takes bytes 0 and 1, so 7 starts at 2. It needs four bytes and
    // finds three, hence it is still reported, but with complete false.
    const std::vector<Case> cases = {
        {{}, {}},
        {{2, 5, 3, 5}, {{0, 2, true}, {2, 3, true}}},
        {{0, 99, 1}, {{0, 0, true}, {1, 99, true}, {2, 1, true}}},
        {{2, 5, 7, 1, 2}, {{0, 2, true}, {2, 7, false}}},
        {{16}, {{0, 16, false}}},
        {{18, 1, 0, 19, 4}, {{0, 18, true}, {3, 19, false}}},
    };
    for (const Case& c : cases) {
        std::vector<Step> seen;
        ForEachCode(c.pass, [&](const PassCodeAt& at) { seen.push_back({at.pos, at.code, at.complete}); });
        // Stops the test on a different count, since the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(seen.size(), c.steps.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].pos, c.steps[i].pos);
            EXPECT_EQ(seen[i].code, c.steps[i].code);
            EXPECT_EQ(seen[i].complete, c.steps[i].complete);
        }
    }
}

TEST(PassCodes, ExtentAndFlags)
{
    struct Case {
        const char* name;
        Bytes pass;
        // Twice the farthest reach from the line on either side, held to 255. Tick 0x35 reaches 5
        // above and 3 below, giving 10; a polyline point at 0x80 is -128, and 256 becomes 255.
        int extent;
        // The bits of the codes present, joined: 0x31 is 0x01 for the tick, 0x10 for the polygon
        // and 0x20 for the polyline.
        int flags;
    };
    const std::vector<Case> cases = {
        {"tick 5 above 3 below", {4, 0x35}, 10, 0x01},
        {"polygon whose lower edge is below the line", {16, 2, 3, 5, 17, 4, 3, 5, 17, 4, 3, 5}, 6, 0x10},
        {"polyline with a point below", {18, 1, 0xFC, 19, 10, 6}, 12, 0x20},
        {"own pen colour, widths do not count", {7, 255, 0, 0, 2, 10}, 0, 0x04},
        {"own brush colour", {20, 1, 2, 3}, 0, 0x04},
        {"pen width user plus", {10, 2, 1}, 0, 0x08},
        {"draw to end", {1}, 0, 0},
        {"empty pass", {}, 0, 0},
        {"angle ticks take the larger nibble", {13, 0x21, 14, 0x70}, 14, 0x02},
        {"ticks and polygons together", {4, 0x11, 16, 1, 0, 0, 17, 1, 0, 0, 18, 1, 0, 19, 1, 0}, 2, 0x31},
        {"a colour's bytes are no codes", {7, 4, 0xFF, 13}, 0, 0x04},
        {"polygon reaching 127 above", {16, 1, 127, 0, 17, 1, 127, 0}, 254, 0x10},
        {"polygon reaching 128 below is capped", {16, 1, 0x80, 0, 17, 1, 0, 0}, 255, 0x10},
        {"polygon edge 255 away is capped", {16, 1, 127, 0x81, 17, 1, 0, 0}, 255, 0x10},
        {"polyline at -128 is capped", {18, 1, 0x80, 19, 1, 0}, 255, 0x20},
        {"incomplete last tick is absent", {2, 5, 4}, 0, 0},
        {"incomplete polygon head is absent", {16, 1, 100}, 0, 0},
        {"incomplete polyline point is absent", {18, 1, 3, 19, 2}, 6, 0x20},
        {"incomplete own colour is absent", {7, 1, 2}, 0, 0},
        {"non-codes step one byte", {0, 25, 4, 0x22, 255}, 4, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One 16-bit value carries both results, extent in the high byte and flags in the low one.
        const std::uint16_t ef = CLinePass(c.pass.begin(), c.pass.end()).GetExtentAndFlags();
        EXPECT_EQ(ef >> 8, c.extent);
        EXPECT_EQ(ef & 0xFF, c.flags);
    }
}

// The columns the other walkers read: which object shows a code, which Draw Tools slot a
// setting fills, which flag bit a code sets, and how its operands are read.
TEST(PassCodes, TableColumnsForEveryByte)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const auto code = static_cast<std::uint8_t>(c);
        std::uint8_t shownAs = IsPassCode(code) ? code : 0;
        if (c == PassCode::DrawToEndShort)
            shownAs = PassCode::DrawToEnd;
        if (c == PassCode::SkipToEndShort)
            shownAs = PassCode::SkipToEnd;
        // All setting codes are shown as one and the same object, whichever slot they fill.
        if (IsSettingCode(code))
            shownAs = PassCode::PenWidthOwn;
        EXPECT_EQ(ShownAs(code), shownAs);

        SettingSlot slot = SettingSlot::None;
        if (c == 6 || c == 9 || c == 10)
            slot = SettingSlot::Width;
        else if (c == 7 || c == 8)
            slot = SettingSlot::PenColor;
        else if (c >= 20 && c <= 22)
            slot = SettingSlot::Brush;
        else if (c == 11)
            slot = SettingSlot::MinLimit;
        else if (c == 12)
            slot = SettingSlot::MaxLimit;
        EXPECT_EQ(CodeInfo(code).slot, slot);

        // Only the code that begins a group carries its flag: 16 and 18 have one, while 17 and 19
        // stay at 0.
        std::uint8_t flags = 0;
        if (c == 4)
            flags = 0x01;
        else if (c == 13 || c == 14)
            flags = 0x02;
        else if (c == 7 || c == 20)
            flags = 0x04;
        else if (c == 10)
            flags = 0x08;
        else if (c == 16)
            flags = 0x10;
        else if (c == 18)
            flags = 0x20;
        EXPECT_EQ(CodeInfo(code).flags, flags);
    }
}

TEST(PassCodes, OperandsAreReadByTheirForm)
{
    struct Case {
        Bytes code;
        // The sign of below depends on the form: a tick gives a downward length, so 0x35 reads as
        // 3, while a polygon point gives a signed height, so top 3 and height 5 read as -2. A
        // polyline point has the same value in both.
        int n, above, below;
        COLORREF color;
    };
    const std::vector<Case> cases = {
        {{2, 200}, 200, 0, 0, 0},
        {{4, 0x35}, 0, 5, 3, 0},
        {{14, 0xF0}, 0, 0, 15, 0},
        {{7, 1, 2, 3}, 0, 0, 0, RGB(1, 2, 3)},
        {{20, 255, 0, 128}, 0, 0, 0, RGB(255, 0, 128)},
        // A polygon point's lower edge lies top - height above the line, both signed.
        {{16, 2, 3, 5}, 2, 3, -2, 0},
        {{17, 250, 0x80, 0x7F}, 250, -128, -255, 0},
        {{19, 7, 0xFC}, 7, -4, -4, 0},
        {{1}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code[0]));
        ASSERT_EQ(c.code.size(), static_cast<std::size_t>(CodeSize(c.code[0])));
        // The 9 is just a position handed in; it must come back in pos, while the operands are
        // read from the start of the given bytes.
        const PassOp op = ReadOp(c.code, 9);
        EXPECT_EQ(op.pos, 9u);
        EXPECT_EQ(op.code, c.code[0]);
        EXPECT_EQ(op.n, c.n);
        EXPECT_EQ(op.above, c.above);
        EXPECT_EQ(op.below, c.below);
        EXPECT_EQ(op.color, c.color);
    }
}
