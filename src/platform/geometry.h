/*
 * Plain integer colours, points and rectangles, with inline conversions to the Qt types and back.
 * Colours pass through the packing and unpacking helpers, so both directions share one byte order.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#include <QColor>
#include <QPoint>
#include <QRect>

// Windows-style colour and geometry values. RECT keeps exclusive right/bottom edges;
// convert to QRect only at the Qt boundary.

using COLORREF = std::uint32_t;

// A brush colour of "no fill" is stored as -1 in an int-sized colour.
inline constexpr COLORREF kNoColor = 0xFFFFFFFFu;

// Red sits in the lowest byte and the top byte stays zero, so no result equals kNoColor; RGB(255,
// 128, 0) gives 0x000080FF. The masks wrap rather than clamp: 256 becomes 0.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The top byte is ignored, so kNoColor would come out as opaque white; test for it first.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

// This QRect constructor takes inclusive corners: {0, 0, 10, 5} ends at (9, 4) and keeps width 10.
inline QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
inline RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QPoint ToQPoint(POINT p) { return QPoint(p.x, p.y); }
