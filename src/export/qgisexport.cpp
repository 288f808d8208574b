#include "export/qgisexport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unordered_map>

#include <QByteArray>

#include "export/passplan.h"
#include "export/plancompact.h"
#include "penfile/linestyle.h"
#include "penfile/pendocument.h"

namespace {

// Far beyond what a pen file of distinct line styles gives; only shared records get there.
constexpr std::size_t kMaxStyleFileBytes = std::size_t{128} << 20;
// The editor's range of user line widths: what a width expression must get right.
constexpr int kMinUserWidth = 1;
constexpr int kMaxUserWidth = 7;
// The gap after a piece drawn once: longer than any line a map shows.
constexpr int kEndlessGap = 100000;
// The colour exported for "the user's colour"; QGIS recolours these layers with the symbol.
constexpr COLORREF kUserColor = 0;
constexpr const char* kUserWidth = "coalesce(@user_line_width, 1)";
// Qt strokes lines of at most one pixel with its cosmetic stroker, which counts dash lengths
// along the major axis of each segment and restarts them at vertices: dashes drift on diagonals
// and round rings. A hair wider, the ordinary stroker measures them along the line.
constexpr double kThinnestDashedWidth = 1.01;

constexpr const char* kNeedsTrims = "a piece that starts or ends away from the line's ends needs QGIS 3.20";
constexpr const char* kNeedsGenerators = "a piece measured from the line's end needs QGIS 3.22; left out";
constexpr const char* kRigidGroups
    = "polygons and polylines are drawn as rigid pictures that do not bend with the line (QGIS before 3.22)";
constexpr const char* kRigidEndGroup = "a polygon or polyline reaching past the line's end is placed at the end";
// The points of a ring, its last repeating its first.
constexpr const char* kRingPoints = "array_foreach(generate_series(1, num_points($geometry)), point_n($geometry, @element))";
// The inner vertices of the line @g as [distance along, x, y, mitre x, mitre y]: an offset v
// lies at (x, y) + v * mitre, drawn in to twice the offset at sharp corners, as the renderer's
// path has it. On a ring gone round twice the distances count on into the second round.
constexpr const char* kLineVertices
    = "with_variable('X', array_foreach(generate_series(2, num_points(@g) - 1), with_variable('u', "
      "azimuth(point_n(@g, @element - 1), point_n(@g, @element)), with_variable('h', atan2(sin(azimuth(point_n(@g, "
      "@element), point_n(@g, @element + 1)) - @u), cos(azimuth(point_n(@g, @element), point_n(@g, @element + 1)) - "
      "@u)) / 2, array(if(is_closed($geometry), if(@element = num_points($geometry), @l, line_locate_point($geometry, "
      "point_n(@g, @element)) + if(@element > num_points($geometry), @l, 0)), line_locate_point(@g, point_n(@g, "
      "@element))), x(point_n(@g, @element)), y(point_n(@g, @element)), sin(@u + @h + pi() / 2) * if(cos(@h) < 0.5, "
      "2, 1 / cos(@h)), cos(@u + @h + pi() / 2) * if(cos(@h) < 0.5, 2, 1 / cos(@h)))))), ";
constexpr const char* kWideDot = "a piece or tick of no length, which a wide pen draws as a dot, is left out";

// Six significant digits, as QGIS writes its numbers back: what is written reads back unchanged.
std::string Number(double v)
{
    if (std::fabs(v) < 5e-7)
        return "0";
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// A little before v, by the least that six significant digits still show.
double JustBefore(double v)
{
    const double digits = v >= 1 ? std::floor(std::log10(v)) + 1 : 1;
    return v - std::max(0.001, std::pow(10.0, digits - 6));
}

std::string ColorText(COLORREF c)
{
    return std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," + std::to_string((c >> 16) & 0xFF)
        + ",255";
}

std::string HexColor(COLORREF c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return buf;
}

// How the renderer ends a piece of a given width: a thin pen stops at its ends, a wide one
// reaches half its width past them, square up to 3 pixels and round beyond.
const char* CapFor(int width)
{
    if (width <= 1)
        return "flat";
    return width <= 3 ? "square" : "round";
}

void NameSubSymbols(QgisSymbol& symbol)
{
    for (std::size_t i = 0; i < symbol.layers.size(); ++i)
        for (QgisSymbol& sub : symbol.layers[i].subSymbol) {
            sub.name = "@" + symbol.name + "@" + std::to_string(i);
            NameSubSymbols(sub);
        }
}

void RenameSymbol(QgisSymbol& symbol, const std::string& name)
{
    if (symbol.name == name)
        return;
    symbol.name = name;
    NameSubSymbols(symbol);
}

class CSymbolCompiler {
public:
    CSymbolCompiler(const QgisExportOptions& options, std::string name)
        : m_options(options), m_name(std::move(name)),
          m_scale(options.units == QgisUnits::Pixel ? 1.0 : 25.4 / 96.0),
          m_unit(options.units == QgisUnits::Pixel ? "Pixel" : "MM")
    {
    }

    void AddPass(const PassPlan& plan, int passIndex)
    {
        m_pass = passIndex;
        m_layers.clear();
        for (const std::string& note : plan.notes)
            Reason(note);
        AddOncePieces(plan.once);
        for (const PassEvent& e : plan.once)
            if (e.kind == PassEvent::Mark)
                AddMark(e, Placement::Once(e.from));
        if (plan.period > 0) {
            AddRepeatedPieces(plan);
            for (const PassEvent& e : plan.repeated)
                if (e.kind == PassEvent::Mark)
                    AddMark(e, Placement::Every(plan.start, e.from.d, plan.period));
        }
        // Layers draw one after the other; the pass drew in the order of its codes.
        std::stable_sort(m_layers.begin(), m_layers.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [code, layer] : m_layers) {
            layer.pass = passIndex;
            m_symbol.layers.push_back(std::move(layer));
        }
    }

    QgisSymbol Finish()
    {
        // QGIS drops a symbol without layers: a line style that draws nothing gets one that draws nothing.
        if (m_symbol.layers.empty()) {
            QgisLayer none;
            none.className = "SimpleLine";
            none.Set("line_style", "no");
            m_symbol.layers.push_back(std::move(none));
        }
        m_symbol.type = "line";
        m_symbol.name = m_name;
        m_symbol.tags = m_options.tag;
        NameSubSymbols(m_symbol);
        return std::move(m_symbol);
    }

    std::vector<std::string> TakeReasons() { return std::move(m_reasons); }

private:
    struct Placement {
        enum Kind { Interval, FirstVertex, LastVertex };
        Kind kind = FirstVertex;
        double along = 0;   // from the start; for LastVertex back from the end
        int interval = 0;
        int exactAlong = 0;   // the place without QGIS's adjustments
        // Drawn also when it falls on the line's end: not so for a mark at the start of a round,
        // which is only drawn when the round itself starts before the end.
        bool upToEnd = false;

        static Placement Once(LinePlace p)
        {
            return Placement{p.fromEnd ? LastVertex : FirstVertex, static_cast<double>(p.d), 0, p.d, false};
        }
        static Placement Every(int start, int offset, int period)
        {
            return Placement{Interval, static_cast<double>(start + offset), period, start + offset, offset > 0};
        }
    };

    bool Has(QgisVersion v) const { return m_options.version >= v; }

    void Reason(const std::string& why)
    {
        const std::string text = "pass " + std::to_string(m_pass + 1) + ": " + why;
        if (std::find(m_reasons.begin(), m_reasons.end(), text) == m_reasons.end())
            m_reasons.push_back(text);
    }

    void Emit(std::size_t code, QgisLayer layer) { m_layers.emplace_back(code, std::move(layer)); }

    std::string Len(double units) const { return Number(units * m_scale); }

    // ---- pens ---------------------------------------------------------------------------

    static int StaticWidth(const PenState& pen) { return std::max(1, pen.WidthFor(1)); }

    static bool WidthVaries(const PenState& pen)
    {
        for (int w = kMinUserWidth + 1; w <= kMaxUserWidth; ++w)
            if (pen.WidthFor(w) != pen.WidthFor(kMinUserWidth))
                return true;
        return false;
    }

    static std::string WidthExpression(const PenState& pen)
    {
        std::string w = kUserWidth;
        if (pen.width != 0)
            w += (pen.width > 0 ? " + " : " - ") + std::to_string(std::abs(pen.width));
        if (pen.lo != INT_MIN)
            w = "max(" + std::to_string(pen.lo) + ", " + w + ")";
        if (pen.hi != INT_MAX)
            w = "min(" + std::to_string(pen.hi) + ", " + w + ")";
        return w;
    }

    // The data-defined width (and ends) of a pen that follows @user_line_width.
    void PenExpressions(QgisLayer& layer, const PenState& pen, const char* capKey, bool stroke = false) const
    {
        if (!WidthVaries(pen))
            return;
        const std::string w = WidthExpression(pen);
        bool thin = false;
        for (int u = kMinUserWidth; u <= kMaxUserWidth; ++u)
            thin = thin || pen.WidthFor(u) <= 1;
        const std::string width = stroke && thin ? "max(" + Number(kThinnestDashedWidth) + ", " + w + ")" : w;
        layer.SetExpression("outlineWidth", m_scale == 1.0 ? width : "(" + width + ") * " + Number(m_scale));
        bool capsVary = false;
        for (int u = kMinUserWidth; u <= kMaxUserWidth; ++u)
            capsVary = capsVary || CapFor(pen.WidthFor(u)) != std::string(CapFor(pen.WidthFor(kMinUserWidth)));
        if (capKey && capsVary)
            layer.SetExpression("capStyle", "if(" + w + " <= 1, 'flat', if(" + w + " <= 3, 'square', 'round'))");
    }

    static std::string PenColor(const PenState& pen) { return ColorText(pen.userColor ? kUserColor : pen.color); }

    QgisLayer SimpleLine(const PenState& pen) const
    {
        QgisLayer l;
        l.className = "SimpleLine";
        l.locked = !pen.userColor;
        l.Set("line_color", PenColor(pen));
        l.Set("line_width", Len(StaticWidth(pen) > 1 ? StaticWidth(pen) : kThinnestDashedWidth));
        l.Set("line_width_unit", m_unit);
        l.Set("line_style", "solid");
        l.Set("capstyle", CapFor(StaticWidth(pen)));
        l.Set("joinstyle", "round");
        PenExpressions(l, pen, "capStyle", true);
        return l;
    }

    // Dash patterns always start with a dash where the (trimmed) line starts: QGIS's dash
    // offset does not follow a data-defined width, and trims do.
    void Dashes(QgisLayer& l, const std::vector<int>& pattern)
    {
        std::string text;
        for (const int v : pattern)
            text += (text.empty() ? "" : ";") + Len(v);
        l.Set("use_custom_dash", "1");
        l.Set("customdash", text);
        l.Set("customdash_unit", m_unit);
    }

    void Trims(QgisLayer& l, int start, int end)
    {
        if (start == 0 && end == 0)
            return;
        if (!Has(QgisVersion::V3_20)) {
            Reason(kNeedsTrims);
            return;
        }
        l.Set("trim_distance_start", Len(start));
        l.Set("trim_distance_start_unit", m_unit);
        l.Set("trim_distance_end", Len(end));
        l.Set("trim_distance_end_unit", m_unit);
    }

    // ---- straight pieces ----------------------------------------------------------------

    using Spans = std::vector<std::pair<int, int>>;

    static Spans Merged(Spans spans)
    {
        std::sort(spans.begin(), spans.end());
        Spans out;
        for (const auto& s : spans) {
            if (!out.empty() && s.first <= out.back().second)
                out.back().second = std::max(out.back().second, s.second);
            else
                out.push_back(s);
        }
        return out;
    }

    // Pieces drawn once: those between two places from the start share one dash pattern per pen;
    // a piece that reaches a place measured from the end is a trimmed line of its own.
    void AddOncePieces(const std::vector<PassEvent>& events)
    {
        PiecesByPen byPen;
        for (const PassEvent& e : events) {
            if (e.kind != PassEvent::Piece || NoLength(e))
                continue;
            if (!e.from.fromEnd && !e.to.fromEnd) {
                Collect(byPen, e, std::min(e.from.d, e.to.d), std::max(e.from.d, e.to.d));
            } else if (!e.from.fromEnd) {
                QgisLayer l = SimpleLine(e.pen);
                Trims(l, e.from.d, e.to.d);
                Emit(e.code, std::move(l));
            } else {
                AddPieceFromEnd(e);
            }
        }
        for (const auto& [pen, codeSpans] : byPen)
            AddOncePattern(pen, codeSpans.first, Merged(codeSpans.second));
    }

    // QGIS draws nothing for a piece of no length; the renderer's wide pen makes a dot of it.
    bool NoLength(const PassEvent& e)
    {
        if (!(e.from == e.to))
            return false;
        if (StaticWidth(e.pen) > 1 || WidthVaries(e.pen))
            Reason(kWideDot);
        return true;
    }

    using PiecesByPen = std::vector<std::pair<PenState, std::pair<std::size_t, Spans>>>;

    static void Collect(PiecesByPen& byPen, const PassEvent& e, int from, int to)
    {
        auto it = std::find_if(byPen.begin(), byPen.end(), [&](const auto& p) { return p.first == e.pen; });
        if (it == byPen.end())
            it = byPen.insert(byPen.end(), {e.pen, {e.code, {}}});
        it->second.second.emplace_back(from, to);
    }

    // Merged pieces as dashes, the last followed by a gap no line reaches.
    void AddOncePattern(const PenState& pen, std::size_t code, const Spans& spans)
    {
        std::vector<int> pattern;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            pattern.push_back(spans[i].second - spans[i].first);
            pattern.push_back(i + 1 < spans.size() ? spans[i + 1].first - spans[i].second : kEndlessGap);
        }
        QgisLayer l = SimpleLine(pen);
        Dashes(l, pattern);
        Trims(l, spans.front().first, 0);
        Emit(code, std::move(l));
    }

    void AddPieceFromEnd(const PassEvent& e)
    {
        if (!Has(QgisVersion::V3_22)) {
            Reason(kNeedsGenerators);
            return;
        }
        const int farther = std::max(e.from.d, e.to.d);
        const int nearer = std::min(e.from.d, e.to.d);
        QgisLayer g = Generator("Line", "line_substring($geometry, length($geometry) - " + Len(farther)
                                            + ", length($geometry) - " + Len(nearer) + ")");
        QgisSymbol sub;
        sub.type = "line";
        sub.layers.push_back(SimpleLine(e.pen));
        AttachSubSymbol(g, std::move(sub));
        Emit(e.code, std::move(g));
    }

    // The repetition's pieces, one dash pattern over the period per pen, trimmed to start at the
    // first dash of the repetition.
    void AddRepeatedPieces(const PassPlan& plan)
    {
        const int period = plan.period;
        PiecesByPen byPen;
        for (const PassEvent& e : plan.repeated)
            if (e.kind == PassEvent::Piece && !NoLength(e))
                Collect(byPen, e, e.from.d, e.to.d);
        for (const auto& [pen, codeSpans] : byPen) {
            Spans spans = Merged(codeSpans.second);
            QgisLayer l = SimpleLine(pen);
            if (spans.size() == 1 && spans[0].second - spans[0].first >= period) {
                Trims(l, plan.start, 0);
                Emit(codeSpans.first, std::move(l));
                continue;
            }
            // A piece that ends the period runs on into the first piece of the next one; the
            // very first round starts inside that dash, so its head is a piece of its own.
            if (spans.size() > 1 && spans.back().second >= period && spans.front().first <= 0) {
                AddOncePattern(pen, codeSpans.first, {{plan.start, plan.start + spans.front().second}});
                spans.front().first = spans.back().first - period;
                spans.pop_back();
                std::rotate(spans.begin(), spans.begin() + 1, spans.end());
                spans.back().first += period;
                spans.back().second += period;
            }
            std::vector<int> pattern;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                pattern.push_back(spans[i].second - spans[i].first);
                const int next = i + 1 < spans.size() ? spans[i + 1].first : spans[0].first + period;
                pattern.push_back(next - spans[i].second);
            }
            Dashes(l, pattern);
            Trims(l, plan.start + spans.front().first, 0);
            Emit(codeSpans.first, std::move(l));
        }
    }

