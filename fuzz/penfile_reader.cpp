// Arbitrary bytes as a pen file: loading must never read outside the data, and saving what was
// loaded must settle after a few rounds (damage left in a pass is cut further on each reload).
#include <cstdlib>
#include <span>

#include "penfile/pendocument.h"
#include "platform/archive.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    try {
        doc.Load(std::span(data, size));
    } catch (const CArchiveException&) {
        return 0;
    }
    for (const auto& style : doc.LineStyles())
        for (const auto& pass : *style)
            (void)pass->GetExtentAndFlags();
    if (doc.CheckLimits())
        return 0;
    std::vector<std::uint8_t> saved = doc.Store();
    if ((saved[4] | (saved[5] << 8)) != static_cast<int>(saved.size() & 0xFFFF))
        std::abort();
    for (int round = 0; round < 4; ++round) {
        CPenDocument again;
        again.Load(saved);   // what we wrote always has a readable header
        if (again.LineStyleCount() != doc.LineStyleCount())
            std::abort();
        std::vector<std::uint8_t> resaved = again.Store();
        if (resaved == saved)
            return 0;
        saved = std::move(resaved);
    }
    std::abort();
}
