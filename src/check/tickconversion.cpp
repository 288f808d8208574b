/*
 * Rewrites rows of ticks one unit apart as polygons filled in the pen colour. A converter screens
 * the pass, splits it into codes and walks them once, holding the current row of ticks back as an
 * open group while other codes are copied to a separate output. A code that cannot continue the
 * row closes the group first, so the output keeps the order of the input. The pass itself is
 * replaced only after the whole output was built and accepted. The functions at the end apply this
 * to one pass, a line style or a document.
 */
#include "check/tickconversion.h"

#include <optional>
#include <vector>

#include "penfile/passcodes.h"
#include "penfile/pendocument.h"

namespace {

// Colours as the scan tracks them: own colours are COLORREF values, these two are apart from all.
constexpr int kUserColor = -2;
// No pen colour is ever -1, so after a transparent brush the comparison in StartGroup always finds
// a difference and writes a brush code.
constexpr int kNoBrush = -1;

// A tick byte holds its reach above the line in the low nibble and below it in the high one: 0x23
// reaches 3 up and 2 down.
constexpr std::uint8_t Top(std::uint8_t tick) { return tick & 0x0F; }
constexpr std::uint8_t Bottom(std::uint8_t tick) { return tick >> 4; }

// The smallest tick that covers both, taken per direction: 0x13 and 0x31 give 0x33.
constexpr std::uint8_t NibbleMax(std::uint8_t a, std::uint8_t b)
{
    const int low = Top(a) > Top(b) ? Top(a) : Top(b);
    const int high = Bottom(a) > Bottom(b) ? Bottom(a) : Bottom(b);
    return static_cast<std::uint8_t>(high << 4 | low);
}

// Two ticks connect unless one reaches only above the line and the other only below.
constexpr bool Connect(std::uint8_t a, std::uint8_t b)
{
    // 0x03 and 0x20 do not connect, as neither the first bottom nor the second top is set; 0x13
    // and 0x20 do.
    return (Bottom(a) != 0 || Top(b) != 0) && (Top(a) != 0 || Bottom(b) != 0);
}

// Polygon bytes can be negative: a tick without an upper part has top 0 - 1, stored as 0xFF and
// read back here as -1.
constexpr int Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }
constexpr std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

int ColourAt(const CLinePass& pass, std::size_t pos)
{
    // Needs all three colour bytes after the code, which ReadCodes has made sure of; the lowest
    // byte comes first, as StartGroup writes it.
    return pass[pos + 1] | pass[pos + 2] << 8 | pass[pos + 3] << 16;
}

// Keeps only a reference to the pass, so the pass must outlive the converter and stay unchanged
// during Run. Run fills the members and moves the output away, so each converter serves one pass
// once.
class CTickConverter {
public:
    explicit CTickConverter(const CLinePass& pass) : m_in(pass) {}

    // The converted pass, or nothing when the pass is to stay as it is.
    std::optional<CLinePass> Run()
    {
        if (!MayHoldGroup() || !ReadCodes())
            return std::nullopt;
        m_out.reserve(m_in.size() + 8);
        std::size_t i = 0;
        while (i < m_codes.size()) {
            const PassCodeAt& c = m_codes[i];
            if (c.code == PassCode::TickMark) {
                const std::vector<std::uint8_t> stack = StackedTicksAt(i);
                i += stack.size();
                TakeTicks(stack);
                continue;
            }
            if (m_open && IsSkipOne(c)) {
                // The first Skip 1 is held back, because a connecting tick after it makes it part
                // of the polygon. A second one means a gap of two units: the group closes, writing
                // the held Skip, and this one is copied behind it.
                if (m_skipPending) {
                    CloseGroup();
                    Copy(c);
                } else {
                    m_skipPending = true;
                }
                ++i;
                continue;
            }
            if (m_open)
                CloseGroup();
            TrackColours(c);
            Copy(c);
            ++i;
        }
        // An open group exists only in m_points, so ticks at the end of the pass would be lost
        // without this.
        if (m_open)
            CloseGroup();
        // The output can be longer than the input: tick, Skip 1, tick take 6 bytes, but the
        // polygon takes 8, and an own brush colour adds 4 more.
        if (m_polygons == 0 || m_out.size() > kMaxPassBytes)
            return std::nullopt;
        return std::move(m_out);
    }

private:
    // A polygon needs a tick, a Skip 1 and a tick in a row; most passes have none.
    bool MayHoldGroup() const
    {
        int ticksThenSkip = 0;   // 1 after a tick, 2 after a tick and a Skip 1
        bool found = false;
        ForEachCode(m_in, [&](const PassCodeAt& c) {
            if (c.code == PassCode::TickMark) {
                found = found || ticksThenSkip == 2;
                ticksThenSkip = 1;
            } else {
                // A second Skip 1 raises the count to 3, so the next tick does not match. The
                // complete test must come before IsSkipOne, which reads the byte after the code.
                ticksThenSkip = ticksThenSkip > 0 && c.complete && IsSkipOne(c) ? ticksThenSkip + 1 : 0;
            }
        });
        return found;
    }

