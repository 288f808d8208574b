#include "check/structurecheck.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "design/drawtoolsobject.h"
#include "design/layer.h"
#include "design/zeroskips.h"
#include "penfile/passcodes.h"

namespace {

int GroupFinding(SettingGroup group)
{
    switch (group) {
    case SettingGroup::PenWidth: return CHK_PEN_WIDTH;
    case SettingGroup::PenColor: return CHK_PEN_COLOR;
    case SettingGroup::Brush: return CHK_BRUSH_COLOR;
    }
    return 0;
}

// Angle ticks of one direction at one place are united nibble by nibble into the first.
std::uint8_t NibbleMax(std::uint8_t a, std::uint8_t b)
{
    return static_cast<std::uint8_t>(std::max(a & 0xF0, b & 0xF0) | std::max(a & 0x0F, b & 0x0F));
}

// The group of a setting code that is not the one its Draw Tools object records, or nothing.
// A user width (code 9) never counts as a duplicate.
std::optional<SettingGroup> DuplicateGroup(const CDrawToolsObject& d, int p, std::uint8_t code)
{
    if (code == PassCode::PenWidthUser)
        return std::nullopt;
    switch (CodeInfo(code).slot) {
    case SettingSlot::Width:
        if (p != d.GetWidthPos())
            return SettingGroup::PenWidth;
        break;
    case SettingSlot::MinLimit:
        if (p != d.GetMinLimitPos())
            return SettingGroup::PenWidth;
        break;
    case SettingSlot::MaxLimit:
        if (p != d.GetMaxLimitPos())
            return SettingGroup::PenWidth;
        break;
    case SettingSlot::PenColor:
        if (p != d.GetPenColorPos())
            return SettingGroup::PenColor;
        break;
    case SettingSlot::Brush:
        if (p != d.GetBrushPos())
            return SettingGroup::Brush;
        break;
    case SettingSlot::None: break;
    }
    return std::nullopt;
}

class CStructureCheck {
    using CheckedObject = CLayerEntry;

public:
    CStructureCheck(CLayer& layer, int& findings)
        : m_layer(layer), m_findings(findings), m_apply((findings & CHK_APPLY) != 0)
    {
        // The list's storage is kept from check to check: a file-wide check runs thousands.
        m_objects.swap(Scratch());
        m_objects.clear();
    }
    ~CStructureCheck() { m_objects.swap(Scratch()); }
    CStructureCheck(const CStructureCheck&) = delete;
    CStructureCheck& operator=(const CStructureCheck&) = delete;

    void Run()
    {
        if (m_layer.IsEmpty()) {
            m_findings |= CHK_EMPTY_LAYER;
            return;
        }
        WalkObjects();
        if (m_manyEnds) {
            m_findings |= CHK_MANY_END_MARKERS;
            return;
        }
        if (m_noDrawing) {
            m_findings |= CHK_NO_DRAWING;
            return;
        }
        FixZeroSkips();
        FindRedundantSettings();
    }

    void FixZeroSkips()
    {
        const ZeroSkipOutcome outcome = ApplyZeroSkipRules(m_objects, m_apply);
        if (outcome.surplus)
            m_findings |= CHK_EMPTY_OBJECTS;
        if (outcome.missingSeparator)
            m_findings |= CHK_MISSING_SEPARATOR;
    }

    // The objects as the ring holds them, for the zero-length Skip rules alone.
    void GatherObjects() { m_objects = GatherLayerEntries(m_layer); }

private:
    static std::vector<CheckedObject>& Scratch()
    {
        thread_local std::vector<CheckedObject> objects;
        return objects;
    }

    void WalkObjects()
    {
        m_objects.reserve(m_layer.GetBytes().size() / 2 + 1);
        CDesignObject* q = m_layer.GetNext();
        while (q != &m_layer) {
            CDesignObject* const next = q->GetNext();
            const int k = q->GetKind();
            const bool empty = IsEmptyObject(*q, k);
            const bool remove = empty ? CheckEmpty(k) : CheckSignificant(*q, k);
            if (remove) {
                const bool endMarkerGoes = q == m_layer.GetEndMarker();
                q->Remove();
                if (endMarkerGoes)
                    m_layer.FindEndMarker();
            } else {
                m_objects.push_back({q, k, empty});
                if (!empty) {
                    m_last = q;
                    m_lastKind = k;
                }
            }
            q = next;
        }
    }

