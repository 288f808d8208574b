#pragma once

#include <string>

// The text form of one line style of 255 passes that each draw 100 ticks at every unit, or 40
// with a change of colour before each: millions of elements along the plainest strip.
inline std::string DenseTicksText(bool colours)
{
    std::string pass = "  pass\n    loop\n";
    for (int i = 0; i < (colours ? 40 : 100); ++i) {
        if (colours)
            pass += "    pen-color #" + std::string(i % 2 ? "ff" : "00") + "0000\n";
        pass += "    tick top 1 bottom 1\n";
    }
    pass += "    skip 1\n";
    std::string text = "style 0\n";
    for (int i = 0; i < 255; ++i)
        text += pass;
    return text;
}
