#pragma once

#include <cstdint>
#include <vector>

#include "check/structurecheck.h"
#include "design/layer.h"
#include "design/layercanvas.h"

// The findings of a report-mode check of the pass, on a layer of its own.
inline int ReportFindings(std::vector<std::uint8_t> bytes)
{
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    int findings = 0;
    CheckStructure(layer, findings);
    return findings;
}
