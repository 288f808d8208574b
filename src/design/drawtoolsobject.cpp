/*
 * Presents a run of pen and brush setting codes in a pass as one object and answers which width
 * and colours hold after it. The object keeps only pass positions, with -1 for a setting the run
 * lacks, and reads the values from the layer's bytes on demand. A missing setting is asked of the
 * previous object, while a "user" code is answered by the layer. AddSetting fills in the
 * positions, for the constructor and again after a rewrite. RewriteSettings and RemoveSettingCode
 * change the bytes first, then bring the positions, the byte count and the following objects back
 * in step.
 */
#include "design/drawtoolsobject.h"

#include <algorithm>

#include "design/layer.h"
#include "design/paintcontext.h"
#include "penfile/passcodes.h"
#include "platform/dc.h"
#include "platform/strings.h"

namespace {

// Values the structure check compares settings by.
constexpr int kUserColorValue = -2;
// Colours made by RGB lie between 0 and 0xFFFFFF, so neither negative value can equal a real
// colour.
constexpr int kNoBrushValue = -1;
// An own width is one byte, at most 255, so user-plus values (1000 to 1255) never coincide with
// it.
constexpr int kUserPlusBase = 1000;

} // namespace

CDrawToolsObject::CDrawToolsObject(CLayer* layer, int pos) : CDesignObject(layer, pos)
{
    m_answersSettings = true;
    // With pos -1 the object stays empty: no bytes, and the getters fall through to the previous
    // object.
    if (pos >= 0)
        AddSetting(pos);
}

int CDrawToolsObject::GetKind() const { return DesignKind::DrawTools; }
int CDrawToolsObject::GetNameId() const { return Ids::IDS_DRAW_TOOLS; }

RECT CDrawToolsObject::GetBounds(int x) const { return CellBlock(x, 0, 1, 1); }

void CDrawToolsObject::Paint(LayerPaintContext& context, int x) const
{
    CDC& dc = context.GetDC();
    const int left = x * kUnitPixels + 4;
    const int top = context.GetItemTop() + 4;
    const COLORREF brush = GetBrushColor();
    if (brush != kNoColor)
        dc.FillSolidRect(RECT{left, top, left + 3, top + 7}, brush);
    // The bar is capped at 7 pixels to stay in the cell and is centred: width 3 gives barTop = top
    // + 2. It is drawn after the brush swatch and so covers part of it.
    const int h = std::min(GetPenWidth(), 7);
    const int barTop = top + (8 - h) / 2;
    dc.FillRgn(CRegion(RECT{left, barTop, left + 7, barTop + h}));
}

int CDrawToolsObject::GetPenWidth() const
{
    if (m_widthPos < 0)
        return m_prev->GetPenWidth();
    // Only the own and user-plus codes carry this operand. For the plain user code it is read but
    // not used.
    const int w = m_layer->ByteAt(m_widthPos + 1);
    switch (m_layer->ByteAt(m_widthPos)) {
    // A stored width of 0 counts as 1.
    case PassCode::PenWidthOwn: return w == 0 ? 1 : w;
    // With a layer width of 2 and an operand of 3 the pen is 5 wide.
    case PassCode::PenWidthUserPlus: return m_layer->GetPenWidth() + w;
    default: return m_layer->GetPenWidth();
    }
}

namespace {
COLORREF ColorAt(const CLayer& layer, int p)
{
    // The operands after the code are red, green and blue, the order in which BuildRun writes
    // them.
    return RGB(layer.ByteAt(p + 1), layer.ByteAt(p + 2), layer.ByteAt(p + 3));
}
} // namespace

COLORREF CDrawToolsObject::GetPenColor() const
{
    if (m_penColorPos < 0)
        return m_prev->GetPenColor();
    return m_layer->ByteAt(m_penColorPos) == PassCode::PenColorOwn ? ColorAt(*m_layer, m_penColorPos)
                                                                  : m_layer->GetPenColor();
}

COLORREF CDrawToolsObject::GetBrushColor() const
{
    if (m_brushPos < 0)
        return m_prev->GetBrushColor();
    switch (m_layer->ByteAt(m_brushPos)) {
    case PassCode::BrushColorOwn: return ColorAt(*m_layer, m_brushPos);
    case PassCode::BrushTransparent: return kNoColor;
    default: return m_layer->GetBrushColor();
    }
}

void CDrawToolsObject::ShiftPosition(int delta)
{
    // An empty object must keep m_pos at -1, since that value marks it as having no bytes.
    if (m_pos < 0)
        return;
    m_pos += delta;
    // Absent settings keep their -1; shifting them would turn them into false positions.
    for (int* p : {&m_widthPos, &m_penColorPos, &m_maxLimitPos, &m_minLimitPos, &m_brushPos})
        if (*p >= 0)
            *p += delta;
}