    // An empty Skip is left to the zero-length Skip rules.
    bool CheckEmpty(int kind)
    {
        if (kind == DesignKind::Skip)
            return false;
        return Repairs(CHK_EMPTY_OBJECTS);
    }

    // True when q is to be removed.
    bool CheckSignificant(CDesignObject& q, int k)
    {
        switch (k) {
        case DesignKind::Draw:
        case DesignKind::Skip: {
            if (k == DesignKind::Draw)
                m_noDrawing = false;
            ForgetAngleTicks();
            if (m_lastKind != k || m_last->GetLength() + q.GetLength() > 255)
                return false;
            if (!Repairs(CHK_MERGE_NEIGHBOURS))
                return false;
            m_last->SetByte(1, static_cast<std::uint8_t>(m_last->GetLength() + q.GetLength()));
            RebuildShown(*m_last);
            return true;
        }
        case DesignKind::TickMark: m_noDrawing = false; return false;
        case DesignKind::AngleTickLeft:
        case DesignKind::AngleTickRight: {
            m_noDrawing = false;
            CDesignObject*& first = k == DesignKind::AngleTickLeft ? m_firstLeft : m_firstRight;
            if (!first) {
                first = &q;
                return false;
            }
            if (!Repairs(CHK_UNITE_TICKS))
                return false;
            first->SetByte(1, NibbleMax(first->GetByte(1), q.GetByte(1)));
            RebuildShown(*first);
            return true;
        }
        case DesignKind::PolygonBegin:
        case DesignKind::PolygonTick:
        case DesignKind::PolylineBegin:
        case DesignKind::PolylinePoint:
            m_noDrawing = false;
            ForgetAngleTicks();
            return false;
        case DesignKind::DrawTools: {
            auto& tools = static_cast<CDrawToolsObject&>(q);
            if (!tools.HasBytes())
                return false;
            CheckDrawToolsRun(tools);
            if (tools.GetMinLimitPos() > -1 || tools.GetMaxLimitPos() > -1)
                m_limitsUsed = true;
            for (SettingGroup group : {SettingGroup::PenWidth, SettingGroup::PenColor, SettingGroup::Brush}) {
                if (tools.HasSetting(group))
                    m_groupsSet |= GroupFinding(group);
            }
            return false;
        }
        case DesignKind::Loop: {
            ForgetAngleTicks();
            if (m_last == &m_layer)
                return Repairs(CHK_LOOP_AT_START);
            NoteEndMarker(q);
            return false;
        }
        case DesignKind::DrawToEnd:
            m_noDrawing = false;
            NoteEndMarker(q);
            ForgetAngleTicks();
            return false;
        case DesignKind::SkipToEnd:
            NoteEndMarker(q);
            ForgetAngleTicks();
            return false;
        default: return false;
        }
    }

    // In apply mode: true (the caller repairs). In report mode: sets the finding, false.
    bool Repairs(int finding)
    {
        if (m_apply)
            return true;
        m_findings |= finding;
        return false;
    }

    void ForgetAngleTicks() { m_firstLeft = m_firstRight = nullptr; }

    // A layer nobody sees has no outlines to keep up.
    void RebuildShown(CDesignObject& q) const
    {
        if (m_layer.GetCanvas().ShowsLayers())
            q.RebuildShape();
    }

    void NoteEndMarker(const CDesignObject& q)
    {
        const CDesignObject* marker = m_layer.GetEndMarker();
        if (marker && marker != &q)
            m_manyEnds = true;
    }

    // Within a run the last setting of a kind is the one in effect; the others are dead weight.
    void CheckDrawToolsRun(CDrawToolsObject& d)
    {
        const std::vector<std::uint8_t>& bytes = m_layer.GetBytes();
        int p = d.GetPos();
        while (d.HasBytes() && p < d.GetPos() + d.GetByteCount()) {
            const std::uint8_t code = bytes[static_cast<std::size_t>(p)];
            const int size = CodeSize(code);
            if (p + size > d.GetPos() + d.GetByteCount())
                break;
            const std::optional<SettingGroup> group = DuplicateGroup(d, p, code);
            if (group && Repairs(GroupFinding(*group))) {
                d.RemoveSettingCode(p, size);   // the following codes move down to p
                continue;
            }
            p += size;
        }
    }

