#pragma once

#include <initializer_list>
#include <string_view>

#include <QByteArray>

#include "export/layercontext.h"

namespace qgisexport {

inline constexpr const char* kRigidGroups
    = "polygons and polylines are drawn as rigid pictures that do not bend with the line and may sit a pixel "
      "off (QGIS before 3.22)";
// The picture is drawn once at the pen's width for user width 1; QGIS scales it as a whole.
inline constexpr const char* kPictureWidth
    = "a polygon or polyline picture keeps the pen width it has at user width 1 (QGIS before 3.22)";
inline constexpr const char* kRigidEndGroup = "a polygon or polyline reaching past the line's end is placed at the end";
// The line the groups are placed on (@g): it runs on past its end straight, as the renderer's
// does, and a ring runs on round itself, so a group that starts on it may reach that far. Closed
// by kGroupLineEnd after the reach. QGIS 3.22 takes twice as long to read a part of an expression
// for every function of fixed arguments the part is nested in (variadic ones like array_cat cost
// nothing), and reads it again for every map it draws: the expressions nest as few such functions
// as they can (the line's length is written out where a variable would hold it).
inline constexpr const char* kGroupLine
    = "with_variable('g',if(is_closed($geometry),with_variable('r',"
      "array_foreach(generate_series(1,num_points($geometry)),point_n($geometry,@element)),"
      "make_line(array_cat(@r,array_remove_at(@r,0)))),extend($geometry,0,";
inline constexpr const char* kGroupLineEnd = ")),";
// The inner vertices of the line @g as [distance along, x, y, mitre x, mitre y], after one entry
// that stands for none, so that the vertices strictly between two places are a slice of it from
// 1 on: an offset v lies at (x, y) + v * mitre, drawn in to twice the offset at sharp corners, as
// the renderer's path has it. On a ring gone round twice the distances count on into the second
// round.
inline constexpr const char* kLineVertices
    = "with_variable('X',array_cat(array(0),array_foreach(generate_series(2,num_points(@g)-1),with_variable('u',"
      "azimuth(point_n(@g,@element-1),point_n(@g,@element)),with_variable('h',atan2(sin(azimuth(point_n(@g,"
      "@element),point_n(@g,@element+1))-@u),cos(azimuth(point_n(@g,@element),point_n(@g,@element+1))-"
      "@u))/2,array(if(is_closed($geometry),if(@element=num_points($geometry),length($geometry),line_locate_point("
      "$geometry,point_n(@g,@element))+if(@element>num_points($geometry),length($geometry),0)),line_locate_point(@g,point_n(@g,"
      "@element))),x(point_n(@g,@element)),y(point_n(@g,@element)),sin(@u+@h+pi()/2)*if(cos(@h)<0.5,"
      "2,1/cos(@h)),cos(@u+@h+pi()/2)*if(cos(@h)<0.5,2,1/cos(@h))))))),";

// Polygons and polylines: rebuilt along the line by a geometry generator, or before QGIS 3.22
// drawn as pictures on a marker line.
class CGroupLayers : public CLayerContext {
public:
    using CLayerContext::CLayerContext;