// An empty object ends where its predecessor ends, which is also where RewriteSettings would put
// its first bytes.
int CDrawToolsObject::GetEndPosition() const { return m_pos < 0 ? m_prev->GetEndPosition() : m_pos + m_byteCount; }

// Must be called in pass order, because the last code of a slot wins. With two own widths of 2
// bytes each, m_widthPos names the second while m_byteCount is 4. m_pos is left to the caller.
void CDrawToolsObject::AddSetting(int p)
{
    const std::uint8_t code = m_layer->ByteAt(p);
    switch (CodeInfo(code).slot) {
    case SettingSlot::Width: m_widthPos = p; break;
    case SettingSlot::PenColor: m_penColorPos = p; break;
    case SettingSlot::Brush: m_brushPos = p; break;
    case SettingSlot::MinLimit: m_minLimitPos = p; break;
    case SettingSlot::MaxLimit:
    case SettingSlot::None: m_maxLimitPos = p; break;
    }
    m_byteCount += CodeSize(code);
}

CDrawToolsSettings CDrawToolsObject::GetSettings() const
{
    CDrawToolsSettings s;
    if (m_widthPos >= 0) {
        switch (m_layer->ByteAt(m_widthPos)) {
        case PassCode::PenWidthUser: s.widthMode = CDrawToolsSettings::WidthUser; break;
        case PassCode::PenWidthUserPlus:
            s.widthMode = CDrawToolsSettings::WidthUserPlus;
            s.widthValue = m_layer->ByteAt(m_widthPos + 1);
            break;
        default:
            s.widthMode = CDrawToolsSettings::WidthOwn;
            s.widthValue = m_layer->ByteAt(m_widthPos + 1);
            break;
        }
    }
    // The colours are those in effect, even when this run sets none and they come from earlier
    // objects. The mode alone tells whether the run itself holds the setting.
    s.penColor = GetPenColor();
    if (m_penColorPos >= 0)
        s.penColorMode = m_layer->ByteAt(m_penColorPos) == PassCode::PenColorOwn ? CDrawToolsSettings::PenColorOwn
                                                                                  : CDrawToolsSettings::PenColorUser;
    const COLORREF brush = GetBrushColor();
    s.brushColor = brush == kNoColor ? 0 : brush;
    if (m_brushPos >= 0) {
        switch (m_layer->ByteAt(m_brushPos)) {
        case PassCode::BrushColorOwn: s.brushMode = CDrawToolsSettings::BrushOwn; break;
        case PassCode::BrushTransparent: s.brushMode = CDrawToolsSettings::BrushTransparent; break;
        default: s.brushMode = CDrawToolsSettings::BrushUser; break;
        }
    }
    s.minWidth = m_minLimitPos >= 0 ? m_layer->ByteAt(m_minLimitPos + 1) : 0;
    s.maxWidth = m_maxLimitPos >= 0 ? m_layer->ByteAt(m_maxLimitPos + 1) : 0;
    return s;
}

// Modes that are not used and limits of 0 add no bytes. An own width, a transparent brush and a
// maximum limit give 2 + 1 + 2 = 5 bytes. Each width and limit must fit one byte, as byte() keeps
// only the low 8 bits.
std::vector<std::uint8_t> CDrawToolsObject::BuildRun(const CDrawToolsSettings& s)
{
    const auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    const auto color = [&](std::uint8_t code, COLORREF c) {
        return std::vector<std::uint8_t>{code, byte(GetRValue(c)), byte(GetGValue(c)), byte(GetBValue(c))};
    };
    std::vector<std::uint8_t> run;
    const auto append = [&run](const std::vector<std::uint8_t>& code) { run.insert(run.end(), code.begin(), code.end()); };
    switch (s.widthMode) {
    case CDrawToolsSettings::WidthOwn: append({PassCode::PenWidthOwn, byte(s.widthValue)}); break;
    case CDrawToolsSettings::WidthUser: append({PassCode::PenWidthUser}); break;
    case CDrawToolsSettings::WidthUserPlus: append({PassCode::PenWidthUserPlus, byte(s.widthValue)}); break;
    default: break;
    }
    switch (s.penColorMode) {
    case CDrawToolsSettings::PenColorOwn: append(color(PassCode::PenColorOwn, s.penColor)); break;
    case CDrawToolsSettings::PenColorUser: append({PassCode::PenColorUser}); break;
    default: break;
    }
    switch (s.brushMode) {
    case CDrawToolsSettings::BrushOwn: append(color(PassCode::BrushColorOwn, s.brushColor)); break;
    case CDrawToolsSettings::BrushTransparent: append({PassCode::BrushTransparent}); break;
    case CDrawToolsSettings::BrushUser: append({PassCode::BrushColorUser}); break;
    default: break;
    }
    if (s.minWidth != 0)
        append({PassCode::LimitWidthMin, byte(s.minWidth)});
    if (s.maxWidth != 0)
        append({PassCode::LimitWidthMax, byte(s.maxWidth)});
    return run;
}

