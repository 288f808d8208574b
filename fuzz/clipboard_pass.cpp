// Arbitrary bytes as a "Mapinfo Line Pass" block: a pass that reads copies back to itself.
#include <cstdlib>
#include <span>

#include "penfile/clipboardforms.h"
#include "platform/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<CLinePass> pass;
    try {
        pass = LinePassFromBytes(std::span(data, size));
    } catch (const CArchiveException& e) {
        (void)ArchiveExceptionText(e);
        return 0;
    }
    (void)pass->GetExtentAndFlags();
    if (*LinePassFromBytes(LinePassToBytes(*pass)) != *pass)   // must not throw
        std::abort();
    return 0;
}
