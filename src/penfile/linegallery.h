#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "penfile/linepath.h"

// The test lines a line style is looked at on: where it succeeds or fails on a map. Each shape
// fills a box (in pixels at scale 1) leaving a margin for what the style draws beside the line.

enum class LineShape {
    Straight,
    SharpZigzag,   // corners of 30 degrees
    OpenZigzag,    // corners of 120 degrees
    GentleArc,
    TightCurve,    // many short segments
    Ring,          // closed
    ShortSegments, // a wavy run of segments shorter than most patterns
    SelfCrossing,  // a long line looping over itself
};

struct ShapeBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct GalleryLine {
    LineShape shape;
    std::vector<PathPoint> points;
    bool closed = false;
};

// Room left inside the box for ticks and polygons beside the line.
inline constexpr double kShapeMargin = 12;

GalleryLine MakeLineShape(LineShape shape, const ShapeBox& box);

// The gallery: every shape once, in cells of cellWidth x cellHeight, two columns of four rows.
inline constexpr int kGalleryColumns = 2;
inline constexpr int kGalleryRows = 4;
inline constexpr int kGalleryCellWidth = 200;
inline constexpr int kGalleryCellHeight = 80;
std::vector<GalleryLine> GalleryLines(double cellWidth = kGalleryCellWidth, double cellHeight = kGalleryCellHeight);

// The points times scale, for drawing at scale pixels to the unit.
std::vector<PathPoint> ScaledPoints(const std::vector<PathPoint>& points, double scale);
