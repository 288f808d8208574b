#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "penfile/passcodes.h"

// The one reading of what a pass draws. CPassWalk runs its codes along a line of a given length
// as a stream of events (pieces, moves, ticks, polygons, polylines, pen and brush changes) at
// distances in units from the line's start; the renderer, the QGIS export's plan and the extent
// and flags of a pass consume it, each hearing only the events it needs.

// The pen in effect: a colour of its own or the user's, and a width that is a number of its own
// or the user width plus an amount, kept within the limits the width codes set.
struct PenState {
    bool userColor = true;
    std::uint32_t color = 0;
    bool userWidth = true;
    int width = 0;   // the own width, or what is added to the user width
    int lo = INT_MIN;
    int hi = INT_MAX;

    // The width for a given user width.
    int WidthFor(int user) const
    {
        const int w = userWidth ? user + width : width;
        // The limits as the codes applied them in turn: a minimum above the maximum leaves the maximum.
        return std::min(std::max(w, lo), hi);
    }
    std::uint32_t ColorFor(std::uint32_t user) const { return userColor ? user : color; }
    bool operator==(const PenState&) const = default;
};

struct FillState {
    enum Kind { User, Own, None };
    Kind kind = User;
    std::uint32_t color = 0;

    bool operator==(const FillState&) const = default;
};

// A point of a polygon or polyline: distance along the line and offset above it, in units.
struct PassPoint {
    double along;
    double above;
};

struct PassGroup {
    std::size_t begin;                   // position of the group's Begin code
    std::span<const PassPoint> points;   // a polygon's ring runs forward along its tops, back along its bottoms
    double end;                          // the running point after the last member
};

// Every event of the stream, each doing nothing: a consumer derives from this and declares the
// events it needs (the walk calls them directly, without virtual dispatch).
struct PassStreamEvents {
    // A straight piece on the line (codes 1, 2, 23) and a step without drawing (3, 15, 24).
    void Piece(const PassOp&, double /*from*/, double /*to*/) {}
    void Move(const PassOp&, double /*from*/, double /*to*/) {}
    // A tick (4) and an angle tick (13: direction 1, 14: -1) at a place; the op holds their halves.
    void Tick(const PassOp&, double /*at*/) {}
    void AngleTick(const PassOp&, double /*at*/, int /*direction*/) {}
    void Loop(const PassOp&, double /*at*/) {}
    void Pen(const PassOp&, const PenState&) {}
    void Brush(const PassOp&, const FillState&) {}
    // Every code of a polygon or polyline group as read, with the running point after it; taken
    // says whether it opened a group or joined the open one (one outside a group is ignored).
    void Vertex(const PassOp&, double /*at*/, bool /*taken*/) {}
    // A Begin found a group still open: that group is never drawn.
    void Unfinished() {}
    // A group whose last member has come.
    void Polygon(const PassGroup&) {}
    void Polyline(const PassGroup&) {}
    // Asked before every code: true ends the walk there (a drawing that may draw no more).
    bool Stopped() const { return false; }
};

template <class Events>
class CPassWalk {
public:
    // A line with no end: one sweep reads every complete code once.
    static constexpr double kNoEnd = std::numeric_limits<double>::infinity();

    // The line runs from 0 to end; the pass must outlive the walk.
    CPassWalk(std::span<const std::uint8_t> pass, double end, Events& events)
        : m_pass(pass),
          m_end(end),
          m_events(events)
    {
    }

    // The sweeps of a drawing: the whole pass, then from the loop start again for as long as a
    // sweep moves the running point forward and leaves it before the end. Every sweep after the
    // first ends further on yet before the end, and the places it can end at lie whole units
    // from the start or from the end, so there are at most about 2 (end + 256) sweeps.
    void Run()
    {
        for (;;) {
            const double start = m_x;
            Sweep();
            if (!(m_x > start && m_x < m_end) || m_events.Stopped())
                return;
        }
    }

    // One sweep from the loop start (the first code the first time), ending early once the
    // running point is past the end. Operand bytes cut off at the end of the pass are never
    // read: that code is absent.
    void Sweep()
    {
        std::size_t i = m_loopStart;
        while (i < m_pass.size() && !(m_x > m_end) && !m_events.Stopped()) {
            const auto size = static_cast<std::size_t>(CodeSize(m_pass[i]));
            if (i + size > m_pass.size())
                return;
            Execute(ReadOp(m_pass.subspan(i, size), i));
            i += size;
        }
    }

