#include "export/passplan.h"

#include <algorithm>

#include "penfile/passcodes.h"

int PenState::WidthFor(int userWidth) const
{
    const int w = this->userWidth ? userWidth + width : width;
    // The limits as the codes applied them in turn: a minimum above the maximum leaves the maximum.
    return std::min(std::max(w, lo), hi);
}

namespace {

int Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

constexpr const char* kNoteTickAtCappedEnd
    = "a tick or group right after a Draw is drawn at the line's end when the end cuts that Draw short";
constexpr const char* kNoteOpenGroup = "a polygon or polyline group is left unfinished and never drawn";
constexpr const char* kNoteChangingRepeat = "the repetition changes from one round to the next";
constexpr const char* kNoteTooMany = "more than 2000 pieces and marks counted back from the end; the rest is left out";
// Sweeps measured from the end can repeat a few marks some hundred times; a file of such passes
// must not make a style file of gigabytes.
constexpr std::size_t kMaxEvents = 2000;

// Runs the codes of one pass as the renderer does, on a line whose length is not known: while
// the running point is measured from the start it is taken to be on the line.
class CPassSimulator {
public:
    explicit CPassSimulator(std::span<const std::uint8_t> pass) : m_pass(pass) {}

    LinePlace x;
    std::size_t loopStart = 0;
    int bodyStart = 0;   // the running point where the last Loop was passed
    std::vector<std::string> notes;

    // One sweep from the loop start (the whole pass for the first); events relative to base.
    std::vector<PassEvent> Sweep(bool repeating, int base = 0)
    {
        std::vector<PassEvent> events;
        m_events = &events;
        m_base = base;
        m_repeating = repeating;
        m_afterDraw = false;
        const std::size_t first = loopStart;
        bool ended = false;
        ForEachCode(m_pass.subspan(first), [&](const PassCodeAt& at) {
            if (ended || (x.fromEnd && x.d < 0)) {
                ended = true;
                return;
            }
            if (at.complete)
                Execute(m_pass.subspan(first + at.pos, static_cast<std::size_t>(at.size)), first + at.pos);
        });
        m_events = nullptr;
        return events;
    }

    bool GroupOpen() const { return m_groupCount != 0; }

private:
    LinePlace Relative(LinePlace p) const
    {
        if (!p.fromEnd)
            p.d -= m_base;
        return p;
    }

    void Advance(int n)
    {
        x.d += x.fromEnd ? -n : n;
    }

    void Piece(LinePlace to, std::size_t code)
    {
        PassEvent e;
        e.kind = PassEvent::Piece;
        e.from = Relative(x);
        e.to = Relative(to);
        e.pen = m_pen;
        e.code = code;
        x = to;
        m_events->push_back(e);   // also of no length: a wide pen draws that as a dot
    }

    void Mark(const MarkShape& shape, LinePlace at, std::size_t code)
    {
        if (m_repeating && m_afterDraw)
            Note(kNoteTickAtCappedEnd);
        PassEvent e;
        e.kind = PassEvent::Mark;
        e.from = Relative(at);
        e.to = e.from;
        e.pen = m_pen;
        e.fill = m_fill;
        e.shape = shape;
        e.code = code;
        m_events->push_back(e);
    }

    void Note(const char* text)
    {
        if (std::find(notes.begin(), notes.end(), text) == notes.end())
            notes.emplace_back(text);
    }

    void Execute(std::span<const std::uint8_t> c, std::size_t pos)
    {
        switch (c[0]) {
        case PassCode::DrawToEnd: Piece(LinePlace{true, 0}, pos); break;
        case PassCode::Draw:
            if (x.fromEnd)
                Piece(LinePlace{true, std::max(x.d - c[1], 0)}, pos);
            else
                Piece(LinePlace{false, x.d + c[1]}, pos);
            m_afterDraw = m_afterDraw || c[1] > 0;
            break;
        case PassCode::Skip:
            Advance(c[1]);
            m_afterDraw = m_afterDraw && c[1] == 0;
            break;
        case PassCode::TickMark: Tick(MarkKind::Tick, c[1], 1, pos); break;
        case PassCode::Loop:
            loopStart = pos + 1;
            bodyStart = x.d;
            break;
        case PassCode::PenWidthOwn:
            m_pen.userWidth = false;
            m_pen.width = c[1];
            m_pen.lo = INT_MIN;
            m_pen.hi = INT_MAX;
            break;
        case PassCode::PenColorOwn:
            m_pen.userColor = false;
            m_pen.color = RGB(c[1], c[2], c[3]);
            break;
        case PassCode::PenColorUser: m_pen.userColor = true; m_pen.color = 0; break;
        case PassCode::PenWidthUser:
        case PassCode::PenWidthUserPlus:
            m_pen.userWidth = true;
            m_pen.width = c[0] == PassCode::PenWidthUser ? 0 : c[1];
            m_pen.lo = INT_MIN;
            m_pen.hi = INT_MAX;
            break;
        case PassCode::LimitWidthMin:
            m_pen.lo = std::max<int>(m_pen.lo, c[1]);
            m_pen.hi = std::max<int>(m_pen.hi, c[1]);
            break;
        case PassCode::LimitWidthMax: m_pen.hi = std::min<int>(m_pen.hi, c[1]); break;
        case PassCode::AngleTickLeft: Tick(MarkKind::AngleTick, c[1], 1, pos); break;
        case PassCode::AngleTickRight: Tick(MarkKind::AngleTick, c[1], -1, pos); break;
        case PassCode::SkipToEnd: x = LinePlace{true, 0}; break;
        case PassCode::PolygonBegin: GroupBegin(MarkKind::Polygon, c[1], Signed(c[2]), Signed(c[3]), pos); break;
        case PassCode::PolygonTick: GroupMember(MarkKind::Polygon, c[1], Signed(c[2]), Signed(c[3])); break;
        case PassCode::PolylineBegin: GroupBegin(MarkKind::Polyline, c[1], Signed(c[2]), 0, pos); break;
        case PassCode::PolylinePoint: GroupMember(MarkKind::Polyline, c[1], Signed(c[2]), 0); break;
        case PassCode::BrushColorOwn: m_fill = FillState{FillState::Own, RGB(c[1], c[2], c[3])}; break;
        case PassCode::BrushColorUser: m_fill = FillState{}; break;
        case PassCode::BrushTransparent: m_fill = FillState{FillState::None, 0}; break;
        case PassCode::DrawToEndShort: Piece(LinePlace{true, c[1]}, pos); break;
        case PassCode::SkipToEndShort: x = LinePlace{true, c[1]}; break;
        default: break;
        }
    }

