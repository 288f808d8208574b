#pragma once

#include <vector>

#include <QRegion>

#include "platform/region.h"

// A layer region as Qt's, to hold it against what QRegion itself makes of the same input.
inline QRegion ToQRegion(const CRegion& region)
{
    std::vector<QRect> rects;
    for (const RECT& r : region.Rects())
        rects.push_back(ToQRect(r));
    QRegion result;
    result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}
