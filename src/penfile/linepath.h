#pragma once

#include <span>
#include <vector>

// The line a line style is drawn along, in device pixels. The renderer walks its codes in
// distance along the line and offset from it; a path says where such a point lies, so the same
// walk draws a straight sample or a map line with corners.

struct PathPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// Where a tick stands: the point on the line and the unit direction of the segment under it.
struct PathFrame {
    PathPoint at;
    double dx = 1;
    double dy = 0;
};

class ILinePath {
public:
    virtual ~ILinePath() = default;
    virtual double Length() const = 0;
    // False when no piece can bend: the renderer then asks for no bends at all.
    virtual bool HasBends() const = 0;
    // The point at distance d along the line and v to the left of the direction of travel (above
    // a line drawn to the right). Beyond its ends an open line runs straight on; a ring wraps.
    virtual PathPoint PointAt(double d, double v) const = 0;
    // A tick at distance d stands on the segment that starts at or before d and ends after it.
    virtual PathFrame FrameAt(double d) const = 0;
    // Appends where a straight piece from (d0, v0) to (d1, v1) bends with the line: one point at
    // every vertex strictly between d0 and d1, in the order of travel, at the offset the piece
    // has there.
    virtual void AppendBends(double d0, double v0, double d1, double v1, std::vector<PathPoint>& out) const = 0;
};

// The horizontal line of the pen list and the sample strip, from x0 rightwards at height y.
class CStraightPath final : public ILinePath {
public:
    CStraightPath(double x0, double y, double length) : m_x0(x0), m_y(y), m_length(length) {}
    double Length() const override { return m_length; }
    bool HasBends() const override { return false; }
    PathPoint PointAt(double d, double v) const override { return {m_x0 + d, m_y - v}; }
    PathFrame FrameAt(double d) const override { return {{m_x0 + d, m_y}, 1, 0}; }
    void AppendBends(double, double, double, double, std::vector<PathPoint>&) const override {}

private:
    double m_x0;
    double m_y;
    double m_length;
};

// A polyline through given points, open or closed into a ring. At a vertex an offset point lies
// where the two offset segments meet (their mitre), drawn in to twice the offset at sharp corners.
class CPolylinePath final : public ILinePath {
public:
    // Points closer than a hundredth of a pixel to the one before are dropped, as is a ring's
    // last point when it repeats its first. Fewer than two points left give a path of length 0.
    CPolylinePath(std::span<const PathPoint> points, bool closed);

    double Length() const override { return m_length; }
    bool HasBends() const override { return m_vertices.size() > 2; }
    PathPoint PointAt(double d, double v) const override;
    PathFrame FrameAt(double d) const override;
    void AppendBends(double d0, double v0, double d1, double v1, std::vector<PathPoint>& out) const override;

    bool IsClosed() const { return m_closed; }
    // The points kept, without the ring's repeated first point.
    std::vector<PathPoint> Points() const;

private:
    struct Vertex {
        PathPoint p;
        double along = 0;              // distance from the start
        double dx = 1, dy = 0;         // unit direction of the segment starting here
        double mitreX = 0, mitreY = 0; // an offset of v at this vertex lies at p + v * mitre
    };
    // The segment under d (d already wrapped for a ring), extended at the ends of an open line.
    std::size_t SegmentAt(double d) const;
    double Wrapped(double d) const;
    PathPoint Offset(const Vertex& v, double offset) const
    {
        return {v.p.x + offset * v.mitreX, v.p.y + offset * v.mitreY};
    }

    std::vector<Vertex> m_vertices;   // a ring repeats its first vertex at the end
    // The segment SegmentAt found last; so a path is asked from one thread at a time.
    mutable std::size_t m_hint = 0;
    double m_length = 0;
    bool m_closed = false;
};
