/*
 * Each drawing override appends one Call to a public list in the order the overrides run, and Of
 * picks out the calls of one kind. Fields that a kind has no use for stay default, so the kind
 * tells which ones to read.
 */
#pragma once

#include <vector>

#include "platform/dc.h"

// A CDC that draws nothing and remembers every drawing call, for tests.
class CRecordingDC : public CDC {
public:
    enum class Kind { Line, Polygon, Polyline, FillRegion, FillRect };
    // The overrides fill this by position, so a field moved or inserted here needs the same change
    // in each push_back.
    struct Call {
        Kind kind;
        std::vector<POINT> points;   // Line: from, to
        Pen pen;
        Brush brush;
        CRegion region;              // FillRegion
        RECT rect;                   // FillRect
        COLORREF color = 0;          // FillRegion, FillRect
    };

    std::vector<Call> calls;
    // Returns copies in drawing order, which stay valid when later drawing makes the list
    // reallocate.
    std::vector<Call> Of(Kind kind) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

protected:
    void DoLine(POINT from, POINT to, const Pen& pen) override
    {
        calls.push_back({Kind::Line, {from, to}, pen, {}, {}, {}, 0});
    }
    void DoPolygon(const POINT* points, int count, const Pen& pen, const Brush& brush) override
    {
        // Copies the points, so the caller's array need not outlive the call.
        calls.push_back({Kind::Polygon, {points, points + count}, pen, brush, {}, {}, 0});
    }
    void DoPolyline(const POINT* points, int count, const Pen& pen) override
    {
        calls.push_back({Kind::Polyline, {points, points + count}, pen, {}, {}, {}, 0});
    }
    void DoFillRegion(const CRegion& region, COLORREF color) override
    {
        calls.push_back({Kind::FillRegion, {}, {}, {}, region, {}, color});
    }
    void DoFillRect(const RECT& rect, COLORREF color) override
    {
        calls.push_back({Kind::FillRect, {}, {}, {}, {}, rect, color});
    }
};