    // Only whole pass codes are understood; anything else leaves the pass alone.
    bool ReadCodes()
    {
        bool understood = true;
        ForEachCode(m_in, [&](const PassCodeAt& c) {
            if (!c.complete || !IsPassCode(c.code))
                understood = false;
            m_codes.push_back(c);
        });
        return understood;
    }

    bool IsSkipOne(const PassCodeAt& c) const { return c.code == PassCode::Skip && m_in[c.pos + 1] == 1; }

    std::vector<std::uint8_t> StackedTicksAt(std::size_t i) const
    {
        std::vector<std::uint8_t> ticks;
        for (; i < m_codes.size() && m_codes[i].code == PassCode::TickMark; ++i)
            ticks.push_back(m_in[m_codes[i].pos + 1]);
        return ticks;
    }

    // Takes all ticks at one x together. Without an open group they merge into one lead; otherwise
    // those that connect to the last point extend the group and the rest start a new one at the
    // same x.
    void TakeTicks(const std::vector<std::uint8_t>& stack)
    {
        if (!m_open) {
            std::uint8_t lead = stack.front();
            for (std::uint8_t t : stack)
                lead = NibbleMax(lead, t);
            StartGroup(lead, true);
            return;
        }
        // Ticks follow the last point directly only when a group closed on the tick before;
        // that tick is folded already, so such ticks cannot join.
        std::optional<std::uint8_t> joining, apart;
        for (std::uint8_t t : stack) {
            std::optional<std::uint8_t>& into = m_skipPending && Connect(m_points.back(), t) ? joining : apart;
            into = into ? NibbleMax(*into, t) : t;
        }
        if (joining) {
            // The joined point goes in before the group is closed for the ticks apart, and
            // clearing the flag keeps CloseGroup from writing a Skip the polygon already covers.
            // After 0x03, the stack 0x02 and 0x20 ends the polygon on 0x02 and starts a group with
            // 0x20.
            m_points.push_back(*joining);
            m_skipPending = false;
        }
        if (apart) {
            CloseGroup();
            StartGroup(*apart, false);
        }
    }

    // The brush code is written at once and so precedes the polygon, which follows at CloseGroup.
    // A group split off from an open one passes false: colour codes close a group, so the colours
    // are still those its predecessor started with.
    void StartGroup(std::uint8_t lead, bool setBrush)
    {
        if (setBrush && m_brush != m_penColor) {
            if (m_penColor == kUserColor) {
                m_out.push_back(PassCode::BrushColorUser);
            } else {
                m_out.insert(m_out.end(), {PassCode::BrushColorOwn, Byte(m_penColor & 0xFF),
                                           Byte(m_penColor >> 8 & 0xFF), Byte(m_penColor >> 16 & 0xFF)});
            }
        }
        m_open = true;
        m_skipPending = false;
        m_points.assign(1, lead);
    }

    void CloseGroup()
    {
        if (m_points.size() > 1) {
            WritePolygon();
            ++m_polygons;
        } else {
            m_out.insert(m_out.end(), {PassCode::TickMark, m_points.front()});
        }
        // The held Skip was not used by a joining tick, so it must go out here or everything after
        // the group would move one unit back.
        if (m_skipPending)
            m_out.insert(m_out.end(), {PassCode::Skip, 1});
        m_open = false;
        m_skipPending = false;
        m_points.clear();
    }

