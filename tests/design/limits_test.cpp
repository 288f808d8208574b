// The pass-length limit: every edit that would make a pass longer than a file can hold is
// refused and changes nothing; edits that do not grow the pass still work at the limit.

#include <gtest/gtest.h>

#include "design/drawtoolsobject.h"
#include "layerfixture.h"

namespace {

// n Draws of length 1, then the given tail.
std::vector<std::uint8_t> Draws(int n, std::vector<std::uint8_t> tail = {})
{
    std::vector<std::uint8_t> pass;
    for (int i = 0; i < n; ++i)
        pass.insert(pass.end(), {2, 1});
    pass.insert(pass.end(), tail.begin(), tail.end());
    return pass;
}

TEST(LimitTest, InsertsFitOrAreRefused)
{
    LayerFixture f(Draws(126));   // 252 bytes
    EXPECT_TRUE(f.layer->HasRoomToInsert(PassCode::Draw));
    EXPECT_FALSE(f.layer->HasRoomToInsert(PassCode::PolygonBegin)) << "a polygon comes with its first tick";
    EXPECT_TRUE(f.layer->HasRoomToInsert(PassCode::DrawToEnd));
    ASSERT_NE(f.layer->InsertAfter(PassCode::Draw), nullptr);
    EXPECT_EQ(f.bytes.size(), 254u);

    const CLinePass full = f.bytes;
    for (int code : {PassCode::Draw, PassCode::Loop, PassCode::TickMark, PassCode::PolygonBegin, PassCode::PenWidthUser})
        EXPECT_EQ(f.At(3)->InsertAfter(code), nullptr) << code;
    EXPECT_EQ(f.At(3)->InsertSkipAfter(1), nullptr);
    EXPECT_EQ(f.bytes, full);
    EXPECT_EQ(f.layer->GetObjects().size(), 127u);

    LayerFixture g(Draws(126, {9}));   // 253 bytes
    EXPECT_TRUE(g.layer->HasRoomToInsert(PassCode::Loop));
    EXPECT_FALSE(g.layer->HasRoomToInsert(PassCode::SkipToEnd)) << "an end marker may need its tail byte";
    EXPECT_FALSE(g.layer->HasRoomToInsert(PassCode::Draw));
    EXPECT_FALSE(g.layer->HasRoomToInsert(PassCode::PenColorOwn)) << "not a code the editor inserts";
}

TEST(LimitTest, ShortEndMarkerKeepsAByteForItsTail)
{
    // Draw Tools and an end marker last: 252 bytes, the marker's tail is 0 for now.
    LayerFixture f(Draws(125, {9, 1}));
    ASSERT_EQ(f.bytes.size(), 252u);
    CDesignObject* marker = f.layer->GetEndMarker();
    ASSERT_NE(marker, nullptr);
    const CLinePass before = f.bytes;
    // Two more bytes would fit, but then the marker could not take its tail length.
    EXPECT_EQ(marker->InsertAfter(PassCode::Draw), nullptr);
    EXPECT_EQ(f.layer->ResizeBy(3), 0);
    EXPECT_EQ(f.bytes, before);
    EXPECT_TRUE(f.layer->HasRoomToInsert(PassCode::Loop));
    CDesignObject* loop = marker->InsertAfter(PassCode::Loop);
    ASSERT_NE(loop, nullptr);
    f.layer->Changed();
    EXPECT_EQ(f.bytes.size(), 253u) << "a Loop adds no length after the marker";
}

TEST(LimitTest, TailLengthOfAPassThatArrivedFull)
{
    std::vector<std::uint8_t> pass = Draws(1, {1});
    pass.insert(pass.end(), 251, 0);   // bytes no object stands for
    pass.insert(pass.end(), {2, 1});
    LayerFixture full(pass);
    ASSERT_EQ(full.bytes.size(), 256u);
    CDesignObject* marker = full.layer->GetEndMarker();
    const CLinePass before = full.bytes;
    EXPECT_FALSE(marker->UpdateTailLength()) << "no room for the operand: the marker stays as it came";
    EXPECT_EQ(full.bytes, before);
}

TEST(LimitTest, GrowingGapsAreRefusedAtTheLimit)
{
    // Draw 1 x 125, a tick, Draw 1: 254 bytes, no Skip anywhere.
    LayerFixture f(Draws(125, {4, 0x22, 2, 1}));
    ASSERT_EQ(f.bytes.size(), 254u);
    CDesignObject* tick = f.At(125);
    CDesignObject* lastDraw = f.At(126);
    const CLinePass before = f.bytes;
    EXPECT_EQ(tick->MoveBy(1, true), 0) << "moving everything after needs a new Skip";
    EXPECT_EQ(tick->MoveBy(-1, false), 0);
    EXPECT_EQ(lastDraw->ResizeLeftBy(-1), 0);
    EXPECT_EQ(f.At(124)->ResizeBy(-1, false), 0);
    EXPECT_EQ(f.layer->ResizeBy(2), 0);
    EXPECT_EQ(f.bytes, before);

    // What does not grow the pass still works.
    EXPECT_EQ(lastDraw->ResizeBy(4, true), 4);
    EXPECT_TRUE(tick->MoveVertically(1));
    EXPECT_EQ(f.bytes.size(), 254u);
}

TEST(LimitTest, MovesThatTradeSkipsStillWorkWhenNothingGrows)
{
    // A Draw between two Skips in a full pass moves alone: both Skips change length only.
    LayerFixture f(Draws(124, {3, 2, 2, 1, 3, 2}));
    ASSERT_EQ(f.bytes.size(), 254u);
    EXPECT_EQ(f.At(125)->MoveBy(1, false), 1);
    EXPECT_EQ(f.bytes.size(), 254u);
    EXPECT_EQ(f.At(125)->MoveBy(1, false), 1) << "the Skip after it reaches 0 and goes";
    EXPECT_EQ(f.bytes.size(), 252u);
}

TEST(LimitTest, SettingsRewriteMustFit)
{
    LayerFixture f(Draws(125, {9, 2, 1}));   // 253 bytes
    auto& tools = static_cast<CDrawToolsObject&>(*f.At(125));
    CDrawToolsSettings red;
    red.penColorMode = CDrawToolsSettings::PenColorOwn;
    red.penColor = RGB(255, 0, 0);
    EXPECT_FALSE(tools.CanRewriteSettings(red));
    const CLinePass before = f.bytes;
    EXPECT_FALSE(tools.RewriteSettings(red));
    EXPECT_EQ(f.bytes, before);
    CDrawToolsSettings user;
    user.penColorMode = CDrawToolsSettings::PenColorUser;
    EXPECT_TRUE(tools.CanRewriteSettings(user));
    EXPECT_TRUE(tools.RewriteSettings(user));
    EXPECT_EQ(f.bytes[250], 8);
}

} // namespace
