/*
 * Holds the behaviour the design objects share: their links, their bytes, their inherited settings
 * and their default answers to editing. The objects of a layer form a ring that starts and ends at
 * the layer itself, and each one with bytes knows its position in the layer's byte sequence. An
 * edit therefore has to keep three things in step: the bytes, the positions of the objects behind
 * it, and the links. Pen and brush settings are found by walking back through the ring.
 */
#include "design/designobject.h"

#include <algorithm>
#include <memory>

#include "design/designfactory.h"
#include "design/groupobjects.h"
#include "design/insertedcodes.h"
#include "design/layer.h"
#include "design/lineobjects.h"
#include "design/propertyeditor.h"
#include "penfile/passcodes.h"
#include "platform/strings.h"

void AppendValue(std::string& text, const char* label, int value)
{
    text += label;
    text += std::to_string(value);
}

std::string StatusTextOf(const CDesignObject& object)
{
    std::string text = LoadString(object.GetNameId());
    object.Describe(text);
    return text;
}

std::string DescribeInWords(const CDesignObject& object)
{
    if (object.GetKind() == DesignKind::Skip)
        return "SKIP, Len: " + std::to_string(object.GetLength());
    return StatusTextOf(object);
}

// One cell wide and as tall as the pen, raised by half the pen so that the block is centred about
// the layer's top.
RECT CDesignObject::GetBounds(int x) const
{
    const int w = GetPenWidth();
    return CellBlock(x, m_layer->GetTop() - HalfPen(w), 1, w);
}

void CDesignObject::GetShapeAt(CRegion& region, int x, int) const
{
    const RECT bounds = GetBounds(x);
    region = bounds.IsEmpty() ? CRegion() : CRegion(bounds);
}

void CDesignObject::Describe(std::string& text) const { AppendValue(text, ", x: ", GetX()); }

void CDesignObject::Paint(LayerPaintContext&, int) const {}

bool CDesignObject::EditProperties()
{
    IPropertyEditor* editor = m_layer->GetCanvas().GetPropertyEditor();
    return editor != nullptr && editor->EditObject(*this);
}

// The nearest predecessor that answers for itself. Every shape asks while it is built, so the
// answer is kept until the ring changes: rebuilding a whole layer then walks it once.
const CDesignObject* CDesignObject::SettingsSource() const
{
    const unsigned version = m_layer->GetRingVersion();
    if (m_sourceVersion != version) {
        // The recursion fills the cache of every object it passes, and it ends only at one with
        // m_answersSettings set, so the ring needs such an object.
        m_sourceCache = m_prev->m_answersSettings ? m_prev : m_prev->SettingsSource();
        m_sourceVersion = version;
    }
    return m_sourceCache;
}

// An object that sets m_answersSettings has to override these three, because the versions here
// start at the predecessor and would pass its own values by.
int CDesignObject::GetPenWidth() const { return SettingsSource()->GetPenWidth(); }
COLORREF CDesignObject::GetPenColor() const { return SettingsSource()->GetPenColor(); }
COLORREF CDesignObject::GetBrushColor() const { return SettingsSource()->GetBrushColor(); }

bool CDesignObject::MoveVertically(int) { return false; }
int CDesignObject::ResizeBy(int, bool) { return 0; }
bool CDesignObject::ChangeTop(int) { return false; }
bool CDesignObject::ChangeBottom(int) { return false; }

int CDesignObject::HitTest(const RECT& bounds, POINT point) const
{
    return bounds.Contains(point) ? HitPart::Inside : HitPart::None;
}

void CDesignObject::GetExtent(int out[2]) const
{
    out[0] = 0;
    out[1] = 0;
}

// An object without a position and an offset outside its own bytes both read as 0, so a caller
// cannot reach into a neighbour's bytes.
std::uint8_t CDesignObject::GetByte(int offset) const
{
    if (m_pos < 0 || offset < 0 || offset >= GetByteCount())
        return 0;
    return m_layer->ByteAt(m_pos + offset);
}

void CDesignObject::SetByte(int offset, std::uint8_t value)
{
    if (m_pos < 0 || offset < 0 || offset >= GetByteCount())
        return;
    m_layer->SetByteAt(m_pos + offset, value);
}

int CDesignObject::GetX() const
{
    int x = 0;
    // Adds up the lengths in front: behind a draw of 5 and a skip of 3, x is 8. The test against
    // this ends the walk for an unlinked object, whose m_prev is itself.
    for (const CDesignObject* o = m_prev; o != m_layer && o != this; o = o->m_prev)
        x += o->GetLength();
    return x;
}

void CDesignObject::LinkAfter(CDesignObject* prev)
{
    m_layer->RingChanged();
    m_prev = prev;
    // The old successor has to be read from prev before prev->m_next is overwritten in the last
    // step.
    m_next = prev->m_next;
    m_next->m_prev = this;
    prev->m_next = this;
}

void CDesignObject::Unlink()
{
    m_layer->RingChanged();
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    // Pointing at itself keeps the links valid, so GetX still ends on an object taken out of the
    // ring.
    m_next = m_prev = this;
}

