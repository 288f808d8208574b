/*
 * Turns the findings word of one pass into records, and records into report text. AddCheckFindings
 * appends a record for each set bit that its table lists. FillReport later writes those records
 * through the same helpers as CheckReportLine, then empties the list.
 */
#include "check/checkfindings.h"

#include <array>

#include "platform/strings.h"

namespace {

struct FindingMessage {
    int bit;
    int messageId;
};

// The order in which the findings of one pass are reported.
constexpr std::array<FindingMessage, 11> kFindingMessages = {{
    {CHK_PEN_WIDTH, Ids::IDS_CHECK_PEN_WIDTH},
    {CHK_PEN_COLOR, Ids::IDS_CHECK_PEN_COLOR},
    {CHK_BRUSH_COLOR, Ids::IDS_CHECK_BRUSH_COLOR},
    {CHK_EMPTY_OBJECTS, Ids::IDS_CHECK_EMPTY_OBJECTS},
    {CHK_MISSING_SEPARATOR, Ids::IDS_CHECK_MISSING_SEPARATOR},
    {CHK_NO_DRAWING, Ids::IDS_CHECK_NO_DRAWING},
    {CHK_EMPTY_LAYER, Ids::IDS_CHECK_EMPTY_LAYER},
    {CHK_UNITE_TICKS, Ids::IDS_CHECK_UNITE_TICKS},
    {CHK_MERGE_NEIGHBOURS, Ids::IDS_CHECK_MERGE_NEIGHBOURS},
    {CHK_MANY_END_MARKERS, Ids::IDS_CHECK_MANY_END_MARKERS},
    {CHK_LOOP_AT_START, Ids::IDS_CHECK_LOOP_AT_START},
}};

} // namespace

void AddCheckFindings(CCheckResults& results, int findings, int line, int pass)
{
    // Table order, not bit value, sets the report order: 0x0810 gives the missing separator first,
    // then no drawing. Bits without a row, such as CHK_APPLY, add no record.
    for (const FindingMessage& m : kFindingMessages) {
        if (findings & m.bit)
            results.push_back(CCheckFinding{line, pass, m.messageId});
    }
}

namespace {

std::string PassLabel(const CCheckFinding& finding)
{
    return FormatString(Ids::IDS_CHECK_LINE_PASS, std::to_string(finding.line), std::to_string(finding.pass));
}

void AppendReportLine(std::string& text, const std::string& label, const CCheckFinding& finding)
{
    text += label;
    text += '\t';
    text += LoadString(finding.messageId);
}

} // namespace

std::string CheckReportLine(const CCheckFinding& finding)
{
    std::string line;
    AppendReportLine(line, PassLabel(finding), finding);
    return line;
}

// The findings of one pass stand together and share its label.
void FillReport(std::string& text, CCheckResults& results)
{
    std::string label;
    // Points into results, so the vector must not change until the loop ends.
    const CCheckFinding* labelled = nullptr;
    for (const CCheckFinding& finding : results) {
        // Only adjacent records share a label: line/pass pairs 3/0, 3/0, 3/1 format it twice, not
        // three times.
        if (labelled == nullptr || labelled->line != finding.line || labelled->pass != finding.pass) {
            label = PassLabel(finding);
            labelled = &finding;
        }
        AppendReportLine(text, label, finding);
        text += "\r\n";
    }
    results.clear();
}
