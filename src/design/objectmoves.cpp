// Lengths, gaps and moves along the line: every horizontal edit changes length bytes and adds
// or removes Skips, so that the objects around keep their places.

#include <algorithm>
#include <cstdlib>

#include "design/designobject.h"
#include "design/layer.h"
#include "design/lineobjects.h"

namespace {

// Other objects may use their second byte differently, as a Begin does for its count of points, so
// it must not be changed as a length.
bool HasLengthByte(const CDesignObject& o)
{
    const int k = o.GetKind();
    return k == DesignKind::Draw || k == DesignKind::Skip || o.IsContinuation();
}

bool IsSkip(const CDesignObject& o) { return o.GetKind() == DesignKind::Skip; }

// The first object from o on, in the given direction, that is not a Draw Tools object.
const CDesignObject* SkipDrawTools(const CDesignObject* o, bool forward)
{
    while (o->GetKind() == DesignKind::DrawTools)
        o = forward ? o->GetNext() : o->GetPrev();
    return o;
}

} // namespace

// Returns how much of delta can be applied. Growth is cut off at 255, so 250 plus 10 yields 5, but
// shrinking is all or nothing. A Draw of 3 accepts -2 and refuses -3, since a dash needs one unit;
// a Skip or a point may go down to 0.
int CDesignObject::LimitLengthChange(int delta) const
{
    if (!HasLengthByte(*this))
        return 0;
    const int length = GetByte(1);
    const int n = length + delta;
    if (n > 255)
        return 255 - length;
    if (n > 0)
        return delta;
    if (n == 0)
        return IsSkip(*this) || IsContinuation() ? delta : 0;
    return 0;
}

// Can remove this object when the length runs out, so a caller must not use it afterwards unless
// the new length is above zero.
void CDesignObject::ChangeLength(int delta)
{
    if (!HasLengthByte(*this))
        return;
    const int n = GetByte(1) + delta;
    if (n > 0 || (n == 0 && IsContinuation()) || (n == 0 && IsSkip(*this) && KeepsZeroLength()))
        SetByte(1, static_cast<std::uint8_t>(std::min(n, 255)));
    else
        Remove();
}

// A Skip of length zero is kept only as a separator between a point and a following dash or Draw
// To End. Draw Tools objects in between do not count.
bool CDesignObject::KeepsZeroLength() const
{
    const CDesignObject* next = SkipDrawTools(m_next, true);
    if (next->GetKind() != DesignKind::Draw && next->GetKind() != DesignKind::DrawToEnd)
        return false;
    const CDesignObject* prev = SkipDrawTools(m_prev, false);
    if (prev->GetKind() == DesignKind::Loop) {
        // The pass comes round from its end to the code after the Loop.
        if (SkipDrawTools(m_layer->GetPrev(), false)->IsContinuation())
            return true;
        // Behind a Loop there are two predecessors, the end of the ring and the object before the
        // Loop; a point in either place is enough.
        prev = SkipDrawTools(prev->GetPrev(), false);
    }
    return prev->IsContinuation();
}

// Follows the same cases as ChangeGap and tells whether that call would add a new Skip, which
// costs two bytes.
bool CDesignObject::GapChangeInsertsSkip(int delta, bool after) const
{
    if (IsSkip(*this) || (IsContinuation() && !after))
        return false;
    if (after)
        return delta > 0;
    return m_prev->GapChangeInsertsSkip(delta, true);
}

// Where no Skip or point can absorb the change, the gap can only grow, by a new Skip: -4 yields 0
// and 300 yields 255. Without room for two bytes the answer is 0.
int CDesignObject::LimitGapChange(int delta, bool after) const
{
    if (IsSkip(*this) || (IsContinuation() && !after))
        return LimitLengthChange(delta);
    // The gap before any other object is the gap after its predecessor.
    if (!after)
        return m_prev->LimitGapChange(delta, true);
    const int r = std::clamp(delta, 0, 255);
    return r > 0 && !m_layer->CanGrowBy(2) ? 0 : r;
}

// Expects a delta already cut down by LimitGapChange, as the limits are not checked again here.
void CDesignObject::ChangeGap(int delta, bool after)
{
    if (IsSkip(*this) || (IsContinuation() && !after))
        ChangeLength(delta);
    else if (after)
        InsertSkipAfter(delta);
    else
        m_prev->ChangeGap(delta, true);
}

// What the object gains the neighbouring gap loses, so everything beyond stays in place. Growing
// by 3 uses up a Skip of 3, but growing by 5 against it returns 0, because a Skip does not shrink
// part of the way. Returns the signed number of units applied.
int CDesignObject::ResizeAgainst(CDesignObject* neighbour, bool after, int delta)
{
    if (delta == 0)
        return 0;
    const int c = neighbour->LimitGapChange(-delta, after);
    const int r = LimitLengthChange(delta);
    int m = std::min(std::abs(r), std::abs(c));
    if (m == 0)
        return 0;
    if (delta < 0)
        m = -m;
    ChangeLength(m);
    neighbour->ChangeGap(-m, after);
    return m;
}