// Makes every check before the first byte changes, so nullptr means that the layer is as it was.
// Then bytes, positions, links and the group's count follow in that order.
CDesignObject* CDesignObject::InsertAfter(int code)
{
    const InsertedCode* entry = FindInsertedCode(code);
    if (entry == nullptr)
        return nullptr;
    std::vector<std::uint8_t> bytes(entry->bytes.begin(), entry->bytes.begin() + entry->size);
    // The new code starts with this object's values from offset 2 on; offsets this object does not
    // have give 0.
    if (entry->copiesOffsets)
        for (std::size_t i = 2; i < bytes.size(); ++i)
            bytes[i] = GetByte(static_cast<int>(i));

    CDesignObject* head = nullptr;
    if (code == PassCode::PolygonTick || code == PassCode::PolylinePoint) {
        const int headKind = code == PassCode::PolygonTick ? DesignKind::PolygonBegin : DesignKind::PolylineBegin;
        // The head counts its points in byte 1, and at 255 one more would wrap the count to 0.
        head = GetGroupHead();
        // A point only joins a group it can be counted in.
        if (head->GetKind() != headKind || head->GetByte(1) == 255)
            head = nullptr;
    }
    // A point after a head that is no group of its kind would make a pass that cannot be read.
    if ((code == PassCode::PolygonTick || code == PassCode::PolylinePoint) && head == nullptr)
        return nullptr;
    if (!m_layer->HasRoomToInsert(code))
        return nullptr;

    const int p = GetEndPosition();
    m_layer->InsertBytes(p, bytes);
    // Done before linking, while m_next is still the old successor. With two bytes inserted at 7,
    // the object that was at 7 moves to 9 and the new one takes 7 unshifted.
    ShiftFollowing(m_next, static_cast<int>(bytes.size()));
    CDesignObject* object = CreateDesignObject(static_cast<std::uint8_t>(code), m_layer, p).release();
    object->LinkAfter(this);
    if (head != nullptr)
        head->SetByte(1, static_cast<std::uint8_t>(head->GetByte(1) + 1));
    if (code != PassCode::PolylineBegin && code != PassCode::PolylinePoint)
        object->RebuildShape();
    return object;
}

CSkipObject* CDesignObject::InsertSkipAfter(int n)
{
    if (!m_layer->CanGrowBy(2))
        return nullptr;
    const int p = GetEndPosition();
    // The length is a single byte, so 300 is stored as 255 and a negative n as 0.
    m_layer->InsertBytes(p, {PassCode::Skip, static_cast<std::uint8_t>(std::clamp(n, 0, 255))});
    ShiftFollowing(m_next, 2);
    auto* skip = new CSkipObject(m_layer, p);
    skip->LinkAfter(this);
    return skip;
}

// Deletes the object, so the caller must not touch it afterwards. The layer heads the ring and is
// left alone.
void CDesignObject::Remove()
{
    if (this == m_layer)
        return;
    CLayer* layer = m_layer;
    if (HasBytes()) {
        const int n = GetByteCount();
        layer->EraseBytes(m_pos, n);
        // Has to come before Unlink, which makes m_next point at this object; the walk would then
        // never meet the layer and never end.
        ShiftFollowing(m_next, -n);
    }
    Unlink();
    layer->Forget(this);
    delete this;
}

void CDesignObject::ShiftFollowing(CDesignObject* first, int delta)
{
    for (CDesignObject* o = first; o != m_layer; o = o->m_next)
        o->ShiftPosition(delta);
}

// Keeps the stored length of an open-ended draw or skip equal to the length of what follows it.
// Despite the local names, the codes ending in Short are the two-byte ones with a length in byte
// 1. The answer is false only when that byte is needed and the layer has no room for it.
bool CDesignObject::UpdateTailLength()
{
    const std::uint8_t code = GetCode();
    const bool shortForm = code == PassCode::DrawToEnd || code == PassCode::SkipToEnd;
    const bool longForm = code == PassCode::DrawToEndShort || code == PassCode::SkipToEndShort;
    if (!shortForm && !longForm)
        return true;

    int s = 0;
    for (const CDesignObject* o = m_next; o != m_layer; o = o->m_next)
        s += o->GetLength();
    // The stored length is one byte, so a longer tail counts as 255.
    s = std::min(s, 255);

    if (longForm) {
        const int cur = GetByte(1);
        if (s > 0)
            SetByte(1, static_cast<std::uint8_t>(s));
        else if (cur > 0) {
            // Nothing follows any more, so the length byte is dropped and the code changes to the
            // one-byte form. A stored length that was already 0 keeps its two bytes.
            SetByte(0, code == PassCode::DrawToEndShort ? PassCode::DrawToEnd : PassCode::SkipToEnd);
            m_layer->EraseBytes(m_pos + 1, 1);
            ShiftFollowing(m_next, -1);
        }
        return true;
    }
    if (s == 0)
        return true;
    // Growing edits keep a byte free for this; only a pass that arrived full lacks it.
    if (m_layer->GetBytes().size() + 1 > m_layer->GetByteLimit())
        return false;
    // For example, a DrawToEnd at position 4 with a tail of 6 becomes DrawToEndShort followed by
    // 6, and the next object moves from 5 to 6.
    m_layer->SetByteAt(m_pos, code == PassCode::DrawToEnd ? PassCode::DrawToEndShort : PassCode::SkipToEndShort);
    m_layer->InsertBytes(m_pos + 1, {static_cast<std::uint8_t>(s)});
    ShiftFollowing(m_next, 1);
    return true;
}

// Walks back over continuations to the first object that is none; an object outside a group is its
// own head.
CDesignObject* CDesignObject::GetGroupHead()
{
    CDesignObject* o = this;
    while (o->IsContinuation())
        o = o->m_prev;
    return o;
}

const CDesignObject* CDesignObject::GetGroupHead() const
{
    // Casting const away is sound because the walk only reads links, and the result is const again
    // for the caller.
    return const_cast<CDesignObject*>(this)->GetGroupHead();
}
