// The operations behind the design window's edit commands.
#include <algorithm>

#include "design/designfactory.h"
#include "design/groupobjects.h"
#include "design/insertedcodes.h"
#include "design/layer.h"
#include "design/lineobjects.h"
#include "design/zeroskips.h"
#include "penfile/passcodes.h"

namespace {

// A layer keeps one of these at most through inserting: InsertAllowed refuses another while
// m_endMarker is set.
bool IsEndMarkerKind(int kind)
{
    return kind == DesignKind::DrawToEnd || kind == DesignKind::Loop || kind == DesignKind::SkipToEnd;
}

// Loop counts both as a mark and as an end marker, so inserting one next to a mark also gets the
// one-unit Skip.
bool IsMarkKind(int kind)
{
    return kind == DesignKind::TickMark || kind == DesignKind::Loop || kind == DesignKind::AngleTickLeft
        || kind == DesignKind::AngleTickRight;
}

bool IsSkip(const CDesignObject* object) { return object->GetKind() == DesignKind::Skip; }

// The code New Object inserts for kind: the kind's own code, the user pen width for Draw Tools.
int CodeOfKind(int kind) { return kind == DesignKind::DrawTools ? PassCode::PenWidthUser : kind; }
int KindOfCode(int code) { return code == PassCode::PenWidthUser ? DesignKind::DrawTools : code; }

constexpr int kMaxSkip = 255;

} // namespace

// The cheap rules about neighbours come first, so the trial insert on a copy of the pass runs only
// for a kind they allow.
bool CLayer::CanInsert(int kind) const
{
    return InsertAllowed(kind) && InsertFits(CodeOfKind(kind));
}

bool CLayer::InsertAllowed(int kind) const
{
    const int a = m_selection->GetKind();
    const int next = m_selection->GetNext()->GetKind();
    bool allowed = true;
    // Between a Begin and its points, or between two points, only another point of that group may
    // go in; anything else would split the group that the Begin's count byte describes. After the
    // last point, other kinds are allowed again.
    if (a == DesignKind::PolygonBegin || (a == DesignKind::PolygonTick && next == DesignKind::PolygonTick))
        allowed = kind == DesignKind::PolygonTick;
    else if (a == DesignKind::PolylineBegin || (a == DesignKind::PolylinePoint && next == DesignKind::PolylinePoint))
        allowed = kind == DesignKind::PolylinePoint;
    else if (IsEndMarkerKind(kind))
        allowed = m_endMarker == nullptr;
    else if (kind == DesignKind::PolygonTick)
        allowed = a == DesignKind::PolygonTick;
    else if (kind == DesignKind::PolylinePoint)
        allowed = a == DesignKind::PolylinePoint;
    else
        allowed = FindInsertedCode(CodeOfKind(kind)) != nullptr;
    return allowed;
}

CDesignObject* CLayer::InsertObject(int code)
{
    if (!CanInsert(KindOfCode(code)))
        return nullptr;
    CDesignObject* inserted = nullptr;
    // The result can be dropped because CanInsert has just run the same steps on a copy.
    RunInsert(code, inserted);
    Changed();
    return inserted;
}

// Does the insert on the real layer or on the trial copy. It returns false as soon as a step finds
// no room and leaves the earlier steps in place, which is why InsertFits tries it first.
bool CLayer::RunInsert(int code, CDesignObject*& inserted)
{
    CDesignObject* s = m_selection;
    CDesignObject* n = s->GetNext();
    int extra = 0;
    // Two marks in a row are kept one unit apart. The added Skip counts in extra, so that the gap
    // behind can give that unit back.
    if (IsMarkKind(code) && IsMarkKind(s->GetKind())) {
        s = s->InsertSkipAfter(1);
        if (s == nullptr)
            return false;
        extra = 1;
    }
    // A group needs its Begin first; the code then switches to the first point, which becomes the
    // object returned and selected.
    if (const InsertedCode* entry = FindInsertedCode(code); entry && entry->firstPoint) {
        s = s->InsertAfter(code);
        if (s == nullptr)
            return false;
        code = entry->firstPoint;
    }
    CDesignObject* o = s->InsertAfter(code);
    if (o == nullptr)
        return false;
    inserted = o;
    if (IsEndMarkerKind(code))
        m_endMarker = o;
    // A Skip behind the new object pays for its length, so that later objects stay in place where
    // possible. It keeps at least one unit: 8 units inserted before a Skip of 5 take only 4, and
    // what follows moves right by 4.
    if (IsSkip(n)) {
        int c = extra + o->GetLength();
        const int len = n->GetLength();
        if (len <= c)
            c = len - 1;
        if (c > 0)
            n->ChangeLength(-c);
    }
    Select(o);
    if (o->IsContinuation())
        o->GetGroupHead()->RebuildShape();
    // Both results are computed before they are combined, so the tail is updated even when a
    // separator did not fit. Loop has no tail length to update.
    const bool separatorsFit = FixZeroSkips();
    const bool tailFits = m_endMarker == nullptr || m_endMarker->GetKind() == DesignKind::Loop || m_endMarker->UpdateTailLength();
    return separatorsFit && tailFits;
}