bool CDrawToolsObject::CanRewriteSettings(const CDrawToolsSettings& settings) const
{
    // Only the difference counts, because the old run's bytes are given up; it is negative when
    // the run shrinks.
    return m_layer->CanGrowBy(static_cast<int>(BuildRun(settings).size()) - m_byteCount);
}

bool CDrawToolsObject::RewriteSettings(const CDrawToolsSettings& settings)
{
    const int start = m_pos >= 0 ? m_pos : m_prev->GetEndPosition();
    const std::vector<std::uint8_t> run = BuildRun(settings);
    const int d = static_cast<int>(run.size()) - m_byteCount;
    const std::vector<std::uint8_t>& bytes = m_layer->GetBytes();
    // The length test comes before std::equal so that the comparison cannot read past the end of
    // the pass.
    if (d == 0 && static_cast<std::size_t>(start + m_byteCount) <= bytes.size()
        && std::equal(run.begin(), run.end(), bytes.begin() + start))
        return false;
    // Tested before any byte is touched, so a refusal leaves both the pass and the positions as
    // they were.
    if (!m_layer->CanGrowBy(d))
        return false;

    m_layer->EraseBytes(start, m_byteCount);
    m_layer->InsertBytes(start, run);
    // AddSetting sets only the slots it meets, so old positions and the old count have to be
    // cleared first.
    m_pos = m_widthPos = m_penColorPos = m_maxLimitPos = m_minLimitPos = m_brushPos = -1;
    m_byteCount = 0;
    if (!run.empty()) {
        m_pos = start;
        // Stepping by CodeSize jumps over the operands, which could otherwise be taken for codes.
        for (int p = start; p < start + static_cast<int>(run.size()); p += CodeSize(m_layer->ByteAt(p)))
            AddSetting(p);
    }
    // Replacing a 2-byte run by a 4-byte one moves the followers by 2. This must precede the
    // rebuilding below, since the objects read their operands through their positions.
    ShiftFollowing(m_next, d);
    // Later objects may inherit this width or colour, so their shapes are rebuilt up to the layer,
    // which closes the ring.
    for (CDesignObject* o = m_next; o != m_layer; o = o->GetNext())
        o->RebuildShape();
    return true;
}

int CDrawToolsObject::SettingPos(SettingGroup group) const
{
    switch (group) {
    case SettingGroup::PenWidth: return m_widthPos;
    case SettingGroup::PenColor: return m_penColorPos;
    case SettingGroup::Brush: return m_brushPos;
    }
    return -1;
}

bool CDrawToolsObject::HasSetting(SettingGroup group) const { return m_pos >= 0 && SettingPos(group) >= 0; }

int CDrawToolsObject::GetSettingValue(SettingGroup group) const
{
    const int p = SettingPos(group);
    // 0 is also the value of an own black colour, so HasSetting is needed to tell that from a
    // missing setting.
    if (p < 0)
        return 0;
    switch (m_layer->ByteAt(p)) {
    case PassCode::PenWidthOwn: return m_layer->ByteAt(p + 1);
    case PassCode::PenWidthUserPlus: return kUserPlusBase + m_layer->ByteAt(p + 1);
    case PassCode::PenWidthUser: return 1;
    case PassCode::PenColorOwn:
    case PassCode::BrushColorOwn: return static_cast<int>(ColorAt(*m_layer, p));
    case PassCode::BrushTransparent: return kNoBrushValue;
    default: return kUserColorValue;
    }
}

void CDrawToolsObject::RemoveSetting(SettingGroup group)
{
    const int p = SettingPos(group);
    if (HasSetting(group))
        RemoveSettingCode(p, CodeSize(m_layer->ByteAt(p)));
}

// p must be the start of a code and n its full size; anything else would leave stray operands in
// the run.
void CDrawToolsObject::RemoveSettingCode(int p, int n)
{
    // Only bytes of this run ever leave it.
    if (m_pos < 0 || n <= 0 || p < m_pos || p + n > m_pos + m_byteCount)
        return;
    m_layer->EraseBytes(p, n);
    m_byteCount -= n;
    // With a 2-byte width at 10 and a colour at 12, removing the width sets its position to -1 and
    // the colour's to 10. m_pos can stay, because the next code moves up to the same place.
    for (int* q : {&m_widthPos, &m_penColorPos, &m_maxLimitPos, &m_minLimitPos, &m_brushPos}) {
        if (*q == p)
            *q = -1;
        else if (*q > p)
            *q -= n;
    }
    // A run without bytes becomes an empty object again, whose place is derived from its
    // predecessor.
    if (m_byteCount == 0)
        m_pos = -1;
    ShiftFollowing(m_next, -n);
}
