// Arbitrary pass bytes drawn by the renderer, along the straight line and along a bent one:
// nothing may be read past the pass, every sweep must end, and the pen cache must leave the
// context with its stock objects and nothing alive.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/passcodes.h"
#include "penfile/renderer.h"
#include "platform/recordingdc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int length = 1 + data[0] * 4;   // up to a wide window
    const int userWidth = data[1] % 8;
    const std::size_t passBytes = std::min(size - 2, kMaxPassBytes);
    CLineStyle style;
    // Two passes share one cache; the exact-sized copy lets the sanitizer see any over-read.
    style.AddPass(CLinePass(data + 2, data + 2 + passBytes));
    style.AddPass(CLinePass(data + 2 + passBytes / 2, data + 2 + passBytes));
    // The one reading of every code: flags use only the six bits the table knows.
    for (const auto& pass : style)
        if ((pass->GetExtentAndFlags() & 0xC0) != 0)
            std::abort();
    CRecordingDC dc;
    style.Draw(&dc, 3, 3 + length, 40, RGB(data[1], 0, 0), userWidth);
    if (dc.GetCurrentPenHandle() != BLACK_PEN || dc.GetCurrentBrushHandle() != BLACK_BRUSH
        || dc.LiveObjectCount() != 0)
        std::abort();

    // The same passes along a bent line or a ring made of the first bytes, at a scale of 1 to 8.
    std::vector<PathPoint> points;
    for (std::size_t i = 0; i + 1 < std::min<std::size_t>(size, 12); i += 2)
        points.push_back({double(data[i] % 64), double(data[i + 1] % 64)});
    CRecordingDC bent;
    DrawLineStyleAlong(style, &bent, CPolylinePath(points, data[0] & 1), 1 + data[1] % 8, RGB(0, 0, data[1]),
                       userWidth);
    if (bent.GetCurrentPenHandle() != BLACK_PEN || bent.GetCurrentBrushHandle() != BLACK_BRUSH
        || bent.LiveObjectCount() != 0)
        std::abort();
    return 0;
}
