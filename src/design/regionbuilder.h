#pragma once

#include <vector>

#include "platform/geometry.h"
#include "platform/region.h"

// A union of rectangles gathered first and turned into a region in one go: uniting rectangles
// one by one into a region costs an allocation each, and outlines are made of many cells.
class CRegionBuilder {
public:
    void Add(const RECT& rect)
    {
        if (!rect.IsEmpty())
            m_rects.push_back(rect);
    }
    void Clear() { m_rects.clear(); }
    bool IsEmpty() const { return m_rects.empty(); }
    CRegion ToRegion() const;
    // The union less the union of cut.
    CRegion ToRegionWithout(const CRegionBuilder& cut) const;
    void AddAll(const CRegionBuilder& other) { m_rects.insert(m_rects.end(), other.m_rects.begin(), other.m_rects.end()); }
    // The intersection of two unions of strips that each overlap in height wherever they meet
    // in x (the tall strips a polygon collects below its top edge and above its bottom edge).
    void IntersectionOf(const CRegionBuilder& a, const CRegionBuilder& b);

private:
    std::vector<RECT> m_rects;
};
