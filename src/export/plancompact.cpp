#include "export/plancompact.h"

#include <string>
#include <unordered_map>

namespace {

// Everything an event draws, without where its code stands.
std::string DrawingKey(const PassEvent& e)
{
    std::string key;
    const auto add = [&](long long v) {
        key += std::to_string(v);
        key += ',';
    };
    add(e.kind);
    add(e.from.fromEnd);
    add(e.from.d);
    add(e.to.fromEnd);
    add(e.to.d);
    add(e.pen.userColor);
    add(e.pen.color);
    add(e.pen.userWidth);
    add(e.pen.width);
    add(e.pen.lo);
    add(e.pen.hi);
    add(e.fill.kind);
    add(e.fill.color);
    if (e.kind == PassEvent::Mark) {
        add(static_cast<int>(e.shape.kind));
        add(e.shape.above);
        add(e.shape.below);
        add(e.shape.direction);
        add(e.shape.reachBeforeLast);
        for (const auto& [along, above] : e.shape.points) {
            add(along);
            add(above);
        }
    }
    return key;
}

void KeepLastOfEach(std::vector<PassEvent>& events)
{
    std::unordered_map<std::string, std::size_t> last;
    last.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        last[DrawingKey(events[i])] = i;
    if (last.size() == events.size())
        return;
    std::vector<PassEvent> kept;
    kept.reserve(last.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        if (last[DrawingKey(events[i])] == i)
            kept.push_back(std::move(events[i]));
    events = std::move(kept);
}

bool SameShifted(const PassEvent& a, const PassEvent& b, int shift)
{
    PassEvent moved = a;
    moved.from.d += shift;
    moved.to.d += shift;
    moved.code = b.code;
    return moved == b;
}

// The shortest part of the round that the round repeats, when there is one.
void ShortestRound(PassPlan& plan)
{
    const int period = plan.period;
    for (const PassEvent& e : plan.repeated)
        if (e.from.fromEnd || e.to.fromEnd || e.from.d < 0 || e.from.d >= period)
            return;
    for (int part = 1; part < period; ++part) {
        if (period % part != 0)
            continue;
        const std::size_t rounds = static_cast<std::size_t>(period / part);
        if (plan.repeated.size() % rounds != 0)
            continue;
        std::vector<std::vector<const PassEvent*>> byRound(rounds);
        for (const PassEvent& e : plan.repeated)
            byRound[static_cast<std::size_t>(e.from.d / part)].push_back(&e);
        bool same = true;
        for (std::size_t r = 1; r < rounds && same; ++r) {
            same = byRound[r].size() == byRound[0].size();
            for (std::size_t i = 0; same && i < byRound[0].size(); ++i)
                same = SameShifted(*byRound[0][i], *byRound[r][i], static_cast<int>(r) * part);
        }
        if (!same)
            continue;
        std::vector<PassEvent> first;
        for (const PassEvent* e : byRound[0])
            first.push_back(*e);
        plan.repeated = std::move(first);
        plan.period = part;
        return;
    }
}

} // namespace

void CompactPlan(PassPlan& plan)
{
    KeepLastOfEach(plan.once);
    if (plan.period > 0) {
        KeepLastOfEach(plan.repeated);
        ShortestRound(plan);
    }
}
