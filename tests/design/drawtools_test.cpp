// The Draw Tools object: its run of settings, the pen and brush it passes on, and the rewrite.

#include <gtest/gtest.h>

#include "design/drawtoolsobject.h"
#include "layerfixture.h"

namespace {

// The index counts all objects of the ring, so a run behind one Draw is object 1. The cast is
// unchecked: the object at i must be a Draw Tools object, and the reference holds as long as that
// object stays in the fixture's layer.
CDrawToolsObject& Tools(const LayerFixture& f, int i) { return static_cast<CDrawToolsObject&>(*f.At(i)); }

// Codes 9 and 8 have no operands and sit at offsets 0 and 1, which makes a run of 2 bytes. A group
// without a setting has position -1.
TEST(DrawToolsTest, RunRecordsTheSettingInEffectPerGroup)
{
    LayerFixture f({9, 8, 2, 4});
    const CDrawToolsObject& t = Tools(f, 0);
    EXPECT_EQ(t.GetPos(), 0);
    EXPECT_EQ(t.GetByteCount(), 2);
    EXPECT_EQ(t.GetWidthPos(), 0);
    EXPECT_EQ(t.GetPenColorPos(), 1);
    EXPECT_EQ(t.GetBrushPos(), -1);
    EXPECT_EQ(f.At(1)->GetPenWidth(), f.canvas.m_lineWidth);

    // The settings start at offsets 0, 2, 4, 6, 8 and 9. Width 0 gives way to width 3, and brush
    // 22 to brush 21, yet the overridden bytes still count among the 10 of the run.
    LayerFixture g({6, 0, 6, 3, 12, 5, 11, 2, 22, 21});
    const CDrawToolsObject& u = Tools(g, 0);
    EXPECT_EQ(u.GetWidthPos(), 2) << "a later setting of a group replaces the earlier one";
    EXPECT_EQ(u.GetByteCount(), 10);
    EXPECT_EQ(u.GetPenWidth(), 3);
    EXPECT_EQ(u.GetMaxLimitPos(), 4);
    EXPECT_EQ(u.GetMinLimitPos(), 6);
    EXPECT_EQ(u.GetBrushPos(), 9);

    LayerFixture z({6, 0});
    EXPECT_EQ(Tools(z, 0).GetPenWidth(), 1) << "own width 0 counts as 1";
}

TEST(DrawToolsTest, SettingsShownInTheDialog)
{
    LayerFixture f({10, 3, 7, 1, 2, 3, 20, 255, 128, 0, 11, 2, 12, 6});
    const CDrawToolsSettings s = Tools(f, 0).GetSettings();
    EXPECT_EQ(s.widthMode, CDrawToolsSettings::WidthUserPlus);
    EXPECT_EQ(s.widthValue, 3);
    EXPECT_EQ(s.penColorMode, CDrawToolsSettings::PenColorOwn);
    EXPECT_EQ(s.penColor, RGB(1, 2, 3));
    EXPECT_EQ(s.brushMode, CDrawToolsSettings::BrushOwn);
    EXPECT_EQ(s.brushColor, RGB(255, 128, 0));
    EXPECT_EQ(s.minWidth, 2);
    EXPECT_EQ(s.maxWidth, 6);

    // A run with nothing but code 22 shows what the dialog gets for absent groups: width 1 and
    // lower limit 0.
    LayerFixture n({22});
    const CDrawToolsSettings t = Tools(n, 0).GetSettings();
    EXPECT_EQ(t.widthMode, CDrawToolsSettings::WidthNotUsed);
    EXPECT_EQ(t.widthValue, 1);
    EXPECT_EQ(t.penColorMode, CDrawToolsSettings::PenColorNotUsed);
    EXPECT_EQ(t.brushMode, CDrawToolsSettings::BrushTransparent);
    EXPECT_EQ(t.minWidth, 0);
}

TEST(DrawToolsTest, RewriteInTheFixedOrder)
{
    // The new run lists width, pen colour, brush, lower limit and upper limit in that order,
    // whatever order the pass had: 8, 22, 9 comes back as 9, then 7 with its colour, then 22. Each
    // pass ends in one two-byte Draw, which the position check below relies on.
    const struct {
        std::vector<std::uint8_t> pass;
        CDrawToolsSettings settings;
        bool changed;
        Bytes after;
    } cases[] = {
        // OK without changes still drops the overridden setting.
        {{6, 0, 6, 3, 2, 5}, {CDrawToolsSettings::WidthOwn, 3}, true, {6, 3, 2, 5}},
        {{6, 3, 2, 5}, {CDrawToolsSettings::WidthOwn, 3}, false, {6, 3, 2, 5}},
        {{9, 2, 5},
         {CDrawToolsSettings::WidthUserPlus, 2, CDrawToolsSettings::PenColorUser, 0, CDrawToolsSettings::BrushOwn,
          RGB(255, 128, 0), 1, 7},
         true,
         {10, 2, 8, 20, 255, 128, 0, 11, 1, 12, 7, 2, 5}},
        {{8, 22, 9, 2, 5}, {CDrawToolsSettings::WidthUser, 1, CDrawToolsSettings::PenColorOwn, RGB(9, 8, 7),
                             CDrawToolsSettings::BrushTransparent},
         true,
         {9, 7, 9, 8, 7, 22, 2, 5}},
    };
    for (const auto& c : cases) {
        LayerFixture f(c.pass);
        // The layer's prev is the last object of the ring. It is taken before the rewrite because
        // the same object must survive it with a new position, in the third case 11 instead of 1.
        CDesignObject* draw = f.layer->GetPrev();
        EXPECT_EQ(Tools(f, 0).RewriteSettings(c.settings), c.changed);
        EXPECT_EQ(f.Bytes(), c.after);
        EXPECT_EQ(draw->GetPos(), static_cast<int>(c.after.size()) - 2) << "the Draw after the run shifted";
        EXPECT_EQ(Tools(f, 0).GetSettings().widthMode, c.settings.widthMode);
    }
}

TEST(DrawToolsTest, EmptiedRunStaysAndTakesSettingsAgain)
{
    LayerFixture f({2, 3, 7, 255, 0, 0, 2, 4});
    CDrawToolsObject& t = Tools(f, 1);
    CDesignObject* last = f.At(2);
    // Default settings use no group, so all four bytes of the run go and the last Draw moves from
    // offset 6 to 2.
    EXPECT_TRUE(t.RewriteSettings(CDrawToolsSettings{}));
    EXPECT_EQ(f.Bytes(), (Bytes{2, 3, 2, 4}));
    EXPECT_EQ(t.GetPos(), -1);
    EXPECT_EQ(t.GetByteCount(), 0);
    EXPECT_EQ(t.GetEndPosition(), 2) << "its prev's end";
    EXPECT_EQ(last->GetPos(), 2);
    EXPECT_EQ(last->GetPenColor(), f.canvas.m_lineColor);
    EXPECT_EQ(f.At(1), &t) << "the object stays in the layer";

    CDrawToolsSettings own;
    own.brushMode = CDrawToolsSettings::BrushOwn;
    own.brushColor = RGB(255, 128, 0);
    // Having no position of its own, the run goes in at its prev's end, offset 2, and its four
    // bytes push the last Draw from 2 to 6.
    EXPECT_TRUE(t.RewriteSettings(own));
    EXPECT_EQ(f.Bytes(), (Bytes{2, 3, 20, 255, 128, 0, 2, 4}));
    EXPECT_EQ(t.GetPos(), 2);
    EXPECT_EQ(t.GetBrushPos(), 2);
    EXPECT_EQ(last->GetPos(), 6);
    EXPECT_EQ(last->GetBrushColor(), RGB(255, 128, 0));
    EXPECT_EQ(last->GetPenColor(), f.canvas.m_lineColor) << "a brush alone keeps the pen of the objects before";
}

TEST(DrawToolsTest, HelpersOfTheStructureCheck)
{
    // The settings start at offsets 0, 2, 6 and 7, the Draw at 8. Colour code 7 with its three
    // operands is overridden by the 8 behind it.
    LayerFixture f({6, 4, 7, 255, 0, 0, 8, 21, 2, 5});
    CDrawToolsObject& t = Tools(f, 0);
    EXPECT_TRUE(t.HasSetting(SettingGroup::PenWidth));
    EXPECT_TRUE(t.HasSetting(SettingGroup::PenColor));
    EXPECT_TRUE(t.HasSetting(SettingGroup::Brush));
    EXPECT_EQ(t.GetSettingValue(SettingGroup::PenWidth), 4);
    EXPECT_EQ(t.GetSettingValue(SettingGroup::PenColor), -2) << "code 8: the user colour";
    EXPECT_EQ(t.GetSettingValue(SettingGroup::Brush), -2);

    // The overridden red goes; the recorded positions after it move down.
    t.RemoveSettingCode(2, 4);
    EXPECT_EQ(f.Bytes(), (Bytes{6, 4, 8, 21, 2, 5}));
    // Four bytes went at offset 2, so the pen colour moves from 6 to 2, the brush from 7 to 3 and
    // the Draw from 8 to 4.
    EXPECT_EQ(t.GetPenColorPos(), 2);
    EXPECT_EQ(t.GetBrushPos(), 3);
    EXPECT_EQ(f.At(1)->GetPos(), 4);
    t.RemoveSetting(SettingGroup::PenColor);
    EXPECT_EQ(f.Bytes(), (Bytes{6, 4, 21, 2, 5}));
    EXPECT_FALSE(t.HasSetting(SettingGroup::PenColor));
    t.RemoveSetting(SettingGroup::PenWidth);
    t.RemoveSetting(SettingGroup::Brush);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 5}));
    EXPECT_EQ(t.GetPos(), -1);
    EXPECT_FALSE(t.HasSetting(SettingGroup::Brush));
    EXPECT_EQ(f.At(1)->GetPos(), 0);
    t.RemoveSettingCode(0, 2);
    EXPECT_EQ(f.Bytes(), (Bytes{2, 5})) << "bytes outside the run never go";

    LayerFixture v({10, 2, 20, 1, 2, 3, 22});
    // An own width is answered as it is; a width on top of the user's has 1000 added, here 1000 +
    // 2.
    EXPECT_EQ(Tools(v, 0).GetSettingValue(SettingGroup::PenWidth), 1002);
    // The transparent brush 22 overrides the own colour before it and is answered as -1.
    EXPECT_EQ(Tools(v, 0).GetSettingValue(SettingGroup::Brush), -1);
    LayerFixture w({9, 20, 1, 2, 3});
    EXPECT_EQ(Tools(w, 0).GetSettingValue(SettingGroup::PenWidth), 1);
    EXPECT_EQ(Tools(w, 0).GetSettingValue(SettingGroup::Brush), static_cast<int>(RGB(1, 2, 3)));
}

TEST(DrawToolsTest, RewriteRebuildsTheOutlinesAfterIt)
{
    LayerFixture f({9, 2, 3});
    CDesignObject* draw = f.At(1);
    // The bounds are copied before the rewrite and measured again on the same Draw, so an outline
    // left as it was would make both heights equal.
    const RECT thin = draw->GetBounds(0);
    CDrawToolsSettings wide;
    wide.widthMode = CDrawToolsSettings::WidthOwn;
    wide.widthValue = 3;
    ASSERT_TRUE(Tools(f, 0).RewriteSettings(wide));
    const RECT thick = draw->GetBounds(0);
    EXPECT_EQ(thick.Height(), thin.Height() + 16);
}

} // namespace