    // ---- ticks, angle ticks, polygons and polylines ---------------------------------------

    void Place(QgisLayer& l, const Placement& p, bool beforeEnd)
    {
        static const char* const kinds[] = {"interval", "firstvertex", "lastvertex"};
        l.Set("placement", kinds[p.kind]);
        if (p.kind == Placement::Interval) {
            l.Set("interval", Len(p.interval));
            l.Set("interval_unit", m_unit);
        }
        l.Set("offset_along_line", beforeEnd ? Number(JustBefore(p.along * m_scale)) : Len(p.along));
        l.Set("offset_along_line_unit", m_unit);
        l.Set("rotate", "1");
        // The angle of the segment a mark stands on, as the renderer turns it, not an average.
        l.Set("average_angle_length", "0");
    }

    QgisLayer Templated(const char* className, const PenState& pen, Placement p)
    {
        QgisLayer l;
        l.className = className;
        l.locked = !pen.userColor;
        // A tick a repetition puts on the line's very end is drawn; QGIS leaves out a marker there.
        Place(l, p, p.kind == Placement::Interval && p.upToEnd);
        return l;
    }

    QgisLayer LineMarker(const PenState& pen, const char* shape, double size, double angle, double offsetAcross) const
    {
        QgisLayer m;
        m.className = "SimpleMarker";
        m.locked = !pen.userColor;
        m.Set("name", shape);
        m.Set("size", Len(size));
        m.Set("size_unit", m_unit);
        m.Set("angle", Number(angle));
        m.Set("offset", "0," + Len(offsetAcross));
        m.Set("offset_unit", m_unit);
        // An unfilled shape is stroked in its colour: setting the symbol's colour recolours it.
        m.Set("color", PenColor(pen));
        m.Set("outline_color", PenColor(pen));
        m.Set("outline_width", Len(StaticWidth(pen)));
        m.Set("outline_width_unit", m_unit);
        m.Set("cap_style", CapFor(StaticWidth(pen)));
        m.Set("joinstyle", "round");
        PenExpressions(m, pen, "capStyle");
        return m;
    }

