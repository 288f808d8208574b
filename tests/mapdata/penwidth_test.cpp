// A pen's width in pixels as the package stores it: every unit an OGR style string may carry,
// fractions kept, where the drawing rounds to whole pixels.

#include <gtest/gtest.h>

#include "mapdata/gpkgwriter.h"

namespace {

TEST(PenWidthPixels, EveryUnitAt96Dpi)
{
    struct Case {
        const char* style;
        std::optional<double> pixels;
    };
    const Case cases[] = {
        {"PEN(w:2px,c:#ff0000,id:\"mapinfo-pen-73,ogr-pen-0\",cap:r,j:r)", 2},
        {"PEN(w:1pt,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\")", 96.0 / 72.0},
        {"PEN(w:0pt,c:#000000,id:\"mapinfo-pen-2\")", 0},   // half a point, as GDAL writes it
        {"PEN(w:99pt)", 132},
        {"PEN(w:0.5mm)", 0.5 * 96.0 / 25.4},
        {"PEN(w:0.1cm)", 0.1 * 96.0 / 2.54},
        {"PEN(w:0.25in)", 24},
        {"PEN(w:3g)", 3},                                    // ground units have no screen size
        {"PEN(w:900px)", 255},                               // cut as the drawing cuts it
        {"PEN(w:-2px)", 0},
        {"PEN(id:\"mapinfo-pen-5\",w:3px)", 3},
        {"BRUSH(fc:#ffff00);PEN(c:#000000,w:4px)", 4},
        {"PEN(c:#000000)", std::nullopt},
        {"BRUSH(fc:#ffff00)", std::nullopt},
        {"PEN(w:wide)", std::nullopt},
        {"PEN(w:", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = PenWidthPixelsOf(c.style);
        ASSERT_EQ(got.has_value(), c.pixels.has_value()) << c.style;
        if (got) {
            EXPECT_NEAR(*got, *c.pixels, 1e-9) << c.style;
        }
    }
}

} // namespace
