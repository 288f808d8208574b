#pragma once

#include <vector>

class CDesignObject;

// One object of a layer as a walk over the ring saw it; object is null once removed.
struct CLayerEntry {
    CDesignObject* object;
    int kind;
    bool empty;
};

// A Draw, Skip or tick whose length or size operand is 0.
bool IsEmptyObject(const CDesignObject& object, int kind);

// The objects of a layer in ring order, as the zero-length Skip rules read them.
std::vector<CLayerEntry> GatherLayerEntries(const CDesignObject& layer);

// The zero-length Skip rules: exactly one such Skip between the end of a polygon or polyline and
// a following Draw or Draw to End, no other. With apply they remove the surplus ones (their
// entries become null) and insert the missing separators; without, they only look.
struct ZeroSkipOutcome {
    bool surplus = false;            // only when looking: zero-length Skips would go
    bool missingSeparator = false;   // looking: one is missing; applying: it did not fit
};
ZeroSkipOutcome ApplyZeroSkipRules(std::vector<CLayerEntry>& entries, bool apply);
