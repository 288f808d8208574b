/*
 * Answers the size and name of a pass code from one table, which sets the step of the walkers over
 * pass bytes.
 */
#include "penfile/passcodes.h"

#include <array>

namespace {

struct Info {
    const char* name;
    int size;
};

// Indexed by the code itself, so entry 0 is a filler and the order must follow the PassCode
// values. Sizes include the code byte: 4 means three operands.
constexpr std::array<Info, 25> kCodes = {{
    {"", 1},
    {"Draw to End", 1},
    {"Draw", 2},
    {"Skip", 2},
    {"Tick Mark", 2},
    {"Loop", 1},
    {"Pen Width Own", 2},
    {"Pen Color Own", 4},
    {"Pen Color User", 1},
    {"Pen Width User", 1},
    {"Pen Width User Plus", 2},
    {"Limit Width Min", 2},
    {"Limit Width Max", 2},
    {"Angle Tick '<'", 2},
    {"Angle Tick '>'", 2},
    {"Skip to End", 1},
    {"Polygon Begin", 4},
    {"Polygon Tick", 4},
    {"Polyline Begin", 3},
    {"Polyline Point", 3},
    {"Brush Color Own", 4},
    {"Brush Color User", 1},
    {"Brush Transparent", 1},
    {"Draw to End Short", 2},
    {"Skip to End Short", 2},
}};

} // namespace

// Never 0, so a walker moves on even over an unknown byte.
int CodeSize(std::uint8_t c) { return IsPassCode(c) ? kCodes[c].size : 1; }

const char* CodeName(std::uint8_t c) { return IsPassCode(c) ? kCodes[c].name : ""; }
