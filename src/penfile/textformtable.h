#pragma once

// The table the text form's reader and writer share: the text of every pass code, with its
// operands in byte order (a tick's packed byte as its two halves). Not for use elsewhere.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "penfile/passcodes.h"

namespace TextForm {

enum class Kind : std::uint8_t { Keyword, Unsigned, Signed, Nibble, Color };

// Views, not C strings: the assembler compares them on every line.
struct Element {
    Kind kind;
    std::string_view word;   // the keyword, or the operand's name in messages
};

struct Form {
    std::string_view mnemonic;
    std::array<Element, 6> elements;
    int count;
};

constexpr Element Word(const char* w) { return {Kind::Keyword, w}; }
constexpr Element U8(const char* name) { return {Kind::Unsigned, name}; }
constexpr Element S8(const char* name) { return {Kind::Signed, name}; }
constexpr Element Nib(const char* name) { return {Kind::Nibble, name}; }
constexpr Element Rgb() { return {Kind::Color, "colour"}; }

template <typename... E>
constexpr Form Make(std::string_view mnemonic, E... elements)
{
    return Form{mnemonic, {elements...}, static_cast<int>(sizeof...(E))};
}

// One text per pass code, indexed by code. The operands appear in byte order, except that a
// tick's packed byte is written as its two halves.
inline constexpr std::array<Form, 25> kForms = {{
    Make(""),
    Make("draw-to-end"),
    Make("draw", U8("length")),
    Make("skip", U8("length")),
    Make("tick", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("loop"),
    Make("pen-width", U8("width")),
    Make("pen-color", Rgb()),
    Make("pen-color", Word("user")),
    Make("pen-width", Word("user")),
    Make("pen-width", Word("user"), Word("plus"), U8("width")),
    Make("limit-width-min", U8("width")),
    Make("limit-width-max", U8("width")),
    Make("angle-tick-left", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("angle-tick-right", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("skip-to-end"),
    Make("polygon-begin", Word("ticks"), U8("count"), Word("top"), S8("top"), Word("height"), S8("height")),
    Make("polygon-tick", Word("step"), U8("step"), Word("top"), S8("top"), Word("height"), S8("height")),
    Make("polyline-begin", Word("points"), U8("count"), Word("y"), S8("y")),
    Make("polyline-point", Word("step"), U8("step"), Word("y"), S8("y")),
    Make("brush-color", Rgb()),
    Make("brush-color", Word("user")),
    Make("brush-transparent"),
    Make("draw-to-end-short", U8("length")),
    Make("skip-to-end-short", U8("length")),
}};

inline constexpr std::string_view kRawMnemonic = "byte";

// Two lowercase hex digits.
inline void AppendHexByte(std::string& out, std::uint8_t b)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

} // namespace TextForm
