// The text form's writer (disasm): one line per code, from the shared table.
#include <algorithm>
#include <charconv>

#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "penfile/textform.h"
#include "penfile/textformtable.h"

using namespace TextForm;

namespace {

void AppendInt(std::string& out, int value)
{
    // The longest int, -2147483648, takes 11 characters, so the conversion always fits. to_chars
    // writes no terminating zero, which is why the text is appended by its end pointer.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendRawLine(std::string& out, std::span<const std::uint8_t> bytes)
{
    out += "    ";
    out += kRawMnemonic;
    for (const std::uint8_t b : bytes) {
        out += " 0x";
        AppendHexByte(out, b);
    }
    out += '\n';
}

// The code must be complete and its first byte must be an index into kForms. AppendPass checks
// both before calling, and nothing is checked again here.
void AppendCodeLine(std::string& out, std::span<const std::uint8_t> code)
{
    const Form& form = kForms[code[0]];
    out += "    ";
    out += form.mnemonic;
    std::size_t next = 1;
    int half = 0;
    for (int e = 0; e < form.count; ++e) {
        const Element& element = form.elements[static_cast<std::size_t>(e)];
        out += ' ';
        switch (element.kind) {
        case Kind::Keyword: out += element.word; break;
        // Both halves come from the one byte after the code, low half first: 0x53 prints 3, then
        // 5. That is why this case leaves next alone.
        case Kind::Nibble: AppendInt(out, half++ == 0 ? code[1] & 15 : code[1] >> 4); break;
        case Kind::Unsigned: AppendInt(out, code[next++]); break;
        // The cast brings the sign back: a stored 0xFB prints as -5, not 251.
        case Kind::Signed: AppendInt(out, static_cast<std::int8_t>(code[next++])); break;
        case Kind::Color:
            out += '#';
            for (int i = 0; i < 3; ++i)
                AppendHexByte(out, code[next++]);
            break;
        }
    }
    out += '\n';
}

void AppendPass(std::string& out, const CLinePass& pass)
{
    out += "  pass\n";
    const std::span<const std::uint8_t> bytes(pass.data(), pass.size());
    ForEachCode(bytes, [&](const PassCodeAt& at) {
        // A code at the end of a pass can claim more bytes than are left, so the slice is limited
        // to what the pass holds. Such a tail, like a byte that is no pass code, goes out as a raw
        // line and no byte is lost.
        const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(at.size), bytes.size() - at.pos);
        const auto code = bytes.subspan(at.pos, available);
        if (IsPassCode(at.code) && at.complete)
            AppendCodeLine(out, code);
        else
            AppendRawLine(out, code);
    });
}

void AppendStyle(std::string& out, const CLineStyle& style, int number)
{
    out += "style ";
    AppendInt(out, number);
    out += '\n';
    for (const auto& pass : style)
        AppendPass(out, *pass);
}

} // namespace

std::string PenFileToText(const CPenDocument& doc)
{
    std::string out;
    // Only a starting guess; the string grows if the styles need more.
    out.reserve(static_cast<std::size_t>(doc.LineStyleCount()) * 64);
    for (int i = 0; i < doc.LineStyleCount(); ++i)
        AppendStyle(out, *doc.LineStyleAt(i), i);
    return out;
}

std::string LineStyleToText(const CLineStyle& style, int number)
{
    std::string out;
    AppendStyle(out, style, number);
    return out;
}

// The result starts at the pass line and has no style line above it.
std::string LinePassToText(const CLinePass& pass)
{
    std::string out;
    AppendPass(out, pass);
    return out;
}
