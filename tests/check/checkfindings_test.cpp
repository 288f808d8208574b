/*
 * Checks how a set of finding bits becomes a list of records and how that list becomes report
 * text. AddCheckFindings adds records for one line and pass, and FillReport writes them out and
 * empties the list.
 */
#include <gtest/gtest.h>

#include "check/checkfindings.h"
#include "platform/strings.h"

namespace {

std::vector<int> MessageIds(const CCheckResults& results)
{
    std::vector<int> ids;
    for (const CCheckFinding& f : results)
        ids.push_back(f.messageId);
    return ids;
}

} // namespace

// The order of the ids is fixed and does not follow the order of the bits: a Loop first joined
// with a pen width finding gives 32804 before 32803.
TEST(CheckFindings, RecordsFollowTheReportOrder)
{
    struct Case {
        int findings;
        std::vector<int> ids;
    };
    // CHK_APPLY and 0x0100 have no message of their own. That is why 0x0FFF, with twelve bits set,
    // expects eleven ids.
    const Case cases[] = {
        {0, {}},
        {CHK_APPLY, {}},
        {0x0100, {}},
        {CHK_MISSING_SEPARATOR | CHK_EMPTY_OBJECTS, {32813, 32814}},
        {CHK_MANY_END_MARKERS | CHK_MERGE_NEIGHBOURS, {32800, 32802}},
        {CHK_LOOP_AT_START | CHK_PEN_WIDTH | CHK_APPLY, {32804, 32803}},
        {0x0FFF, {32804, 32805, 32806, 32813, 32814, 32801, 32807, 32798, 32800, 32802, 32803}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.findings);
        CCheckResults results;
        AddCheckFindings(results, c.findings, 7, 2);
        EXPECT_EQ(MessageIds(results), c.ids);
        for (const CCheckFinding& f : results) {
            EXPECT_EQ(f.line, 7);
            EXPECT_EQ(f.pass, 2);
            // LoadString returns an empty text for an unknown id, so this catches a message
            // without an entry in the string table.
            EXPECT_FALSE(LoadString(f.messageId).empty());
        }
    }
}

TEST(CheckFindings, ReportLinesAreAppendedAndTheListEmptied)
{
    CCheckResults results;
    AddCheckFindings(results, CHK_EMPTY_OBJECTS, 3, 0);
    AddCheckFindings(results, CHK_MERGE_NEIGHBOURS, 12, 10);
    // Text put in beforehand shows that the report is appended and does not replace it.
    std::string text = "kept:";
    FillReport(text, results);
    EXPECT_EQ(text,
              "kept:Line 3, pass 0:\tOne or more empty objects (can be removed)\r\n"
              "Line 12, pass 10:\tOne or more groups of neighboring Draw objects (can be merged)\r\n");
    EXPECT_TRUE(results.empty());
}

// Compares letter by letter, misspellings included, so correcting a text in the table fails here.
TEST(CheckFindings, MessagesKeepTheirOwnWording)
{
    EXPECT_EQ(LoadString(32798), "One or more groups of sequental Tick objects (can be united)");
    EXPECT_EQ(LoadString(32803), "Loop object at the begining of the layer (can be removed)");
    EXPECT_EQ(LoadString(32802),
              "More than one Draw To End, Skip To End or Loop objects (can not be corrected automatically)");
    EXPECT_EQ(LoadString(32807), "Empty layer (MUST be removed!)");
    EXPECT_EQ(LoadString(32814), "Some data elements are missing (MUST be inserted)");
    EXPECT_EQ(LoadString(32799), "The structure has been checked. No errors were found");
}
