// Arbitrary pass bytes drawn by the renderer: nothing may be read past the pass, every sweep must
// end, and the pen cache must leave the context with its stock objects and nothing alive.
#include <cstdlib>

#include "penfile/linestyle.h"
#include "penfile/passcodes.h"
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
    CRecordingDC dc;
    style.Draw(&dc, 3, 3 + length, 40, RGB(data[1], 0, 0), userWidth);
    if (dc.GetCurrentPenHandle() != BLACK_PEN || dc.GetCurrentBrushHandle() != BLACK_BRUSH
        || dc.LiveObjectCount() != 0)
        std::abort();
    return 0;
}
