#include "design/regionbuilder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

namespace {

// Outlines are made of whole grid cells of 8 pixels; a union of such rectangles within a
// modest box is painted into a bitmap of cells, one row of bits per row of cells, and read
// back row by row.
constexpr int kCellPixels = 8;
constexpr int kGridWords = 8;
constexpr int kGridColumns = kGridWords * 64;
constexpr int kGridRows = 128;

class CCellGrid {
public:
    // Fills out with the banded rectangles of the union less the cells of cut, as ToRegion's
    // bands would be; false (nothing done) when the rectangles are not all on one grid of cells
    // or do not fit.
    bool Union(const std::vector<RECT>& rects, const std::vector<RECT>& cut, std::vector<RECT>& out)
    {
        if (!Measure(rects, cut))
            return false;
        for (int r = 0; r < m_rows; ++r)
            std::fill_n(m_bits[r], m_words, std::uint64_t{0});
        for (const RECT& rect : rects)
            Paint(rect, true);
        for (const RECT& rect : cut)
            Paint(rect, false);
        ReadBands(out);
        return true;
    }

private:
    // The box is that of rects; cut may reach beyond it, and only its part inside counts.
    bool Measure(const std::vector<RECT>& rects, const std::vector<RECT>& cut)
    {
        const RECT& first = rects.front();
        int left = first.left, top = first.top, right = first.right, bottom = first.bottom;
        // Any bit below the cell size that differs from the first rectangle's is off the grid.
        int offGridX = 0, offGridY = 0;
        for (const RECT& r : rects) {
            offGridX |= (r.left - first.left) | (r.right - first.left);
            offGridY |= (r.top - first.top) | (r.bottom - first.top);
            left = std::min(left, r.left);
            top = std::min(top, r.top);
            right = std::max(right, r.right);
            bottom = std::max(bottom, r.bottom);
        }
        for (const RECT& r : cut) {
            offGridX |= (r.left - first.left) | (r.right - first.left);
            offGridY |= (r.top - first.top) | (r.bottom - first.top);
        }
        if (((offGridX | offGridY) & (kCellPixels - 1)) != 0)
            return false;
        const long long columns = (static_cast<long long>(right) - left) / kCellPixels;
        const long long rows = (static_cast<long long>(bottom) - top) / kCellPixels;
        if (columns > kGridColumns || rows > kGridRows)
            return false;
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
        m_rows = static_cast<int>(rows);
        m_words = static_cast<int>((columns + 63) / 64);
        return true;
    }

    // Cell indices from pixels at or right of and below the box's corner.
    static int CellsFrom(int origin, int pixel) { return static_cast<int>(static_cast<unsigned>(pixel - origin) / kCellPixels); }

    void Paint(const RECT& whole, bool set)
    {
        const RECT rect{std::max(whole.left, m_left), std::max(whole.top, m_top), std::min(whole.right, m_right),
                        std::min(whole.bottom, m_bottom)};
        if (rect.IsEmpty())
            return;
        const int c0 = CellsFrom(m_left, rect.left);
        const int c1 = CellsFrom(m_left, rect.right);
        const int r0 = CellsFrom(m_top, rect.top);
        const int r1 = CellsFrom(m_top, rect.bottom);
        for (int w = c0 / 64; w <= (c1 - 1) / 64; ++w) {
            const int from = std::max(c0 - w * 64, 0);
            const int to = std::min(c1 - w * 64, 64);
            const std::uint64_t mask = (~std::uint64_t{0} >> (64 - (to - from))) << from;
            for (int r = r0; r < r1; ++r) {
                if (set)
                    m_bits[r][w] |= mask;
                else
                    m_bits[r][w] &= ~mask;
            }
        }
    }

