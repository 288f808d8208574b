// Arbitrary bytes as a "Mapinfo Line" block: a line style that reads copies back to itself,
// without its empty passes.
#include <cstdlib>
#include <span>

#include "penfile/clipboardforms.h"
#include "platform/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<CLineStyle> style;
    try {
        style = LineStyleFromBytes(std::span(data, size));
    } catch (const CArchiveException& e) {
        (void)ArchiveExceptionText(e);
        return 0;
    }
    const std::vector<std::uint8_t> copied = LineStyleToBytes(*style);
    const std::unique_ptr<CLineStyle> pasted = LineStyleFromBytes(copied);   // must not throw
    std::size_t p = 0;
    for (const auto& pass : *style) {
        if (pass->empty())
            continue;
        if (p >= pasted->size() || *(*pasted)[p] != *pass)
            std::abort();
        ++p;
    }
    if (p != pasted->size())
        std::abort();
    return 0;
}
