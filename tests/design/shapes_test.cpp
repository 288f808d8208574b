// Outlines cell by cell, bounds, painting and hit tests on the canvas grid.

#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/groupobjects.h"
#include "design/paintcontext.h"
#include "design/regionbuilder.h"
#include "layerfixture.h"
#include "platform/recordingdc.h"
#include "qtregion.h"

namespace {

using Cells = std::set<std::pair<int, int>>;   // (column, row) of the layer grid

// The cells a region covers, checking that it covers them whole and nothing else.
Cells CellsOf(const CRegion& shape)
{
    // Cell (c, r) covers the pixels from c * 8 + 4 up to c * 8 + 12, and likewise for rows. A cell
    // counts as covered when its top left pixel is in the region.
    const QRegion region = ToQRegion(shape);
    Cells cells;
    QRegion rebuilt;
    const QRect box = region.boundingRect();
    // Integer division rounds towards zero, so a left edge at pixel 0 gives column 0 although the
    // pixel lies in column -1. The extra cell on each side makes up for that.
    for (int c = (box.left() - 4) / 8 - 1; c <= (box.right() - 4) / 8 + 1; ++c)
        for (int r = (box.top() - 4) / 8 - 1; r <= (box.bottom() - 4) / 8 + 1; ++r)
            if (region.contains(QPoint(c * 8 + 4, r * 8 + 4))) {
                cells.insert({c, r});
                rebuilt += ToQRect(CellBlock(c, r, 1, 1));
            }
    // Testing one pixel per cell would accept a cell that is only partly covered. Rebuilding the
    // region from whole cells and comparing exposes such cells, and also pixels outside the cells
    // found.
    EXPECT_TRUE(rebuilt.xored(region).isEmpty()) << "the outline is not made of whole cells";
    return cells;
}

Cells ShapeCells(const LayerFixture& f, int i)
{
    const CDesignObject* o = f.At(i);
    CRegion region;
    o->GetShapeAt(region, o->GetX(), f.layer->GetTop());
    return CellsOf(region);
}

// Cells relative to the object's x and the centre line, as the outlines are described.
Cells Relative(const Cells& cells, int x, int top)
{
    // Rows grow downwards, so a cell above the centre line gets a negative row: row 2 with the
    // centre at 4 becomes -2.
    Cells out;
    for (const auto& [c, r] : cells)
        out.insert({c - x, r - top});
    return out;
}

TEST(ShapeTest, DrawOutlineAndBounds)
{
    LayerFixture f({3, 2, 2, 3});
    const CDesignObject* draw = f.At(1);
    CRegion shape;
    // The Draw starts at x 2 and is 3 long: 2 * 8 + 4 = 20 to 5 * 8 + 4 = 44. Its bounds reach one
    // pixel further to the left and the top, but not to the right or bottom.
    draw->GetShapeAt(shape, 2, 4);
    EXPECT_EQ(shape.BoundingRect(), (RECT{20, 36, 44, 44}));
    EXPECT_EQ(draw->GetBounds(2), (RECT{19, 35, 44, 44}));

    f.canvas.m_lineWidth = 3;
    // The shape is made anew after the width changes. At width 3 it covers columns 1 to 6 and rows
    // 3 to 5, where width 1 gave columns 2 to 4 of row 4.
    f.At(1)->RebuildShape();
    EXPECT_EQ(ShapeCells(f, 1), (Cells{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4},
                                       {5, 4}, {6, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}));
}

TEST(ShapeTest, TickOutlines)
{
    LayerFixture tick({3, 5, 4, 0x22});
    // Top 2 and bottom 2 about the centre row 4 give rows 2 to 5: two cells above the start of row
    // 4, and two from it downwards.
    EXPECT_EQ(ShapeCells(tick, 1), (Cells{{5, 2}, {5, 3}, {5, 4}, {5, 5}}));

    LayerFixture left({13, 0x21});
    EXPECT_EQ(Relative(ShapeCells(left, 0), 0, 4), (Cells{{1, -1}, {0, 0}, {1, 1}}));

    // The point reflection of the '<' shape about the vertex.
    LayerFixture right({3, 4, 14, 0x21});
    // Each cell (c, r) of the '<' turns into (-c, -r), so (1, -1) becomes (-1, 1). The Skip of 4
    // shows that the vertex stays on the object's own x.
    EXPECT_EQ(Relative(ShapeCells(right, 1), 4, 4), (Cells{{-1, 1}, {0, 0}, {-1, -1}}));
}

TEST(ShapeTest, PolygonOutlineAndFill)
{
    LayerFixture f({20, 0, 255, 0, 16, 1, 2, 4, 17, 3, 2, 4});
    // The cast is unchecked, so the index must be that of the Begin: the brush code 20 with its
    // three colour bytes is object 0.
    const auto& begin = static_cast<const CPolygonBeginObject&>(*f.At(1));
    Cells border;
    for (int c = 0; c <= 3; ++c)
        for (int r = -2; r <= 2; ++r)
            if (c == 0 || c == 3 || r == -2 || r == 2)
                border.insert({c, r});
    // The shape kept by the Begin is relative to the centre line, so it is moved down by 4 rows of
    // 8 pixels before its cells are compared.
    EXPECT_EQ(Relative(CellsOf(begin.GetShape().Translated(0, 4 * 8)), 0, 4), border);
    ASSERT_TRUE(begin.HasFillShape());
    // The group spans 4 columns by 5 rows. The outline takes 14 of these 20 cells and the fill
    // only the 6 inside, so the two never overlap.
    EXPECT_EQ(Relative(CellsOf(begin.GetFillShape().Translated(0, 4 * 8)), 0, 4),
              (Cells{{1, -1}, {2, -1}, {1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    // The bounds hold one edge of the polygon, not the whole group: from row 4 - 2 = 2, five rows
    // high.
    EXPECT_EQ(begin.GetBounds(0), CellBlock(0, 2, 1, 5));
    EXPECT_EQ(f.At(2)->GetBounds(0), CellBlock(3, 2, 1, 5)) << "a tick's cell column lies at its own x";

    // With the brush of the pen colour the fill joins the outline; without a brush there is none.
    LayerFixture same({20, 0, 0, 255, 16, 1, 2, 4, 17, 3, 2, 4});
    const auto& solid = static_cast<const CPolygonBeginObject&>(*same.At(1));
    EXPECT_FALSE(solid.HasFillShape());
    EXPECT_EQ(CellsOf(solid.GetShape()).size(), 20u);
    LayerFixture none({22, 16, 1, 2, 4, 17, 3, 2, 4});
    EXPECT_FALSE(static_cast<const CPolygonBeginObject&>(*none.At(1)).HasFillShape());
}

TEST(ShapeTest, SlantedEdgesAdvanceOneCellPerUnit)
{
    LayerFixture f({18, 1, 0, 19, 4, 2});
    const Cells cells = Relative(ShapeCells(f, 0), 0, 4);
    // The point lies 4 units along and 2 up, so max(4, 2) = 4 cells. With the four distinct
    // columns checked below, that means exactly one cell in each column.
    EXPECT_EQ(cells.size(), 4u) << "a line of max(|dx|, |dy|) points without its end point";
    std::set<int> columns;
    for (const auto& cell : cells)
        columns.insert(cell.first);
    EXPECT_EQ(columns, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(cells.count({0, 0}));

    LayerFixture steep({18, 1, 0, 19, 1, 4});
    const Cells up = Relative(ShapeCells(steep, 0), 0, steep.layer->GetTop());
    EXPECT_EQ(up.size(), 4u);
    std::set<int> rows;
    for (const auto& cell : up)
        rows.insert(cell.second);
    // The steep line goes the other way about: 1 along and 4 up gives one cell in each row, and up
    // means negative rows.
    EXPECT_EQ(rows, (std::set<int>{0, -1, -2, -3}));
}

TEST(ShapeTest, BoundsOfTheOtherKinds)
{
    LayerFixture f({3, 2, 5, 3, 1, 9, 15, 3, 1, 18, 1, 3, 19, 2, 0xFE});
    // Skip 2, Loop, Skip 1, Draw Tools, Skip to End, Skip 1, Polyline Begin, Point
    EXPECT_EQ(f.At(1)->GetBounds(2), (RECT{18, 3, 21, 75}));
    EXPECT_EQ(f.At(3)->GetBounds(3), (RECT{28, 4, 36, 12}));
    EXPECT_EQ(f.At(4)->GetBounds(3), CellBlock(3, 4, 1, 1));
    EXPECT_EQ(f.At(6)->GetBounds(4), CellBlock(4, 1, 1, 1));
    // The x passed in is that of the Begin, 4; the point adds its step of 2 to reach column 6. Its
    // height byte 0xFE is -2 as a signed byte, so the row is 4 + 2 = 6.
    EXPECT_EQ(f.At(7)->GetBounds(4), CellBlock(6, 6, 1, 1));
    EXPECT_TRUE(f.At(0)->GetBounds(0).IsEmpty());
    EXPECT_EQ(f.At(0)->HitTest(f.At(0)->GetBounds(0), POINT{0, 0}), HitPart::None) << "a Skip is never hit";
}

TEST(ShapeTest, HitTests)
{
    LayerFixture f({3, 2, 2, 3, 4, 0x22});
    // The bounds of a Draw at x 2 of length 3. The tick after it stands at x 5, so its cells start
    // at pixel 5 * 8 + 4 = 44 and its bounds, one pixel wider on the left and top, at 43.
    const RECT draw{19, 35, 44, 44};
    const struct {
        int object;
        RECT bounds;
        POINT p;
        // An edge can be caught just outside the bounds, as x 45 is past the right side at 44.
        // Points on the bounds' extra pixel, such as y 35 of the Draw or x 43 of the tick, hit
        // nothing.
        int part;
    } cases[] = {
        {1, draw, {20, 40}, HitPart::LeftEdge},  {1, draw, {45, 40}, HitPart::RightEdge},
        {1, draw, {30, 40}, HitPart::Inside},    {1, draw, {30, 35}, HitPart::None},
        {1, draw, {30, 50}, HitPart::None},      {2, {43, 19, 52, 52}, {47, 20}, HitPart::TopEdge},
        {2, {43, 19, 52, 52}, {47, 51}, HitPart::BottomEdge}, {2, {43, 19, 52, 52}, {47, 30}, HitPart::Inside},
        {2, {43, 19, 52, 52}, {43, 30}, HitPart::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.At(c.object)->HitTest(c.bounds, c.p), c.part) << c.object << " " << c.p.x << "," << c.p.y;
    LayerFixture marker({1});
    const RECT box = marker.At(0)->GetBounds(0);
    EXPECT_EQ(marker.At(0)->HitTest(box, POINT{box.left, box.top}), HitPart::Inside);
    // The right side is exclusive, as usual for a RECT: the left corner is a hit and the right one
    // is not.
    EXPECT_EQ(marker.At(0)->HitTest(box, POINT{box.right, box.top}), HitPart::None);
}

TEST(ShapeTest, MarkerColours)
{
    EXPECT_EQ(MarkerColor(kNoColor), RGB(0, 0, 0));
    EXPECT_EQ(MarkerColor(RGB(255, 255, 255)), RGB(0, 0, 0));
    EXPECT_EQ(MarkerColor(RGB(0, 0, 255)), RGB(255, 255, 0));
    // Each channel goes to the far end from where it is: below 128 it becomes 255, otherwise 0.
    // Here 127 gives 255 and 128 gives 0. The absence of a colour gives black.
    EXPECT_EQ(MarkerColor(RGB(127, 128, 0)), RGB(255, 0, 255));
}

TEST(PaintTest, ObjectsPaintWithThePenColourInEffect)
{
    LayerFixture f({2, 2, 7, 255, 0, 0, 5, 4, 0x11});
    CRecordingDC dc;
    // The second argument shifts all painting down, so the expected rows below carry the 100 added
    // to their place in the layer.
    LayerPaintContext context(dc, 100);
    f.layer->PaintObjects(context);
    const auto fills = dc.Of(CRecordingDC::Kind::FillRegion);
    ASSERT_EQ(fills.size(), 3u);   // the Draw, the Draw Tools bar, the tick
    EXPECT_EQ(fills[0].color, RGB(0, 0, 255));
    EXPECT_EQ(ToQRect(fills[0].region.BoundingRect()), QRect(4, 100 + 36, 16, 8));
    EXPECT_EQ(fills[1].color, RGB(255, 0, 0)) << "the brush switches at the Draw Tools object";
    EXPECT_EQ(ToQRect(fills[1].region.BoundingRect()), QRect(20, 104 + 3, 7, 1));
    EXPECT_EQ(fills[2].color, RGB(255, 0, 0));
    const auto brushMark = dc.Of(CRecordingDC::Kind::FillRect);
    ASSERT_EQ(brushMark.size(), 1u) << "the Draw Tools brush mark in the user colour";
    EXPECT_EQ(brushMark[0].rect, (RECT{20, 104, 23, 111}));
    const auto lines = dc.Of(CRecordingDC::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.color, RGB(255, 0, 0)) << "the Loop's red pen";
    // The Loop stands at x 2, since the Draw Tools object takes no length. The line runs one pixel
    // left of that column: 2 * 8 + 4 - 1 = 19.
    EXPECT_EQ(lines[0].points[0], (POINT{19, 103}));
    EXPECT_EQ(lines[0].points[1], (POINT{19, 100 + 8 * 8 + 11}));
    // The context is still alive here, so the pens and brushes must have been given back during
    // painting, not by its destructor.
    EXPECT_EQ(dc.LiveObjectCount(), 0) << "every pen and brush released";
}

TEST(PaintTest, PolygonPaintsFillOutlineAndDots)
{
    LayerFixture f({20, 0, 255, 0, 16, 1, 2, 4, 17, 3, 2, 4});
    CRecordingDC dc;
    LayerPaintContext context(dc, 0);
    f.layer->PaintObjects(context);
    const auto fills = dc.Of(CRecordingDC::Kind::FillRegion);
    ASSERT_EQ(fills.size(), 7u);   // the Draw Tools bar, fill, outline, four vertex dots
    EXPECT_EQ(fills[1].color, RGB(0, 255, 0));
    EXPECT_EQ(fills[2].color, RGB(0, 0, 255));
    for (int i = 3; i < 7; ++i) {
        EXPECT_EQ(fills[i].color, RGB(255, 0, 255)) << "the marker colour of green";
        EXPECT_EQ(ToQRect(fills[i].region.BoundingRect()).size(), QSize(2, 2));
    }
    // A dot of 2 by 2 pixels sits in the middle of its 8 pixel cell, 3 pixels in from the cell's
    // edge at 4, hence the 7. The first dot is in column 0, row 2 and the last in column 3, row 6.
    EXPECT_EQ(ToQRect(fills[3].region.BoundingRect()).topLeft(), QPoint(7, 2 * 8 + 7));
    EXPECT_EQ(ToQRect(fills[6].region.BoundingRect()).topLeft(), QPoint(3 * 8 + 7, 6 * 8 + 7));
    EXPECT_EQ(dc.LiveObjectCount(), 0);
}

TEST(PaintTest, SkipToEndIsAnOpenArrowHead)
{
    LayerFixture f({15});
    CRecordingDC dc;
    LayerPaintContext context(dc, 10);
    f.layer->PaintObjects(context);
    const auto lines = dc.Of(CRecordingDC::Kind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].points[0], (POINT{4, 10 + 36 - 1}));
    EXPECT_EQ(lines[0].points[1], (POINT{13, 10 + 40}));
    // The third line ends where the first began, at (4, 45).
    EXPECT_EQ(lines[2].points[1], (POINT{4, 10 + 35}));
}

TEST(RegionBuilderTest, UnionOfOverlappingRectangles)
{
    CRegionBuilder b;
    // The rectangles overlap, touch along an edge, lie inside one another or stand apart.
    const RECT rects[] = {{0, 0, 10, 10}, {5, 5, 20, 8}, {30, 0, 40, 2}, {0, 10, 10, 12}, {2, 2, 3, 3}, {0, 20, 5, 25}};
    QRegion expected;
    for (const RECT& r : rects) {
        b.Add(r);
        expected += ToQRect(r);
    }
    EXPECT_TRUE(ToQRegion(b.ToRegion()).xored(expected).isEmpty());
}

// Outlines are unions of whole cells; their region must be the very one uniting (or cutting) the
// cells one by one gives, rectangle for rectangle, whether it is made on the grid of cells or not.
TEST(RegionBuilderTest, RandomUnionsOfCellsAreTheUnitedRegion)
{
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(31);
    for (int round = 0; round < 2000; ++round) {
        // Mostly small outlines on the design grid; some far off it, wide, tall or off-grid.
        const int kind = round % 10;
        const int step = kind == 9 ? 3 : 8;
        const int span = kind == 8 ? 700 : 20;
        std::uniform_int_distribution<int> place(-span, span);
        // Size 0 is included on purpose: the builder must ignore empty rectangles.
        std::uniform_int_distribution<int> size(0, kind == 7 ? 200 : 6);
        std::uniform_int_distribution<int> count(2, 40);
        const auto fill = [&](CRegionBuilder& b, QRegion& expected, int n) {
            for (; n > 0; --n) {
                const int c = place(random), r = place(random) / 2;
                const RECT rect = CellBlock(c, r, size(random), size(random));
                // Dividing by 8 drops the offset of 4, so a block may shrink to nothing: column -1
                // of width 1 runs from -4 to 4 and becomes 0 to 0. This is why the test for
                // emptiness below looks at the scaled rectangle.
                const RECT scaled{rect.left / 8 * step, rect.top / 8 * step, rect.right / 8 * step, rect.bottom / 8 * step};
                const RECT added = step == 8 ? rect : scaled;
                b.Add(added);
                if (!added.IsEmpty())
                    expected += ToQRect(added);
            }
        };
        const auto rects = [](const QRegion& region) { return std::vector<QRect>(region.begin(), region.end()); };
        CRegionBuilder b;
        QRegion expected;
        fill(b, expected, count(random));
        const QRegion built = ToQRegion(b.ToRegion());
        ASSERT_TRUE(built.xored(expected).isEmpty()) << "round " << round;
        // Stricter than the check before it: the same area can be split into rectangles in several
        // ways, and the split and its order must match too.
        ASSERT_EQ(rects(built), rects(expected)) << "round " << round;

        // And less a second union, as a polygon's fill loses its outline.
        CRegionBuilder cut;
        QRegion cutRegion;
        fill(cut, cutRegion, count(random) / 2);
        ASSERT_EQ(rects(ToQRegion(b.ToRegionWithout(cut))), rects(expected.subtracted(cutRegion))) << "round " << round;
    }
}

} // namespace