    // Equal neighbouring rows join into one band; an empty row ends the band above it.
    void ReadBands(std::vector<RECT>& out)
    {
        std::size_t bandStart = 0;
        bool open = false;
        for (int r = 0; r < m_rows; ++r) {
            const std::uint64_t* row = m_bits[r];
            const int y = m_top + r * kCellPixels;
            if (open && std::equal(row, row + m_words, m_bits[r - 1])) {
                for (std::size_t k = bandStart; k < out.size(); ++k)
                    out[k].bottom = y + kCellPixels;
                continue;
            }
            bandStart = out.size();
            int runStart = -1;
            for (int w = 0; w < m_words; ++w) {
                std::uint64_t bits = row[w];
                int at = 0;
                while (at < 64) {
                    if (runStart < 0) {
                        if (bits == 0)
                            break;
                        at = std::countr_zero(bits);
                        runStart = w * 64 + at;
                    }
                    const std::uint64_t rest = ~bits >> at;
                    const int ones = rest == 0 ? 64 - at : std::countr_zero(rest);
                    at += ones;
                    if (at < 64) {
                        AddRun(out, runStart, w * 64 + at, y);
                        runStart = -1;
                        bits &= ~((std::uint64_t{1} << at) - 1);
                    }
                }
            }
            if (runStart >= 0)
                AddRun(out, runStart, m_words * 64, y);
            open = out.size() > bandStart;
        }
    }

    void AddRun(std::vector<RECT>& out, int from, int to, int y) const
    {
        out.push_back(RECT{m_left + from * kCellPixels, y, m_left + to * kCellPixels, y + kCellPixels});
    }

    std::uint64_t m_bits[kGridRows][kGridWords];
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0, m_rows = 0, m_words = 0;
};

std::optional<CRegion> OnCellGrid(const std::vector<RECT>& rects, const std::vector<RECT>& cut)
{
    std::vector<RECT> out;
    static CCellGrid grid;
    if (!grid.Union(rects, cut, out))
        return std::nullopt;
    return CRegion::FromBands(std::move(out));
}

} // namespace

CRegion CRegionBuilder::ToRegionWithout(const CRegionBuilder& cut) const
{
    if (m_rects.empty())
        return CRegion();
    if (cut.m_rects.empty())
        return ToRegion();
    if (std::optional<CRegion> region = OnCellGrid(m_rects, cut.m_rects))
        return *region;
    return ToRegion().Subtracted(cut.ToRegion());
}

// Outlines on the design grid go through the bitmap of cells; others through the general union.
CRegion CRegionBuilder::ToRegion() const
{
    if (m_rects.empty())
        return CRegion();
    if (m_rects.size() == 1)
        return CRegion(m_rects.front());

    static const std::vector<RECT> nothing;
    if (std::optional<CRegion> region = OnCellGrid(m_rects, nothing))
        return *region;

    return CRegion::UnionOf(m_rects);
}

// Both sides are unions of tall strips whose extents overlap (strips reach far beyond any
// outline), so at every x each side covers one interval: from the highest top to the lowest
// bottom of its strips there. The intersection is then one interval per stretch of x between
// strip edges.
void CRegionBuilder::IntersectionOf(const CRegionBuilder& a, const CRegionBuilder& b)
{
    m_rects.clear();
    static std::vector<int> xs;
    xs.clear();
    for (const CRegionBuilder* side : {&a, &b})
        for (const RECT& r : side->m_rects) {
            xs.push_back(r.left);
            xs.push_back(r.right);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    const auto cover = [](const CRegionBuilder& side, int x0, int x1, int& top, int& bottom) {
        bool any = false;
        for (const RECT& r : side.m_rects)
            if (r.left <= x0 && r.right >= x1) {
                top = any ? std::min(top, r.top) : r.top;
                bottom = any ? std::max(bottom, r.bottom) : r.bottom;
                any = true;
            }
        return any;
    };
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        int aTop = 0, aBottom = 0, bTop = 0, bBottom = 0;
        if (!cover(a, xs[i], xs[i + 1], aTop, aBottom) || !cover(b, xs[i], xs[i + 1], bTop, bBottom))
            continue;
        const RECT r{xs[i], std::max(aTop, bTop), xs[i + 1], std::min(aBottom, bBottom)};
        if (!m_rects.empty() && m_rects.back().right == r.left && m_rects.back().top == r.top
            && m_rects.back().bottom == r.bottom)
            m_rects.back().right = r.right;
        else
            Add(r);
    }
}