    void AddMark(const PassEvent& e, const Placement& p)
    {
        switch (e.shape.kind) {
        case MarkKind::Tick: AddTick(e, p); break;
        case MarkKind::AngleTick: AddAngleTick(e, p); break;
        case MarkKind::Polygon:
        case MarkKind::Polyline: AddGroup(e, p); break;
        }
    }

    void AddTick(const PassEvent& e, const Placement& p)
    {
        const int t = e.shape.above;
        const int b = e.shape.below;
        if (t + b == 0) {
            if (StaticWidth(e.pen) > 1 || WidthVaries(e.pen))
                Reason(kWideDot);
            return;
        }
        if (t == b) {
            QgisLayer l = Templated("HashLine", e.pen, p);
            l.Set("hash_length", Len(t + b));
            l.Set("hash_length_unit", m_unit);
            l.Set("hash_angle", "0");
            QgisSymbol sub;
            sub.type = "line";
            QgisLayer stroke = SimpleLine(e.pen);
            stroke.Set("joinstyle", "round");
            sub.layers.push_back(std::move(stroke));
            AttachSubSymbol(l, std::move(sub));
            Emit(e.code, std::move(l));
            return;
        }
        QgisLayer l = Templated("MarkerLine", e.pen, p);
        QgisSymbol sub;
        sub.type = "marker";
        sub.layers.push_back(LineMarker(e.pen, "line", t + b, 0, (b - t) / 2.0));
        AttachSubSymbol(l, std::move(sub));
        Emit(e.code, std::move(l));
    }

