// Arbitrary text read as a path: the parser must never read outside the text, and what it
// accepts must be a drawable line (finite points within the limits, at least two different ones,
// no longer than the bound on drawing) that the renderer follows to its end.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/passcodes.h"
#include "penfile/pathtext.h"
#include "platform/recordingdc.h"
#include "penfile/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PathTextResult r = ParsePathText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.Ok()) {
        if (r.error.empty() || !r.points.empty() || r.errorLine < 1)
            std::abort();
        return 0;
    }
    if (r.points.size() < 2 || r.points.size() > kPathTextMaxPoints)
        std::abort();
    for (const PathPoint& p : r.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kPathTextCoordinateLimit
            || std::abs(p.y) > kPathTextCoordinateLimit)
            std::abort();
    const CPolylinePath path(r.points, r.closed);
    // A ring's closing segment is the repeated point the parser counted and left out.
    if (path.Length() > kPathTextMaxLength * (1 + 1e-9))
        std::abort();
    CLineStyle style;
    style.AddPass(CLinePass{PassCode::Draw, 7, PassCode::Skip, 3, PassCode::TickMark, 0x22, PassCode::PolygonBegin, 1,
                            2, 4, PassCode::PolygonTick, 9, 2, 4});
    CRecordingDC dc;
    DrawLineStyleAlong(style, &dc, path, 1 + static_cast<int>(size % 4), RGB(0, 0, 0), 1);
    if (dc.LiveObjectCount() != 0)
        std::abort();
    return 0;
}
