#pragma once

class QCursor;

// The cursor table the pen list and the design canvas share.
namespace CursorEntry {
inline constexpr int kArrow = 0;
inline constexpr int kSizeVertical = 1;     // also 2
inline constexpr int kSizeHorizontal = 3;   // also 4
inline constexpr int kSizeAll = 5;
inline constexpr int kDrag = 6;
inline constexpr int kCount = 7;
} // namespace CursorEntry

const QCursor& TableCursor(int entry);