    void AddAngleTick(const PassEvent& e, const Placement& p)
    {
        const int t = e.shape.above;
        const int b = e.shape.below;
        const int dir = e.shape.direction;
        QgisSymbol sub;
        sub.type = "marker";
        if (t == b && t > 0) {
            // An open ">" with its point on the mark; turned round it opens forwards.
            sub.layers.push_back(LineMarker(e.pen, "arrowhead", 2 * t, dir > 0 ? 180 : 0, 0));
        } else {
            // Each arm a stroke from the point to its end, in the marker's own turned frame (y down).
            const std::pair<int, int> arms[] = {{dir * t, -dir * t}, {dir * b, dir * b}};
            for (const auto& [ax, ay] : arms) {
                if (ax == 0 && ay == 0)
                    continue;
                const double length = std::hypot(ax, ay);
                const double angle = std::atan2(-ax, ay) * 180.0 / std::numbers::pi;
                sub.layers.push_back(LineMarker(e.pen, "line", length, angle < 0 ? angle + 360 : angle, length / 2));
            }
        }
        if (sub.layers.empty()) {
            if (StaticWidth(e.pen) > 1 || WidthVaries(e.pen))
                Reason(kWideDot);
            return;
        }
        QgisLayer l = Templated("MarkerLine", e.pen, p);
        AttachSubSymbol(l, std::move(sub));
        Emit(e.code, std::move(l));
    }

