#pragma once

#include "penfile/linestyle.h"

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
