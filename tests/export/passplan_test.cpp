// The export's plan of each pass of the sample file, laid out along lines of given lengths,
// against the pass's stream at those lengths: the same marks at the same places with the same
// pens, and the same stretches drawn by each pen, away from the line's end; all of it where the
// pass does not repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "export/passplan.h"
#include "penfile/linestyle.h"
#include "penfile/passstream.h"
#include "penfile/pendocument.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A mark at a place along the line, as comparable text of its parts.
struct Mark {
    int at;
    MarkKind kind;
    int above, below, direction;
    std::vector<std::pair<int, int>> points;
    PenState pen;
    FillState fill;
    bool operator==(const Mark&) const = default;
    bool operator<(const Mark& o) const
    {
        return std::tie(at, kind, above, below, direction, points)
            < std::tie(o.at, o.kind, o.above, o.below, o.direction, o.points);
    }
};

using Stretches = std::map<std::tuple<bool, std::uint32_t, bool, int, int, int>, std::vector<std::pair<int, int>>>;

std::tuple<bool, std::uint32_t, bool, int, int, int> Key(const PenState& p)
{
    return {p.userColor, p.color, p.userWidth, p.width, p.lo, p.hi};
}

// The union of the stretches of each pen, within [0, limit].
Stretches Merged(Stretches s, int limit)
{
    for (auto& [pen, spans] : s) {
        std::vector<std::pair<int, int>> kept;
        for (auto [a, b] : spans)
            if (a < b && a < limit)
                kept.emplace_back(a, std::min(b, limit));
        std::sort(kept.begin(), kept.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& span : kept) {
            if (!merged.empty() && span.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }
        spans = merged;
    }
    std::erase_if(s, [](const auto& entry) { return entry.second.empty(); });
    return s;
}

struct Drawing {
    std::vector<Mark> marks;
    Stretches stretches;

    void Add(const PassEvent& e, int at, int to)
    {
        if (e.kind == PassEvent::Piece) {
            stretches[Key(e.pen)].emplace_back(at, to);
            return;
        }
        const bool polygon = e.shape.kind == MarkKind::Polygon;
        marks.push_back({at, e.shape.kind, e.shape.above, e.shape.below, e.shape.direction, e.shape.points, e.pen,
                         polygon ? e.fill : FillState{}});
    }
    // What lies within [0, limit].
    Drawing Within(int limit) const
    {
        Drawing d;
        for (const Mark& m : marks)
            if (m.at <= limit)
                d.marks.push_back(m);
        std::sort(d.marks.begin(), d.marks.end());
        d.stretches = Merged(stretches, limit);
        return d;
    }
};

// The stream at a length, collected as the plan would name it.
class CCollect : public PassStreamEvents {
public:
    Drawing drawing;

    void Piece(const PassOp&, double from, double to)
    {
        drawing.stretches[Key(m_pen)].emplace_back(int(from), int(to));
    }
    void Tick(const PassOp& op, double at) { Add(at, MarkKind::Tick, op.above, op.below, 1, {}); }
    void AngleTick(const PassOp& op, double at, int direction)
    {
        Add(at, MarkKind::AngleTick, op.above, op.below, direction, {});
    }
    void Pen(const PassOp&, const PenState& pen) { m_pen = pen; }
    void Brush(const PassOp&, const FillState& fill) { m_fill = fill; }
    void Polygon(const PassGroup& g) { Group(g, MarkKind::Polygon); }
    void Polyline(const PassGroup& g) { Group(g, MarkKind::Polyline); }

private:
    void Add(double at, MarkKind kind, int above, int below, int direction, std::vector<std::pair<int, int>> points)
    {
        const FillState fill = kind == MarkKind::Polygon ? m_fill : FillState{};
        drawing.marks.push_back({int(at), kind, above, below, direction, std::move(points), m_pen, fill});
    }
    void Group(const PassGroup& g, MarkKind kind)
    {
        std::vector<std::pair<int, int>> points;
        for (const PassPoint& p : g.points)
            points.emplace_back(int(p.along - g.points[0].along), int(p.above));
        Add(g.points[0].along, kind, 0, 0, 1, std::move(points));
    }
    PenState m_pen;
    FillState m_fill;
};

Drawing Streamed(const Bytes& pass, int length)
{
    CCollect collect;
    CPassWalk<CCollect>(pass, length, collect).Run();
    return collect.drawing;
}

int Resolved(LinePlace p, int length, int base) { return p.fromEnd ? length - p.d : base + p.d; }

// The plan laid out along a line of the length: what it draws once, and its repetition from its
// start on every period units for as long as a round starts before limit.
Drawing Laid(const PassPlan& plan, int length, int limit)
{
    Drawing d;
    for (const PassEvent& e : plan.once)
        d.Add(e, Resolved(e.from, length, 0), Resolved(e.to, length, 0));
    if (plan.period > 0)
        for (int base = plan.start; base <= limit; base += plan.period)
            for (const PassEvent& e : plan.repeated)
                d.Add(e, Resolved(e.from, length, base), Resolved(e.to, length, base));
    return d;
}

std::vector<Bytes> SamplePasses()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/res/samples/sample.pen", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CPenDocument doc;
    doc.Load(bytes);
    std::vector<Bytes> passes;
    for (int i = 0; i < doc.LineStyleCount(); ++i)
        for (const auto& p : *doc.LineStyleAt(i))
            passes.emplace_back(p->begin(), p->end());
    return passes;
}

void ExpectSame(const Drawing& plan, const Drawing& stream)
{
    EXPECT_EQ(plan.marks, stream.marks);
    EXPECT_EQ(plan.stretches, stream.stretches);
}

}   // namespace

TEST(PassPlan, LaidOutAlongALineIsTheStreamOfTheSampleFile)
{
    int repeating = 0;
    int once = 0;
    for (const Bytes& pass : SamplePasses()) {
        const PassPlan plan = PlanPass(pass);
        if (!plan.notes.empty())
            continue;
        for (const int length : {600, 1001, 2400}) {
            SCOPED_TRACE(testing::Message() << "pass of " << pass.size() << " bytes, length " << length);
            const Drawing stream = Streamed(pass, length);
            if (plan.period == 0) {
                // Every place is known from the start or the end: all of it must match.
                ExpectSame(Laid(plan, length, length).Within(length), stream.Within(length));
                ++once;
            } else {
                // Away from the end, where the last round and the end codes decide.
                const int limit = length - 2 * plan.period - 300;
                ExpectSame(Laid(plan, length, limit).Within(limit), stream.Within(limit));
                ++repeating;
            }
        }
    }
    // The sample file has both kinds, and the comparison is not vacuous.
    EXPECT_GT(repeating, 10);
    EXPECT_GT(once, 0);
}
