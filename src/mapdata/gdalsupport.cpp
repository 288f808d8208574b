/*
 * Collects GDAL's failure messages per object and reads single values out of OGR style text. A
 * CGdalErrors installs itself as GDAL's handler when built and removes it when destroyed, so
 * instances must nest like scopes; Take and TakeJoined empty what was gathered so far. The two
 * style functions form a chain: StyleToolParameter cuts out a raw value and StyleWidthPixels turns
 * it into pixels.
 */
#include "mapdata/gdalsupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include <gdal_priv.h>

void RegisterGdal()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

CGdalErrors::CGdalErrors() { CPLPushErrorHandlerEx(&CGdalErrors::Handle, this); }
CGdalErrors::~CGdalErrors() { CPLPopErrorHandler(); }

std::vector<std::string> CGdalErrors::Take()
{
    std::vector<std::string> out;
    out.swap(m_messages);
    return out;
}

std::string CGdalErrors::TakeJoined()
{
    std::string text;
    for (const std::string& m : Take())
        text += (text.empty() ? "" : "; ") + m;
    return text;
}

void CPL_STDCALL CGdalErrors::Handle(CPLErr level, CPLErrorNum, const char* message)
{
    auto* self = static_cast<CGdalErrors*>(CPLGetErrorHandlerUserData());
    if (!self || level < CE_Failure || !message || !*message)
        return;
    const std::string text(message);
    if (std::find(self->m_messages.begin(), self->m_messages.end(), text) == self->m_messages.end())
        self->m_messages.push_back(text);
}

// The name must be followed directly by a colon: "w" in "PEN(w:2px,c:#ff0000)" gives "2px". The
// result points into tool, so it lasts no longer than that text.
std::optional<std::string_view> StyleToolParameter(std::string_view tool, std::string_view name)
{
    const std::size_t open = tool.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::size_t i = open + 1;
    while (i < tool.size()) {
        // One parameter: up to a comma or the closing parenthesis outside quotes.
        std::size_t end = i;
        bool quoted = false;
        // A quoted comma or parenthesis belongs to the value, so id:"mapinfo-pen-2,ogr-pen-0"
        // stays one parameter.
        while (end < tool.size() && (quoted || (tool[end] != ',' && tool[end] != ')'))) {
            if (tool[end] == '"')
                quoted = !quoted;
            ++end;
        }
        std::string_view param = tool.substr(i, end - i);
        while (!param.empty() && param.front() == ' ')
            param.remove_prefix(1);
        if (param.size() > name.size() && param.substr(0, name.size()) == name && param[name.size()] == ':')
            return param.substr(name.size() + 1);
        if (end >= tool.size() || tool[end] == ')')
            break;
        i = end + 1;
    }
    return std::nullopt;
}

std::optional<double> StyleWidthPixels(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    const std::string_view unit = text.substr(static_cast<std::size_t>(ptr - text.data()));
    // The unit is whatever follows the number: "1pt" gives 96 / 72 = 1.33 pixels and "0.5mm" gives
    // 48 / 25.4 = 1.89.
    if (unit == "pt")
        return value * 96.0 / 72.0;
    if (unit == "mm")
        return value * 96.0 / 25.4;
    if (unit == "cm")
        return value * 96.0 / 2.54;
    if (unit == "in")
        return value * 96.0;
    return value;   // px, and ground units, which have no size on screen
}
