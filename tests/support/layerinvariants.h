#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "design/drawtoolsobject.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "penfile/linepass.h"
#include "penfile/passcodes.h"
#include "platform/archive.h"

// The invariants every edit keeps, as one check for property tests and fuzzing. Each answers
// an empty string when all hold, else what broke.
namespace LayerInvariants {

inline bool CodeFitsKind(int kind, std::uint8_t code)
{
    switch (kind) {
    case DesignKind::DrawToEnd: return code == PassCode::DrawToEnd || code == PassCode::DrawToEndShort;
    case DesignKind::SkipToEnd: return code == PassCode::SkipToEnd || code == PassCode::SkipToEndShort;
    case DesignKind::DrawTools: return IsSettingCode(code);
    default: return code == kind;
    }
}

inline std::string CheckDrawTools(const CLayer& layer, const CDrawToolsObject& tools)
{
    const int end = tools.GetPos() + tools.GetByteCount();
    std::vector<int> starts;
    for (int p = tools.GetPos(); p < end; p += CodeSize(layer.ByteAt(p))) {
        if (!IsSettingCode(layer.ByteAt(p)))
            return "a Draw Tools run holds a code that is no setting";
        starts.push_back(p);
    }
    if (!starts.empty() && starts.back() + CodeSize(layer.ByteAt(starts.back())) != end)
        return "a Draw Tools run does not end on a code boundary";
    for (int p : {tools.GetWidthPos(), tools.GetPenColorPos(), tools.GetBrushPos(), tools.GetMinLimitPos(),
                  tools.GetMaxLimitPos()})
        if (p != -1 && std::find(starts.begin(), starts.end(), p) == starts.end())
            return "a Draw Tools setting position lies outside its run";
    return {};
}

// The ring visits the objects in byte order, every object's bytes are its own and whole, and
// (strict) no byte lies outside the objects.
inline std::string CheckRing(const CLayer& layer, bool strict)
{
    const std::vector<std::uint8_t>& bytes = layer.GetBytes();
    int covered = 0;
    const CDesignObject* prev = &layer;
    bool markerSeen = layer.GetEndMarker() == nullptr;
    bool selectionSeen = layer.GetSelection() == &layer;
    int steps = 0;
    for (const CDesignObject* o = layer.GetNext(); o != &layer; o = o->GetNext()) {
        if (++steps > 100000)
            return "the ring does not close";
        if (o->GetPrev() != prev)
            return "a prev link is broken";
        if (o->GetLayer() != &layer)
            return "an object points to another layer";
        markerSeen = markerSeen || o == layer.GetEndMarker();
        selectionSeen = selectionSeen || o == layer.GetSelection();
        prev = o;
        if (!o->HasBytes()) {
            if (o->GetKind() != DesignKind::DrawTools)
                return "an object other than Draw Tools has no bytes";
            continue;
        }
        if (o->GetPos() < covered)
            return "positions do not grow along the ring";
        if (strict && o->GetPos() != covered)
            return "bytes between objects stand for nothing";
        if (o->GetPos() + o->GetByteCount() > static_cast<int>(bytes.size()))
            return "an object reaches beyond the pass";
        if (!CodeFitsKind(o->GetKind(), bytes[static_cast<std::size_t>(o->GetPos())]))
            return "an object's code does not fit its kind";
        if (o->GetKind() == DesignKind::DrawTools) {
            const std::string problem = CheckDrawTools(layer, static_cast<const CDrawToolsObject&>(*o));
            if (!problem.empty())
                return problem;
        }
        covered = o->GetPos() + o->GetByteCount();
    }
    if (layer.GetPrev() != prev)
        return "the layer's prev is not the last object";
    if (strict && covered != static_cast<int>(bytes.size()))
        return "bytes after the last object stand for nothing";
    if (!markerSeen)
        return "the end marker is not in the ring";
    if (!selectionSeen)
        return "the selection is not in the ring";
    return {};
}

// The end marker's tail-length operand equals the length after it (at most 255).
inline std::string CheckTailLength(const CLayer& layer)
{
    const CDesignObject* m = layer.GetEndMarker();
    if (m == nullptr || m->GetKind() == DesignKind::Loop)
        return {};
    int s = 0;
    for (const CDesignObject* o = m->GetNext(); o != &layer; o = o->GetNext())
        s += o->GetLength();
    s = std::min(s, 255);
    const std::uint8_t code = m->GetCode();
    const bool longForm = code == PassCode::DrawToEndShort || code == PassCode::SkipToEndShort;
    const int cur = longForm ? m->GetByte(1) : 0;
    if (cur == s)
        return {};
    // Only a pass that is full has no room for the operand.
    if (!longForm && layer.GetBytes().size() >= kMaxPassBytes)
        return {};
    return "the tail length is " + std::to_string(cur) + ", the length after the marker " + std::to_string(s);
}

// The pass still passes the reader's check.
inline std::string CheckReadable(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() > kMaxPassBytes)
        return "the pass is longer than " + std::to_string(kMaxPassBytes) + " bytes";
    CLinePass pass(bytes.begin(), bytes.end());
    CArchive out;
    pass.WriteRecord(out);
    CArchive in(out.Bytes());
    CLinePass read;
    try {
        read.ReadRecord(in);
    } catch (const CArchiveException&) {
        return "the reader rejects the pass";
    }
    return read == pass ? std::string() : "the pass reads back differently";
}

