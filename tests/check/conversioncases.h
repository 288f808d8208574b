/*
 * Pairs passes with the bytes expected after runs of Tick Marks have been turned into polygons. A
 * run connects when single Skips of 1 stand between its ticks and neighbouring ticks overlap;
 * other ticks keep their code. The brush rows show the colour codes that are put in so that the
 * polygon is filled in the pen's colour.
 */
#pragma once

#include <cstdint>
#include <vector>

// The tick conversion's cases as (pass before, pass after), shared by the library tests and the
// CLI tests.
namespace checkcases {

// Both passes are raw codes with their operands, so an expected result also fixes the order of the
// codes.
struct ConversionCase {
    const char* what;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;   // equal to before when nothing is converted
};

// To work out a row, split the tick's byte: the low half less 1 is the first edge, and that plus
// the high half is the second. So 0x22 gives 1 and 3, and 0x30 gives 255 and 2, where 255 is -1 in
// a byte. Code 16 carries the number of 17 codes that follow, then the first tick's edges; code 17
// carries the step and its edges. Ticks on a straight line fold into one step: 0x21, 0x23, 0x25,
// 0x27 become 0, 2 and, after step 3, 6, 8.
inline const ConversionCase kConversionCases[] = {
    {"three equal ticks fold into one tick of step 2, the last Skip 1 stays",
     {4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x22, 3, 1, 2, 5}, {16, 1, 1, 3, 17, 2, 1, 3, 3, 1, 2, 5}},
    {"a wedge is straight along tops and depths",
     {4, 0x22, 3, 1, 4, 0x33, 3, 1, 4, 0x44, 2, 5}, {16, 1, 1, 3, 17, 2, 3, 7, 2, 5}},
    {"a rising top over four ticks", {4, 0x21, 3, 1, 4, 0x23, 3, 1, 4, 0x25, 3, 1, 4, 0x27}, {16, 1, 0, 2, 17, 3, 6, 8}},
    {"a dip is not folded", {4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x11, 3, 1, 4, 0x22},
     {16, 3, 1, 3, 17, 1, 1, 3, 17, 1, 0, 1, 17, 1, 1, 3}},
    {"above only and below only do not connect", {4, 0x03, 3, 1, 4, 0x30, 2, 5}, {4, 0x03, 3, 1, 4, 0x30, 2, 5}},
    {"two Skips 1 in a row", {4, 0x22, 3, 1, 3, 1, 4, 0x22}, {4, 0x22, 3, 1, 3, 1, 4, 0x22}},
    {"a Skip 2 between ticks", {4, 0x22, 3, 2, 4, 0x22}, {4, 0x22, 3, 2, 4, 0x22}},
    {"a lone tick", {4, 0x22}, {4, 0x22}},
    {"the brush takes the red pen colour", {7, 255, 0, 0, 4, 0x22, 3, 1, 4, 0x22, 2, 5},
     {7, 255, 0, 0, 20, 255, 0, 0, 16, 1, 1, 3, 17, 1, 1, 3, 2, 5}},
    {"every lead gets a brush code once a polygon is made",
     {7, 0, 0, 255, 4, 0x11, 2, 3, 4, 0x11, 3, 1, 4, 0x11, 2, 3},
     {7, 0, 0, 255, 20, 0, 0, 255, 4, 0x11, 2, 3, 20, 0, 0, 255, 16, 1, 0, 1, 17, 1, 0, 1, 2, 3}},
    {"a stacked lead is folded first", {4, 0x22, 4, 0x13, 3, 1, 4, 0x22}, {16, 1, 2, 4, 17, 1, 1, 3}},
    {"stacked ticks that both connect are folded", {4, 0x22, 3, 1, 4, 0x02, 4, 0x30, 2, 1},
     {16, 1, 1, 3, 17, 1, 1, 4, 2, 1}},
    {"the stacked tick below the line leads a second polygon",
     {4, 0x03, 3, 1, 4, 0x02, 4, 0x20, 3, 1, 4, 0x20, 2, 1},
     {16, 1, 2, 2, 17, 1, 1, 1, 16, 1, 255, 1, 17, 1, 255, 1, 2, 1}},
    {"stacked ticks that do not connect lead the next group",
     {4, 0x03, 3, 1, 4, 0x20, 4, 0x30, 3, 1, 4, 0x20}, {4, 0x03, 3, 1, 16, 1, 255, 2, 17, 1, 255, 1}},
    {"a transparent brush gives way to the user colour", {22, 4, 0x22, 3, 1, 4, 0x22},
     {22, 21, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"pen and brush both the user colour", {8, 4, 0x22, 3, 1, 4, 0x22}, {8, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"an own brush equal to the own pen needs no code", {7, 1, 2, 3, 20, 1, 2, 3, 4, 0x22, 3, 1, 4, 0x22},
     {7, 1, 2, 3, 20, 1, 2, 3, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"existing polygons and polylines keep their bytes",
     {16, 1, 2, 4, 17, 1, 2, 4, 18, 1, 0, 19, 2, 3, 4, 0x22, 3, 1, 4, 0x22},
     {16, 1, 2, 4, 17, 1, 2, 4, 18, 1, 0, 19, 2, 3, 16, 1, 1, 3, 17, 1, 1, 3}},
    {"angle ticks are not ticks here", {13, 0x22, 3, 1, 13, 0x22}, {13, 0x22, 3, 1, 13, 0x22}},
    {"an angle tick closes the group", {4, 0x22, 3, 1, 4, 0x22, 13, 0x11, 3, 1, 4, 0x22},
     {16, 1, 1, 3, 17, 1, 1, 3, 13, 0x11, 3, 1, 4, 0x22}},
    {"a byte that is no pass code leaves the pass alone", {4, 0x22, 3, 1, 4, 0x22, 0}, {4, 0x22, 3, 1, 4, 0x22, 0}},
    {"an incomplete last code leaves the pass alone", {4, 0x22, 3, 1, 4, 0x22, 7, 1},
     {4, 0x22, 3, 1, 4, 0x22, 7, 1}},
    {"an empty pass", {}, {}},
};

} // namespace checkcases
