// Regions against QRegion: the same pixels and the same banded rectangles, so that a region
// handed to Qt and one Qt would have made are alike.

#include <random>
#include <vector>

#include <QPolygon>
#include <gtest/gtest.h>

#include "platform/region.h"
#include "qtregion.h"

namespace {

std::vector<QRect> RectsOf(const QRegion& region) { return std::vector<QRect>(region.begin(), region.end()); }

// A region of a few random rectangles, built the way a caller builds one, and Qt's of the same.
struct RandomRegion {
    CRegion region;
    QRegion expected;
    std::vector<RECT> rects;
};

RandomRegion MakeRandomRegion(std::mt19937& random, int span)
{
    std::uniform_int_distribution<int> place(-span, span);
    std::uniform_int_distribution<int> size(0, span / 2);
    std::uniform_int_distribution<int> count(0, 6);
    RandomRegion r;
    for (int n = count(random); n > 0; --n) {
        const int x = place(random), y = place(random);
        const RECT rect{x, y, x + size(random), y + size(random)};
        r.region += CRegion(rect);
        r.rects.push_back(rect);
        if (!rect.IsEmpty())
            r.expected += ToQRect(rect);
    }
    return r;
}

TEST(RegionTest, UnionsAndDifferencesAreQtsRectangleForRectangle)
{
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Small spans make the rectangles touch and share edges; larger ones keep them apart.
        const int span = round % 3 == 0 ? 6 : 40;
        const RandomRegion a = MakeRandomRegion(random, span);
        const RandomRegion b = MakeRandomRegion(random, span);
        ASSERT_EQ(RectsOf(ToQRegion(a.region)), RectsOf(a.expected)) << "round " << round;
        ASSERT_EQ(CRegion::UnionOf(a.rects), a.region) << "round " << round;
        ASSERT_EQ(RectsOf(ToQRegion(a.region.United(b.region))), RectsOf(a.expected.united(b.expected))) << "round " << round;
        ASSERT_EQ(RectsOf(ToQRegion(a.region.Subtracted(b.region))), RectsOf(a.expected.subtracted(b.expected)))
            << "round " << round;
        const QRect bounds = a.expected.boundingRect();
        EXPECT_EQ(a.region.BoundingRect(), a.expected.isEmpty() ? RECT{} : FromQRect(bounds)) << "round " << round;
        ASSERT_EQ(RectsOf(ToQRegion(a.region.Translated(5, -3))), RectsOf(a.expected.translated(5, -3))) << "round " << round;
    }
}

TEST(RegionTest, EmptyRectanglesAndRegions)
{
    EXPECT_TRUE(CRegion(RECT{3, 3, 3, 9}).IsEmpty());
    EXPECT_TRUE(CRegion(RECT{3, 9, 8, 2}).IsEmpty());
    const CRegion box(RECT{0, 0, 4, 4});
    EXPECT_EQ(box.Subtracted(box), CRegion());
    EXPECT_EQ(box.Subtracted(CRegion()), box);
    EXPECT_EQ(CRegion().United(box), box);
    EXPECT_EQ(CRegion().Translated(4, 4).BoundingRect(), RECT{});
    // One rectangle, however it was made, is the same region.
    EXPECT_EQ(CRegion::FromBands({RECT{0, 0, 4, 4}}), box);
    EXPECT_EQ(box.United(CRegion(RECT{1, 1, 3, 3})), box);
    ASSERT_EQ(box.Translated(2, 1).Rects().size(), 1u);
    EXPECT_EQ(box.Translated(2, 1).Rects()[0], (RECT{2, 1, 6, 5}));
    // Apart, a difference leaves the region as it was.
    EXPECT_EQ(box.Subtracted(CRegion(RECT{4, 0, 8, 4})), box);
}

// The arrow head of Draw to End, a triangle, at every height the pen widths give: the very
// pixels QRegion's winding fill makes of the polygon.
TEST(RegionTest, PolygonsScanConvertAsQtDoes)
{
    for (int h = 0; h <= 8 * 300; h += 8) {
        const int left = 4, top = 4 - h / 2 / 8 * 8;
        const POINT arrow[] = {{left, top - 1}, {left + 8, top + h / 2 - 1}, {left, top + h}};
        const QPolygon qt({QPoint(arrow[0].x, arrow[0].y), QPoint(arrow[1].x, arrow[1].y), QPoint(arrow[2].x, arrow[2].y)});
        ASSERT_EQ(RectsOf(ToQRegion(CRegion::FromPolygon(arrow))), RectsOf(QRegion(qt, Qt::WindingFill))) << "height " << h;
    }
    // Other triangles and a self-crossing star, steep and shallow edges, both ways round.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(-30, 30);
    for (int round = 0; round < 500; ++round) {
        std::vector<POINT> points(3 + round % 3);
        QPolygon qt;
        for (POINT& p : points) {
            p = POINT{coordinate(random), coordinate(random)};
            qt << QPoint(p.x, p.y);
        }
        const QRegion expected(qt, Qt::WindingFill);
        const QRegion made = ToQRegion(CRegion::FromPolygon(points));
        ASSERT_TRUE(made.xored(expected).isEmpty()) << "round " << round;
    }
    EXPECT_TRUE(CRegion::FromPolygon(std::vector<POINT>{{0, 0}, {5, 5}}).IsEmpty());
}

} // namespace