    void AddGroup(const PassEvent& e, const Placement& p)
    {
        // Measured from the end, whether the group is drawn is known now: the running point
        // before its last member must still be on the line.
        if (p.kind == Placement::LastVertex && p.exactAlong < e.shape.reachBeforeLast)
            return;
        if (Has(QgisVersion::V3_22))
            AddGroupGenerator(e, p);
        else
            AddGroupPicture(e, p);
    }

    // The group rebuilt along the line point by point, each point at its distance along and its
    // height above the line there, so it bends with the line.
    void AddGroupGenerator(const PassEvent& e, const Placement& p)
    {
        const MarkShape& s = e.shape;
        const bool polygon = s.kind == MarkKind::Polygon;
        int reach = 0;
        for (const auto& pt : s.points)
            reach = std::max(reach, pt.first);
        std::string positions;
        const std::string lastPlace = "@l - " + Len(s.reachBeforeLast);
        switch (p.kind) {
        case Placement::Interval:
            // A group that starts a round is not drawn where that round would start on the line's end.
            positions = "generate_series(" + Len(p.exactAlong) + ", " + lastPlace
                + (p.upToEnd || s.reachBeforeLast > 0 ? "" : " - 0.001") + ", " + Len(p.interval) + ")";
            break;
        case Placement::FirstVertex:
            positions = "if(" + Len(p.exactAlong) + " <= " + lastPlace + ", array(" + Len(p.exactAlong) + "), array())";
            break;
        case Placement::LastVertex:
            // Only on lines that reach back so far: no point of it can be found before the start.
            positions = "if(@l >= " + Len(p.exactAlong) + ", array(@l - " + Len(p.exactAlong) + "), array())";
            break;
        }
        // The outline as WKT coordinates, edge by edge, bending with the line at every vertex it
        // passes as the renderer's path does: an edge of one height is the line's own stretch
        // drawn parallel (mitred), a sloping one gets the vertices at the heights it has there.
        std::vector<std::pair<int, int>> ring = s.points;
        if (polygon)
            ring.push_back(s.points.front());
        std::string coords;
        bool sloping = false;
        const auto add = [&](const std::string& part) { coords += (coords.empty() ? "" : " || ', ' || ") + part; };
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto flat = [&](std::size_t k) {
                return ring[k].first != ring[k + 1].first && ring[k].second == ring[k + 1].second;
            };
            if (!(i > 0 && flat(i - 1)))
                add(PointText(ring[i].first, ring[i].second));
            if (i + 1 == ring.size())
                break;
            if (flat(i))
                add(ParallelText(ring[i].first, ring[i + 1].first, ring[i].second));
            else if (ring[i].first != ring[i + 1].first) {
                coords += " || " + SlopeBendsText(ring[i], ring[i + 1]);
                sloping = true;
            }
        }
        const std::string ringPoints = kRingPoints;
        // The line runs on past its end straight, as the renderer's does; a ring runs on round
        // itself. A group that starts on it may reach so far.
        const std::string expression = "with_variable('l', length($geometry), with_variable('g', if(is_closed($geometry), "
            "make_line(array_cat(" + ringPoints + ", array_remove_at(" + ringPoints + ", 0))), extend($geometry, 0, "
            + Len(reach + 1) + ")), " + (sloping ? kLineVertices : "") + "collect_geometries(array_foreach(" + positions + ", with_variable('p', @element, "
            "geom_from_wkt('" + (polygon ? "POLYGON((" : "LINESTRING(") + "' || " + coords + " || '"
            + (polygon ? "))" : ")") + "'))))))" + (sloping ? ")" : "");
        QgisLayer g = Generator(polygon ? "Fill" : "Line", expression);
        QgisSymbol sub;
        sub.type = polygon ? "fill" : "line";
        if (polygon && e.fill.kind != FillState::None) {
            QgisLayer fill;
            fill.className = "SimpleFill";
            fill.locked = e.fill.kind == FillState::Own;
            fill.Set("style", "solid");
            fill.Set("color", ColorText(e.fill.kind == FillState::Own ? e.fill.color : kUserColor));
            fill.Set("outline_style", "no");
            sub.layers.push_back(std::move(fill));
        }
        // The outline as a line layer of its own, so that the symbol's colour reaches a user pen.
        QgisLayer outline = SimpleLine(e.pen);
        // The renderer's wide pens are round, at the corners of a polygon too.
        outline.Set("joinstyle", "round");
        sub.layers.push_back(std::move(outline));
        AttachSubSymbol(g, std::move(sub));
        Emit(e.code, std::move(g));
    }

    // A point of a group as WKT coordinates, at its height square to the line.
    std::string PointText(int along, int above) const
    {
        const std::string d = "@p + " + Len(along);
        const std::string point = "project(line_interpolate_point(@g, " + d + "), " + Len(above)
            + ", radians(line_interpolate_angle(@g, " + d + ") + 90))";
        return "x(" + point + ") || ' ' || y(" + point + ")";
    }

    // The vertices of the line (@X) strictly between the two ends of a sloping edge, each at its
    // mitre with the height the edge has there, as WKT coordinates after a comma; "" when none.
    std::string SlopeBendsText(std::pair<int, int> a, std::pair<int, int> b) const
    {
        const int lo = std::min(a.first, b.first), hi = std::max(a.first, b.first);
        const std::string height = "(" + Len(a.second) + " + " + Len(b.second - a.second) + " * (@element[0] - @p - "
            + Len(a.first) + ") / " + Len(b.first - a.first) + ")";
        std::string passed = "array_filter(@X, @element[0] > @p + " + Len(lo) + " and @element[0] < @p + " + Len(hi) + ")";
        if (a.first > b.first)
            passed = "array_reverse(" + passed + ")";
        return "coalesce(', ' || array_to_string(array_foreach(" + passed + ", (@element[1] + " + height
            + " * @element[3]) || ' ' || (@element[2] + " + height + " * @element[4])), ', '), '')";
    }

    // The stretch of the line from one distance to another at a height above it, as WKT coordinates.
    std::string ParallelText(int from, int to, int above) const
    {
        std::string curve = "line_substring(@g, @p + " + Len(std::min(from, to)) + ", @p + " + Len(std::max(from, to)) + ")";
        // Above the line is its right in the generator's pixels, whose y points down.
        if (above != 0)
            curve = "offset_curve(" + curve + ", " + Len(-above) + ", 8, 2, 2)";
        if (from > to)
            curve = "reverse(" + curve + ")";
        return "regexp_substr(geom_to_wkt(" + curve + "), '[-0-9][^)]*')";
    }

    QgisLayer Generator(const char* symbolType, const std::string& expression) const
    {
        QgisLayer g;
        g.className = "GeometryGenerator";
        g.Set("SymbolType", symbolType);
        g.Set("units", m_unit);
        g.Set("geometryModifier", expression);
        return g;
    }

    // Before generators: the group as a picture on a marker line, turned with the segment under its centre.
    void AddGroupPicture(const PassEvent& e, const Placement& p)
    {
        Reason(kRigidGroups);
        const MarkShape& s = e.shape;
        const bool polygon = s.kind == MarkKind::Polygon;
        const double half = StaticWidth(e.pen) / 2.0;
        int minX = s.points[0].first, maxX = minX, minY = -s.points[0].second, maxY = minY;
        for (const auto& [along, above] : s.points) {
            minX = std::min(minX, along);
            maxX = std::max(maxX, along);
            minY = std::min(minY, -above);
            maxY = std::max(maxY, -above);
        }
        const double left = minX - half, top = minY - half;
        const double width = maxX - minX + 2 * half, height = maxY - minY + 2 * half;
        std::string path;
        for (const auto& [along, above] : s.points)
            path += (path.empty() ? "M" : " L") + Number(along) + " " + Number(-above);
        if (polygon)
            path += " Z";
        const auto svg = [&](const std::string& paint) {
            const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\""
                + Number(height) + "\" viewBox=\"" + Number(left) + " " + Number(top) + " " + Number(width) + " "
                + Number(height) + "\"><path d=\"" + path + "\" " + paint + "/></svg>";
            return "base64:" + QByteArray::fromStdString(text).toBase64().toStdString();
        };
        Placement at = p;
        const double centre = left + width / 2;
        if (at.kind == Placement::LastVertex) {
            at.along -= centre;
            if (at.along < 0) {
                Reason(kRigidEndGroup);
                at.along = 0;
            }
        } else {
            at.along += centre;
        }
        QgisLayer l = Templated("MarkerLine", e.pen, at);
        QgisSymbol sub;
        sub.type = "marker";
        const auto picture = [&](bool locked, COLORREF color, const std::string& paint) {
            QgisLayer m;
            m.className = "SvgMarker";
            m.locked = locked;
            m.Set("name", svg(paint));
            m.Set("size", Len(width));
            m.Set("size_unit", m_unit);
            m.Set("fixedAspectRatio", "0");
            m.Set("angle", "0");
            m.Set("offset", "0," + Len(top + height / 2));
            m.Set("offset_unit", m_unit);
            m.Set("color", ColorText(color));
            m.Set("outline_color", ColorText(color));
            m.Set("outline_width", Len(StaticWidth(e.pen)));
            m.Set("outline_width_unit", m_unit);
            return m;
        };
        if (polygon && e.fill.kind != FillState::None)
            sub.layers.push_back(picture(e.fill.kind == FillState::Own,
                                         e.fill.kind == FillState::Own ? e.fill.color : kUserColor,
                                         "fill=\"param(fill) " + HexColor(e.fill.color) + "\" stroke=\"none\""));
        // The outline's colour is the picture's fill parameter, the one the symbol's colour sets.
        QgisLayer outline = picture(!e.pen.userColor, e.pen.userColor ? kUserColor : e.pen.color,
                                    "fill=\"none\" stroke=\"param(fill) " + HexColor(e.pen.color)
                                        + "\" stroke-width=\"param(outline-width) " + Number(StaticWidth(e.pen))
                                        + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"");
        PenExpressions(outline, e.pen, nullptr);
        sub.layers.push_back(std::move(outline));
        AttachSubSymbol(l, std::move(sub));
        Emit(e.code, std::move(l));
    }

    // ---- sub-symbols ---------------------------------------------------------------------

    static void AttachSubSymbol(QgisLayer& layer, QgisSymbol sub)
    {
        // The layer passes the symbol's colour on to its sub-symbol only when it is unlocked.
        layer.locked = std::all_of(sub.layers.begin(), sub.layers.end(), [](const QgisLayer& l) { return l.locked; });
        layer.subSymbol.clear();
        layer.subSymbol.push_back(std::move(sub));
    }

    const QgisExportOptions& m_options;
    std::string m_name;
    const double m_scale;
    const std::string m_unit;
    int m_pass = 0;
    QgisSymbol m_symbol;
    std::vector<std::pair<std::size_t, QgisLayer>> m_layers;
    std::vector<std::string> m_reasons;
};

} // namespace

