/*
 * Checks the shapes of the line gallery by measuring their points rather than comparing them with
 * stored coordinates. One test takes the whole gallery and holds it to its grid and margins; the
 * other makes single shapes in a box of one cell and measures corner angles, segment lengths and
 * crossings with the helpers at the top.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "penfile/linegallery.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The angle at b between the legs to a and c, in degrees.
double CornerAngle(PathPoint a, PathPoint b, PathPoint c)
{
    const double ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
    // The dot product over the two lengths is the cosine. If b coincides with a or c this is 0 /
    // 0, and the resulting NaN fails EXPECT_NEAR.
    return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 / kPi;
}

// Two segments cross when each has its ends on opposite sides of the other. The comparison is
// strict, so touching ends or collinear segments give 0 and do not count. For (0,0)-(2,2) against
// (0,2)-(2,0) the sides are 4 and -4, then -4 and 4.
bool Cross(PathPoint a, PathPoint b, PathPoint c, PathPoint d)
{
    const auto side = [](PathPoint p, PathPoint q, PathPoint r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

double LongestSegment(const std::vector<PathPoint>& p)
{
    double longest = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        longest = std::max(longest, std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y));
    return longest;
}

} // namespace

TEST(LineGallery, EightLinesEachInsideItsCell)
{
    const auto lines = GalleryLines();
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double left = double(i % kGalleryColumns) * kGalleryCellWidth;
        const double top = double(i / kGalleryColumns) * kGalleryCellHeight;
        ASSERT_GE(lines[i].points.size(), 2u) << i;
        for (const PathPoint& p : lines[i].points) {
            EXPECT_GE(p.x, left + kShapeMargin - 1e-6) << i;
            EXPECT_LE(p.x, left + kGalleryCellWidth - kShapeMargin + 1e-6) << i;
            EXPECT_GE(p.y, top + kShapeMargin - 1e-6) << i;
            EXPECT_LE(p.y, top + kGalleryCellHeight - kShapeMargin + 1e-6) << i;
        }
        EXPECT_EQ(lines[i].closed, lines[i].shape == LineShape::Ring) << i;
    }
}

TEST(LineGallery, ShapesHaveTheirCornersCurvesAndCrossings)
{
    const ShapeBox box{0, 0, kGalleryCellWidth, kGalleryCellHeight};
    struct Zigzag {
        LineShape shape;
        double angle;
    };
    for (const Zigzag z : {Zigzag{LineShape::SharpZigzag, 30}, Zigzag{LineShape::OpenZigzag, 120}}) {
        const auto p = MakeLineShape(z.shape, box).points;
        ASSERT_GE(p.size(), 5u) << z.angle;   // at least three corners
        for (std::size_t i = 1; i + 1 < p.size(); ++i)
            EXPECT_NEAR(CornerAngle(p[i - 1], p[i], p[i + 1]), z.angle, 1e-6) << z.angle << " at " << i;
    }
    EXPECT_GE(MakeLineShape(LineShape::TightCurve, box).points.size(), 40u);
    EXPECT_LE(LongestSegment(MakeLineShape(LineShape::TightCurve, box).points), 3.5);
    EXPECT_LE(LongestSegment(MakeLineShape(LineShape::ShortSegments, box).points), 3);
    EXPECT_GE(MakeLineShape(LineShape::GentleArc, box).points.size(), 10u);

    const auto loop = MakeLineShape(LineShape::SelfCrossing, box).points;
    int crossings = 0;
    // k starts two segments on because neighbours share a point, and k > i counts each pair once.
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        for (std::size_t k = i + 2; k + 1 < loop.size(); ++k)
            crossings += Cross(loop[i], loop[i + 1], loop[k], loop[k + 1]);
    EXPECT_EQ(crossings, 2);   // two loops
}
