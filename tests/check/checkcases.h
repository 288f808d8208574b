/*
 * Holds a table of passes written as raw bytes, each with the findings a report gives and the
 * bytes a repair leaves. A pass is a run of codes followed by their operands, so {2, 3, 2, 4} is a
 * Draw of 3 and a Draw of 4. In the rows that expect no findings, before and after are equal,
 * which also pins that the repair leaves such passes alone.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "check/checkfindings.h"

// The structure check's cases as (pass before, findings, pass after apply), shared by the
// library tests and the CLI tests.
namespace checkcases {

using Bytes = std::vector<std::uint8_t>;

// The two last fields have defaults, so a row names them just when the repair leaves something
// behind or uncovers something new.
struct CheckCase {
    const char* what;
    Bytes before;
    // CHK_ bits joined with |, the full set expected, so an extra finding is as wrong as a missing
    // one.
    int findings;   // in report mode
    Bytes after;    // after apply mode
    // A row that sets this can still have a changed pass: {2, 3, 2, 4, 1, 15} becomes {2, 7, 1,
    // 15} although its two end markers stay.
    int left = 0;   // findings apply mode cannot repair
    // What a second check finds after apply, when more than left: apply repairs only what the
    // report showed, and a setting removed between two Draws makes them neighbours.
    int second = -1;
};

// Builds a pass with no room for a separator: 61 times 4 bytes plus 10 makes 254, the most a pass
// holds, and the separator {3, 0} would need two more.
inline Bytes FullPassEndingInPolygonAndDraw()
{
    Bytes bytes;
    // Draw 1 and Skip 1 alternate, so no neighbours can be merged and the missing separator stays
    // the one finding.
    for (int i = 0; i < 61; ++i)
        bytes.insert(bytes.end(), {2, 1, 3, 1});
    // The Draw follows the polygon directly, which is what calls for the separator.
    bytes.insert(bytes.end(), {16, 1, 2, 4, 17, 1, 2, 4, 2, 3});
    return bytes;
}

// Some rows sit on limits: Draws of 200 and 55 merge because 255 still fits one byte, while 200
// and 100 would make 300 and stay. United angle ticks take the larger of each half byte, so 0x21
// and 0x13 give 0x23. In the row "brushes without a polygon" the removed brush codes leave {2, 5,
// 2, 5}, two neighbouring Draws, hence its value for second.
inline const CheckCase kCheckCases[] = {
    {"neighbouring Draws merge", {2, 3, 2, 4}, CHK_MERGE_NEIGHBOURS, {2, 7}},
    {"Draws too long for one byte stay", {2, 200, 2, 100}, 0, {2, 200, 2, 100}},
    {"Draws that just fit merge", {2, 200, 2, 55}, CHK_MERGE_NEIGHBOURS, {2, 255}},
    {"Skips merge across a zero Skip, which goes", {3, 3, 3, 0, 3, 2, 2, 1},
     CHK_MERGE_NEIGHBOURS | CHK_EMPTY_OBJECTS, {3, 5, 2, 1}},
    {"Draws merge across a zero Skip", {2, 3, 3, 0, 2, 4}, CHK_MERGE_NEIGHBOURS | CHK_EMPTY_OBJECTS, {2, 7}},
    {"an empty Draw", {2, 0, 2, 5}, CHK_EMPTY_OBJECTS, {2, 5}},
    {"an empty Tick Mark", {4, 0, 2, 3}, CHK_EMPTY_OBJECTS, {2, 3}},
    {"angle ticks at one place unite", {13, 0x21, 4, 0x22, 13, 0x13}, CHK_UNITE_TICKS, {13, 0x23, 4, 0x22}},
    {"angle ticks of both directions stay", {13, 0x11, 14, 0x11}, 0, {13, 0x11, 14, 0x11}},
    {"a Skip parts angle ticks", {13, 0x11, 3, 1, 13, 0x11}, 0, {13, 0x11, 3, 1, 13, 0x11}},
    {"Tick Marks are not united", {4, 0x22, 4, 0x33}, 0, {4, 0x22, 4, 0x33}},
    {"a Loop first", {5, 2, 4}, CHK_LOOP_AT_START, {2, 4}},
    {"a Loop first before a Draw to End", {5, 2, 4, 1}, CHK_LOOP_AT_START, {2, 4, 1}},
    {"two end markers stop the check", {2, 4, 1, 15}, CHK_MANY_END_MARKERS, {2, 4, 1, 15}, CHK_MANY_END_MARKERS},
    {"two end markers, neighbouring Draws merge all the same", {2, 3, 2, 4, 1, 15},
     CHK_MERGE_NEIGHBOURS | CHK_MANY_END_MARKERS, {2, 7, 1, 15}, CHK_MANY_END_MARKERS},
    {"a Loop and a Draw to End", {2, 4, 5, 2, 1, 1}, CHK_MANY_END_MARKERS, {2, 4, 5, 2, 1, 1}, CHK_MANY_END_MARKERS},
    {"nothing drawn", {3, 4, 15}, CHK_NO_DRAWING, {3, 4, 15}, CHK_NO_DRAWING},
    {"settings alone draw nothing", {9, 8}, CHK_NO_DRAWING, {9, 8}, CHK_NO_DRAWING},
    {"an empty pass", {}, CHK_EMPTY_LAYER, {}, CHK_EMPTY_LAYER},
    {"a Draw right after a polygon", {16, 1, 2, 4, 17, 1, 2, 4, 2, 3}, CHK_MISSING_SEPARATOR,
     {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 3}},
    {"a Draw to End right after a polyline", {18, 1, 0, 19, 2, 3, 1}, CHK_MISSING_SEPARATOR,
     {18, 1, 0, 19, 2, 3, 3, 0, 1}},
    {"the separator goes after the Draw Tools", {16, 1, 2, 4, 17, 1, 2, 4, 7, 255, 0, 0, 2, 3},
     CHK_MISSING_SEPARATOR, {16, 1, 2, 4, 17, 1, 2, 4, 7, 255, 0, 0, 3, 0, 2, 3}},
    {"two separators, the first goes", {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 3, 0, 2, 3}, CHK_EMPTY_OBJECTS,
     {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 3}},
    {"a separator where no Draw follows", {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 4, 0x11}, CHK_EMPTY_OBJECTS,
     {16, 1, 2, 4, 17, 1, 2, 4, 4, 0x11}},
    {"a polygon at the end comes round to the Draw after the Loop", {2, 1, 5, 2, 3, 16, 1, 2, 4, 17, 1, 2, 4},
     CHK_MISSING_SEPARATOR, {2, 1, 5, 3, 0, 2, 3, 16, 1, 2, 4, 17, 1, 2, 4}},
    {"a full pass cannot take the separator", FullPassEndingInPolygonAndDraw(), CHK_MISSING_SEPARATOR,
     FullPassEndingInPolygonAndDraw(), CHK_MISSING_SEPARATOR},
    {"the user width is in effect already", {9, 2, 5}, CHK_PEN_WIDTH, {2, 5}},
    {"own width 1 is the user width", {6, 1, 2, 5}, CHK_PEN_WIDTH, {2, 5}},
    {"own width 2 is needed", {6, 2, 2, 5}, 0, {6, 2, 2, 5}},
    {"the colour at the end of a repeating pass counts", {8, 2, 5, 7, 255, 0, 0, 2, 5}, 0,
     {8, 2, 5, 7, 255, 0, 0, 2, 5}},
    {"before the Loop the pass does not repeat", {8, 2, 3, 5, 7, 255, 0, 0, 2, 4}, CHK_PEN_COLOR,
     {2, 3, 5, 7, 255, 0, 0, 2, 4}},
    {"a colour after the Loop is needed", {2, 3, 5, 7, 255, 0, 0, 2, 4}, 0, {2, 3, 5, 7, 255, 0, 0, 2, 4}},
    {"a colour overridden within its run, then the user colour", {7, 255, 0, 0, 8, 2, 5}, CHK_PEN_COLOR, {2, 5}},
    {"brushes without a polygon", {20, 255, 0, 0, 2, 5, 21, 2, 5}, CHK_BRUSH_COLOR, {2, 5, 2, 5}, 0, CHK_MERGE_NEIGHBOURS},
    {"a brush used by a polygon stays", {20, 255, 0, 0, 16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 1}, 0,
     {20, 255, 0, 0, 16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 1}},
    {"a width limit turns off the width sweep", {11, 2, 6, 1, 2, 5}, 0, {11, 2, 6, 1, 2, 5}},
    {"an overridden width limit", {11, 1, 11, 2, 2, 5}, CHK_PEN_WIDTH, {11, 2, 2, 5}},
    {"a user width is never a duplicate in its run", {9, 6, 3, 2, 5}, 0, {9, 6, 3, 2, 5}},
    {"a clean pass", {7, 255, 0, 0, 2, 4, 3, 2, 4, 0x22, 1}, 0, {7, 255, 0, 0, 2, 4, 3, 2, 4, 0x22, 1}},
};

} // namespace checkcases
