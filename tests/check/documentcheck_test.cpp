/*
 * Builds small documents from tables of passes, runs the document-wide check, repair and tick
 * conversion on them, and compares the findings or the remaining passes with fixed expectations.
 * Fill writes a table into a document and Contents reads it back, so a test can compare the whole
 * state before and after. CheckAllLineStyles reports into a results object, or repairs when that
 * pointer is null. CheckDocumentStructure joins both steps and asks a callback in between. In the
 * tables a line style's position is its line number in the findings, counted from 0, and the same
 * holds for passes.
 */
#include <gtest/gtest.h>

#include "check/documentcheck.h"
#include "check/styletables.h"
#include "check/tickconversion.h"
#include "randompass.h"
#include "penfile/pendocument.h"

namespace {

using styletables::Contents;
using styletables::Fill;
using styletables::Styles;

// The parts of a finding that the tests compare. The braces in the expected lists fill the members
// in this order, and the defaulted equality lets whole vectors be compared.
struct Record {
    int line, pass, messageId;
    friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> Records(const CCheckResults& results)
{
    // Keeps the order of the findings, so comparing two record lists also checks the order of
    // reporting.
    std::vector<Record> records;
    for (const CCheckFinding& f : results)
        records.push_back({f.line, f.pass, f.messageId});
    return records;
}

} // namespace

TEST(DocumentCheck, ReportsInOrderAndChangesNothing)
{
    CPenDocument doc;
    const Styles styles = {{{2, 5}},
                           {},
                           {{2, 3, 2, 4}, {9, 2, 5}},
                           {{16, 1, 2, 4, 17, 1, 2, 4, 2, 0, 2, 3}, {}, {3, 4, 15}}};
    Fill(doc, styles);
    CCheckResults results;
    CheckAllLineStyles(doc, &results);
    EXPECT_EQ(Records(results), (std::vector<Record>{
                                    {2, 0, 32800},
                                    {2, 1, 32804},
                                    {3, 0, 32813},   // the empty Draw before the missing separator
                                    {3, 0, 32814},
                                    {3, 1, 32807},
                                    {3, 2, 32801},
                                }));
    EXPECT_EQ(Contents(doc), styles);
}

TEST(DocumentCheck, RepairRemovesThePassesThatMustGo)
{
    // Passes to be removed stand next to each other, first and last in their line style, so a
    // repair that skipped the pass moving into a freed place would leave one behind.
    CPenDocument doc;
    Fill(doc, {{{}, {}, {2, 5}},
               {{2, 3, 2, 4}, {3, 4, 15}, {}, {9, 2, 5}, {}},
               {{2, 4, 1, 15}}});
    CheckAllLineStyles(doc, nullptr);
    EXPECT_EQ(Contents(doc), (Styles{{{2, 5}}, {{2, 7}, {2, 5}}, {{2, 4, 1, 15}}}));
    // A second report shows what repair could not settle: the pass 2, 4, 1, 15 stays as it was,
    // with its finding about end markers.
    CCheckResults results;
    CheckAllLineStyles(doc, &results);
    EXPECT_EQ(Records(results), (std::vector<Record>{{2, 0, 32802}}));
}

TEST(DocumentCheck, EveryLineStyleIsHandedToTheHookFirst)
{
    CPenDocument doc;
    Fill(doc, {{{2, 5}}, {}, {{1}}});
    std::vector<const CLineStyle*> seen;
    CCheckResults results;
    CheckAllLineStyles(doc, &results, [&](CLineStyle& style) { seen.push_back(&style); });
    // Compares addresses, so the hook must get the document's own line styles in order, the empty
    // one included.
    EXPECT_EQ(seen, (std::vector<const CLineStyle*>{doc.LineStyleAt(0), doc.LineStyleAt(1), doc.LineStyleAt(2)}));
    EXPECT_TRUE(results.empty());
}

TEST(DocumentCheck, TheFlowReportsThenRepairsOnlyWhenConfirmed)
{
    const Styles styles = {{}, {}, {{2, 3, 2, 4}, {9, 2, 5}}};
    const std::string report =
        "Line 2, pass 0:\tOne or more groups of neighboring Draw objects (can be merged)\r\n"
        "Line 2, pass 1:\tOne or more pen width settings are not needed (can be removed)\r\n";

    CPenDocument cancelled;
    Fill(cancelled, styles);
    std::string shown;
    auto refuse = [&](const std::string& text) {
        shown = text;
        return false;
    };
    // A false answer from the callback cancels the flow after the report was shown.
    EXPECT_EQ(CheckDocumentStructure(cancelled, refuse), CheckOutcome::Cancelled);
    EXPECT_EQ(shown, report);
    EXPECT_EQ(Contents(cancelled), styles);

    CPenDocument confirmed;
    Fill(confirmed, styles);
    EXPECT_EQ(CheckDocumentStructure(confirmed, [](const std::string&) { return true; }), CheckOutcome::Repaired);
    EXPECT_EQ(Contents(confirmed), (Styles{{}, {}, {{2, 7}, {2, 5}}}));

    // Nothing to report: no question, nothing changes.
    int asked = 0;
    const Styles repaired = Contents(confirmed);
    // The comma expression counts the call and then answers true, so an unexpected question would
    // show in asked.
    EXPECT_EQ(CheckDocumentStructure(confirmed, [&](const std::string&) { return ++asked, true; }),
              CheckOutcome::NoFindings);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Contents(confirmed), repaired);

