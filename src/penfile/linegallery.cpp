/*
 * Computes the points of a set of sample lines, one to a grid cell. GalleryLines works out each
 * cell's box and passes it to MakeLineShape, which picks the function for the shape; that function
 * fits its points inside the box less kShapeMargin on each side. Points are absolute, with the
 * cell's offset already in them, and y grows downwards. Nothing is shared between calls, so a
 * shape depends only on its box.
 */
#include "penfile/linegallery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) { return degrees * kPi / 180; }

// Up and down across the box, at least four legs; each rises at the given angle from the
// horizontal.
std::vector<PathPoint> Zigzag(const ShapeBox& b, double legAngle)
{
    const double slope = std::tan(Radians(legAngle));
    const double usable = b.width - 2 * kShapeMargin;
    // The second limit is what guarantees four legs. In a usable area of 160 by 40, 75 degrees is
    // held by the height: rise 40, step about 10.7. At 30 degrees the width decides: rise about
    // 23.1, step 40, exactly four legs.
    const double rise = std::min(b.height - 2 * kShapeMargin, usable / 4 * slope);
    const double top = b.top + b.height / 2 - rise / 2, bottom = top + rise;
    // The floor keeps the loop below moving: a box without usable height has no rise, and a step
    // of zero would never reach the right edge.
    const double step = std::max(1.0, rise / slope);
    std::vector<PathPoint> points;
    const double right = b.left + b.width - kShapeMargin;
    bool up = true;
    // The slack keeps the last corner when rounding puts it just past the edge.
    for (double x = b.left + kShapeMargin; x <= right + 1e-9; x += step, up = !up)
        points.push_back({x, up ? bottom : top});
    if (points.size() < 2)
        points.push_back({right, top});
    return points;
}

