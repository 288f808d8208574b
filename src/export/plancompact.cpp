/*
 * Shrinks a pass plan in place. Events that draw the same as a later one in their list are dropped
 * first; then a repetition whose round consists of equal parts is cut down to one part and a
 * shorter period. The steps need that order, because a leftover double in one part would make it
 * differ from the others. Where an event's code stands in the pass plays no role in the
 * comparisons, and the events that stay keep their order.
 */
#include "export/plancompact.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Whether two events draw the same, wherever their codes stand.
bool SameDrawing(const PassEvent& a, const PassEvent& b)
{
    // The fill counts for pieces too, the shape only for marks. DrawingHash has to make the same
    // choice, or equal drawings could land in different runs and never be compared.
    return a.kind == b.kind && a.from == b.from && a.to == b.to && a.pen == b.pen && a.fill == b.fill
        && (a.kind != PassEvent::Mark || a.shape == b.shape);
}

// A hash of what an event draws: equal drawings hash alike.
std::uint64_t DrawingHash(const PassEvent& e)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](long long v) { h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull; };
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
    return h;
}

// Events in the order of their hashes: equal drawings come together, each run in code order.
void KeepLastOfEach(std::vector<PassEvent>& events)
{
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    order.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        order.emplace_back(DrawingHash(events[i]), i);
    std::sort(order.begin(), order.end());
    std::vector<bool> drawnAgain(events.size(), false);
    bool any = false;
    // An equal hash only makes a candidate: SameDrawing decides, so different drawings that share
    // a hash both stay. As m runs after k, the event marked is the earlier one: of A, B, A the
    // first goes and B, A remain.
    for (std::size_t k = 0; k < order.size(); ++k)
        for (std::size_t m = k + 1; m < order.size() && order[m].first == order[k].first; ++m)
            if (SameDrawing(events[order[k].second], events[order[m].second])) {
                drawnAgain[order[k].second] = any = true;
                break;
            }
    if (!any)
        return;
    std::vector<PassEvent> kept;
    kept.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!drawnAgain[i])
            kept.push_back(std::move(events[i]));
    events = std::move(kept);
}

bool SameShifted(const PassEvent& a, const PassEvent& b, int shift)
{
    const auto shifted = [shift](LinePlace p) {
        p.d += shift;
        return p;
    };
    return a.kind == b.kind && shifted(a.from) == b.from && shifted(a.to) == b.to && a.pen == b.pen && a.fill == b.fill
        && a.shape == b.shape;
}

// The shortest part of the round that the round repeats, when there is one.
void ShortestRound(PassPlan& plan)
{
    const int period = plan.period;
    // Starts within 0 to period - 1 keep the index from.d / part below rounds further down, and a
    // place counted from the end does not move with the round.
    for (const PassEvent& e : plan.repeated)
        if (e.from.fromEnd || e.to.fromEnd || e.from.d < 0 || e.from.d >= period)
            return;
    // Parts are tried from the shortest, so the first that fits is final. With period 12, part 4
    // gives 3 rounds: an event at 9 goes to round 2 and must equal the one at 1 moved on by 8.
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