// Tried on a copy, so that a refused insert never leaves half its bytes behind. The selection
// is found in the copy by its bytes; one without (an emptied Draw Tools object) or one that a
// fresh decode joins with its neighbour is judged by the bytes the insert could add at most.
bool CLayer::InsertFits(int code) const
{
    if (FindInsertedCode(code) == nullptr)
        return false;
    std::vector<std::uint8_t> copy = m_bytes;
    CHeadlessCanvas canvas;
    canvas.m_showsLayers = false;
    CLayer trial(copy, canvas);
    // The layer is the head of its own ring, so a selected layer corresponds to the trial itself
    // and needs no search.
    CDesignObject* selection = &trial;
    if (m_selection != this) {
        selection = nullptr;
        if (m_selection->HasBytes())
            for (CDesignObject* o = trial.m_next; o != &trial; o = o->m_next)
                if (o->GetPos() == m_selection->GetPos() && o->GetKind() == m_selection->GetKind()
                    && o->GetByteCount() == m_selection->GetByteCount())
                    selection = o;
        if (selection == nullptr) {
            // Worst case on top of the code's own bytes: 2 for the Skip between marks, 2 for a
            // zero-skip separator, 1 for an end marker's tail byte. A tick mark thus reserves 4
            // more, Draw to End 3.
            const int spacing = IsMarkKind(code) ? 2 : 0;
            const int separator = 2;
            const int tail = code == PassCode::DrawToEnd || code == PassCode::SkipToEnd ? 1 : 0;
            return CanGrowBy(InsertedByteCount(code) + spacing + separator + tail);
        }
    }
    trial.Select(selection);
    CDesignObject* inserted = nullptr;
    return trial.RunInsert(code, inserted) && trial.m_bytes.size() <= kMaxPassBytes;
}

bool CLayer::DeleteSelection()
{
    CDesignObject* s = m_selection;
    if (s == this)
        return false;
    const int k = s->GetKind();
    // From here on len is the width that the deletion leaves open and that must be given to a
    // neighbour or a gap.
    int len = s->GetLength();
    // Length a point's successor could not take over; it stays as a gap after the group.
    int leftOver = 0;
    CDesignObject* groupEnd = nullptr;
    CDesignObject* head = nullptr;
    if (k == DesignKind::PolygonTick || k == DesignKind::PolylinePoint) {
        CDesignObject* h = s->GetPrev()->GetGroupHead();
        // A point without its Begin (only in bytes no reader accepts) has no count to keep.
        const int headKind = k == DesignKind::PolygonTick ? DesignKind::PolygonBegin : DesignKind::PolylineBegin;
        if (h->GetKind() == headKind) {
            // The last point takes its Begin with it; otherwise the count byte drops with the
            // point, from 3 to 2 for example.
            const int count = h->GetByte(1);
            if (count <= 1) {
                h->Remove();
            } else {
                h->SetByte(1, static_cast<std::uint8_t>(count - 1));
                head = h;
                CDesignObject* next = s->GetNext();
                // The next point takes over the length as far as it can. If 5 units are freed and
                // it accepts 3, the other 2 go behind the group's last point, because a Skip
                // between points would break the group.
                if (next->IsContinuation()) {
                    const int taken = next->LimitLengthChange(len);
                    next->ChangeLength(taken);
                    leftOver = len - taken;
                    len = 0;
                    groupEnd = next;
                    while (groupEnd->GetNext()->IsContinuation())
                        groupEnd = groupEnd->GetNext();
                }
            }
        }
    }
    if (k == DesignKind::PolygonBegin || k == DesignKind::PolylineBegin) {
        // The count byte may claim more points than follow in a damaged pass.
        for (int i = s->GetByte(1); i > 0 && s->GetNext()->IsContinuation(); --i) {
            // The width is read before Remove, so the gap left behind covers the whole group and
            // not just its Begin.
            CDesignObject* m = s->GetNext();
            len += m->GetByte(1);
            m->Remove();
        }
    }
    CDesignObject* n = s->GetNext();
    CDesignObject* p = s->GetPrev();
    s->Remove();
    if (IsEndMarkerKind(k))
        FindEndMarker();
    // Shapes depend on the pen width in effect, so everything behind a removed Draw Tools object
    // is rebuilt.
    if (k == DesignKind::DrawTools)
        for (CDesignObject* o = n; o != this; o = o->m_next)
            o->RebuildShape();

    // Every later object keeps its x: where one Skip cannot hold the gap, more Skips do.
    if (IsSkip(n) && IsSkip(p) && p->GetLength() + n->GetLength() + len <= kMaxSkip) {
        p->ChangeLength(p->LimitLengthChange(n->GetLength() + len));
        n->Remove();
    } else if (len > 0) {
        WidenGapAfter(p, len);
    }
    if (leftOver > 0)
        WidenGapAfter(groupEnd, leftOver);

    CDesignObject* t = p->m_next;
    while (IsSkip(t))
        t = t->m_next;
    // Past the last object the search starts again at the front; a layer with nothing but Skips
    // ends up selected itself.
    if (t == this) {
        t = m_next;
        while (IsSkip(t))
            t = t->m_next;
    }
    Select(t);
    FixZeroSkips();
    if (head != nullptr)
        head->RebuildShape();
    Changed();
    return true;
}

