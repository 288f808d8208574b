#include <gtest/gtest.h>

#include <random>

#include "check/tickconversion.h"
#include "penfile/passcodes.h"
#include "platform/archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ConversionCase {
    const char* what;
    Bytes before;
    Bytes after;   // equal to before when nothing is converted
};

const ConversionCase kCases[] = {
    {"three equal ticks fold into one tick of step 2, the last Skip 1 stays",
     {4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x22, 3, 1, 2, 5}, {16, 1, 1, 3, 17, 2, 1, 3, 3, 1, 2, 5}},
    {"a wedge is straight along tops and depths",
     {4, 0x22, 3, 1, 4, 0x33, 3, 1, 4, 0x44, 2, 5}, {16, 1, 1, 3, 17, 2, 3, 7, 2, 5}},
    {"a rising top over four ticks", {4, 0x21, 3, 1, 4, 0x23, 3, 1, 4, 0x25, 3, 1, 4, 0x27}, {16, 1, 0, 2, 17, 3, 6, 8}},
    {"a dip is not folded", {4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x11, 3, 1, 4, 0x22},
     {16, 3, 1, 3, 17, 1, 1, 3, 17, 1, 0, 1, 17, 1, 1, 3}},
    {"above only and below only do not connect", {4, 0x03, 3, 1, 4, 0x30, 2, 5}, {4, 0x03, 3, 1, 4, 0x30, 2, 5}},
    {"two Skips 1 in a row", {4, 0x22, 3, 1, 3, 1, 4, 0x22}, {4, 0x22, 3, 1, 3, 1, 4, 0x22}},
    {"a Skip 2 between ticks", {4, 0x22, 3, 2, 4, 0x22}, {4, 0x22, 3, 2, 4, 0x22}},
    {"a lone tick", {4, 0x22}, {4, 0x22}},
    {"the brush takes the red pen colour", {7, 255, 0, 0, 4, 0x22, 3, 1, 4, 0x22, 2, 5},
     {7, 255, 0, 0, 20, 255, 0, 0, 16, 1, 1, 3, 17, 1, 1, 3, 2, 5}},
    {"every lead gets a brush code once a polygon is made",
     {7, 0, 0, 255, 4, 0x11, 2, 3, 4, 0x11, 3, 1, 4, 0x11, 2, 3},
     {7, 0, 0, 255, 20, 0, 0, 255, 4, 0x11, 2, 3, 20, 0, 0, 255, 16, 1, 0, 1, 17, 1, 0, 1, 2, 3}},
    {"a stacked lead is folded first", {4, 0x22, 4, 0x13, 3, 1, 4, 0x22}, {16, 1, 2, 4, 17, 1, 1, 3}},
    {"stacked ticks that both connect are folded", {4, 0x22, 3, 1, 4, 0x02, 4, 0x30, 2, 1},
     {16, 1, 1, 3, 17, 1, 1, 4, 2, 1}},
    {"the stacked tick below the line leads a second polygon",
     {4, 0x03, 3, 1, 4, 0x02, 4, 0x20, 3, 1, 4, 0x20, 2, 1},
     {16, 1, 2, 2, 17, 1, 1, 1, 16, 1, 255, 1, 17, 1, 255, 1, 2, 1}},
    {"stacked ticks that do not connect lead the next group",
     {4, 0x03, 3, 1, 4, 0x20, 4, 0x30, 3, 1, 4, 0x20}, {4, 0x03, 3, 1, 16, 1, 255, 2, 17, 1, 255, 1}},
    {"a transparent brush gives way to the user colour", {22, 4, 0x22, 3, 1, 4, 0x22},
     {22, 21, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"pen and brush both the user colour", {8, 4, 0x22, 3, 1, 4, 0x22}, {8, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"an own brush equal to the own pen needs no code", {7, 1, 2, 3, 20, 1, 2, 3, 4, 0x22, 3, 1, 4, 0x22},
     {7, 1, 2, 3, 20, 1, 2, 3, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"existing polygons and polylines keep their bytes",
     {16, 1, 2, 4, 17, 1, 2, 4, 18, 1, 0, 19, 2, 3, 4, 0x22, 3, 1, 4, 0x22},
     {16, 1, 2, 4, 17, 1, 2, 4, 18, 1, 0, 19, 2, 3, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"angle ticks are not ticks here", {13, 0x22, 3, 1, 13, 0x22}, {13, 0x22, 3, 1, 13, 0x22}},
    {"an angle tick closes the group", {4, 0x22, 3, 1, 4, 0x22, 13, 0x11, 3, 1, 4, 0x22},
     {16, 1, 1, 3, 17, 1, 1, 3, 13, 0x11, 3, 1, 4, 0x22}},
    {"a byte that is no pass code leaves the pass alone", {4, 0x22, 3, 1, 4, 0x22, 0}, {4, 0x22, 3, 1, 4, 0x22, 0}},
    {"an incomplete last code leaves the pass alone", {4, 0x22, 3, 1, 4, 0x22, 7, 1},
     {4, 0x22, 3, 1, 4, 0x22, 7, 1}},
    {"an empty pass", {}, {}},
};

} // namespace

TEST(TickConversion, PassesBeforeAndAfter)
{
    for (const ConversionCase& c : kCases) {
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
    CLinePass fits = redPairs(17);
    ASSERT_TRUE(ConvertPassTicks(fits));
    EXPECT_EQ(fits.size(), 4u + 14u * 17u);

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
    EXPECT_EQ(*style[1], (CLinePass{16, 1, 1, 3, 17, 1, 1, 3}));
    EXPECT_EQ(*style[2], (CLinePass{16, 1, 0, 1, 17, 1, 0, 1}));
    EXPECT_FALSE(ConvertAllTicks(style));

    CLineStyle single;
    single.AddPass({4, 0x22, 3, 1, 4, 0x22});
    single.AddPass({4, 0x22, 3, 1, 4, 0x22});
    EXPECT_FALSE(ConvertTicks(single, 2));
    EXPECT_FALSE(ConvertTicks(single, -1));
    EXPECT_TRUE(ConvertTicks(single, 1));
    EXPECT_EQ(*single[0], (CLinePass{4, 0x22, 3, 1, 4, 0x22}));
    EXPECT_EQ(*single[1], (CLinePass{16, 1, 1, 3, 17, 1, 1, 3}));
}

namespace {

// What the pen file reader accepts: the converted pass must read back as it is.
bool ReadsBack(const CLinePass& pass)
{
    CArchive out;
    pass.WriteRecord(out);
    CArchive in(out.Bytes());
    CLinePass read;
    try {
        read.ReadRecord(in);
    } catch (const CArchiveException&) {
        return false;
    }
    return read == pass;
}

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
        while (pass.size() < static_cast<std::size_t>(pick(2, 240))) {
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
            EXPECT_TRUE(ReadsBack(pass)) << ::testing::PrintToString(pass);
            EXPECT_EQ(LineLength(pass), LineLength(before));
            // What is left are ticks that join nothing.
            CLinePass again = pass;
            EXPECT_FALSE(ConvertPassTicks(again));
        } else {
            EXPECT_EQ(pass, before);
        }
    }
    EXPECT_GT(converted, 1000);
}

TEST(TickConversion, AnyBytesAtAllStayInsideThePass)
{
    std::mt19937 rng(5);
    for (int n = 0; n < 5000; ++n) {
        CLinePass pass(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 254)(rng)));
        for (std::uint8_t& b : pass)
            b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, n % 2 ? 255 : 24)(rng));
        const CLinePass before = pass;
        if (ConvertPassTicks(pass))
            EXPECT_LE(pass.size(), kMaxPassBytes);
        else
            EXPECT_EQ(pass, before);
    }
}