    // OK is answered as a repair even when nothing could be repaired (the editor makes a step
    // of it, and the document reads modified).
    CPenDocument unrepairable;
    Fill(unrepairable, {{{2, 4, 1, 15}}});
    EXPECT_EQ(CheckDocumentStructure(unrepairable, [](const std::string&) { return true; }), CheckOutcome::Repaired);
    EXPECT_EQ(Contents(unrepairable), (Styles{{{2, 4, 1, 15}}}));
}

// The flow passes over the passes whose report needs no action; what it leaves must be what
// repairing every pass leaves: clean passes, passes with only an unrepairable finding, and passes
// that go between them, which move later passes into their place.
TEST(DocumentCheck, TheFlowRepairsAsRepairingEveryPassWould)
{
    Styles styles = {{{2, 5}, {}, {2, 4, 1, 15}, {2, 3, 2, 4}, {3, 4, 15}, {2, 5}, {9, 2, 5}, {}},
                     {{2, 4, 1, 15}, {2, 5}},
                     {},
                     {{}, {}, {2, 0, 2, 3}, {1}}};
    // The fixed seed gives the same passes on each run, so a failure can be repeated.
    CRandomPass random(2024);
    for (int line = 0; line < 12; ++line) {
        styles.emplace_back();
        for (int pass = 0; pass < 6; ++pass) {
            const std::vector<std::uint8_t> bytes = random.Next();
            styles.back().emplace_back(bytes.begin(), bytes.end());
        }
    }
    CPenDocument everyPass;
    Fill(everyPass, styles);
    // Makes sure the table has findings at all. Without them the flow would end with NoFindings
    // and the comparison below would prove nothing.
    CCheckResults results;
    CheckAllLineStyles(everyPass, &results);
    ASSERT_FALSE(results.empty());
    CheckAllLineStyles(everyPass, nullptr);

    CPenDocument flow;
    Fill(flow, styles);
    int hooked = 0;
    EXPECT_EQ(CheckDocumentStructure(flow, [](const std::string&) { return true; }, [&](CLineStyle&) { ++hooked; }),
              CheckOutcome::Repaired);
    // Two calls for each line style, one round for the report and one for the repair: 4 written
    // and 12 random styles give 32.
    EXPECT_EQ(hooked, 2 * static_cast<int>(styles.size()));
    EXPECT_EQ(Contents(flow), Contents(everyPass));
}

// Whatever happens to the passes while the report is shown, the repairs work on what they hold
// then: a pass rewritten in place, and a table that changed its shape.
TEST(DocumentCheck, TheFlowRepairsThePassesAsTheyAreWhenConfirmed)
{
    const Styles styles = {{{2, 3, 2, 4}, {2, 5}, {9, 2, 5}}, {{2, 4, 1, 15}}};
    // Only the last two Draws touch, so 2, 3, 2, 4 becomes 2, 7, while the 3, 1 keeps the first
    // Draw apart.
    const CLinePass rewritten = {2, 1, 3, 1, 2, 3, 2, 4};
    CPenDocument inPlace;
    Fill(inPlace, styles);
    EXPECT_EQ(CheckDocumentStructure(inPlace,
                                     [&](const std::string&) {
                                         *inPlace.LineStyleAt(0)->at(0) = rewritten;
                                         return true;
                                     }),
              CheckOutcome::Repaired);
    EXPECT_EQ(Contents(inPlace), (Styles{{{2, 1, 3, 1, 2, 7}, {2, 5}, {2, 5}}, {{2, 4, 1, 15}}}));

    CPenDocument reshaped;
    Fill(reshaped, styles);
    EXPECT_EQ(CheckDocumentStructure(reshaped,
                                     [&](const std::string&) {
                                         // This pass was not there when the report was made, yet
                                         // it must be repaired to 2, 7 as well.
                                         reshaped.LineStyleAt(1)->AddPass(CLinePass{2, 3, 2, 4});
                                         return true;
                                     }),
              CheckOutcome::Repaired);
    EXPECT_EQ(Contents(reshaped), (Styles{{{2, 7}, {2, 5}, {2, 5}}, {{2, 4, 1, 15}, {2, 7}}}));
}

TEST(DocumentCheck, ConvertingTheFileAnswersWhetherAnythingChanged)
{
    CPenDocument doc;
    // Differs from the convertible pass below only in the 2 after the 3, which is enough to leave
    // it alone. The hook still runs for both line styles.
    Fill(doc, {{{4, 0x22, 3, 2, 4, 0x22}}, {}});
    const Styles unchanged = Contents(doc);
    int hooked = 0;
    EXPECT_FALSE(ConvertAllLineStyles(doc, [&](CLineStyle&) { ++hooked; }));
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(Contents(doc), unchanged);

    // Fill appends, so the new line style comes after the two from before and is read with back().
    Fill(doc, {{{4, 0x22, 3, 1, 4, 0x22}}});
    EXPECT_TRUE(ConvertAllLineStyles(doc));
    EXPECT_EQ(Contents(doc).back(), (std::vector<CLinePass>{{16, 1, 1, 3, 17, 1, 1, 3}}));
}
