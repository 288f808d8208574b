#pragma once

#include "export/layercontext.h"

namespace qgisexport {

// The gap after a piece drawn once: longer than any line a map shows.
inline constexpr int kEndlessGap = 100000;
inline constexpr const char* kShortLineDot
    = "a wide pen's piece that ends some way before the line's end is drawn as a dot on a shorter line";
inline constexpr const char* kNeedsGenerators = "a piece measured from the line's end needs QGIS 3.22; left out";

// Straight pieces as dash patterns, trimmed lines and, measured from the line's end, generators.
class CPieceLayers : public CLayerContext {
public:
    using CLayerContext::CLayerContext;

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
                // On a line too short for both ends the renderer's wide pen still draws a dot.
                if (StaticWidth(e.pen) > 1)
                    Reason(kShortLineDot);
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

};

} // namespace qgisexport
