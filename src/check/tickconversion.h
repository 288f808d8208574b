#pragma once

#include <functional>

#include "penfile/linestyle.h"

class CPenDocument;

// Turns rows of Tick Marks one unit apart into filled polygons, working on the pass bytes alone.
//
// A pass is either converted completely or left exactly as it was: it stays untouched when no
// polygon is made, when it holds a byte that is no complete pass code, and when the converted
// pass would not fit kMaxPassBytes.

// True when at least one polygon was made.
bool ConvertPassTicks(CLinePass& pass);

// Converts pass passIndex of the line style; false for an index outside it.
bool ConvertTicks(CLineStyle& style, int passIndex);

// Converts every pass in order; true when any pass changed.
bool ConvertAllTicks(CLineStyle& style);

// Converts every line style of the file, each after beforeStyle (the editor closes its design
// window there). Answers true when anything changed; in place, like the check.
bool ConvertAllLineStyles(CPenDocument& doc, const std::function<void(CLineStyle&)>& beforeStyle = {});
