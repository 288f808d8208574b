/*
 * Drives a layer with random edits and checks two promises about them: a command that is offered
 * works, and an edit that is refused leaves the pass bytes as they were. Step picks an action and
 * its details through m_pick, runs the edit on m_layer and answers a text. Moves, resizes and
 * vertical changes go through Drag, which ends an accepted edit with ApplyDragChange. Broken
 * promises show up in two places, so a caller has to look at both: refusedBadly for changed bytes,
 * and the word FAILED in the text for an offered insert or a delete that did not work.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/drawtoolsobject.h"
#include "design/layer.h"
#include "design/lineobjects.h"
#include "penfile/passcodes.h"

// Random edits of a layer the way the design editor applies them: the layer's insert and delete
// commands (also where they are not offered: then they must change nothing), drags of objects
// and edges ended as the canvas ends them, vertical moves, layer rows and length, and Draw Tools
// rewrites. The random numbers come from outside (a generator in tests, the input in fuzzing).
class CEditorDriver {
public:
    using Pick = std::function<int(int lo, int hi)>;

    // The layer is held by reference and must outlive the driver. pick has to answer within
    // lo..hi, both included, because its results are used as indices without a further check.
    CEditorDriver(CLayer& layer, Pick pick) : m_layer(layer), m_pick(std::move(pick)) {}

    // Applies one random edit; answers what it did, for failure messages.
    std::string Step()
    {
        // With an even pick, inserts get two chances in ten and moves three (3, 4 and 9); the
        // other edits get one each.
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
        // Eight in ten steps stay within 3 units, to work around small limits; the rare long ones,
        // up to 300, go beyond what a single byte can hold. Zero can come up too.
        switch (m_pick(0, 9)) {
        case 0: return m_pick(-300, 300);
        case 1: return m_pick(-20, 20);
        default: return m_pick(-3, 3);
        }
    }

    // A random object of the ring; the layer itself when allowLayer and picked, or when empty.
    CDesignObject* PickObject(bool allowLayer, bool allowSkip = false)
    {
        std::vector<CDesignObject*> objects;
        for (CDesignObject* o : m_layer.GetObjects())
            if (allowSkip || o->GetKind() != DesignKind::Skip)
                objects.push_back(o);
        if (allowLayer)
            objects.push_back(&m_layer);
        // Cannot happen with allowLayer, since the layer itself is then in the list; that is why
        // Insert uses the result without a null check and the other callers test it.
        if (objects.empty())
            return nullptr;
        return objects[static_cast<std::size_t>(m_pick(0, static_cast<int>(objects.size()) - 1))];
    }

    std::string Insert()
    {
        static constexpr int kCodes[] = {PassCode::Draw, PassCode::TickMark, PassCode::AngleTickLeft,
                                         PassCode::AngleTickRight, PassCode::PolygonBegin, PassCode::PolygonTick,
                                         PassCode::PolylineBegin, PassCode::PolylinePoint, PassCode::DrawToEnd,
                                         PassCode::SkipToEnd, PassCode::Loop, PassCode::PenWidthUser};
        CDesignObject* s = PickObject(true);
        const int code = kCodes[m_pick(0, static_cast<int>(std::size(kCodes)) - 1)];
        // CanInsert is asked by kind and InsertObject by code. The two are the same number here
        // except for PenWidthUser, which is asked for as DrawTools.
        const int kind = code == PassCode::PenWidthUser ? DesignKind::DrawTools : code;
        m_layer.Select(s);
        const std::string what = "insert " + std::to_string(code) + " after " + DescribeInWords(*s);
        if (!m_layer.CanInsert(kind)) {
            // The insert is tried although it is not offered: it has to answer null and also leave
            // the bytes alone. The call stands first in the condition, so the bytes are compared
            // after it.
            const std::vector<std::uint8_t> before = m_layer.GetBytes();
            if (m_layer.InsertObject(code) != nullptr || m_layer.GetBytes() != before)
                refusedBadly = true;
            return what + " (not offered)";
        }
        CDesignObject* o = m_layer.InsertObject(code);
        if (o == nullptr)
            return what + " FAILED although it was offered";
        if (m_layer.GetSelection() != o)
            return what + " FAILED to select the new object";
        return what;
    }

    std::string Delete()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "delete: nothing to delete";
        // Described before the deletion, while s is still sure to point at an object.
        const std::string what = "delete " + DescribeInWords(*s);
        m_layer.Select(s);
        if (!m_layer.DeleteSelection())
            return what + " FAILED";
        return what;
    }

    // A drag step on the selection s as the canvas makes it: the edit, then its ending.
    template <typename Edit>
    std::string Drag(CDesignObject* s, const std::string& what, bool horizontal, bool moveFollowing, Edit edit)
    {
        m_layer.Select(s);
        // Both are taken before the edit runs: ApplyDragChange needs the position s had before it,
        // and a refusal is checked against the old bytes.
        const int oldX = s->GetX();
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        if (!edit()) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return what + " (refused)";
        }
        m_layer.ApplyDragChange(horizontal, moveFollowing, oldX);
        return what;
    }

    std::string Move()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "move: nothing to move";
        const int d = Delta();
        const bool all = m_pick(0, 3) == 0;
        const std::string what = "move " + DescribeInWords(*s) + " by " + std::to_string(d) + (all ? " with the rest" : "");
        // MoveBy answering 0 counts as refused, so the bytes must then be unchanged. The same flag
        // goes to the edit and to its ending, so both agree on whether the rest moves along.
        return Drag(s, what, false, all, [&] { return s->MoveBy(d, all) != 0; });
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
        // 0 resizes the Draw alone, 1 takes what follows along, 2 resizes it at its left edge.
        // Only way 1 passes moveFollowing to the ending.
        const int how = m_pick(0, 2);
        const std::string what = "resize " + DescribeInWords(*s) + " by " + std::to_string(d) + " way " + std::to_string(how);
        return Drag(s, what, true, how == 1, [&] { return (how == 2 ? s->ResizeLeftBy(d) : s->ResizeBy(d, how == 1)) != 0; });
    }

    std::string Vertical()
    {
        CDesignObject* s = PickObject(false);
        if (s == nullptr)
            return "vertical: nothing";
        const int d = m_pick(-4, 4);
        const int how = m_pick(0, 2);
        const std::string what = "vertical " + std::to_string(how) + " " + DescribeInWords(*s) + " by " + std::to_string(d);
        return Drag(s, what, false, false,
                    [&] { return how == 0 ? s->MoveVertically(d) : how == 1 ? s->ChangeTop(d) : s->ChangeBottom(d); });
    }

    std::string LayerEdit()
    {
        // Picked in every case, though only the resize uses it; moving it into that case would
        // change which edits a given sequence of picks produces.
        const int d = Delta();
        switch (m_pick(0, 2)) {
        case 0: m_layer.ChangeTop(m_pick(-2, 2)); return "layer top";
        case 1: m_layer.ChangeBottom(m_pick(-2, 2)); return "layer bottom";
        default: {
            const std::vector<std::uint8_t> before = m_layer.GetBytes();
            // ResizeBy runs before the bytes are read again, so an answer of 0 with different
            // bytes is caught. The top and bottom changes above are not checked.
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
        // One time in three the settings go back just as they were read, which exercises a rewrite
        // without any difference.
        if (m_pick(0, 2) != 0) {
            s.widthMode = m_pick(0, 3);
            s.widthValue = m_pick(0, 7);
            s.penColorMode = m_pick(0, 2);
            s.penColor = RGB(m_pick(0, 255), m_pick(0, 255), m_pick(0, 255));
            s.brushMode = m_pick(0, 3);
            s.brushColor = RGB(m_pick(0, 255), 0, m_pick(0, 255));
            // Each limit is 0 at least two times in three. They are picked independently, so a
            // minimum of 7 with a maximum of 2 can occur.
            s.minWidth = m_pick(0, 2) == 0 ? m_pick(0, 7) : 0;
            s.maxWidth = m_pick(0, 2) == 0 ? m_pick(0, 7) : 0;
        }
        const std::vector<std::uint8_t> before = m_layer.GetBytes();
        if (!t->RewriteSettings(s)) {
            if (m_layer.GetBytes() != before)
                refusedBadly = true;
            return "rewrite (nothing changed)";
        }
        // The rewrite is made on the object and not through a layer command, so the layer is told
        // here, and only after a rewrite that took effect.
        m_layer.Changed();
        return "rewrite settings";
    }

    CLayer& m_layer;
    Pick m_pick;
};
