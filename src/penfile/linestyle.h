#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "penfile/linepass.h"

class CArchive;
class CDC;

// One line style: its passes in drawing order. It owns them.
class CLineStyle : public std::vector<std::unique_ptr<CLinePass>> {
public:
    // A record counts its non-empty passes in one byte.
    static constexpr int kMaxPasses = 255;

    CLineStyle() = default;
    // Deep copy (clipboard, tests).
    std::unique_ptr<CLineStyle> Clone() const;

    // Appends the passes of a line-style record to this (empty) line style; throws
    // CArchiveException on damage, keeping what was read before the failure.
    void ReadRecord(CArchive& ar);
    // Writes the record; empty passes are left out. Limits are checked by the caller.
    void WriteRecord(CArchive& ar) const;
    // 3 + the sum of (n + 2) over the non-empty passes, in 16 bits like the stored field.
    std::uint16_t GetRecordSize() const;
    // The same size without the 16-bit cut, for limit checks.
    std::size_t RecordSizeUnbounded() const;
    int NonEmptyPassCount() const;

    // Takes the pass at from out and inserts it at to (counted after the removal).
    void MovePass(int from, int to);

    // Draws every pass in order with one shared pen cache (the renderer).
    void Draw(CDC* dc, int x0, int x1, int y, COLORREF userColor, int userWidth) const;

    CLinePass& AddPass(CLinePass pass = {});
};
