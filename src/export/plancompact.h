#pragma once

#include "export/passplan.h"

// Makes a plan as small as the picture allows, so that a style file grows with what a pass draws
// differently and not with how often it draws it: a mark or piece drawn again later in the same
// place is kept only the last time (the later one paints over every pixel of the earlier one),
// and a repetition whose round is itself several equal rounds repeats one of them.
void CompactPlan(PassPlan& plan);
