#pragma once

#include <cstdint>
#include <vector>

#include "penfile/passcodes.h"
#include "platform/geometry.h"

class CArchive;
class CDC;
class CPenCache;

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

    // Draws the pass along the line from x0 to x1 at height y (the renderer).
    void Draw(CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth) const;
};