    void Tick(MarkKind kind, std::uint8_t packed, int direction, std::size_t pos)
    {
        MarkShape shape;
        shape.kind = kind;
        shape.above = packed & 0x0F;
        shape.below = packed >> 4;
        shape.direction = direction;
        Mark(shape, x, pos);
    }

    void GroupBegin(MarkKind kind, int k, int top, int height, std::size_t pos)
    {
        if (GroupOpen())
            Note(kNoteOpenGroup);
        m_groupCount = k;
        if (k == 0)
            return;
        m_groupAfterDraw = m_afterDraw;
        m_group = MarkShape{};
        m_group.kind = kind;
        m_groupAt = x;
        m_groupCode = pos;
        m_groupAlong = 0;
        m_groupBottoms.clear();
        m_group.points.emplace_back(0, top);
        if (kind == MarkKind::Polygon)
            m_groupBottoms.emplace_back(0, top - height);
    }

    void GroupMember(MarkKind kind, int dx, int top, int height)
    {
        if (!GroupOpen() || m_group.kind != kind)
            return;
        m_group.reachBeforeLast = m_groupAlong;
        Advance(dx);
        if (dx > 0)
            m_afterDraw = false;
        m_groupAlong += dx;
        m_group.points.emplace_back(m_groupAlong, top);
        if (kind == MarkKind::Polygon)
            m_groupBottoms.emplace_back(m_groupAlong, top - height);
        if (--m_groupCount > 0)
            return;
        // Tops forwards, bottoms backwards: the outline the renderer fills.
        m_group.points.insert(m_group.points.end(), m_groupBottoms.rbegin(), m_groupBottoms.rend());
        const bool afterDraw = m_afterDraw;
        m_afterDraw = m_groupAfterDraw;
        Mark(m_group, m_groupAt, m_groupCode);
        m_afterDraw = afterDraw;
    }

    std::span<const std::uint8_t> m_pass;
    std::vector<PassEvent>* m_events = nullptr;
    int m_base = 0;
    bool m_repeating = false;
    // A Draw since the last step forward: if the line's end cut it short, what follows stands at the end.
    bool m_afterDraw = false;
    bool m_groupAfterDraw = false;
    PenState m_pen;
    FillState m_fill;
    int m_groupCount = 0;
    MarkShape m_group;
    LinePlace m_groupAt;
    std::size_t m_groupCode = 0;
    int m_groupAlong = 0;
    std::vector<std::pair<int, int>> m_groupBottoms;
};

} // namespace

PassPlan PlanPass(std::span<const std::uint8_t> pass)
{
    PassPlan plan;
    CPassSimulator sim(pass);
    std::vector<PassEvent> first = sim.Sweep(false);
    if (sim.x.fromEnd) {
        // Measured from the end, every further sweep is known: it must move on and stay before the end.
        plan.once = std::move(first);
        int before = sim.x.d;
        while (sim.x.d > 0) {
            std::vector<PassEvent> more = sim.Sweep(false);
            const bool advanced = sim.x.d < before;
            // The last sweep comes back to where it was: what it draws again is kept once.
            for (PassEvent& e : more) {
                if (plan.once.size() >= kMaxEvents) {
                    sim.notes.emplace_back(kNoteTooMany);
                    break;
                }
                if (advanced || std::find(plan.once.begin(), plan.once.end(), e) == plan.once.end())
                    plan.once.push_back(std::move(e));
            }
            if (!advanced || plan.once.size() >= kMaxEvents)
                break;
            before = sim.x.d;
        }
    } else if (sim.x.d > 0) {
        const int s1 = sim.x.d;
        std::vector<PassEvent> second = sim.Sweep(true, s1);
        const int period = sim.x.d - s1;
        if (period <= 0) {
            plan.once = std::move(first);   // the body once more in the same place draws nothing new
        } else {
            const int s2 = sim.x.d;
            const std::vector<PassEvent> third = sim.Sweep(true, s2);
            if (third != second)
                sim.notes.emplace_back(kNoteChangingRepeat);
            // The first round belongs to the repetition when it draws like the later ones.
            std::vector<PassEvent> firstRound;
            for (PassEvent e : first) {
                if (e.code < sim.loopStart)
                    continue;
                e.from.d -= sim.bodyStart;
                e.to.d -= sim.bodyStart;
                firstRound.push_back(e);
            }
            if (firstRound == second && s1 - sim.bodyStart == period) {
                std::erase_if(first, [&](const PassEvent& e) { return e.code >= sim.loopStart; });
                plan.start = sim.bodyStart;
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
        sim.notes.emplace_back(kNoteOpenGroup);
    plan.notes = std::move(sim.notes);
    return plan;
}
