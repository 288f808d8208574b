#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "penfile/passcodes.h"
#include "penfile/pendocument.h"

// A large, reproducible pen file for the benchmarks: several hundred line styles of mixed,
// well-formed passes (dashes, ticks, angle ticks, polygons, polylines, settings, loops and
// end markers), about 60 KB in all.
namespace largefile {

// Small fixed generator so the file is the same on every machine and library.
class CRandom {
public:
    // A state of 0 would stay 0 through every shift and xor, so a zero seed is replaced by 1.
    explicit CRandom(std::uint32_t seed) : m_state(seed ? seed : 1) {}
    std::uint32_t Next()
    {
        // Xorshift on 32 bits: from state 1 the steps give 8193, 8193 and 270369. A nonzero state
        // never becomes 0.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Both ends are included and lo must not exceed hi. For 0..9 a draw of 270369 gives 9.
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }
    std::uint8_t Byte(int lo, int hi) { return static_cast<std::uint8_t>(Between(lo, hi)); }

private:
    std::uint32_t m_state;
};

// Two's complement in one byte: -6 becomes 250.
inline std::uint8_t Signed(int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); }

// Appends one piece of pass code; answers its length along the line.
inline int AddPiece(CLinePass& pass, CRandom& rnd)
{
    using namespace PassCode;
    switch (rnd.Between(0, 9)) {
    case 0:
    case 1: {
        const std::uint8_t dash = rnd.Byte(2, 12), gap = rnd.Byte(1, 6);
        // The values in braces are evaluated from left to right, so pieces that draw inside such a
        // list still get the same bytes with every compiler.
        pass.insert(pass.end(), {Draw, dash, Skip, gap});
        return dash + gap;
    }
    case 2: {
        const std::uint8_t gap = rnd.Byte(3, 10);
        pass.insert(pass.end(), {Skip, gap, TickMark, static_cast<std::uint8_t>(rnd.Between(0, 255))});
        return gap;
    }
    case 3: {
        const std::uint8_t gap = rnd.Byte(4, 12);
        pass.insert(pass.end(), {Draw, gap, rnd.Between(0, 1) ? AngleTickLeft : AngleTickRight, rnd.Byte(0x11, 0x55)});
        return gap;
    }
    case 4: {
        // The count byte must equal the number of PolygonTick entries written below. Only their dx
        // values add length: two ticks with dx 3 and 5 answer 8.
        const int k = rnd.Between(1, 4);
        int length = 0;
        pass.insert(pass.end(), {PolygonBegin, static_cast<std::uint8_t>(k), Signed(rnd.Between(-6, 6)), rnd.Byte(1, 10)});
        for (int i = 0; i < k; ++i) {
            const std::uint8_t dx = rnd.Byte(1, 8);
            pass.insert(pass.end(), {PolygonTick, dx, Signed(rnd.Between(-6, 6)), rnd.Byte(1, 10)});
            length += dx;
        }
        return length;
    }
    case 5: {
        const int k = rnd.Between(1, 5);
        int length = 0;
        pass.insert(pass.end(), {PolylineBegin, static_cast<std::uint8_t>(k), Signed(rnd.Between(-5, 5))});
        for (int i = 0; i < k; ++i) {
            const std::uint8_t dx = rnd.Byte(1, 6);
            pass.insert(pass.end(), {PolylinePoint, dx, Signed(rnd.Between(-5, 5))});
            length += dx;
        }
        return length;
    }
    case 6:
        pass.insert(pass.end(), {PenColorOwn, rnd.Byte(0, 255), rnd.Byte(0, 255), rnd.Byte(0, 255), PenWidthOwn, rnd.Byte(1, 4)});
        // Settings take no room along the line; MakePass relies on this 0 when it chooses an end
        // marker.
        return 0;
    case 7:
        pass.insert(pass.end(), {BrushColorOwn, rnd.Byte(0, 255), rnd.Byte(0, 255), rnd.Byte(0, 255)});
        return 0;
    case 8:
        pass.insert(pass.end(), {PenWidthUserPlus, rnd.Byte(1, 3), LimitWidthMax, rnd.Byte(2, 6)});
        return 0;
    default: {
        const std::uint8_t dash = rnd.Byte(1, 20);
        pass.insert(pass.end(), {Draw, dash});
        return dash;
    }
    }
}

inline CLinePass MakePass(CRandom& rnd)
{
    CLinePass pass;
    if (rnd.Between(0, 5) == 0) {
        pass = {PassCode::DrawToEnd};
        return pass;
    }
    const int pieces = rnd.Between(2, 9);
    // The longest piece is a polygon of four ticks, 20 bytes, so nine pieces and a Loop reach 181
    // at most; the limit of 200 matters only if pieces grow.
    for (int i = 0; i < pieces && pass.size() < 200; ++i) {
        if (i == 1 && rnd.Between(0, 3) == 0)
            pass.push_back(PassCode::Loop);
        AddPiece(pass, rnd);
    }
    if (rnd.Between(0, 4) == 0) {
        // An end marker with its tail: the pieces after it fill the end of the line.
        const bool draw = rnd.Between(0, 1) == 0;
        // Built apart from the pass because its length has to be written in front of it. That is
        // at most 32, so it fits the byte; a tail of length 0 takes the marker without a length
        // byte.
        CLinePass tail;
        const int length = AddPiece(tail, rnd);
        pass.push_back(length > 0 ? (draw ? PassCode::DrawToEndShort : PassCode::SkipToEndShort)
                                  : (draw ? PassCode::DrawToEnd : PassCode::SkipToEnd));
        if (length > 0)
            pass.push_back(static_cast<std::uint8_t>(length));
        pass.insert(pass.end(), tail.begin(), tail.end());
    }
    return pass;
}

// Fills doc with line styles until the file would reach about targetBytes.
inline void BuildLargeDocument(CPenDocument& doc, std::size_t targetBytes = 60 * 1024, std::uint32_t seed = 20240601)
{
    CRandom rnd(seed);
    CPenDocument::LineStyleTable styles;
    std::size_t total = 8;
    while (true) {
        auto style = std::make_unique<CLineStyle>();
        const int passes = rnd.Between(1, 4);
        for (int p = 0; p < passes; ++p)
            style->AddPass(MakePass(rnd));
        const std::size_t added = 2 + style->RecordSizeUnbounded();
        if (total + added > targetBytes)
            break;
        total += added;
        styles.push_back(std::move(style));
    }
    // Built whole: a new document, as if loaded.
    doc.ReplaceLineStyles(std::move(styles));
}

inline std::vector<std::uint8_t> BuildLargePenFile(std::size_t targetBytes = 60 * 1024)
{
    CPenDocument doc;
    BuildLargeDocument(doc, targetBytes);
    return doc.Store();
}

} // namespace largefile
