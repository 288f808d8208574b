/*
 * Tests the joining of neighbouring tick marks into polygon groups. ConvertPassTicks rewrites a
 * pass in place and answers whether it changed; on false the pass must be untouched. ConvertTicks
 * and ConvertAllTicks do the same for one pass or all passes of a line style. Fixed cases pin the
 * exact bytes, and random passes check the rules that hold for any input: same line length, size
 * within the limit, and nothing left to join on a second run.
 */
#include <gtest/gtest.h>

#include <random>

#include "check/conversioncases.h"
#include "check/tickconversion.h"
#include "layerinvariants.h"
#include "penfile/passcodes.h"

using checkcases::ConversionCase;
using checkcases::kConversionCases;
using Bytes = std::vector<std::uint8_t>;

TEST(TickConversion, PassesBeforeAndAfter)
{
    for (const ConversionCase& c : kConversionCases) {
        SCOPED_TRACE(c.what);
        CLinePass pass(c.before.begin(), c.before.end());
        const bool converted = ConvertPassTicks(pass);
        EXPECT_EQ(Bytes(pass.begin(), pass.end()), c.after);
        EXPECT_EQ(converted, c.after != c.before);
    }
}

TEST(TickConversion, KeepsTheLengthOfTheLine)
{
    // Each joined tick stands one Skip 1 after the point before it, and its polygon point too.
    CLinePass pass = {4, 0x22, 3, 1, 4, 0x33, 3, 1, 4, 0x11, 3, 1, 4, 0x22, 2, 5};
    ASSERT_TRUE(ConvertPassTicks(pass));
    int steps = 0;
    ForEachCode(pass, [&](const PassCodeAt& c) {
        if (c.code == PassCode::PolygonTick || c.code == PassCode::Skip || c.code == PassCode::Draw)
            steps += pass[c.pos + 1];
    });
    // Three Skips of 1 and a Draw of 5 make 8 steps before the conversion, ticks adding none.
    // Afterwards the Skip steps may sit in the polygon points, so those are summed too.
    EXPECT_EQ(steps, 3 + 5);
}

TEST(TickConversion, NeverGrowsAPassBeyondTheLimit)
{
    // Every pair of ticks becomes a brush code and a polygon: 8 bytes grow to 14.
    auto redPairs = [](int pairs) {
        CLinePass pass = {7, 255, 0, 0};
        for (int i = 0; i < pairs; ++i)
            pass.insert(pass.end(), {4, 0x11, 3, 1, 4, 0x11, 2, 1});
        return pass;
    };
    // 17 pairs take 4 + 8 * 17 = 140 bytes and grow to 4 + 14 * 17 = 242.
    CLinePass fits = redPairs(17);
    ASSERT_TRUE(ConvertPassTicks(fits));
    EXPECT_EQ(fits.size(), 4u + 14u * 17u);

    // 31 pairs take 252 bytes and would grow to 438, so the whole pass is refused; converting just
    // the first pairs would fail the comparison below.
    CLinePass tooLong = redPairs(31);
    const CLinePass before = tooLong;
    EXPECT_FALSE(ConvertPassTicks(tooLong));
    EXPECT_EQ(tooLong, before);
}

TEST(TickConversion, LineStyleConvertsEveryPass)
{
    CLineStyle style;
    style.AddPass({2, 5});
    style.AddPass({4, 0x22, 3, 1, 4, 0x22});
    style.AddPass({4, 0x11, 3, 1, 4, 0x11});
    EXPECT_TRUE(ConvertAllTicks(style));
    EXPECT_EQ(*style[0], (CLinePass{2, 5}));
    // Tick byte 0x22 becomes the values 1, 3 and 0x11 becomes 0, 1. The Skip 1 between the ticks
    // turns into the step byte right after the 17.
    EXPECT_EQ(*style[1], (CLinePass{16, 1, 1, 3, 17, 1, 1, 3}));
    EXPECT_EQ(*style[2], (CLinePass{16, 1, 0, 1, 17, 1, 0, 1}));
    // The first run left no ticks to join, so a second one reports no change.
    EXPECT_FALSE(ConvertAllTicks(style));

    CLineStyle single;
    single.AddPass({4, 0x22, 3, 1, 4, 0x22});
    single.AddPass({4, 0x22, 3, 1, 4, 0x22});
    // The style has passes 0 and 1, so 2 is one past the end; an index out of range answers false.
    EXPECT_FALSE(ConvertTicks(single, 2));
    EXPECT_FALSE(ConvertTicks(single, -1));
    EXPECT_TRUE(ConvertTicks(single, 1));
    EXPECT_EQ(*single[0], (CLinePass{4, 0x22, 3, 1, 4, 0x22}));
    EXPECT_EQ(*single[1], (CLinePass{16, 1, 1, 3, 17, 1, 1, 3}));
}

