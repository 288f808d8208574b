/*
 * Drives a layer through one random edit per Step and describes the edit in words. Step draws a
 * number and hands over to one private method, which picks its object and amounts from the same
 * source and changes the pass through the objects' own methods. An edit that can be refused copies
 * the bytes first and compares them afterwards; a difference sets refusedBadly, which stays set
 * for the caller to read. Applied object edits first bring bytes and ring in order, then rebuild
 * outlines and select where needed, and call Changed last.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/drawtoolsobject.h"
#include "design/layer.h"
#include "design/lineobjects.h"
#include "penfile/passcodes.h"

// Random edits of a layer the way the design editor applies them: inserts where its commands
// allow them and with the gap repair they make, deletes with their group and gap repairs, drags
// of objects and edges, vertical moves, layer rows and length, and Draw Tools rewrites. Every
// edit ends as the editor's do, with the layer's Changed. The random numbers come from outside
// (a generator in tests, the input in fuzzing).
class CEditorDriver {
public:
    using Pick = std::function<int(int lo, int hi)>;

    // The layer is held by reference and must outlive the driver. Pick has to answer within lo and
    // hi, both included, because its results index arrays and vectors unchecked.
    CEditorDriver(CLayer& layer, Pick pick) : m_layer(layer), m_pick(std::move(pick)) {}

    // Applies one random edit; answers what it did, for failure messages.
    std::string Step()
    {
        // Out of ten values Move gets three (3, 4 and 9), Insert two and the other edits one each.
        switch (m_pick(0, 9)) {
        case 0:
        case 1: return Insert();
        case 2: return Delete();
        case 3:
        case 4: return Move();
        case 5: return Resize();
        case 6: return Vertical();
        case 7: return LayerEdit();
        case 8: return Rewrite();
        default: return Move();
        }
    }

    // Set when an edit that answered "refused" still changed the pass.
    bool refusedBadly = false;

private:
    int Delta()
    {
        // Eight values in ten give small steps that mostly fit; the rest reach up to 20 or 300.
        // 300 is more than the 255 a length byte holds, so the limits get exercised too. Zero is
        // possible.
        switch (m_pick(0, 9)) {
        case 0: return m_pick(-300, 300);
        case 1: return m_pick(-20, 20);
        default: return m_pick(-3, 3);
        }
    }

    // A random object of the ring; the layer itself when allowLayer and picked, or when empty.
    CDesignObject* PickObject(bool allowLayer, bool allowSkip = false)
    {
        // The list is built anew for each pick, since an edit may delete objects and leave older
        // pointers dangling.
        std::vector<CDesignObject*> objects;
        for (CDesignObject* o : m_layer.GetObjects())
            if (allowSkip || o->GetKind() != DesignKind::Skip)
                objects.push_back(o);
        if (allowLayer)
            objects.push_back(&m_layer);
        // This can happen only without allowLayer, so Insert uses its pick untested while the
        // other callers check for null.
        if (objects.empty())
            return nullptr;
        return objects[static_cast<std::size_t>(m_pick(0, static_cast<int>(objects.size()) - 1))];
    }

    // Takes a pass code as well as a kind: Insert calls it with both.
    static bool IsTickLike(int kind)
    {
        return kind == DesignKind::TickMark || kind == DesignKind::Loop || kind == DesignKind::AngleTickLeft
            || kind == DesignKind::AngleTickRight;
    }

    // What the editor's commands offer after the selection.
    bool Allowed(const CDesignObject& selection, int kind) const
    {
        // The ring closes through the layer, so behind the last object next is the layer's own
        // kind and no group rule matches it.
        const int a = selection.GetKind();
        const int next = selection.GetNext()->GetKind();
        // After a Begin or between two points nothing but a further point may come, which keeps
        // the points of a figure together. After the last point the rules below decide.
        if (a == DesignKind::PolygonBegin || (a == DesignKind::PolygonTick && next == DesignKind::PolygonTick))
            return kind == DesignKind::PolygonTick;
        if (a == DesignKind::PolylineBegin || (a == DesignKind::PolylinePoint && next == DesignKind::PolylinePoint))
            return kind == DesignKind::PolylinePoint;
        // A pass has one end marker at most, and Loop counts as one.
        if (kind == DesignKind::DrawToEnd || kind == DesignKind::Loop || kind == DesignKind::SkipToEnd)
            return m_layer.GetEndMarker() == nullptr;
        // The place right after a Begin was answered above; what remains is adding to a figure at
        // its last point.
        if (kind == DesignKind::PolygonTick)
            return a == DesignKind::PolygonTick;
        if (kind == DesignKind::PolylinePoint)
            return a == DesignKind::PolylinePoint;
        return true;
    }

    std::string Insert()
    {
        static constexpr int kCodes[] = {PassCode::Draw, PassCode::TickMark, PassCode::AngleTickLeft,
                                         PassCode::AngleTickRight, PassCode::PolygonBegin, PassCode::PolygonTick,
                                         PassCode::PolylineBegin, PassCode::PolylinePoint, PassCode::DrawToEnd,
                                         PassCode::SkipToEnd, PassCode::Loop, PassCode::PenWidthUser};
        CDesignObject* s = PickObject(true);
        int code = kCodes[m_pick(0, static_cast<int>(std::size(kCodes)) - 1)];
        // Codes serve as kinds here except for the pen width code, whose object is of the kind
        // DrawTools.
        if (!Allowed(*s, code == PassCode::PenWidthUser ? DesignKind::DrawTools : code))
            return "insert not offered";
        const std::string what = "insert " + std::to_string(code) + " after " + DescribeInWords(*s);
        // Two marks in a row need a Skip of one unit between them, which costs two more bytes.
        const bool spaced = IsTickLike(code) && IsTickLike(s->GetKind());
        const int endMarkerByte = code == PassCode::DrawToEnd || code == PassCode::SkipToEnd ? 1 : 0;
        // The whole edit is measured before the first byte changes, since it may take several
        // inserts and a failure halfway would leave a partial edit.
        if (!m_layer.CanGrowBy(CLayer::InsertedByteCount(code) + endMarkerByte + (spaced ? 2 : 0))) {
            // The sum above can be too large only because of the extras. InsertAfter is tried just
            // when the object alone has no room either; it must then answer null and leave the
            // bytes alone.
            if (!m_layer.HasRoomToInsert(code)) {
                const std::vector<std::uint8_t> before = m_layer.GetBytes();
                if (s->InsertAfter(code) != nullptr || m_layer.GetBytes() != before)
                    refusedBadly = true;
            }
            return what + " (no room: the command is disabled)";
        }

        // Remembered before anything goes in, because this is the gap that has to give up the new
        // length.
        CDesignObject* n = s->GetNext();
        int extra = 0;
        if (spaced) {
            s = s->InsertSkipAfter(1);
            extra = 1;
        }
        // A Begin does not stand alone: its first point follows at once, and o below is that
        // point, not the Begin.
        if (code == PassCode::PolygonBegin || code == PassCode::PolylineBegin) {
            s = s->InsertAfter(code);
            code = code == PassCode::PolygonBegin ? PassCode::PolygonTick : PassCode::PolylinePoint;
        }
        CDesignObject* o = s->InsertAfter(code);
        if (o == nullptr)
            return what + " FAILED although the room was there";
        if (code == PassCode::DrawToEnd || code == PassCode::SkipToEnd || code == PassCode::Loop)
            m_layer.SetEndMarker(o);
        if (n->GetKind() == DesignKind::Skip) {
            // The gap shrinks by what was added but keeps at least one unit. A Skip of 6 before a
            // new Draw of 1 becomes 5; a Skip of 1 gives c = 0 and stays; a Skip of 0 gives c = -1
            // and stays as well.
            int c = extra + o->GetLength();
            const int len = n->GetLength();
            if (len <= c)
                c = len - 1;
            if (c > 0)
                n->ChangeLength(-c);
        }
        m_layer.Select(o);
        // The outline of a figure is built from its head, so a new point needs the head rebuilt.
        if (o->IsContinuation())
            o->GetGroupHead()->RebuildShape();
        m_layer.Changed();
        return what;
    }

    std::string Delete()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "delete: nothing to delete";
        const std::string what = "delete " + DescribeInWords(*s);
        // Kind and length are read now because s is gone by the time the gap is repaired.
        const int k = s->GetKind();
        int len = s->GetLength();
        CDesignObject* head = nullptr;
        // A point counts in its Begin; a point without one (only in bytes no reader accepts)
        // has no count to keep.
        CDesignObject* h = s->GetPrev()->GetGroupHead();
        // For other kinds this compares with a polyline Begin too, so the next condition tests k
        // again.
        const bool grouped = h->GetKind() == (k == DesignKind::PolygonTick ? DesignKind::PolygonBegin : DesignKind::PolylineBegin);
        if ((k == DesignKind::PolygonTick || k == DesignKind::PolylinePoint) && grouped) {
            // Byte 1 of a Begin is its number of points. The last point takes its Begin along;
            // otherwise the count goes down by one.
            const int count = h->GetByte(1);
            if (count <= 1) {
                h->Remove();
            } else {
                h->SetByte(1, static_cast<std::uint8_t>(count - 1));
                // Set only where the Begin survives, so the rebuild at the end cannot touch a
                // removed head.
                head = h;
                CDesignObject* next = s->GetNext();
                // The following point takes over the step and so stays in place: steps 3 and 1
                // become 4. With len at 0 no gap is made. After the last point of a figure len is
                // kept and becomes a gap.
                if (next->IsContinuation()) {
                    next->ChangeLength(next->LimitLengthChange(len));
                    len = 0;
                }
            }
        }
        if (k == DesignKind::PolygonBegin || k == DesignKind::PolylineBegin) {
            // Stops at the count or at the first object that is no point, whichever comes first.
            // Each step is added before its point goes, so steps 3 and 4 leave 7 units for the
            // gap.
            for (int i = s->GetByte(1); i > 0 && s->GetNext()->IsContinuation(); --i) {
                CDesignObject* m = s->GetNext();
                len += m->GetByte(1);
                m->Remove();
            }
        }
        // Read after the group's objects are gone, so that neither neighbour is one of them, and
        // before s leaves the ring.
        CDesignObject* n = s->GetNext();
        CDesignObject* p = s->GetPrev();
        s->Remove();
        // The search has to follow the removal, or it would find the deleted marker again.
        if (k == DesignKind::DrawToEnd || k == DesignKind::Loop || k == DesignKind::SkipToEnd)
            m_layer.FindEndMarker();
        // The objects behind lose the pen and brush this run passed on, so their outlines are
        // rebuilt up to the layer, where the ring closes.
        if (k == DesignKind::DrawTools)
            for (CDesignObject* o = n; o != &m_layer; o = o->GetNext())
                o->RebuildShape();
        const bool nSkip = n->GetKind() == DesignKind::Skip;
        const bool pSkip = p->GetKind() == DesignKind::Skip;
        // Two Skips that now touch become one: Skip 2, a Draw of 3 and Skip 4 give 2 + 4 + 3 = 9.
        // A deleted object without length leaves a single neighbouring Skip as it is.
        if (nSkip && pSkip) {
            p->ChangeLength(p->LimitLengthChange(n->GetLength() + len));
            n->Remove();
        } else if (nSkip) {
            if (len > 0)
                n->ChangeLength(n->LimitLengthChange(len));
        } else if (pSkip) {
            if (len > 0)
                p->ChangeLength(p->LimitLengthChange(len));
        } else if (len > 0) {
            // One Skip holds 255 units at most. If s was the first object, p is the layer and the
            // Skip goes to the front.
            p->InsertSkipAfter(std::min(len, 255));
        }
        // The selection must not stay on a removed object, and the layer is the one object sure to
        // exist.
        m_layer.Select(&m_layer);
        if (head != nullptr)
            head->RebuildShape();
        m_layer.Changed();
        return what;
    }

    // The canvas's ending of a drag step.
    void ApplyDragChange(CDesignObject* s)
    {
        // The head comes first since it draws the whole figure; a point picked inside a group is
        // then rebuilt as well.
        CDesignObject* head = s->GetGroupHead();
        head->RebuildShape();
        if (head != s)
            s->RebuildShape();
        m_layer.Select(s);
        m_layer.Changed();
    }

    std::string Move()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "move: nothing to move";
        const int d = Delta();
        // One time in four the objects behind move along.
        const bool all = m_pick(0, 3) == 0;
        const std::string what = "move " + DescribeInWords(*s) + " by " + std::to_string(d) + (all ? " with the rest" : "");
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        // A result of 0 means refused, and then not a byte may differ from the copy.
        if (s->MoveBy(d, all) == 0) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return what + " (refused)";
        }
        ApplyDragChange(s);
        return what;
    }

    std::string Resize()
    {
        std::vector<CDesignObject*> draws;
        for (CDesignObject* o : m_layer.GetObjects())
            if (o->GetKind() == DesignKind::Draw)
                draws.push_back(o);
        if (draws.empty())
            return "resize: no Draw";
        CDesignObject* s = draws[static_cast<std::size_t>(m_pick(0, static_cast<int>(draws.size()) - 1))];
        const int d = Delta();
        // Ways 0 and 1 both call ResizeBy and differ in its flag; way 2 moves the left edge.
        const int how = m_pick(0, 2);
        const std::string what = "resize " + DescribeInWords(*s) + " by " + std::to_string(d) + " way " + std::to_string(how);
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        const int r = how == 2 ? s->ResizeLeftBy(d) : s->ResizeBy(d, how == 1);
        if (r == 0) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return what + " (refused)";
        }
        ApplyDragChange(s);
        return what;
    }

    std::string Vertical()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "vertical: nothing";
        const int d = m_pick(-4, 4);
        const int how = m_pick(0, 2);
        const std::string what = "vertical " + std::to_string(how) + " " + DescribeInWords(*s) + " by " + std::to_string(d);
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        // One of the three calls is made, and all of them answer false for a refusal.
        const bool done = how == 0 ? s->MoveVertically(d) : how == 1 ? s->ChangeTop(d) : s->ChangeBottom(d);
        if (!done) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return what + " (refused)";
        }
        ApplyDragChange(s);
        return what;
    }

    std::string LayerEdit()
    {
        // Drawn before the branch, so row edits use up these numbers too; replaying a run depends
        // on the same order of draws.
        const int d = Delta();
        switch (m_pick(0, 2)) {
        case 0: m_layer.ChangeTop(m_pick(-2, 2)); return "layer top";
        case 1: m_layer.ChangeBottom(m_pick(-2, 2)); return "layer bottom";
        default: {
            const std::vector<std::uint8_t> before = m_layer.GetBytes();
            // The resize runs first and the bytes are compared only if it answered 0.
            if (m_layer.ResizeBy(d) == 0 && m_layer.GetBytes() != before)
                refusedBadly = true;
            return "layer resize by " + std::to_string(d);
        }
        }
    }

    std::string Rewrite()
    {
        std::vector<CDrawToolsObject*> tools;
        for (CDesignObject* o : m_layer.GetObjects())
            if (o->GetKind() == DesignKind::DrawTools)
                tools.push_back(static_cast<CDrawToolsObject*>(o));
        if (tools.empty())
            return "rewrite: no Draw Tools";
        CDrawToolsObject* t = tools[static_cast<std::size_t>(m_pick(0, static_cast<int>(tools.size()) - 1))];
        CDrawToolsSettings s = t->GetSettings();
        // One time in three the settings go back as they were read. Even that can change the pass,
        // because a rewrite drops overridden settings.
        if (m_pick(0, 2) != 0) {
            s.widthMode = m_pick(0, 3);
            s.widthValue = m_pick(0, 7);
            s.penColorMode = m_pick(0, 2);
            s.penColor = RGB(m_pick(0, 255), m_pick(0, 255), m_pick(0, 255));
            s.brushMode = m_pick(0, 3);
            s.brushColor = RGB(m_pick(0, 255), 0, m_pick(0, 255));
            // Two times in three a limit is 0. Both limits are drawn independently, so the lower
            // one may exceed the upper.
            s.minWidth = m_pick(0, 2) == 0 ? m_pick(0, 7) : 0;
            s.maxWidth = m_pick(0, 2) == 0 ? m_pick(0, 7) : 0;
        }
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        // False means that the run already had this form, so the bytes must equal the copy and
        // Changed is not called.
        if (!t->RewriteSettings(s)) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return "rewrite (nothing changed)";
        }
        m_layer.Changed();
        return "rewrite settings";
    }

    CLayer& m_layer;
    Pick m_pick;
};
