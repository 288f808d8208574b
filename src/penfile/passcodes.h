#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The one definition of the pass byte code: every walker over pass bytes asks this table.
namespace PassCode {
enum : std::uint8_t {
    DrawToEnd = 1,
    Draw = 2,
    Skip = 3,
    TickMark = 4,
    Loop = 5,
    PenWidthOwn = 6,
    PenColorOwn = 7,
    PenColorUser = 8,
    PenWidthUser = 9,
    PenWidthUserPlus = 10,
    LimitWidthMin = 11,
    LimitWidthMax = 12,
    AngleTickLeft = 13,
    AngleTickRight = 14,
    SkipToEnd = 15,
    PolygonBegin = 16,
    PolygonTick = 17,
    PolylineBegin = 18,
    PolylinePoint = 19,
    BrushColorOwn = 20,
    BrushColorUser = 21,
    BrushTransparent = 22,
    DrawToEndShort = 23,
    SkipToEndShort = 24,
};
inline constexpr int kFirst = 1;
inline constexpr int kLast = 24;
} // namespace PassCode

// The longest pass the file format can hold.
inline constexpr std::size_t kMaxPassBytes = 254;

// True for the codes 1..24.
constexpr bool IsPassCode(std::uint8_t c) { return c >= PassCode::kFirst && c <= PassCode::kLast; }

// Total bytes of a code with its operands; a byte that is no pass code counts as a one-byte code.
int CodeSize(std::uint8_t c);

// The code's name ("Draw", "Pen Color Own", ...); "" for a byte that is no pass code.
const char* CodeName(std::uint8_t c);

// The pen and brush settings (6..12 and 20..22), shown together as one Draw Tools object.
constexpr bool IsSettingCode(std::uint8_t c)
{
    return (c >= PassCode::PenWidthOwn && c <= PassCode::LimitWidthMax)
        || (c >= PassCode::BrushColorOwn && c <= PassCode::BrushTransparent);
}

// One code of a pass as a walker sees it. A code whose operand bytes run past the end of the
// pass is incomplete; walkers treat it as absent and never read its missing operands.
struct PassCodeAt {
    std::size_t pos;
    std::uint8_t code;
    int size;
    bool complete;
};

// Calls f(PassCodeAt) for every code in order, stepping by the table's sizes.
template <typename F>
void ForEachCode(std::span<const std::uint8_t> bytes, F&& f)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t c = bytes[i];
        const int size = CodeSize(c);
        f(PassCodeAt{i, c, size, i + static_cast<std::size_t>(size) <= bytes.size()});
        i += static_cast<std::size_t>(size);
    }
}