    // One point per tick; a point on the straight line through the two before it widens the
    // last Polygon Tick instead of adding one.
    void WritePolygon()
    {
        const std::size_t begin = m_out.size();
        const int t0 = Top(m_points.front());
        const int b0 = Bottom(m_points.front());
        m_out.insert(m_out.end(), {PassCode::PolygonBegin, 0, Byte(t0 - 1), Byte(t0 + b0 - 1)});
        std::size_t before = begin;
        std::size_t last = begin;
        int count = 0;
        for (std::size_t k = 1; k < m_points.size(); ++k) {
            const int top = Top(m_points[k]) - 1;
            const int depth = Bottom(m_points[k]);
            const int height = Top(m_points[k]) + Bottom(m_points[k]) - 1;
            // The first point is always added, because last still names the Polygon Begin, whose
            // second byte is the count and not a distance. Ticks 0x11, 0x12, 0x13 give one Polygon
            // Tick: the third lies on the line, so the distance becomes 2, the top 2 and the
            // height 3.
            if (count > 0 && Straight(before, last, top, depth)) {
                ++m_out[last + 1];
                m_out[last + 2] = Byte(top);
                m_out[last + 3] = Byte(height);
                continue;
            }
            before = last;
            last = m_out.size();
            m_out.insert(m_out.end(), {PassCode::PolygonTick, 1, Byte(top), Byte(height)});
            ++count;
        }
        // Known only now, since widened points add nothing to the count.
        m_out[begin + 1] = Byte(count);
    }

    // Tests without division whether a point one unit past q continues the line from p, for the
    // upper and the lower edge separately. Tops 0 and 1 at distance 1 followed by 2 give -1 * 2 ==
    // 1 * -2. Height minus top gives back the reach below the line.
    bool Straight(std::size_t p, std::size_t q, int c, int e) const
    {
        const int a = Signed(m_out[p + 2]);
        const int aDepth = Signed(m_out[p + 3]) - a;
        const int b = Signed(m_out[q + 2]);
        const int bDepth = Signed(m_out[q + 3]) - b;
        const int d = m_out[q + 1];
        return (a - b) * (d + 1) == d * (a - c) && (aDepth - bDepth) * (d + 1) == d * (aDepth - e);
    }

    void TrackColours(const PassCodeAt& c)
    {
        switch (c.code) {
        case PassCode::PenColorOwn: m_penColor = ColourAt(m_in, c.pos); break;
        case PassCode::PenColorUser: m_penColor = kUserColor; break;
        case PassCode::BrushColorOwn: m_brush = ColourAt(m_in, c.pos); break;
        case PassCode::BrushColorUser: m_brush = kUserColor; break;
        case PassCode::BrushTransparent: m_brush = kNoBrush; break;
        default: break;
        }
    }

    void Copy(const PassCodeAt& c)
    {
        const auto first = m_in.begin() + static_cast<std::ptrdiff_t>(c.pos);
        m_out.insert(m_out.end(), first, first + c.size);
    }

    const CLinePass& m_in;
    std::vector<PassCodeAt> m_codes;
    CLinePass m_out;
    // Pen and brush start out equal, so a pass without colour codes gets no brush code.
    int m_penColor = kUserColor;
    int m_brush = kUserColor;
    bool m_open = false;
    bool m_skipPending = false;     // a Skip 1 directly after the group's last point
    std::vector<std::uint8_t> m_points;   // the lead, then every joined tick
    int m_polygons = 0;
};

} // namespace

bool ConvertPassTicks(CLinePass& pass)
{
    std::optional<CLinePass> converted = CTickConverter(pass).Run();
    if (!converted)
        return false;
    pass = std::move(*converted);
    return true;
}

bool ConvertTicks(CLineStyle& style, int passIndex)
{
    if (passIndex < 0 || static_cast<std::size_t>(passIndex) >= style.size())
        return false;
    return ConvertPassTicks(*style[static_cast<std::size_t>(passIndex)]);
}

bool ConvertAllTicks(CLineStyle& style)
{
    bool changed = false;
    // The call stands left of || so that a pass is still converted after an earlier one has
    // changed.
    for (auto& pass : style)
        changed = ConvertPassTicks(*pass) || changed;
    return changed;
}

bool ConvertAllLineStyles(CPenDocument& doc, const std::function<void(CLineStyle&)>& beforeStyle)
{
    bool changed = false;
    for (int i = 0; i < doc.LineStyleCount(); ++i) {
        CLineStyle& style = *doc.LineStyleAt(i);
        if (beforeStyle)
            beforeStyle(style);
        changed = ConvertAllTicks(style) || changed;
    }
    return changed;
}