    void FindRedundantSettings()
    {
        if (m_groupsSet == 0)
            return;
        // Without an end marker the pass repeats from its start.
        const bool loops = m_layer.GetEndMarker() == nullptr;
        if (!m_limitsUsed)
            Sweep(1, SettingGroup::PenWidth, loops);
        Sweep(-2, SettingGroup::PenColor, loops);
        Sweep(-2, SettingGroup::Brush, loops);
    }

    // Report mode looks once; apply mode removes one setting at a time until none is left.
    void Sweep(int start, SettingGroup group, bool loops)
    {
        if ((m_groupsSet & GroupFinding(group)) == 0)
            return;
        while (FindRedundantSetting(start, group, loops) && m_apply) {
        }
    }

    bool FindRedundantSetting(int current, SettingGroup group, bool loopFlag)
    {
        bool drawn = false;
        CDrawToolsObject* last = nullptr;
        // Removing a setting unlinks no object, so the list stays right for every sweep.
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const CheckedObject& q = m_objects[i];
            if (!q.object || q.empty)
                continue;
            CDrawToolsObject* tools = SettingOf(q, group);
            if (tools) {
                if (!drawn && last) {
                    ReportOrRemove(*last, group);
                    return true;
                }
                const int value = tools->GetSettingValue(group);
                if (value == current && (!loopFlag || ValueAtEnd(i, group, current) == current)) {
                    ReportOrRemove(*tools, group);
                    return true;
                }
                current = value;
                loopFlag = false;
                drawn = false;
                last = tools;
            } else if (q.kind == DesignKind::Loop) {
                loopFlag = true;
            } else if (DrawsWith(q.kind, group)) {
                drawn = true;
            }
        }
        return false;
    }

    static CDrawToolsObject* SettingOf(const CheckedObject& q, SettingGroup group)
    {
        if (!q.object || q.kind != DesignKind::DrawTools)
            return nullptr;
        auto* tools = static_cast<CDrawToolsObject*>(q.object);
        return tools->HasSetting(group) ? tools : nullptr;
    }

    // The value of the group left in effect at the end of the pass by the settings after entry i.
    int ValueAtEnd(std::size_t i, SettingGroup group, int current) const
    {
        for (std::size_t j = m_objects.size(); j-- > i + 1;) {
            if (const CDrawToolsObject* tools = SettingOf(m_objects[j], group))
                return tools->GetSettingValue(group);
        }
        return current;
    }

    // Only polygons use the brush; skips and polygon or polyline points draw nothing themselves.
    static bool DrawsWith(int kind, SettingGroup group)
    {
        switch (kind) {
        case DesignKind::PolygonBegin: return true;
        case DesignKind::Draw:
        case DesignKind::DrawToEnd:
        case DesignKind::TickMark:
        case DesignKind::AngleTickLeft:
        case DesignKind::AngleTickRight:
        case DesignKind::PolylineBegin: return group != SettingGroup::Brush;
        default: return false;
        }
    }

    void ReportOrRemove(CDrawToolsObject& tools, SettingGroup group)
    {
        if (!m_apply) {
            m_findings |= GroupFinding(group);
            return;
        }
        tools.RemoveSetting(group);
        // A run left without codes stands for no bytes: a fresh decode has no object there.
        if (tools.HasBytes())
            return;
        for (CheckedObject& q : m_objects) {
            if (q.object == &tools)
                q.object = nullptr;
        }
        tools.Remove();
    }

    CLayer& m_layer;
    int& m_findings;
    const bool m_apply;

    CDesignObject* m_last = &m_layer;   // the last significant object kept
    int m_lastKind = DesignKind::Layer;
    bool m_noDrawing = true;
    bool m_manyEnds = false;
    bool m_limitsUsed = false;
    int m_groupsSet = 0;   // the finding bits of the setting groups some Draw Tools object sets
    CDesignObject* m_firstLeft = nullptr;
    CDesignObject* m_firstRight = nullptr;
    // The objects the walk kept, in ring order (null once removed); inserted separators are
    // not in it, and need not be: nothing after the zero-length Skip rules looks at them.
    std::vector<CheckedObject> m_objects;
};

} // namespace

void CheckStructure(CLayer& layer, int& findings)
{
    CStructureCheck(layer, findings).Run();
}

void FixZeroSkips(CLayer& layer, int& findings)
{
    CStructureCheck check(layer, findings);
    check.GatherObjects();
    check.FixZeroSkips();
}
