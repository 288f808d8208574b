#pragma once

#include <array>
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

// How a code's operand bytes are laid out.
enum class OperandForm : std::uint8_t {
    None,
    Unsigned,        // n: a length, width or amount
    Packed,          // a tick's two nibbles: low above, high below
    Color,           // R, G, B
    PolygonPoint,    // n (count or step), s top, s height
    PolylinePoint,   // n (count or step), s offset
};

// The Draw Tools slot a pen or brush setting fills; a later setting of the same slot overrides.
enum class SettingSlot : std::uint8_t { None, Width, PenColor, Brush, MinLimit, MaxLimit };

// Bits of the flags byte a pen file stores for a line style: which kinds of codes occur.
namespace PassFlags {
inline constexpr std::uint8_t TickMark = 0x01;
inline constexpr std::uint8_t AngleTick = 0x02;
inline constexpr std::uint8_t OwnColor = 0x04;
inline constexpr std::uint8_t WidthUserPlus = 0x08;
inline constexpr std::uint8_t Polygon = 0x10;
inline constexpr std::uint8_t Polyline = 0x20;
} // namespace PassFlags

struct PassCodeInfo {
    const char* name;
    int size;   // with the operands
    OperandForm form;
    SettingSlot slot;
    // The code whose design object shows this one (the short end forms share the long one's).
    std::uint8_t shownAs;
    std::uint8_t flags;
};

namespace PassCodeTable {
using F = OperandForm;
using S = SettingSlot;
namespace P = PassCode;
namespace G = PassFlags;
inline constexpr std::array<PassCodeInfo, 25> kCodes = {{
    {"", 1, F::None, S::None, 0, 0},
    {"Draw to End", 1, F::None, S::None, P::DrawToEnd, 0},
    {"Draw", 2, F::Unsigned, S::None, P::Draw, 0},
    {"Skip", 2, F::Unsigned, S::None, P::Skip, 0},
    {"Tick Mark", 2, F::Packed, S::None, P::TickMark, G::TickMark},
    {"Loop", 1, F::None, S::None, P::Loop, 0},
    {"Pen Width Own", 2, F::Unsigned, S::Width, P::PenWidthOwn, 0},
    {"Pen Color Own", 4, F::Color, S::PenColor, P::PenWidthOwn, G::OwnColor},
    {"Pen Color User", 1, F::None, S::PenColor, P::PenWidthOwn, 0},
    {"Pen Width User", 1, F::None, S::Width, P::PenWidthOwn, 0},
    {"Pen Width User Plus", 2, F::Unsigned, S::Width, P::PenWidthOwn, G::WidthUserPlus},
    {"Limit Width Min", 2, F::Unsigned, S::MinLimit, P::PenWidthOwn, 0},
    {"Limit Width Max", 2, F::Unsigned, S::MaxLimit, P::PenWidthOwn, 0},
    {"Angle Tick '<'", 2, F::Packed, S::None, P::AngleTickLeft, G::AngleTick},
    {"Angle Tick '>'", 2, F::Packed, S::None, P::AngleTickRight, G::AngleTick},
    {"Skip to End", 1, F::None, S::None, P::SkipToEnd, 0},
    {"Polygon Begin", 4, F::PolygonPoint, S::None, P::PolygonBegin, G::Polygon},
    {"Polygon Tick", 4, F::PolygonPoint, S::None, P::PolygonTick, 0},
    {"Polyline Begin", 3, F::PolylinePoint, S::None, P::PolylineBegin, G::Polyline},
    {"Polyline Point", 3, F::PolylinePoint, S::None, P::PolylinePoint, 0},
    {"Brush Color Own", 4, F::Color, S::Brush, P::PenWidthOwn, G::OwnColor},
    {"Brush Color User", 1, F::None, S::Brush, P::PenWidthOwn, 0},
    {"Brush Transparent", 1, F::None, S::Brush, P::PenWidthOwn, 0},
    {"Draw to End Short", 2, F::Unsigned, S::None, P::DrawToEnd, 0},
    {"Skip to End Short", 2, F::Unsigned, S::None, P::SkipToEnd, 0},
}};
} // namespace PassCodeTable

// True for the codes 1..24.
constexpr bool IsPassCode(std::uint8_t c) { return c >= PassCode::kFirst && c <= PassCode::kLast; }

// A byte that is no pass code reads as a one-byte code that does nothing.
constexpr const PassCodeInfo& CodeInfo(std::uint8_t c) { return PassCodeTable::kCodes[IsPassCode(c) ? c : 0]; }

// Total bytes of a code with its operands; a byte that is no pass code counts as a one-byte code.
constexpr int CodeSize(std::uint8_t c) { return CodeInfo(c).size; }

// The code's name ("Draw", "Pen Color Own", ...); "" for a byte that is no pass code.
constexpr const char* CodeName(std::uint8_t c) { return CodeInfo(c).name; }

// The pen and brush settings (6..12 and 20..22), shown together as one Draw Tools object.
constexpr bool IsSettingCode(std::uint8_t c) { return CodeInfo(c).slot != SettingSlot::None; }

// The code whose design object shows c: 23 shows as Draw to End, 24 as Skip to End, every
// setting as the one Draw Tools object (under Pen Width Own); 0 for no pass code.
constexpr std::uint8_t ShownAs(std::uint8_t c) { return CodeInfo(c).shownAs; }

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

// A complete code with its operands read by their form: the one place that knows where in the
// bytes each operand lies and how it is signed.
struct PassOp {
    std::size_t pos = 0;
    std::uint8_t code = 0;
    int n = 0;        // the unsigned operand: a length, width, amount, count or step
    int above = 0;    // a tick's part above the line; a group point's offset above it
    int below = 0;    // a tick's part below the line; a polygon's lower point above it (top - height)
    std::uint32_t color = 0;   // a COLORREF: R + 256 G + 65536 B
};

// c is the code with all its operand bytes (at.complete).
constexpr PassOp ReadOp(std::span<const std::uint8_t> c, std::size_t pos)
{
    PassOp op;
    op.pos = pos;
    op.code = c[0];
    const auto s = [](std::uint8_t b) { return static_cast<int>(static_cast<std::int8_t>(b)); };
    switch (CodeInfo(c[0]).form) {
    case OperandForm::None: break;
    case OperandForm::Unsigned: op.n = c[1]; break;
    case OperandForm::Packed:
        op.above = c[1] & 0x0F;
        op.below = c[1] >> 4;
        break;
    case OperandForm::Color: op.color = c[1] | (std::uint32_t(c[2]) << 8) | (std::uint32_t(c[3]) << 16); break;
    case OperandForm::PolygonPoint:
        op.n = c[1];
        op.above = s(c[2]);
        op.below = s(c[2]) - s(c[3]);
        break;
    case OperandForm::PolylinePoint:
        op.n = c[1];
        op.above = s(c[2]);
        op.below = op.above;
        break;
    }
    return op;
}