    // Generators that draw alike become one, which finds the line and its vertices once for all
    // their marks: neighbours always, and farther apart when what lies between, and they
    // themselves, draw in the symbol's one colour, since then the order shows nowhere. Every
    // generator gets its expression. Call once the pass's layers are in drawing order.
    void JoinGroups()
    {
        std::vector<EmittedLayer>& layers = m_out.layers;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EmittedLayer& next = layers[i];
            if (EmittedLayer* into = next.group ? JoinTarget(kept, next) : nullptr) {
                GroupMark& joined = *into->group;
                joined.walksVertices = joined.walksVertices || next.group->walksVertices;
                joined.reach = std::max(joined.reach, next.group->reach);
                joined.geometries += ',';
                joined.geometries += next.group->geometries;
                ++joined.marks;
                continue;
            }
            if (kept != i)
                layers[kept] = std::move(next);
            ++kept;
        }
        layers.resize(kept);
        for (EmittedLayer& emitted : layers)
            if (emitted.group)
                emitted.layer.Set("geometryModifier", GroupExpression(*emitted.group));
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

private:
    // The group rebuilt along the line point by point, each point at its distance along and its
    // height above the line there, so it bends with the line.
    void AddGroupGenerator(const PassEvent& e, const Placement& p)
    {
        const MarkShape& s = e.shape;
        const bool polygon = s.kind == MarkKind::Polygon;
        int reach = 0;
        for (const auto& pt : s.points)
            reach = std::max(reach, pt.first);
        // The outline point by point, bending with the line at every vertex it passes as the
        // renderer's path does: between two points the line's vertices, mitred, at the height
        // the edge has there. Built of points rather than text, which QGIS reads faster.
        std::vector<std::pair<int, int>> ring = s.points;
        if (polygon)
            ring.push_back(s.points.front());
        GroupMark mark;
        mark.reach = reach;
        bool sloping = false;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            const bool along = ring[i].first != ring[i + 1].first;
            mark.walksVertices = mark.walksVertices || along;
            sloping = sloping || (along && ring[i].second != ring[i + 1].second);
        }
        // A sloping edge's height at each vertex it walks, an @element of its own, needs the
        // group's place: then it is named. Otherwise the place is the element itself, one
        // function less to nest in.
        const std::string_view place = sloping ? "@p" : "@element";
        std::string& out = mark.geometries;
        out.reserve(160 + 280 * ring.size());
        out += "array_foreach(";
        AppendPositions(out, s, p);
        out += sloping ? ",with_variable('p',@element," : ",";
        Append(out, {polygon ? "make_polygon(" : "", "make_line(array_cat("});
        for (std::size_t i = 0; i < ring.size(); ++i) {
            out += i > 0 ? ",array(" : "array(";
            AppendPoint(out, place, ring[i].first, ring[i].second);
            out += ')';
            if (i + 1 < ring.size() && ring[i].first != ring[i + 1].first) {
                out += ',';
                AppendBends(out, place, ring[i], ring[i + 1]);
            }
        }
        Append(out, {polygon ? ")))" : "))", sloping ? "))" : ")"});
        // Its expression comes once its neighbours are known (JoinGroups).
        QgisLayer g = Generator(polygon ? "Fill" : "Line", {});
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
        if (polygon) {
            // QGIS strokes a ring as a line that ends where it began: a round cap there is the join.
            outline.Set("capstyle", "round");
            std::erase_if(outline.expressions, [](const auto& kv) { return kv.first == "capStyle"; });
        }
        sub.layers.push_back(std::move(outline));
        AttachSubSymbol(g, std::move(sub));
        Emit(e.code, std::move(g), std::move(mark));
    }

    // The generator among the first kept layers that the group next may join, or none.
    EmittedLayer* JoinTarget(std::size_t kept, const EmittedLayer& next)
    {
        for (std::size_t k = kept; k-- > 0;) {
            EmittedLayer& candidate = m_out.layers[k];
            if (candidate.group && candidate.layer == next.layer)
                return k + 1 == kept || InSymbolColour(next.layer) ? &candidate : nullptr;
            if (!InSymbolColour(candidate.layer))
                return nullptr;
        }
        return nullptr;
    }

    // Whether every part of the layer takes the symbol's colour.
    static bool InSymbolColour(const QgisLayer& layer)
    {
        if (layer.locked)
            return false;
        for (const QgisSymbol& sub : layer.subSymbol)
            if (!std::all_of(sub.layers.begin(), sub.layers.end(), InSymbolColour))
                return false;
        return true;
    }

    static void Append(std::string& out, std::initializer_list<std::string_view> parts)
    {
        for (const std::string_view part : parts)
            out += part;
    }

