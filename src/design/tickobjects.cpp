/*
 * Draws and edits ticks from two lengths, one above and one below the centre line. Edits read both
 * lengths, check the new values and write them back through the virtual SetTopBottom, so the same
 * code serves the kind whose nibbles are swapped. A refused edit returns false and leaves the byte
 * alone.
 */
#include "design/tickobjects.h"

#include "design/layer.h"
#include "platform/strings.h"

namespace {

// A length of 16 would spill into the other nibble when SetTopBottom packs the byte.
bool InNibble(int v) { return v >= 0 && v <= 15; }

} // namespace

int CTickMarkObject::GetKind() const { return DesignKind::TickMark; }
int CTickMarkObject::GetNameId() const { return Ids::IDS_TICK_MARK; }

void CTickMarkObject::RebuildShape()
{
    BeginShape();
    const int t = GetTop();
    // Top 3 and bottom 2 ask for 5 cells from row -3.
    AddVerticalRun(0, -t, t + GetBottom(), GetPenWidth());
    EndShape();
}

void CTickMarkObject::Describe(std::string& text) const
{
    CDesignObject::Describe(text);
    AppendValue(text, ", top: ", GetTop());
    AppendValue(text, ", bottom: ", -GetBottom());
}

bool CTickMarkObject::MoveVertically(int delta)
{
    // A positive delta moves down and keeps the total length: 3 and 2 with delta 1 become 2 and 3.
    const int top = GetTop() - delta;
    const int bottom = GetBottom() + delta;
    if (!InNibble(top) || !InNibble(bottom))
        return false;
    SetTopBottom(top, bottom);
    return true;
}

bool CTickMarkObject::ChangeTop(int delta)
{
    const int top = GetTop() + delta;
    // A tick may lose one side but not both.
    if (!InNibble(top) || (top == 0 && GetBottom() == 0))
        return false;
    SetTopBottom(top, GetBottom());
    return true;
}

bool CTickMarkObject::ChangeBottom(int delta)
{
    const int bottom = GetBottom() + delta;
    if (!InNibble(bottom) || (bottom == 0 && GetTop() == 0))
        return false;
    SetTopBottom(GetTop(), bottom);
    return true;
}

int CTickMarkObject::HitTest(const RECT& bounds, POINT point) const { return EdgeHitTest(bounds, point); }

void CTickMarkObject::GetExtent(int out[2]) const
{
    out[0] = GetTop();
    out[1] = -GetBottom();
}

int CAngleTickLeftObject::GetKind() const { return DesignKind::AngleTickLeft; }
int CAngleTickLeftObject::GetNameId() const { return Ids::IDS_ANGLE_TICK_LEFT; }

void CAngleTickLeftObject::RebuildShape()
{
    BeginShape();
    const int w = GetPenWidth();
    const int half = HalfPen(w);
    // The corner cell belongs to the lower arm: top 2 and bottom 2 give (1, -1), (2, -2), (0, 0)
    // and (1, 1).
    for (int i = 1; i <= GetTop(); ++i)
        AddCells(i - half, -i - half, w, w);
    for (int i = 0; i < GetBottom(); ++i)
        AddCells(i - half, i - half, w, w);
    EndShape();
}

int CAngleTickRightObject::GetKind() const { return DesignKind::AngleTickRight; }
int CAngleTickRightObject::GetNameId() const { return Ids::IDS_ANGLE_TICK_RIGHT; }

void CAngleTickRightObject::RebuildShape()
{
    BeginShape();
    const int w = GetPenWidth();
    const int half = HalfPen(w);
    // Here the corner cell belongs to the upper arm, so the lower one starts at 1.
    for (int i = 1; i <= GetBottom(); ++i)
        AddCells(-i - half, i - half, w, w);
    for (int i = 0; i < GetTop(); ++i)
        AddCells(-i - half, -i - half, w, w);
    EndShape();
}
