#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "penfile/linestyle.h"

class CPenDocument;

// The text form of line styles, for reviews, diffs and mail: one "style N" block per line style,
// one "pass" block per pass, one line per code with its operands in line units. Bytes that are
// no pass code, or an incomplete last code, are written as "byte 0x..", so every pass a loaded
// file can hold has a text and comes back byte for byte.

// Far more than the text of the largest pen file (about 1.5 MB); longer text is refused unread.
inline constexpr std::size_t kMaxTextFormBytes = 8 << 20;

using LineStyleTable = std::vector<std::unique_ptr<CLineStyle>>;

// The canonical text of a whole file (line styles numbered from 0) or of one line style.
std::string PenFileToText(const CPenDocument& doc);
std::string LineStyleToText(const CLineStyle& style, int number);
// One pass's block, as it stands inside its line style's.
std::string LinePassToText(const CLinePass& pass);

struct TextFormError {
    int line = 0;     // from 1
    int column = 0;   // from 1, tabs stopping every 8 columns
    std::string message;
};

struct TextFormParse {
    LineStyleTable styles;
    std::vector<TextFormError> errors;   // empty when the text was accepted
    bool Ok() const { return errors.empty(); }
};

enum class TextFormScope {
    File,           // line styles numbered 0, 1, 2, ... in order; the pen file's limits apply
    OneLineStyle,   // exactly one line style, whatever its number (the clipboard)
};

// Reads the text form. On any error the styles are of no use; the errors name their places.
TextFormParse ParseTextForm(std::string_view text, TextFormScope scope = TextFormScope::File);

// "NAME:LINE:COLUMN: message", the form editors and compilers use.
std::string FormatTextFormError(std::string_view name, const TextFormError& error);
