#include "export/passplan.h"

#include <algorithm>

#include "penfile/passstream.h"

namespace {

constexpr const char* kNoteTickAtCappedEnd
    = "a tick or group right after a Draw is drawn at the line's end when the end cuts that Draw short";
constexpr const char* kNoteOpenGroup = "a polygon or polyline group is left unfinished and never drawn";
constexpr const char* kNoteChangingRepeat = "the repetition changes from one round to the next";
constexpr const char* kNoteTooMany = "more than 2000 pieces and marks counted back from the end; the rest is left out";
// Sweeps measured from the end can repeat a few marks some hundred times; a file of such passes
// must not make a style file of gigabytes.
constexpr std::size_t kMaxEvents = 2000;

// A line whose end no pass reaches from its start in the few sweeps a plan takes: places in its
// first half are counted from the start, the rest back from the end.
constexpr double kFarEnd = 1 << 30;

LinePlace PlaceOf(double x)
{
    return x <= kFarEnd / 2 ? LinePlace{false, static_cast<int>(x)} : LinePlace{true, static_cast<int>(kFarEnd - x)};
}

// The consumer of a pass's stream that turns the events of one sweep into the plan's events.
class CPlanSweeps : public PassStreamEvents {
public:
    int bodyStart = 0;   // the running point where the last Loop was passed
    std::vector<std::string> notes;

    // The events of the next sweep go to events, placed relative to base.
    void Start(std::vector<PassEvent>& events, bool repeating, int base)
    {
        m_events = &events;
        m_base = base;
        m_repeating = repeating;
        m_afterDraw = false;
    }

    void Note(const char* text)
    {
        if (std::find(notes.begin(), notes.end(), text) == notes.end())
            notes.emplace_back(text);
    }

    // ---- The events ----

    void Piece(const PassOp& op, double from, double to)
    {
        PassEvent e;
        e.kind = PassEvent::Piece;
        e.from = Relative(PlaceOf(from));
        e.to = Relative(PlaceOf(to));
        e.pen = m_pen;
        e.code = op.pos;
        m_events->push_back(e);   // also of no length: a wide pen draws that as a dot
        if (op.code == PassCode::Draw)
            m_afterDraw = m_afterDraw || op.n > 0;
    }
    void Move(const PassOp& op, double, double)
    {
        if (op.code == PassCode::Skip)
            m_afterDraw = m_afterDraw && op.n == 0;
    }
    void Tick(const PassOp& op, double at) { Tick(op, at, MarkKind::Tick, 1); }
    void AngleTick(const PassOp& op, double at, int direction) { Tick(op, at, MarkKind::AngleTick, direction); }
    void Loop(const PassOp&, double at) { bodyStart = PlaceOf(at).d; }
    void Pen(const PassOp&, const PenState& pen) { m_pen = pen; }
    void Brush(const PassOp&, const FillState& fill) { m_fill = fill; }
    void Unfinished() { Note(kNoteOpenGroup); }
    void Vertex(const PassOp& op, double, bool taken)
    {
        if (!taken)
            return;
        if (op.code == PassCode::PolygonBegin || op.code == PassCode::PolylineBegin)
            m_groupAfterDraw = m_afterDraw;
        else if (op.n > 0)
            m_afterDraw = false;
    }
    void Polygon(const PassGroup& g) { Group(g, MarkKind::Polygon, g.points.size() / 2 - 1); }
    void Polyline(const PassGroup& g) { Group(g, MarkKind::Polyline, g.points.size() - 1); }

private:
    LinePlace Relative(LinePlace p) const
    {
        if (!p.fromEnd)
            p.d -= m_base;
        return p;
    }

    void Mark(const MarkShape& shape, double at, std::size_t code)
    {
        if (m_repeating && m_afterDraw)
            Note(kNoteTickAtCappedEnd);
        PassEvent e;
        e.kind = PassEvent::Mark;
        e.from = Relative(PlaceOf(at));
        e.to = e.from;
        e.pen = m_pen;
        e.fill = m_fill;
        e.shape = shape;
        e.code = code;
        m_events->push_back(e);
    }

    void Tick(const PassOp& op, double at, MarkKind kind, int direction)
    {
        MarkShape shape;
        shape.kind = kind;
        shape.above = op.above;
        shape.below = op.below;
        shape.direction = direction;
        Mark(shape, at, op.pos);
    }