// A shallow circular arc over the width of the box, sagged by the usable height.
std::vector<PathPoint> Arc(const ShapeBox& b)
{
    const double chord = b.width - 2 * kShapeMargin;
    const double sag = std::max(1.0, b.height - 2 * kShapeMargin);
    // The circle through both ends of the chord and the top of the sag. A chord of 160 with a sag
    // of 40 gives (6400 + 1600) / 80 = 100, and half the opening angle is asin(0.8), about 53
    // degrees.
    const double radius = (chord * chord / 4 + sag * sag) / (2 * sag);
    // Near a half circle rounding could push the ratio above 1, where asin gives NaN.
    const double half = std::asin(std::min(1.0, chord / 2 / radius));
    const double cx = b.left + b.width / 2;
    const double cy = b.top + kShapeMargin + radius;
    constexpr int kSegments = 24;
    std::vector<PathPoint> points;
    for (int i = 0; i <= kSegments; ++i) {
        const double a = -half + 2 * half * i / kSegments;
        points.push_back({cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    return points;
}

// Half circles, alternately above and below the middle, in segments of about two pixels.
std::vector<PathPoint> TightCurve(const ShapeBox& b)
{
    // A quarter of the usable height, but at least 2. For 160 by 40 the radius is 10, which gives
    // 8 half circles of 15 segments, each about 2.1 pixels long.
    const double radius = std::max(2.0, (b.height - 2 * kShapeMargin) / 4);
    const double cy = b.top + b.height / 2;
    const double left = b.left + kShapeMargin;
    const int turns = std::max(1, static_cast<int>((b.width - 2 * kShapeMargin) / (2 * radius)));
    const int perTurn = std::max(6, static_cast<int>(kPi * radius / 2));
    std::vector<PathPoint> points;
    for (int t = 0; t < turns; ++t) {
        const double cx = left + radius * (2 * t + 1);
        const double side = t % 2 == 0 ? -1 : 1;
        // Later half circles skip their first point, which is the last point of the one before; a
        // repeated point would make a segment of no length.
        for (int i = t == 0 ? 0 : 1; i <= perTurn; ++i) {
            const double a = kPi - kPi * i / perTurn;
            points.push_back({cx + radius * std::cos(a), cy + side * radius * std::sin(a)});
        }
    }
    return points;
}

// An ellipse that touches the four sides of the usable box. The first point is not repeated at the
// end; MakeLineShape sets the flag to true for this shape alone.
std::vector<PathPoint> Ring(const ShapeBox& b)
{
    const double rx = (b.width - 2 * kShapeMargin) / 2, ry = (b.height - 2 * kShapeMargin) / 2;
    const double cx = b.left + b.width / 2, cy = b.top + b.height / 2;
    constexpr int kSegments = 48;
    std::vector<PathPoint> points;
    // Clockwise on the screen from the left, so the style's top is outside.
    for (int i = 0; i < kSegments; ++i) {
        const double a = kPi + 2 * kPi * i / kSegments;
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

// Segments of at most three pixels that wave gently: a pattern runs across many vertices at once.
std::vector<PathPoint> ShortSegments(const ShapeBox& b)
{
    constexpr double kStep = 2.5;
    constexpr double kWave = 40;   // pixels from crest to crest: steep enough to bend, not to lengthen
    const double cy = b.top + b.height / 2;
    // With an amplitude of 4 a step of 2.5 rises by at most about 1.56, so the longest segment is
    // about 2.95 pixels.
    const double amplitude = std::min(4.0, (b.height - 2 * kShapeMargin) / 2);
    std::vector<PathPoint> points;
    // Declared along with x, i is a double too. It counts steps from the left edge, so the wave
    // starts at phase zero in whichever cell the box lies.
    for (double x = b.left + kShapeMargin, i = 0; x <= b.left + b.width - kShapeMargin + 1e-9; x += kStep, ++i)
        points.push_back({x, cy + amplitude * std::sin(i * kStep / kWave * 2 * kPi)});
    return points;
}

// A prolate cycloid with two loops, fitted into the box: it runs forwards while looping back over
// itself.
std::vector<PathPoint> SelfCrossing(const ShapeBox& b)
{
    // Below 1, so x runs backwards wherever cos(t) exceeds it, around t = 0 and t = 2 pi; those
    // are the two loops. At 1 they would shrink to cusps.
    constexpr double kPace = 1 / 1.8;
    constexpr int kSegments = 96;
    std::vector<PathPoint> points;
    // The curve is first computed at unit size and measured, then scaled and moved into the box.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (int i = 0; i <= kSegments; ++i) {
        const double t = -kPi + 4 * kPi * i / kSegments;
        const PathPoint p{kPace * t - std::sin(t), -std::cos(t)};
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        points.push_back(p);
    }
    // One scale for both directions keeps the loops in proportion; the direction with room to
    // spare is centred.
    const double scale = std::min((b.width - 2 * kShapeMargin) / (right - left),
                                  (b.height - 2 * kShapeMargin) / (bottom - top));
    const double x0 = b.left + b.width / 2 - scale * (left + right) / 2;
    const double y0 = b.top + b.height / 2 - scale * (top + bottom) / 2;
    for (PathPoint& p : points)
        p = {x0 + scale * p.x, y0 + scale * p.y};
    return points;
}

} // namespace

GalleryLine MakeLineShape(LineShape shape, const ShapeBox& box)
{
    switch (shape) {
    case LineShape::Straight: {
        const double y = box.top + box.height / 2;
        return {shape, {{box.left + kShapeMargin, y}, {box.left + box.width - kShapeMargin, y}}, false};
    }
    // Legs at 75 degrees meet in corners of 30 degrees, those at 30 degrees in corners of 120.
    case LineShape::SharpZigzag: return {shape, Zigzag(box, 75), false};
    case LineShape::OpenZigzag: return {shape, Zigzag(box, 30), false};
    case LineShape::GentleArc: return {shape, Arc(box), false};
    case LineShape::TightCurve: return {shape, TightCurve(box), false};
    case LineShape::Ring: return {shape, Ring(box), true};
    case LineShape::ShortSegments: return {shape, ShortSegments(box), false};
    case LineShape::SelfCrossing: return {shape, SelfCrossing(box), false};
    }
    // Reached only by a value outside the cases above, which yields a line without points.
    return {shape, {}, false};
}

std::vector<GalleryLine> GalleryLines(double cellWidth, double cellHeight)
{
    constexpr LineShape kOrder[] = {LineShape::Straight,   LineShape::SharpZigzag, LineShape::OpenZigzag,
                                    LineShape::GentleArc,  LineShape::TightCurve,  LineShape::Ring,
                                    LineShape::ShortSegments, LineShape::SelfCrossing};
    std::vector<GalleryLine> lines;
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        // Fills the grid row by row; the integer division for the row must come before the cast.
        // With four columns, index 5 would land in column 1, row 1.
        const double column = static_cast<double>(i % kGalleryColumns);
        const double row = static_cast<double>(i / kGalleryColumns);
        lines.push_back(MakeLineShape(kOrder[i], {column * cellWidth, row * cellHeight, cellWidth, cellHeight}));
    }
    return lines;
}

// Scales about the origin, not the cell, so the spacing between cells grows along with the shapes.
std::vector<PathPoint> ScaledPoints(const std::vector<PathPoint>& points, double scale)
{
    std::vector<PathPoint> out;
    out.reserve(points.size());
    for (const PathPoint& p : points)
        out.push_back({p.x * scale, p.y * scale});
    return out;
}