namespace {

// Adds up the step byte of the codes that move along the line. A code cut short by the end of the
// pass is skipped, because its step byte may not be there to read.
int LineLength(const CLinePass& pass)
{
    int length = 0;
    ForEachCode(pass, [&](const PassCodeAt& c) {
        if (c.complete && (c.code == PassCode::Draw || c.code == PassCode::Skip || c.code == PassCode::PolygonTick
                           || c.code == PassCode::PolylinePoint))
            length += pass[c.pos + 1];
    });
    return length;
}

} // namespace

TEST(TickConversion, RandomRowsOfTicksConvertSoundly)
{
    std::mt19937 rng(31);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int converted = 0;
    for (int n = 0; n < 3000; ++n) {
        CLinePass pass;
        // A new limit is drawn on each round, so most passes end well before 240 bytes. The
        // longest possible is 239 + 8 = 247.
        while (pass.size() < static_cast<std::size_t>(pick(2, 240))) {
            // Ticks come up 7 times in 16 and Skips 5 times, four of them a Skip 1, so that rows
            // which can be joined are common. The other codes break up the rows.
            const int what = pick(0, 15);
            const auto byte = static_cast<std::uint8_t>(what < 7 ? pick(0, 255) : pick(1, 3));
            if (what < 7)
                pass.insert(pass.end(), {PassCode::TickMark, byte});
            else if (what < 12)
                pass.insert(pass.end(), {PassCode::Skip, static_cast<std::uint8_t>(what < 11 ? 1 : 2)});
            else if (what == 12)
                pass.insert(pass.end(), {PassCode::Draw, byte});
            else if (what == 13)
                pass.insert(pass.end(), {PassCode::PenColorOwn, byte, 0, 0});
            else if (what == 14)
                pass.push_back(static_cast<std::uint8_t>(pick(0, 1) ? PassCode::BrushTransparent : PassCode::PenColorUser));
            else
                pass.insert(pass.end(), {PassCode::PolygonBegin, 1, 2, 4, PassCode::PolygonTick, byte, 2, 4});
        }
        const CLinePass before = pass;
        if (ConvertPassTicks(pass)) {
            ++converted;
            EXPECT_LE(pass.size(), kMaxPassBytes);
            EXPECT_EQ(LayerInvariants::CheckReadable(pass), "") << ::testing::PrintToString(pass);
            EXPECT_EQ(LineLength(pass), LineLength(before));
            // What is left are ticks that join nothing.
            CLinePass again = pass;
            EXPECT_FALSE(ConvertPassTicks(again));
        } else {
            EXPECT_EQ(pass, before);
        }
    }
    // The checks above run just for passes that were converted, so too few conversions would make
    // the test pass while proving little.
    EXPECT_GT(converted, 1000);
}

TEST(TickConversion, AnyBytesAtAllStayInsideThePass)
{
    std::mt19937 rng(5);
    for (int n = 0; n < 5000; ++n) {
        CLinePass pass(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 254)(rng)));
        // Odd rounds use any byte value; even rounds stay at 24 or below, which gives far more
        // real pass codes.
        for (std::uint8_t& b : pass)
            b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, n % 2 ? 255 : 24)(rng));
        const CLinePass before = pass;
        if (ConvertPassTicks(pass))
            EXPECT_LE(pass.size(), kMaxPassBytes);
        else
            EXPECT_EQ(pass, before);
    }
}