    std::string GroupExpression(const GroupMark& m) const
    {
        std::string e;
        e.reserve(std::char_traits<char>::length(kGroupLine) + std::char_traits<char>::length(kLineVertices)
                  + m.geometries.size() + 32);
        Append(e, {kGroupLine, Len(m.reach + 1), kGroupLineEnd, m.walksVertices ? kLineVertices : "", "collect_geometries("});
        if (m.marks > 1)
            Append(e, {"array_cat(", m.geometries, ")"});
        else
            e += m.geometries;
        e += m.walksVertices ? ")))" : "))";
        return e;
    }

    // Where the marks of a group stand, as an array of distances along the line.
    void AppendPositions(std::string& out, const MarkShape& s, const Placement& p) const
    {
        const std::string along = Len(p.exactAlong);
        const std::string last = Len(s.reachBeforeLast);
        switch (p.kind) {
        case Placement::Interval:
            // A group that starts a round is not drawn where that round would start on the line's end.
            Append(out, {"generate_series(", along, ",length($geometry)-", last, p.upToEnd || s.reachBeforeLast > 0 ? "" : "-0.001",
                         ",", Len(p.interval), ")"});
            break;
        case Placement::FirstVertex:
            Append(out, {"if(", along, "<=length($geometry)-", last, ",array(", along, "),array())"});
            break;
        case Placement::LastVertex:
            // Only on lines that reach back so far: no point of it can be found before the start.
            Append(out, {"if(length($geometry)>=", along, ",array(length($geometry)-", along, "),array())"});
            break;
        }
    }

    // The distance along the line of a point of the group placed at place.
    void AppendAt(std::string& out, std::string_view place, int along) const
    {
        out += place;
        if (along != 0)
            AppendSigned(out, along);
    }
    void AppendSigned(std::string& out, double units) const
    {
        if (units >= 0)
            out += '+';
        out += Len(units);
    }

    // A point of a group, at its height square to the line.
    void AppendPoint(std::string& out, std::string_view place, int along, int above) const
    {
        out += "project(line_interpolate_point(@g,";
        AppendAt(out, place, along);
        Append(out, {"),", Len(above), ",(line_interpolate_angle(@g,"});
        AppendAt(out, place, along);
        // In radians by a division, not by radians(), one function less to nest in (to 1e-10).
        out += ")+90)/57.2957795)";
    }

    // The vertices of the line (@X) strictly between the two ends of an edge, each at its mitre
    // with the height the edge has there, as an array of points. They are found by how many
    // points the line has up to each end (QGIS counts them natively), not by testing every vertex
    // of @X, which on a long line would take most of the time QGIS spends drawing it.
    void AppendBends(std::string& out, std::string_view place, std::pair<int, int> a, std::pair<int, int> b) const
    {
        const int lo = std::min(a.first, b.first), hi = std::max(a.first, b.first);
        out += "array_foreach(";
        if (a.first > b.first)
            out += "array_reverse(";
        // The slice's bounds are read where @element is still the group's place.
        out += "array_slice(@X,num_points(line_substring(@g,0,";
        AppendAt(out, place, lo);
        out += "))-1,num_points(line_substring(@g,0,";
        AppendAt(out, place, hi);
        out += "))-2";
        out += a.first > b.first ? ")),make_point(@element[1]+" : "),make_point(@element[1]+";
        std::string height = Len(a.second);
        if (b.second != a.second) {
            height = "(" + height;
            AppendSigned(height, b.second - a.second);
            height += "*(@element[0]-@p";
            if (a.first != 0)
                AppendSigned(height, -a.first);
            Append(height, {")/", Len(b.first - a.first), ")"});
        }
        Append(out, {height, "*@element[3],@element[2]+", height, "*@element[4]))"});
    }

    // Before generators: the group as a picture on a marker line, turned with the segment under its centre.
    void AddGroupPicture(const PassEvent& e, const Placement& p)
    {
        Reason(kRigidGroups);
        if (WidthVaries(e.pen))
            Reason(kPictureWidth);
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

};

} // namespace qgisexport
