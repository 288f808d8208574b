#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/passplan.h"
#include "export/qgisexport.h"

// What every kind of QGIS layer the export makes needs: lengths in the chosen unit, pens, the
// placement of marks along the line, and the reasons a pass maps only approximately. Pieces,
// ticks and groups each build their layers on this (piecelayers, ticklayers, grouplayers).

namespace qgisexport {

// The editor's range of user line widths: what a width expression must get right.
inline constexpr int kMinUserWidth = 1;
inline constexpr int kMaxUserWidth = 7;
// The colour exported for "the user's colour"; QGIS recolours these layers with the symbol.
inline constexpr COLORREF kUserColor = 0;
inline constexpr const char* kUserWidth = "coalesce(@user_line_width, 1)";
// Qt strokes lines of at most one pixel with its cosmetic stroker, which counts dash lengths
// along the major axis of each segment and restarts them at vertices: dashes drift on diagonals
// and round rings. A hair wider, the ordinary stroker measures them along the line.
inline constexpr double kThinnestDashedWidth = 1.01;

inline constexpr double kOnFirstSegment = 0.001;
inline constexpr const char* kNeedsTrims = "a piece that starts or ends away from the line's ends needs QGIS 3.20";
inline constexpr const char* kWideDot = "a piece or tick of no length, which a wide pen draws as a dot, is left out";

// Six significant digits, as QGIS writes its numbers back: what is written reads back unchanged.
std::string Number(double v);
// A little before v, by the least that six significant digits still show.
double JustBefore(double v);
std::string ColorText(COLORREF c);
std::string HexColor(COLORREF c);
// How the renderer ends a piece of a given width: a thin pen stops at its ends, a wide one
// reaches half its width past them, square up to 3 pixels and round beyond.
const char* CapFor(int width);

// A polygon or polyline mark as a geometry generator collects it: its geometries, how far past
// its place it reaches, and whether it walks the line's vertices.
struct GroupMark {
    bool walksVertices = false;
    int reach = 0;
    int marks = 1;
    std::string geometries;   // an array of them for each mark, comma-separated
};

// A layer with the position of the code that drew it; a group's generator gets its expression
// once the pass's layers are in order, since neighbours drawn alike share one.
struct EmittedLayer {
    std::size_t code = 0;
    QgisLayer layer;
    std::optional<GroupMark> group;
};

// The layers one pass compiles into (drawn in code order), and why the pass maps only approximately.
struct PassLayers {
    int pass = 0;
    std::vector<EmittedLayer> layers;
    std::vector<std::string> reasons;
};

// Where a mark stands: once from the start or the end, or every so many units.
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


class CLayerContext {
public:
    CLayerContext(const QgisExportOptions& options, PassLayers& out);

    void Reason(const std::string& why)
    {
        const std::string text = "pass " + std::to_string(m_out.pass + 1) + ": " + why;
        if (std::find(m_out.reasons.begin(), m_out.reasons.end(), text) == m_out.reasons.end())
            m_out.reasons.push_back(text);
    }

protected:
    bool Has(QgisVersion v) const { return m_options.version >= v; }


    void Emit(std::size_t code, QgisLayer layer, std::optional<GroupMark> group = std::nullopt)
    {
        m_out.layers.push_back(EmittedLayer{code, std::move(layer), std::move(group)});
    }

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
            capsVary = capsVary || std::string_view(CapFor(pen.WidthFor(u))) != CapFor(pen.WidthFor(kMinUserWidth));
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

    void Place(QgisLayer& l, const Placement& p, bool beforeEnd)
    {
        static const char* const kinds[] = {"interval", "firstvertex", "lastvertex"};
        l.Set("placement", kinds[p.kind]);
        if (p.kind == Placement::Interval) {
            l.Set("interval", Len(p.interval));
            l.Set("interval_unit", m_unit);
        }
        // On a ring QGIS turns a mark on the first vertex itself by the mean of the first and the
        // last segment; a hair along the line it stands on the first, as the renderer's does.
        const bool onFirstVertex = p.kind == Placement::FirstVertex && p.along == 0;
        l.Set("offset_along_line", beforeEnd      ? Number(JustBefore(p.along * m_scale))
                                   : onFirstVertex ? Number(kOnFirstSegment)
                                                   : Len(p.along));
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

    QgisLayer Generator(const char* symbolType, std::string expression) const
    {
        QgisLayer g;
        g.className = "GeometryGenerator";
        g.Set("SymbolType", symbolType);
        g.Set("units", m_unit);
        g.Set("geometryModifier", std::move(expression));
        return g;
    }

    static void AttachSubSymbol(QgisLayer& layer, QgisSymbol sub)
    {
        // The layer passes the symbol's colour on to its sub-symbol only when it is unlocked.
        layer.locked = std::all_of(sub.layers.begin(), sub.layers.end(), [](const QgisLayer& l) { return l.locked; });
        layer.subSymbol.clear();
        layer.subSymbol.push_back(std::move(sub));
    }


    const QgisExportOptions& m_options;
    const double m_scale;
    const std::string m_unit;
    PassLayers& m_out;
};

} // namespace qgisexport