    // k members came after the Begin; the shape's points are relative to the Begin's place.
    void Group(const PassGroup& g, MarkKind kind, std::size_t k)
    {
        const double at = g.points[0].along;
        const auto along = [at](const PassPoint& p) { return static_cast<int>(p.along - at); };
        MarkShape shape;
        shape.kind = kind;
        for (const PassPoint& p : g.points)
            shape.points.emplace_back(along(p), static_cast<int>(p.above));
        shape.reachBeforeLast = along(g.points[k - 1]);
        // What stands at the end after a capped Draw is judged where the group began.
        const bool afterDraw = m_afterDraw;
        m_afterDraw = m_groupAfterDraw;
        Mark(shape, at, g.begin);
        m_afterDraw = afterDraw;
    }

    std::vector<PassEvent>* m_events = nullptr;
    int m_base = 0;
    bool m_repeating = false;
    // A Draw since the last step forward: if the line's end cut it short, what follows stands at the end.
    bool m_afterDraw = false;
    bool m_groupAfterDraw = false;
    PenState m_pen;
    FillState m_fill;
};

// The pass's walk on the far line, one sweep at a time as the plan asks for them.
class CPlanWalk {
public:
    explicit CPlanWalk(std::span<const std::uint8_t> pass) : m_walk(pass, kFarEnd, sweeps) {}

    CPlanSweeps sweeps;

    std::vector<PassEvent> Sweep(bool repeating, int base = 0)
    {
        std::vector<PassEvent> events;
        sweeps.Start(events, repeating, base);
        m_walk.Sweep();
        return events;
    }
    LinePlace X() const { return PlaceOf(m_walk.At()); }
    std::size_t LoopStart() const { return m_walk.LoopStart(); }
    bool GroupOpen() const { return m_walk.GroupOpen(); }

private:
    CPassWalk<CPlanSweeps> m_walk;
};

} // namespace

PassPlan PlanPass(std::span<const std::uint8_t> pass)
{
    PassPlan plan;
    CPlanWalk sim(pass);
    std::vector<PassEvent> first = sim.Sweep(false);
    if (sim.X().fromEnd) {
        // Measured from the end, every further sweep is known: it must move on and stay before the end.
        plan.once = std::move(first);
        int before = sim.X().d;
        while (sim.X().d > 0) {
            std::vector<PassEvent> more = sim.Sweep(false);
            const bool advanced = sim.X().d < before;
            // The last sweep comes back to where it was: what it draws again is kept once.
            for (PassEvent& e : more) {
                if (plan.once.size() >= kMaxEvents) {
                    sim.sweeps.notes.emplace_back(kNoteTooMany);
                    break;
                }
                if (advanced || std::find(plan.once.begin(), plan.once.end(), e) == plan.once.end())
                    plan.once.push_back(std::move(e));
            }
            if (!advanced || plan.once.size() >= kMaxEvents)
                break;
            before = sim.X().d;
        }
    } else if (sim.X().d > 0) {
        const int s1 = sim.X().d;
        std::vector<PassEvent> second = sim.Sweep(true, s1);
        const int period = sim.X().d - s1;
        if (period <= 0) {
            plan.once = std::move(first);   // the body once more in the same place draws nothing new
        } else {
            const int s2 = sim.X().d;
            const std::vector<PassEvent> third = sim.Sweep(true, s2);
            if (third != second)
                sim.sweeps.notes.emplace_back(kNoteChangingRepeat);
            // The first round belongs to the repetition when it draws like the later ones.
            std::vector<PassEvent> firstRound;
            for (PassEvent e : first) {
                if (e.code < sim.LoopStart())
                    continue;
                e.from.d -= sim.sweeps.bodyStart;
                e.to.d -= sim.sweeps.bodyStart;
                firstRound.push_back(e);
            }
            if (firstRound == second && s1 - sim.sweeps.bodyStart == period) {
                std::erase_if(first, [&](const PassEvent& e) { return e.code >= sim.LoopStart(); });
                plan.start = sim.sweeps.bodyStart;
            } else {
                plan.start = s1;
            }
            plan.once = std::move(first);
            plan.period = period;
            plan.repeated = std::move(second);
        }
    } else {
        plan.once = std::move(first);
    }
    if (sim.GroupOpen())
        sim.sweeps.notes.emplace_back(kNoteOpenGroup);
    plan.notes = std::move(sim.sweeps.notes);
    return plan;
}
