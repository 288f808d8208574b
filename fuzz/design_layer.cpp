// Arbitrary bytes as a pass (also ones the reader would reject), decoded into a layer and then
// edited by the rest of the input: nothing may read or write outside the pass, and the ring must
// stay an image of the bytes.
#include <cstdlib>
#include <span>

#include "editordriver.h"
#include "layerinvariants.h"
#include "design/paintcontext.h"
#include "platform/recordingdc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how much of the rest is the pass; a pass may be longer than a file
    // can hold.
    const std::size_t passLength = std::min<std::size_t>(size - 1, data[0] * 2u);
    std::vector<std::uint8_t> bytes(data + 1, data + 1 + passLength);
    bytes.shrink_to_fit();
    std::span<const std::uint8_t> script(data + 1 + passLength, size - 1 - passLength);

    CHeadlessCanvas canvas;
    canvas.m_lineWidth = 1 + data[0] % 3;
    CLayer layer(bytes, canvas);
    if (!LayerInvariants::CheckRing(layer, false).empty())
        std::abort();

    std::size_t next = 0;
    CEditorDriver driver(layer, [&](int lo, int hi) {
        const int value = next < script.size() ? script[next] : 0;
        ++next;
        return lo + value % (hi - lo + 1);
    });
    while (next < script.size()) {
        driver.Step();
        if (!LayerInvariants::CheckRing(layer, false).empty() || driver.refusedBadly)
            std::abort();
    }
    // Every object answers its questions within the pass.
    CRecordingDC dc;
    LayerPaintContext context(dc, 0);
    layer.PaintObjects(context);
    int x = 0;
    for (const CDesignObject* o : layer.GetObjects()) {
        CRegion shape;
        o->GetShapeAt(shape, x, layer.GetTop());
        std::string text;
        o->Describe(text);
        (void)o->HitTest(o->GetBounds(x), POINT{x * 8 + 5, 40});
        x += o->GetLength();
    }
    return 0;
}
