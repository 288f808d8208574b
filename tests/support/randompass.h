/*
 * Builds byte sequences for property tests by drawing whole codes from one seeded generator and
 * joining them until a random target size is reached. A code and its operands, or a group and its
 * members, are made as one unit and appended or dropped as one, so a pass is never cut in the
 * middle. Every draw advances the same engine, so a pass depends on the seed and on all calls made
 * before it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "penfile/passcodes.h"

// Random well-formed passes for property tests: codes 1..24 only, every code complete, every
// polygon and polyline group whole, at most maxBytes long. Lengths are mostly short, with the
// occasional long one, and vertical values stay within -15..15 as the editor keeps them.
class CRandomPass {
public:
    explicit CRandomPass(std::uint32_t seed) : m_rng(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    // Hands out the engine itself, not a copy: numbers a test draws here shift every later pass.
    std::mt19937& Rng() { return m_rng; }

    std::vector<std::uint8_t> Next(std::size_t maxBytes = kMaxPassBytes)
    {
        // The target is only where appending stops. The last code may overshoot it, but never
        // maxBytes; a target of 0 gives an empty pass.
        const std::size_t target = static_cast<std::size_t>(Int(0, static_cast<int>(maxBytes)));
        std::vector<std::uint8_t> pass;
        // Counts misfits over the whole pass, not in a row, so the loop ends even when little room
        // is left and long groups keep coming up.
        for (int attempt = 0; attempt < 8 && pass.size() < target;) {
            const std::vector<std::uint8_t> code = NextCode();
            if (pass.size() + code.size() > maxBytes) {
                ++attempt;
                continue;
            }
            pass.insert(pass.end(), code.begin(), code.end());
        }
        return pass;
    }

    std::vector<std::uint8_t> NextCode()
    {
        using namespace PassCode;
        // Repeats act as weights: Draw fills 3 of 12 slots, so it comes up in 75% * 3/12, about
        // 19% of calls. PolygonTick and PolylinePoint are in neither table because they are
        // emitted only inside their groups.
        static constexpr std::uint8_t kCommon[] = {Draw, Draw, Draw, Skip, Skip, Skip, TickMark, TickMark,
                                                   AngleTickLeft, AngleTickRight, PolygonBegin, PolylineBegin};
        static constexpr std::uint8_t kRare[] = {DrawToEnd, Loop, PenWidthOwn, PenColorOwn, PenColorUser,
                                                 PenWidthUser, PenWidthUserPlus, LimitWidthMin, LimitWidthMax,
                                                 SkipToEnd, BrushColorOwn, BrushColorUser, BrushTransparent,
                                                 DrawToEndShort, SkipToEndShort};
        const std::uint8_t c = Chance(75) ? kCommon[Int(0, static_cast<int>(std::size(kCommon)) - 1)] : kRare[Int(0, static_cast<int>(std::size(kRare)) - 1)];
        switch (c) {
        case Draw:
        case Skip: return {c, Length()};
        case DrawToEndShort:
        case SkipToEndShort: return {c, Length()};
        case TickMark:
        case AngleTickLeft:
        case AngleTickRight: return {c, Byte(0, 255)};
        case PenWidthOwn:
        case PenWidthUserPlus:
        case LimitWidthMin:
        case LimitWidthMax: return {c, Byte(0, 7)};
        case PenColorOwn:
        case BrushColorOwn: return {c, Byte(0, 255), Byte(0, 255), Byte(0, 255)};
        case PolygonBegin: return Polygon();
        case PolylineBegin: return Polyline();
        default: return {c};
        }
    }

private:
    std::uint8_t Byte(int lo, int hi) { return static_cast<std::uint8_t>(Int(lo, hi)); }
    std::uint8_t Length() { return Chance(90) ? Byte(0, 12) : Byte(0, 255); }
    // Keeps the two's complement bits, so -1 is stored as 255.
    std::uint8_t Signed(int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); }

    // A top and a non-negative height whose lower edge stays within -15..15.
    void TopAndHeight(std::vector<std::uint8_t>& out)
    {
        const int top = Int(-15, 15);
        out.push_back(Signed(top));
        // The lower edge is top minus height: top 5 allows heights 0..20, down to -15, while top
        // -15 allows only 0.
        out.push_back(Signed(Int(0, top + 15)));
    }

    std::vector<std::uint8_t> Polygon()
    {
        // The count byte must match the ticks that follow; with 1 to 4 ticks the group takes 8 to
        // 20 bytes.
        const int k = Int(1, 4);
        std::vector<std::uint8_t> g{PassCode::PolygonBegin, static_cast<std::uint8_t>(k)};
        TopAndHeight(g);
        for (int i = 0; i < k; ++i) {
            g.push_back(PassCode::PolygonTick);
            g.push_back(Byte(0, 6));
            TopAndHeight(g);
        }
        return g;
    }

    std::vector<std::uint8_t> Polyline()
    {
        const int k = Int(1, 4);
        std::vector<std::uint8_t> g{PassCode::PolylineBegin, static_cast<std::uint8_t>(k), Signed(Int(-15, 15))};
        for (int i = 0; i < k; ++i) {
            g.push_back(PassCode::PolylinePoint);
            g.push_back(Byte(0, 6));
            g.push_back(Signed(Int(-15, 15)));
        }
        return g;
    }

    std::mt19937 m_rng;
};