// Fills the Skips already there up to kMaxSkip before adding new ones behind them. Widening a Skip
// of 200 by 300 raises it to 255 and adds one of 245.
void CLayer::WidenGapAfter(CDesignObject* object, int units)
{
    CDesignObject* last = object;
    for (CDesignObject* o = IsSkip(object) ? object : object->m_next; units > 0 && IsSkip(o); o = o->m_next) {
        const int d = o->LimitLengthChange(std::min(units, kMaxSkip - o->GetLength()));
        if (d > 0) {
            o->ChangeLength(d);
            units -= d;
        }
        last = o;
    }
    while (units > 0) {
        CDesignObject* skip = last->InsertSkipAfter(std::min(units, kMaxSkip));
        if (skip == nullptr)
            return;   // only a pass that arrived over its limit lacks the room the deletion freed
        units -= skip->GetLength();
        last = skip;
    }
}

void CLayer::SelectNeighbour(bool next)
{
    CDesignObject* o = next ? m_selection->m_next : m_selection->m_prev;
    // The layer is part of the ring and is no Skip, so this ends there at the latest, and stepping
    // past either end selects the layer.
    while (IsSkip(o))
        o = next ? o->m_next : o->m_prev;
    if (o != m_selection)
        SelectAndRepaint(o);
}

void CLayer::EditSelection(bool showSkips)
{
    CDesignObject* s = m_selection;
    if (s == this) {
        EditLayerProperties(showSkips);
        return;
    }
    if (!s->EditProperties())
        return;
    // A point has its outline in the group's head, so the head is rebuilt in its place.
    if (s->IsContinuation())
        s->GetGroupHead()->RebuildShape();
    else
        s->RebuildShape();
    Select(s);
    Changed();
}

void CLayer::ApplyDragChange(bool, bool moveFollowing, int oldX)
{
    CDesignObject* s = m_selection;
    const auto rebuild = [s] {
        if (s->IsContinuation())
            s->GetGroupHead()->RebuildShape();
        else
            s->RebuildShape();
    };
    if (moveFollowing) {
        // Outlines follow the vertical offsets too, so a vertical step with Shift rebuilds.
        rebuild();
        FitRows();
        Select(s);
        RepaintRow();
        m_canvas.UpdateHorizontalExtent();
    } else {
        // The old outline and selection frame must be taken before the rebuild replaces them; oldX
        // is needed because a drag can move the object's left edge. Old and new areas are then
        // invalidated together, so no trace of the old position stays.
        CRegion oldShape;
        s->GetShapeAt(oldShape, oldX, m_top);
        CRegion oldSel;
        SelectionRegion(oldSel);
        rebuild();
        if (FitRows()) {
            RepaintRow();
        } else {
            Select(s);
            CRegion newSel;
            SelectionRegion(newSel);
            CRegion newShape;
            s->GetShapeAt(newShape, s->GetX(), m_top);
            m_canvas.InvalidateLayerRgn(*this, newShape.United(oldShape).United(oldSel).United(newSel));
        }
    }
    if (m_endMarker != nullptr && m_endMarker->GetKind() != DesignKind::Loop)
        m_endMarker->UpdateTailLength();
    m_canvas.LayerChanged(*this);
}

// Returns false when a separator that the rules call for could not be put in; RunInsert reports
// that as an insert that does not fit.
bool CLayer::FixZeroSkips()
{
    std::vector<CLayerEntry> entries = GatherLayerEntries(*this);
    return !ApplyZeroSkipRules(entries, true).missingSeparator;
}
