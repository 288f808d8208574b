#pragma once

#include <cstdint>
#include <vector>

class CArchive;

// One pass: the byte string of its codes (at most kMaxPassBytes long in a valid file).
class CLinePass : public std::vector<std::uint8_t> {
public:
    using std::vector<std::uint8_t>::vector;

    // Fills this (empty) pass from a pass record and checks it; throws CArchiveException on
    // damage, leaving the pass as the failure left it.
    void ReadRecord(CArchive& ar);
    void WriteRecord(CArchive& ar) const;

    // High byte: extent (twice the farthest reach from the line, capped at 255); low byte: flags.
    std::uint16_t GetExtentAndFlags() const;
};

namespace PassFlags {
inline constexpr std::uint8_t TickMark = 0x01;
inline constexpr std::uint8_t AngleTick = 0x02;
inline constexpr std::uint8_t OwnColor = 0x04;
inline constexpr std::uint8_t WidthUserPlus = 0x08;
inline constexpr std::uint8_t Polygon = 0x10;
inline constexpr std::uint8_t Polyline = 0x20;
} // namespace PassFlags