// A layer decoded afresh from the bytes describes the same objects: kind, place, bytes, length
// and the pen and brush in effect. Both read the same bytes, so this is what their status texts
// are made of. Draw Tools objects without bytes, and Draw Tools objects that follow each other
// (which a fresh decode joins), aside.
struct ObjectPortrait {
    int kind, pos, bytes, length;
    long long penWidth, penColor, brushColor;
    friend bool operator==(const ObjectPortrait&, const ObjectPortrait&) = default;
};

inline std::vector<ObjectPortrait> Portrait(const CLayer& layer)
{
    std::vector<ObjectPortrait> portrait;
    bool lastWasTools = false;
    bool settingsChanged = true;
    for (const CDesignObject* o = layer.GetNext(); o != &layer; o = o->GetNext()) {
        const bool tools = o->GetKind() == DesignKind::DrawTools;
        settingsChanged = settingsChanged || (tools && o->HasBytes());
        if (tools && (!o->HasBytes() || lastWasTools))
            continue;
        lastWasTools = tools;
        ObjectPortrait p{o->GetKind(), o->GetPos(), 0, 0, 0, 0, 0};
        // The pen and brush in effect, asked where they may have changed (every object only
        // passes the question on to its predecessor).
        if (!tools) {
            p.bytes = o->GetByteCount();
            p.length = o->GetLength();
            if (settingsChanged) {
                p.penWidth = o->GetPenWidth();
                p.penColor = o->GetPenColor();
                p.brushColor = o->GetBrushColor();
                settingsChanged = false;
            }
        }
        portrait.push_back(p);
    }
    return portrait;
}

inline std::string CheckFreshDecode(const CLayer& layer)
{
    std::vector<std::uint8_t> copy = layer.GetBytes();
    CHeadlessCanvas canvas;
    canvas.m_lineColor = layer.GetCanvas().GetLineColor();
    canvas.m_lineWidth = layer.GetCanvas().GetLineWidth();
    canvas.m_showsLayers = false;
    const CLayer fresh(copy, canvas);
    const std::vector<ObjectPortrait> edited = Portrait(layer);
    const std::vector<ObjectPortrait> decoded = Portrait(fresh);
    if (edited == decoded)
        return {};
    std::string text = "a fresh decode differs:";
    for (std::size_t i = 0; i < std::max(edited.size(), decoded.size()); ++i) {
        if (i < edited.size() && i < decoded.size() && edited[i] == decoded[i])
            continue;
        const auto show = [](const std::vector<ObjectPortrait>& p, std::size_t k) {
            return k < p.size() ? "kind " + std::to_string(p[k].kind) + " @" + std::to_string(p[k].pos) + " pen "
                    + std::to_string(p[k].penWidth) + "/" + std::to_string(p[k].penColor) + " brush "
                    + std::to_string(p[k].brushColor)
                                : std::string("-");
        };
        text += "\n  edited " + show(edited, i) + " / fresh " + show(decoded, i);
    }
    return text;
}

// Everything, for layers of well-formed passes.
inline std::string CheckAll(const CLayer& layer)
{
    for (const std::string& problem :
         {CheckRing(layer, true), CheckTailLength(layer), CheckReadable(layer.GetBytes()), CheckFreshDecode(layer)})
        if (!problem.empty())
            return problem;
    return {};
}

} // namespace LayerInvariants
