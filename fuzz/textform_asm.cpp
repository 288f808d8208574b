// Arbitrary bytes as the text form: the assembler never reads outside the text, and whatever it
// accepts comes back from its canonical text as the same pen file, which reads to that text again.
#include <cstdlib>
#include <string>
#include <string_view>

#include "penfile/pendocument.h"
#include "penfile/textform.h"

namespace {

// Damaged content is fine here; its loading messages are not the point.
class CQuietDocument : public CPenDocument {
public:
    void ReportPenError(int, std::size_t, int) override {}
};

std::vector<std::uint8_t> Assemble(std::string_view text)
{
    TextFormParse parsed = ParseTextForm(text);
    if (!parsed.Ok())
        return {};
    CQuietDocument doc;
    for (auto& style : parsed.styles)
        doc.AddLineStyle(std::move(style));
    if (doc.CheckLimits())
        std::abort();   // the assembler promised to keep to the format
    return doc.Store();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ParseTextForm(text, TextFormScope::OneLineStyle);
    const TextFormParse first = ParseTextForm(text);
    if (!first.Ok())
        return 0;
    const std::vector<std::uint8_t> file = Assemble(text);
    CQuietDocument loaded;
    loaded.Load(file);
    const std::string canonical = PenFileToText(loaded);
    if (Assemble(canonical) != file)
        std::abort();
    CQuietDocument again;
    again.Load(Assemble(canonical));
    if (PenFileToText(again) != canonical)
        std::abort();
    return 0;
}
