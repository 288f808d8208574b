/*
 * Runs the structure check over the shared case table and some short passes written out here, once
 * to report and once to repair. The starting value of findings picks the mode: 0 reports,
 * CHK_APPLY repairs. A layer works on the byte vector it is built on, so a repair shows up in that
 * vector, while the bits still set in findings afterwards are what the repair had to leave.
 */
#include <gtest/gtest.h>

#include <map>

#include "check/checkcases.h"
#include "check/reportfindings.h"
#include "check/structurecheck.h"
#include "design/layer.h"
#include "layerinvariants.h"
#include "design/layercanvas.h"

namespace {

using checkcases::CheckCase;
using checkcases::kCheckCases;
using Bytes = std::vector<std::uint8_t>;

// The pass after apply mode, and the findings apply mode leaves (besides CHK_APPLY).
std::pair<Bytes, int> Apply(Bytes bytes)
{
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    int findings = CHK_APPLY;
    CheckStructure(layer, findings);
    // CHK_APPLY is still set after the check, so it is masked out here to let the result compare
    // with the plain finding bits in the table.
    return {bytes, findings & ~CHK_APPLY};
}

int LayerLength(Bytes bytes)
{
    CHeadlessCanvas canvas;
    return CLayer(bytes, canvas).GetLength();
}

} // namespace

TEST(StructureCheck, PassesBeforeAndAfter)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportFindings(c.before), c.findings);
        const auto [after, left] = Apply(c.before);
        EXPECT_EQ(after, c.after);
        // A negative second in the table means that a new check finds exactly what apply left.
        EXPECT_EQ(left, c.left);
        // What apply leaves is all a second check finds, and the line keeps its length.
        EXPECT_EQ(ReportFindings(after), c.second < 0 ? c.left : c.second);
        EXPECT_EQ(LayerLength(after), LayerLength(c.before));
    }
}

TEST(StructureCheck, ReportModeChangesNothing)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.before;
        CHeadlessCanvas canvas;
        CLayer layer(bytes, canvas);
        // Equal bytes alone would not show an object added to or taken from the layer, so the
        // object count is compared as well.
        const std::size_t objects = layer.GetObjects().size();
        int findings = 0;
        CheckStructure(layer, findings);
        EXPECT_EQ(bytes, c.before);
        EXPECT_EQ(layer.GetObjects().size(), objects);
    }
}

TEST(StructureCheck, ApplyKeepsTheLayerConsistentWithItsBytes)
{
    // The layer goes on being used after the repairs: its objects must stand where a fresh
    // decoding of the repaired bytes puts them.
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.before;
        CHeadlessCanvas canvas;
        CLayer layer(bytes, canvas);
        int findings = CHK_APPLY;
        CheckStructure(layer, findings);
        EXPECT_EQ(LayerInvariants::CheckAll(layer), "");
    }
}

TEST(StructureCheck, LoopAtStartLeavesNoEndMarker)
{
    Bytes bytes = {5, 2, 4};
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    // Without an end marker to begin with, the last expectation would hold even if the repair did
    // nothing.
    ASSERT_NE(layer.GetEndMarker(), nullptr);
    int findings = CHK_APPLY;
    CheckStructure(layer, findings);
    EXPECT_EQ(layer.GetEndMarker(), nullptr);
}

TEST(StructureCheck, ZeroSkipRulesAlone)
{
    struct Case {
        Bytes before;
        int findings;
        Bytes after;
    };
    // A Skip of 0 goes when it stands between Draws, but stays between a 16 and 17 group and the
    // Draw after it. The second case gets 3, 0 inserted there; the third already has it and
    // reports nothing.
    const Case cases[] = {
        // Only the zero Skips: the neighbouring Draws and the settings are left alone.
        {{9, 2, 3, 2, 4, 3, 0, 2, 1}, CHK_EMPTY_OBJECTS, {9, 2, 3, 2, 4, 2, 1}},
        {{16, 1, 2, 4, 17, 1, 2, 4, 2, 3, 2, 3}, CHK_MISSING_SEPARATOR, {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 3, 2, 3}},
        {{16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 3}, 0, {16, 1, 2, 4, 17, 1, 2, 4, 3, 0, 2, 3}},
        {{3, 0, 15}, CHK_EMPTY_OBJECTS, {15}},
    };
    for (const Case& c : cases) {
        Bytes report = c.before;
        CHeadlessCanvas canvas;
        CLayer reportLayer(report, canvas);
        int findings = 0;
        FixZeroSkips(reportLayer, findings);
        EXPECT_EQ(findings, c.findings);
        EXPECT_EQ(report, c.before);

        Bytes apply = c.before;
        CLayer applyLayer(apply, canvas);
        findings = CHK_APPLY;
        FixZeroSkips(applyLayer, findings);
        EXPECT_EQ(apply, c.after);
        // Apply clears the bit of what it has repaired, so just the mode bit is left.
        EXPECT_EQ(findings, CHK_APPLY);
    }
}
