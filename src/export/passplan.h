#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "penfile/passstream.h"
#include "platform/geometry.h"

// What one pass draws along a straight line of unknown length, read from its stream (the walk
// the renderer draws): the pieces, ticks, polygons and polylines it draws once, and the
// repetition it draws from some point on every so many units up to the line's end. Places are
// measured from the line's start or from its end, since the end codes work backwards from there.

struct LinePlace {
    bool fromEnd = false;
    int d = 0;   // units from the start, or back from the end

    bool operator==(const LinePlace&) const = default;
};

enum class MarkKind { Tick, AngleTick, Polygon, Polyline };

// A tick, angle tick, polygon or polyline at one place. Points are (along, above) relative to
// that place; a polygon's ring runs forward along its tops and back along its bottoms.
struct MarkShape {
    MarkKind kind = MarkKind::Tick;
    int above = 0;   // ticks: the part above the line, the part below it
    int below = 0;
    int direction = 1;   // angle ticks: 1 opens forwards ('<'), -1 backwards ('>')
    std::vector<std::pair<int, int>> points;
    // Groups are drawn once the running point before their last member is still on the line.
    int reachBeforeLast = 0;

    bool operator==(const MarkShape&) const = default;
};

struct PassEvent {
    enum Kind { Piece, Mark };
    Kind kind = Piece;
    LinePlace from;   // a mark's place, or where a piece starts
    LinePlace to;     // where a piece ends
    PenState pen;
    FillState fill;
    MarkShape shape;
    std::size_t code = 0;   // position of the code in the pass, for the drawing order

    bool operator==(const PassEvent&) const = default;
};

struct PassPlan {
    std::vector<PassEvent> once;
    // The repetition: from start on, every period units; its events are placed relative to the
    // start of one repetition. No repetition when period is 0.
    int start = 0;
    int period = 0;
    std::vector<PassEvent> repeated;
    // Why some of it depends on where the line ends, in a way a fixed pattern cannot follow.
    std::vector<std::string> notes;
};

PassPlan PlanPass(std::span<const std::uint8_t> pass);
