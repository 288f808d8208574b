#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cpl_error.h>

// What the readers and the writer of map data share about GDAL (this library's own).

void RegisterGdal();

// Collects what GDAL reports at CE_Failure and above while it lives, instead of letting GDAL
// print it.
class CGdalErrors {
public:
    CGdalErrors();
    ~CGdalErrors();
    CGdalErrors(const CGdalErrors&) = delete;
    CGdalErrors& operator=(const CGdalErrors&) = delete;

    bool Any() const { return !m_messages.empty(); }
    // The failures since the last Take, each once, in the order they came.
    std::vector<std::string> Take();
    std::string TakeJoined();

private:
    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message);
    std::vector<std::string> m_messages;
};

// The raw value of parameter name in one tool's text ("PEN(w:2px,c:#ff0000,...)"), quotes kept.
std::optional<std::string_view> StyleToolParameter(std::string_view tool, std::string_view name);

// A width of a style string with its unit ("2px", "1pt", "0.5mm") in pixels at 96 dpi, not
// rounded; none when it is no number.
std::optional<double> StyleWidthPixels(std::string_view text);
