#pragma once

#include <cmath>
#include <numbers>

#include "export/layercontext.h"

namespace qgisexport {

inline constexpr const char* kWideUnevenTick
    = "a tick of unequal halves on the line's first point, with a pen wider than 1 pixel, may stand a pixel off "
      "on a ring";

// Tick marks as hashed lines or line markers, angle ticks as arrowheads or a marker per arm.
class CTickLayers : public CLayerContext {
public:
    using CLayerContext::CLayerContext;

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
        // Measured on a ring: on the line's first point such a tick with a wide pen lands a pixel
        // away from the renderer's.
        if (p.kind == Placement::FirstVertex && p.exactAlong == 0 && (StaticWidth(e.pen) > 1 || WidthVaries(e.pen)))
            Reason(kWideUnevenTick);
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

};

} // namespace qgisexport