int CDesignObject::ResizeLeftBy(int delta) { return ResizeAgainst(m_prev, true, delta); }

int CDrawObject::ResizeBy(int delta, bool moveFollowing)
{
    if (!moveFollowing)
        return ResizeAgainst(m_next, false, delta);
    const int m = LimitLengthChange(delta);
    if (m == 0)
        return 0;
    ChangeLength(m);
    return m;
}

// Exchanges both the places in the ring and the bytes in the pass. The layer closes the ring and
// takes no part.
bool CDesignObject::SwapWithNext()
{
    CDesignObject* a = this;
    CDesignObject* b = m_next;
    if (b == m_layer || a == m_layer)
        return false;
    const bool bothHaveBytes = a->HasBytes() && b->HasBytes();
    const std::vector<std::uint8_t>& bytes = m_layer->GetBytes();
    const int aPos = a->m_pos;
    const int aCount = a->GetByteCount();
    const int bCount = b->GetByteCount();
    const int end = b->m_pos + bCount;
    // Two objects whose bytes are not in ring order cannot trade them; nothing changes then.
    if (bothHaveBytes && (end > static_cast<int>(bytes.size()) || b->m_pos < aPos + aCount))
        return false;

    m_layer->RingChanged();
    a->m_prev->m_next = b;
    b->m_next->m_prev = a;
    b->m_prev = a->m_prev;
    a->m_next = b->m_next;
    b->m_next = a;
    a->m_prev = b;
    if (!bothHaveBytes)
        return true;

    // Bytes no object stands for may lie between the two; they stay between them.
    const auto first = bytes.begin() + aPos;
    // Built aside, since the range it is read from gets overwritten. With a at 4 holding two
    // bytes, one stray byte at 6 and b at 7 holding one, the new order is b, stray, a, which puts
    // b at 4 and a at 6. The total stays the same, so later positions remain valid.
    std::vector<std::uint8_t> swapped;
    swapped.reserve(static_cast<std::size_t>(end - aPos));
    swapped.insert(swapped.end(), bytes.begin() + b->m_pos, bytes.begin() + end);
    swapped.insert(swapped.end(), first + aCount, bytes.begin() + b->m_pos);
    swapped.insert(swapped.end(), first, first + aCount);
    m_layer->WriteBytes(aPos, end - aPos, swapped);
    const int between = b->m_pos - (aPos + aCount);
    b->m_pos = aPos;
    a->m_pos = aPos + bCount + between;
    return true;
}

int CDesignObject::MoveBy(int delta, bool moveFollowing)
{
    if (delta == 0 || this == m_layer || IsSkip(*this))
        return 0;
    const bool cont = IsContinuation();
    // Only the gap before the object changes, so everything behind it shifts along.
    if (moveFollowing) {
        const int r = cont ? LimitLengthChange(delta) : m_prev->LimitGapChange(delta, true);
        if (r == 0)
            return 0;
        if (cont)
            ChangeLength(r);
        else
            m_prev->ChangeGap(r, true);
        return r;
    }

    const bool left = delta < 0;
    CDesignObject* p = m_prev;
    CDesignObject* n = m_next;
    // A mark may pass other marks, so the gaps that count are those beyond the whole row of them.
    if (IsMark()) {
        if (left)
            while (p->IsMark())
                p = p->m_prev;
        else
            while (n->IsMark())
                n = n->m_next;
    }
    // The gap before takes what the gap after gives, and the smaller limit decides. Between Skips
    // of 4 and 10, a move by 3 makes both 7.
    const int r1 = cont ? LimitLengthChange(delta) : p->LimitGapChange(delta, true);
    const int r2 = n->LimitGapChange(-delta, false);
    int m = std::min(std::abs(r1), std::abs(r2));
    if (m == 0)
        return 0;
    if (left)
        m = -m;

    // The objects whose gaps change once the marks have been passed; refuse before anything
    // changes if the Skips they need would not fit.
    const bool passesMarks = IsMark() && (left ? m_prev->IsMark() : m_next->IsMark());
    // After passing to the right, the last mark passed stands before this one; after passing to
    // the left, the first mark passed stands behind it.
    const CDesignObject* before = passesMarks && !left ? n->m_prev : p;
    const CDesignObject* after = passesMarks && left ? p->m_next : n;
    int growth = 0;
    if (!cont && before->GapChangeInsertsSkip(m, true))
        growth += 2;
    if (!IsSkip(*after) && !after->IsContinuation() && -m > 0)
        growth += 2;
    if (growth > 0 && !m_layer->CanGrowBy(growth))
        return 0;

    if (IsMark()) {
        if (left)
            while (m_prev->IsMark() && m_prev->SwapWithNext()) {
            }
        else
            while (m_next->IsMark() && SwapWithNext()) {
            }
    }
    // The swaps may have changed the neighbours, so m_prev and m_next are used here instead of p
    // and n.
    if (cont)
        ChangeLength(m);
    else
        m_prev->ChangeGap(m, true);
    m_next->ChangeGap(-m, false);
    return m;
}
