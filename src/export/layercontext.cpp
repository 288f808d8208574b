/*
 * Turns lengths and colours into the text that layer properties hold, picks line ends by width,
 * and fixes the unit and scale for a layer builder's lengths.
 */
#include "export/layercontext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qgisexport {

std::string Number(double v)
{
    // Noise around zero, of either sign, becomes a plain 0 instead of an exponent form such as
    // 1e-07.
    if (std::fabs(v) < 5e-7)
        return "0";
    char buf[32];
    // Most lengths are whole pixels: written as integers, the same text, several times faster.
    if (std::fabs(v) < 1e6 && v == std::trunc(v)) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long>(v));
        return std::string(buf, end);
    }
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

double JustBefore(double v)
{
    const double digits = v >= 1 ? std::floor(std::log10(v)) + 1 : 1;
    // The step grows with v so that it survives six digits: 250 gives 249.999, 1234 gives 1233.99.
    return v - std::max(0.001, std::pow(10.0, digits - 6));
}

std::string ColorText(COLORREF c)
{
    char buf[20];
    char* at = buf;
    // Red is the lowest byte, so 0x0000FF gives 255,0,0,255, opaque.
    for (const unsigned shift : {0u, 8u, 16u}) {
        at = std::to_chars(at, buf + sizeof buf, (c >> shift) & 0xFF).ptr;
        *at++ = ',';
    }
    return std::string(buf, at) + "255";
}

std::string HexColor(COLORREF c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return buf;
}

const char* CapFor(int width)
{
    if (width <= 1)
        return "flat";
    return width <= 3 ? "square" : "round";
}

// Both arguments are kept by reference and must outlive this object. In millimetres 96 units make
// an inch.
CLayerContext::CLayerContext(const QgisExportOptions& options, PassLayers& out)
    : m_options(options), m_scale(options.units == QgisUnits::Pixel ? 1.0 : 25.4 / 96.0),
      m_unit(options.units == QgisUnits::Pixel ? "Pixel" : "MM"), m_out(out)
{
}

} // namespace qgisexport
