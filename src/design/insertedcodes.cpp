/*
 * Finds the start bytes of a code by a linear search of one constant table, and sums from the same
 * entries how many bytes an insert adds.
 */
#include "design/insertedcodes.h"

#include <algorithm>

#include "penfile/passcodes.h"

namespace {

using namespace PassCode;

// Bytes not listed are zero, and size tells how many of the four belong to the code. The zero
// offsets of the two point entries are placeholders, marked by copiesOffsets.
constexpr InsertedCode kInsertedCodes[] = {
    {DrawToEnd, 1, {DrawToEnd}, false, 0},
    {Draw, 2, {Draw, 1}, false, 0},
    {TickMark, 2, {TickMark, 0x22}, false, 0},
    {Loop, 1, {Loop}, false, 0},
    {PenWidthUser, 1, {PenWidthUser}, false, 0},
    {AngleTickLeft, 2, {AngleTickLeft, 0x22}, false, 0},
    {AngleTickRight, 2, {AngleTickRight, 0x22}, false, 0},
    {SkipToEnd, 1, {SkipToEnd}, false, 0},
    {PolygonBegin, 4, {PolygonBegin, 0, 2, 4}, false, PolygonTick},
    {PolygonTick, 4, {PolygonTick, 1}, true, 0},
    {PolylineBegin, 3, {PolylineBegin, 0, 0}, false, PolylinePoint},
    {PolylinePoint, 3, {PolylinePoint, 1}, true, 0},
};

} // namespace

const InsertedCode* FindInsertedCode(int code)
{
    const auto* it = std::find_if(std::begin(kInsertedCodes), std::end(kInsertedCodes),
                                  [code](const InsertedCode& entry) { return entry.code == code; });
    return it != std::end(kInsertedCodes) ? it : nullptr;
}

int InsertedByteCount(int code)
{
    const InsertedCode* entry = FindInsertedCode(code);
    if (!entry)
        return 0;
    // One step is enough, as a point names no further point: PolygonBegin gives 4 + 4 = 8,
    // PolylineBegin 3 + 3 = 6.
    const InsertedCode* point = entry->firstPoint ? FindInsertedCode(entry->firstPoint) : nullptr;
    return entry->size + (point ? point->size : 0);
}
