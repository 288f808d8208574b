// Arbitrary bytes as the text form: the assembler never reads outside the text, keeps its
// messages short and a pasted line style within what the editor holds; what it accepts reads
// back from its canonical text to the same passes; and the file it writes, loaded (damage and
// all), comes back from its text as the same file again.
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

void Adopt(CPenDocument& doc, TextFormParse& parsed)
{
    CGestureScope adopt(doc, "Adopt");
    for (auto& style : parsed.styles)
        doc.AddLineStyle(std::move(style));
}

// Parses text that must be accepted.
void AssembleOrDie(std::string_view text, CPenDocument& doc)
{
    TextFormParse parsed = ParseTextForm(text);
    if (!parsed.Ok())
        std::abort();
    Adopt(doc, parsed);
}

bool SamePasses(const CPenDocument& a, const CPenDocument& b)
{
    if (a.LineStyleCount() != b.LineStyleCount())
        return false;
    for (int i = 0; i < a.LineStyleCount(); ++i) {
        const CLineStyle& x = *a.LineStyleAt(i);
        const CLineStyle& y = *b.LineStyleAt(i);
        if (x.size() != y.size())
            return false;
        for (std::size_t p = 0; p < x.size(); ++p)
            if (*x[p] != *y[p])
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TextFormParse pasted = ParseTextForm(text, TextFormScope::OneLineStyle);
    if (pasted.Ok() && (pasted.styles.size() != 1 || pasted.styles.front()->size() > CLineStyle::kMaxPasses))
        std::abort();
    TextFormParse parsed = ParseTextForm(text);
    for (const TextFormParse* p : {&pasted, static_cast<const TextFormParse*>(&parsed)})
        for (const TextFormError& e : p->errors)
            if (e.message.size() > 200)
                std::abort();
    if (!parsed.Ok())
        return 0;
    CQuietDocument assembled;
    Adopt(assembled, parsed);
    if (assembled.CheckLimits())
        std::abort();   // the assembler keeps to what a pen file holds

    // The canonical text reads to the same passes and is its own canonical text.
    const std::string canonical = PenFileToText(assembled);
    CQuietDocument again;
    AssembleOrDie(canonical, again);
    if (!SamePasses(assembled, again) || PenFileToText(again) != canonical)
        std::abort();

    // The written file, loaded as the editor would: asm of its text is what save writes.
    const std::vector<std::uint8_t> file = assembled.Store();
    CQuietDocument loaded;
    loaded.Load(file);
    CQuietDocument reassembled;
    AssembleOrDie(PenFileToText(loaded), reassembled);
    if (reassembled.Store() != loaded.Store())
        std::abort();
    return 0;
}
