#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "penfile/linepath.h"

// A polyline written as text: one "x,y" pair per line (blank lines and lines starting with '#'
// are skipped), or a WKT LINESTRING. A line whose last point repeats its first is a ring.

// Coordinates lie within this distance of 0, in pixels.
inline constexpr double kPathTextCoordinateLimit = 8192;
inline constexpr std::size_t kPathTextMaxPoints = 100000;
// The renderer walks every pixel of a path: its whole length (128 times across the largest
// picture) bounds the time and the output, whatever the points.
inline constexpr double kPathTextMaxLength = 1 << 20;

struct PathTextResult {
    std::vector<PathPoint> points;   // the ring's repeated first point left out
    bool closed = false;
    // On failure: the 1-based line of the fault and what is wrong; points are then empty.
    int errorLine = 0;
    std::string error;

    bool Ok() const { return errorLine == 0; }
};

PathTextResult ParsePathText(std::string_view text);