std::optional<QgisVersion> ParseQgisVersion(std::string_view text)
{
    if (text == "3.22")
        return QgisVersion::V3_22;
    if (text == "3.20")
        return QgisVersion::V3_20;
    if (text == "3.8")
        return QgisVersion::V3_8;
    return std::nullopt;
}

std::optional<QgisUnits> ParseQgisUnits(std::string_view text)
{
    if (text == "pixel")
        return QgisUnits::Pixel;
    if (text == "mm")
        return QgisUnits::Millimetre;
    return std::nullopt;
}

std::string QgisStyleReport::Line() const
{
    std::string line = name + " (line style " + std::to_string(number) + "): ";
    if (Exact())
        return line + "exact";
    line += "approximate: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        line += (i ? "; " : "") + reasons[i];
    return line;
}

namespace {

// The passes' bytes, each after its length: equal keys draw alike.
std::string RecordKey(const CLineStyle& style)
{
    std::string key;
    for (const auto& pass : style) {
        if (!pass || pass->empty())
            continue;
        key += static_cast<char>(pass->size());
        key.append(reinterpret_cast<const char*>(pass->data()), pass->size());
    }
    return key;
}

} // namespace

QgisCompiledStyle CompileLineStyle(const CLineStyle& style, int number, const QgisExportOptions& options)
{
    QgisCompiledStyle out;
    out.report.number = number;
    out.report.name = options.prefix + std::to_string(number);
    CSymbolCompiler compiler(options, out.report.name);
    for (std::size_t i = 0; i < style.size(); ++i) {
        if (!style[i])
            continue;
        // A later pass of the same bytes paints every pixel of this one again, on top.
        const auto later = std::find_if(style.begin() + static_cast<std::ptrdiff_t>(i) + 1, style.end(),
                                        [&](const auto& p) { return p && *p == *style[i]; });
        if (later != style.end())
            continue;
        PassPlan plan = PlanPass(*style[i]);
        CompactPlan(plan);
        compiler.AddPass(plan, static_cast<int>(i));
    }
    out.symbol = compiler.Finish();
    out.report.reasons = compiler.TakeReasons();
    return out;
}

