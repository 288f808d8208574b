#pragma once

#include <string>
#include <vector>

// Bits of the findings word of the structure check. The caller sets CHK_APPLY to ask for repairs;
// the check sets one bit per kind of finding.
inline constexpr int CHK_PEN_WIDTH = 0x0001;
inline constexpr int CHK_PEN_COLOR = 0x0002;
inline constexpr int CHK_BRUSH_COLOR = 0x0004;
inline constexpr int CHK_EMPTY_OBJECTS = 0x0008;
inline constexpr int CHK_NO_DRAWING = 0x0010;
inline constexpr int CHK_EMPTY_LAYER = 0x0020;
inline constexpr int CHK_UNITE_TICKS = 0x0040;
inline constexpr int CHK_MERGE_NEIGHBOURS = 0x0080;
inline constexpr int CHK_MANY_END_MARKERS = 0x0200;
inline constexpr int CHK_LOOP_AT_START = 0x0400;
inline constexpr int CHK_MISSING_SEPARATOR = 0x0800;
inline constexpr int CHK_APPLY = 0x1000;

// Findings that mean the whole pass has to go; the check itself cannot repair them.
inline constexpr int CHK_PASS_MUST_GO = CHK_NO_DRAWING | CHK_EMPTY_LAYER;
// Findings apply mode repairs in the pass itself.
inline constexpr int CHK_REPAIRABLE = CHK_PEN_WIDTH | CHK_PEN_COLOR | CHK_BRUSH_COLOR | CHK_EMPTY_OBJECTS
    | CHK_UNITE_TICKS | CHK_MERGE_NEIGHBOURS | CHK_LOOP_AT_START | CHK_MISSING_SEPARATOR;

// One finding of one pass.
struct CCheckFinding {
    int line = 0;        // index of the line style in the file
    int pass = 0;        // index of the pass in the line style (the layer on the canvas)
    int messageId = 0;   // string id of the finding's message
};

using CCheckResults = std::vector<CCheckFinding>;

// Appends one record per finding bit of findings, in the order of the report.
void AddCheckFindings(CCheckResults& results, int findings, int line, int pass);

// "Line 3, pass 0:" TAB message, without the line end.
std::string CheckReportLine(const CCheckFinding& finding);

// Appends the report lines (each ending in CR LF) of every record to text, then empties results.
void FillReport(std::string& text, CCheckResults& results);