    double At() const { return m_x; }
    double End() const { return m_end; }
    std::size_t LoopStart() const { return m_loopStart; }
    bool GroupOpen() const { return m_count != 0; }
    const PenState& Pen() const { return m_pen; }
    const FillState& Fill() const { return m_fill; }

private:
    void Execute(const PassOp& op)
    {
        switch (op.code) {
        case PassCode::DrawToEnd: Piece(op, m_end); break;
        case PassCode::Draw: Piece(op, std::min(m_x + op.n, m_end)); break;
        case PassCode::Skip: Move(op, m_x + op.n); break;
        case PassCode::TickMark: m_events.Tick(op, m_x); break;
        case PassCode::Loop:
            m_loopStart = op.pos + 1;
            m_events.Loop(op, m_x);
            break;
        case PassCode::PenWidthOwn: Width(op, false, op.n); break;
        case PassCode::PenColorOwn:
            m_pen.userColor = false;
            m_pen.color = op.color;
            m_events.Pen(op, m_pen);
            break;
        case PassCode::PenColorUser:
            m_pen.userColor = true;
            m_pen.color = 0;
            m_events.Pen(op, m_pen);
            break;
        case PassCode::PenWidthUser: Width(op, true, 0); break;
        case PassCode::PenWidthUserPlus: Width(op, true, op.n); break;
        case PassCode::LimitWidthMin:
            m_pen.lo = std::max(m_pen.lo, op.n);
            m_pen.hi = std::max(m_pen.hi, op.n);
            m_events.Pen(op, m_pen);
            break;
        case PassCode::LimitWidthMax:
            m_pen.hi = std::min(m_pen.hi, op.n);
            m_events.Pen(op, m_pen);
            break;
        case PassCode::AngleTickLeft: m_events.AngleTick(op, m_x, 1); break;
        case PassCode::AngleTickRight: m_events.AngleTick(op, m_x, -1); break;
        case PassCode::SkipToEnd: Move(op, m_end); break;
        case PassCode::PolygonBegin: Begin(op, true, 2 * static_cast<std::size_t>(op.n) + 2); break;
        case PassCode::PolygonTick: Member(op, true); break;
        case PassCode::PolylineBegin: Begin(op, false, static_cast<std::size_t>(op.n) + 1); break;
        case PassCode::PolylinePoint: Member(op, false); break;
        case PassCode::BrushColorOwn: Fill(op, {FillState::Own, op.color}); break;
        case PassCode::BrushColorUser: Fill(op, {}); break;
        case PassCode::BrushTransparent: Fill(op, {FillState::None, 0}); break;
        case PassCode::DrawToEndShort: Piece(op, m_end - op.n); break;
        case PassCode::SkipToEndShort: Move(op, m_end - op.n); break;
        default: break;   // no pass code: a one-byte code that does nothing
        }
    }

    void Piece(const PassOp& op, double to)
    {
        const double from = m_x;
        m_x = to;
        m_events.Piece(op, from, to);
    }
    void Move(const PassOp& op, double to)
    {
        const double from = m_x;
        m_x = to;
        m_events.Move(op, from, to);
    }
    void Width(const PassOp& op, bool user, int width)
    {
        m_pen.userWidth = user;
        m_pen.width = width;
        m_pen.lo = INT_MIN;
        m_pen.hi = INT_MAX;
        m_events.Pen(op, m_pen);
    }
    void Fill(const PassOp& op, FillState fill)
    {
        m_fill = fill;
        m_events.Brush(op, m_fill);
    }

    // A group is open from its Begin code (with a count above 0) until its last member.
    // Members outside an open group of their kind are ignored, so no write lands outside the points.
    void Begin(const PassOp& op, bool polygon, std::size_t count)
    {
        if (m_count != 0)
            m_events.Unfinished();
        if (op.n == 0) {
            m_count = 0;
            m_events.Vertex(op, m_x, false);
            return;
        }
        m_count = count;
        m_index = 0;
        m_polygon = polygon;
        m_begin = op.pos;
        m_points[0] = {m_x, double(op.above)};
        if (polygon)
            m_points[count - 1] = {m_x, double(op.below)};
        m_events.Vertex(op, m_x, true);
    }

    void Member(const PassOp& op, bool polygon)
    {
        if (m_count == 0 || m_polygon != polygon) {
            m_events.Vertex(op, m_x, false);
            return;
        }
        const std::size_t m = m_count;
        ++m_index;
        m_x += op.n;
        m_points[m_index] = {m_x, double(op.above)};
        if (polygon)
            m_points[m - 1 - m_index] = {m_x, double(op.below)};
        m_events.Vertex(op, m_x, true);
        if (m_index != (polygon ? m / 2 - 1 : m - 1))
            return;
        m_count = 0;
        const PassGroup group{m_begin, std::span<const PassPoint>(m_points.data(), m), m_x};
        if (polygon)
            m_events.Polygon(group);
        else
            m_events.Polyline(group);
    }

    const std::span<const std::uint8_t> m_pass;
    const double m_end;
    Events& m_events;
    double m_x = 0;   // the running point
    std::size_t m_loopStart = 0;
    PenState m_pen;
    FillState m_fill;
    // The group being built, in room for the largest (255 ticks); every point is written before
    // the group is handed on, so it needs no clearing.
    std::array<PassPoint, 2 * 255 + 2> m_points;
    std::size_t m_count = 0;   // 0: no group open
    std::size_t m_index = 0;
    bool m_polygon = false;
    std::size_t m_begin = 0;
};