bool QgisExportResult::AllExact() const
{
    return std::all_of(reports.begin(), reports.end(), [](const QgisStyleReport& r) { return r.Exact(); });
}

QgisExportResult ExportToQgis(const CPenDocument& doc, const std::vector<int>& numbers, const QgisExportOptions& options)
{
    std::vector<int> chosen = numbers;
    if (chosen.empty())
        for (int i = 0; i < doc.LineStyleCount(); ++i)
            chosen.push_back(i);
    QgisExportResult result;
    CQgisStyleWriter writer;
    // Table entries may share one record: each record is compiled once, whatever the entries.
    std::unordered_map<std::string, QgisCompiledStyle> compiled;
    for (const int n : chosen) {
        const CLineStyle* style = doc.LineStyleAt(n);
        if (!style)
            continue;
        auto [it, fresh] = compiled.try_emplace(RecordKey(*style));
        if (fresh)
            it->second = CompileLineStyle(*style, n, options);
        QgisCompiledStyle& shared = it->second;
        const std::string name = options.prefix + std::to_string(n);
        RenameSymbol(shared.symbol, name);
        writer.Add(shared.symbol);
        QgisStyleReport report = shared.report;
        report.number = n;
        report.name = name;
        result.reports.push_back(std::move(report));
        if (writer.Size() > kMaxStyleFileBytes) {
            result.reports.clear();
            result.error = "the style file would pass " + std::to_string(kMaxStyleFileBytes >> 20)
                + " MiB; export fewer line styles at a time";
            return result;
        }
    }
    result.xml = writer.Finish();
    return result;
}

namespace {

std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string DefaultQgisPrefix(std::string_view penFilePath)
{
    std::string_view name = FileNameOf(penFilePath);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name) + "_";
}

std::string QgisTagFor(std::string_view penFilePath)
{
    std::string tag(FileNameOf(penFilePath));
    std::replace(tag.begin(), tag.end(), ',', ' ');
    return tag;
}
