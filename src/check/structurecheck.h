#pragma once

#include "check/checkfindings.h"

class CLayer;

// The structure check of one pass, through the layer decoded from it. With CHK_APPLY in findings
// it repairs what it can in the pass bytes (the layer stays consistent with them) and still sets
// the bits of what it cannot repair; without it, it only sets the bits and changes nothing.
// No repair changes the layer's length or the x of an object that stays.
//
// These are free functions rather than CLayer members so the design model knows nothing of the
// check.
void CheckStructure(CLayer& layer, int& findings);

// Only the zero-length Skip rules: exactly one such Skip between the end of a polygon or polyline
// and a following Draw or Draw to End, no other. The editor runs it after inserts and deletes.
void FixZeroSkips(CLayer& layer, int& findings);
