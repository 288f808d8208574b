/*
 * Runs the structure check on a new document and compares its report, its repairs and the modified
 * flag. The command passes its report to a callback set on the document, whose answer decides
 * whether the repairs are made, so the tests can answer in place of the user. The real dialog is
 * driven on its own in the last test.
 */
#include "guifixture.h"

#include <QPlainTextEdit>
#include <QTimer>

#include "check/ui/checkresultsdlg.h"
#include "editor/commandids.h"
#include "penfile/passcodes.h"

using namespace Cmd;

namespace {

// Line style 1 of a new document gets [empty], [empty], [Draw 5]; the first two must go.
void AddTwoEmptyPassesBeforeADraw(CVurErDoc& doc)
{
    // The passes go straight into the style, which leaves the document's modified flag clear, so a
    // test can tell what the command itself did to it.
    CLineStyle& style = *doc.LineStyleAt(1);
    style.AddPass();
    style.AddPass();
    style.AddPass(CLinePass{PassCode::Draw, 5});
}

} // namespace

TEST_F(GuiTest, CheckStructureReportsThenRepairsOnOk)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    AddTwoEmptyPassesBeforeADraw(*doc);
    std::vector<std::string> reports;
    doc->SetReportConfirm([&](const std::string& report) { reports.push_back(report); return true; });

    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
    ASSERT_EQ(reports.size(), 1u);
    // Both lines carry the indexes from before the repair: the second empty pass is still 1,
    // though removing the first would move it to 0.
    EXPECT_EQ(reports[0], "Line 1, pass 0:\tEmpty layer (MUST be removed!)\r\n"
                          "Line 1, pass 1:\tEmpty layer (MUST be removed!)\r\n");
    const CLineStyle& style = *doc->LineStyleAt(1);
    ASSERT_EQ(style.size(), 1u);
    EXPECT_EQ(*style[0], (CLinePass{PassCode::Draw, 5}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(GuiTest, CheckStructureCancelOrNothingFoundChangesNothing)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    doc->SetReportConfirm([](const std::string&) { return false; });

    // The new document has nothing to report: only the message, the flag stays as it was.
    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"The structure has been checked. No errors were found"});
    EXPECT_FALSE(doc->IsModified());

    AddTwoEmptyPassesBeforeADraw(*doc);
    // The message of the first run is still in the sink and would fail the last check.
    m_sink.messages.clear();
    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
    EXPECT_EQ(doc->LineStyleAt(1)->size(), 3u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(GuiTest, FileWideCommandsAreNotOfferedInADesignWindow)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    EXPECT_TRUE(Enabled(ID_CHECK_STRUCTURE));
    EXPECT_TRUE(Enabled(ID_CONVERT_TICKS));
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    ASSERT_EQ(WindowCount(), 2);
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_CHECK_STRUCTURE));
    EXPECT_FALSE(Enabled(ID_CONVERT_TICKS));
}

TEST(CheckResultsDialog, ShowsTheReportAndAnswersOkOrCancel)
{
    for (const bool ok : {true, false}) {
        QString shown;
        // Confirm blocks until the dialog closes, so the answer is queued beforehand and runs
        // inside the dialog's event loop. The captured locals outlive that call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CCheckResultsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Check Structure results"));
            // Controls are found by their dialog ids, as with the other dialogs.
            if (auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("1025"))) {
                EXPECT_TRUE(edit->isReadOnly());
                shown = edit->toPlainText();
            }
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(CCheckResultsDlg::Confirm(QStringLiteral("Line 2, pass 0:\tA\r\nLine 2, pass 1:\tB\r\n"), nullptr), ok);
        // QPlainTextEdit returns its lines separated by a bare \n, so the \r\n pairs of the report
        // do not come back.
        EXPECT_EQ(shown, QStringLiteral("Line 2, pass 0:\tA\nLine 2, pass 1:\tB\n"));
    }
}
