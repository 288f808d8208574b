/*
 * Checks the export of line styles to a QGIS XML file, from the menu command to the text on disk.
 * Tests that run the command first replace its dialogs through SetExportDialogs(): one callback
 * gets the proposed request and the selected index and returns the request to carry out, or
 * nothing to cancel, and the other gets the summary and report once a file is written. Failures
 * arrive in m_sink instead. The callbacks work on locals of the test by reference, so a test
 * steers the export and reads what was proposed through them. The dialogs and the manual page are
 * also tested directly, without the command.
 */
#include "guifixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBrowser>

#include "app/exportqgisdlg.h"
#include "app/helpwindow.h"

#include "editor/commandids.h"
#include "penfile/passcodes.h"

using namespace Cmd;

namespace {

struct Asked {
    QgisExportRequest defaults;
    // Neither an index nor the -1 that stands for no selection, so a callback that never ran is
    // noticed.
    int selection = -2;
};

QString FileText(const QString& path)
{
    // A file that cannot be opened gives the same empty string as an empty one, so a test that
    // compares contents must first make sure there are some.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST_F(GuiTest, ExportToQgisFromThePenListsFileMenu)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    QAction* action = Frame()->Action(ID_FILE_EXPORT_QGIS);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Export to QGIS..."));
    bool inFileMenu = false;
    // Looks for the very action object that the command uses, not for an item with the same text.
    for (QAction* top : Frame()->menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("&File"))
            inFileMenu = top->menu()->actions().contains(action);
    EXPECT_TRUE(inFileMenu);
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_QGIS));

    // Line style 1 gets ticks right after a Draw: approximate.
    CVurErDoc* doc = PenList()->GetDocument();
    // Added straight to the line style, not through a command, so the document stays unmodified
    // and the last check of this test can speak for the export alone.
    doc->LineStyleAt(1)->AddPass(CLinePass{PassCode::Draw, 8, PassCode::TickMark, 0x33, PassCode::Skip, 4});
    List()->SetCurSel(2);

    Asked asked;
    const QString out = TempPath("styles.xml");
    std::vector<QString> summaries;
    std::vector<QString> reports;
    PenList()->SetExportDialogs(
        [&](const QgisExportRequest& defaults, int selection) {
            asked = {defaults, selection};
            // Only the path is changed. The selection is reported but does not narrow the export,
            // so all three line styles are written.
            QgisExportRequest r = defaults;
            r.path = out;
            return std::optional<QgisExportRequest>(r);
        },
        [&](const QString& summary, const QString& report) {
            summaries.push_back(summary);
            reports.push_back(report);
        });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_QGIS));
    EXPECT_EQ(asked.selection, 2);
    // The proposals follow the document's name: Mapinfo1 gives the prefix "Mapinfo1_", the tag
    // "Mapinfo1.pen" and a file named Mapinfo1.xml.
    EXPECT_EQ(asked.defaults.options.prefix, "Mapinfo1_");
    EXPECT_EQ(asked.defaults.options.tag, "Mapinfo1.pen");
    EXPECT_TRUE(asked.defaults.path.endsWith(QStringLiteral("/Mapinfo1.xml"))) << asked.defaults.path.toStdString();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(summaries[0], QStringLiteral("3 line styles written to %1: 2 exact, 1 approximate.").arg(out));
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Mapinfo1_0 (line style 0): exact\nMapinfo1_1 (line style 1): approximate: ")))
        << reports[0].toStdString();
    EXPECT_EQ(FileText(out).count(QStringLiteral("name=\"Mapinfo1_")), 3);
    EXPECT_TRUE(m_sink.messages.empty());
    EXPECT_FALSE(doc->IsModified()) << "exporting changes nothing";
}

TEST_F(GuiTest, ExportToQgisOfTheSelectedStyleOrNothing)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    List()->SetCurSel(2);
    const QString out = TempPath("one.xml");
    // The callback returns whatever this holds when the command runs, so assigning it between runs
    // changes the user's answer. It starts empty, which is Cancel.
    std::optional<QgisExportRequest> answer;
    int shown = 0;
    PenList()->SetExportDialogs([&](const QgisExportRequest&, int) { return answer; },
                                [&](const QString&, const QString&) { ++shown; });

    // Cancel writes nothing and shows nothing.
    ASSERT_TRUE(Run(ID_FILE_EXPORT_QGIS));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(shown, 0);

    QgisExportRequest only;
    only.path = out;
    only.selectedOnly = true;
    only.options.prefix = "p";
    answer = only;
    ASSERT_TRUE(Run(ID_FILE_EXPORT_QGIS));
    EXPECT_EQ(shown, 1);
    const QString text = FileText(out);
    // A name is the prefix followed by the line style's index, so "p" and the selected style 2
    // give "p2".
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"p2\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("name=\"p0\"")));

    // A file that cannot be written is said once, with the reason.
    only.path = TempPath("no/such/folder/x.xml");
    answer = only;
    // Run() is true even though the export fails, so success has to be judged by the report count
    // and the messages.
    ASSERT_TRUE(Run(ID_FILE_EXPORT_QGIS));
    // Still 1 from the export before: a failed one shows no report.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_NE(m_sink.messages[0].find("x.xml"), std::string::npos) << m_sink.messages[0];
}

TEST_F(GuiTest, ExportDialogOffersTheSelectionOnlyWhenThereIsOne)
{
    QgisExportRequest defaults;
    defaults.path = QStringLiteral("/tmp/a.xml");
    defaults.options.prefix = "a_";
    defaults.options.version = QgisVersion::V3_20;
    // With -1 for no selection, the version and prefix must still come back out of the dialog as
    // they went in.
    CExportQgisDlg none(defaults, -1);
    EXPECT_FALSE(none.Request().selectedOnly);
    EXPECT_EQ(none.Request().options.version, QgisVersion::V3_20);
    EXPECT_EQ(none.Request().options.prefix, "a_");
    defaults.selectedOnly = true;
    CExportQgisDlg some(defaults, 4);
    EXPECT_TRUE(some.Request().selectedOnly);
    // Spaces around a typed path are dropped.
    some.PathEdit()->setText(QStringLiteral("  /tmp/b.xml "));
    EXPECT_EQ(some.Request().path, QStringLiteral("/tmp/b.xml"));
}

TEST_F(GuiTest, ManualHasTheExportPage)
{
    CHelpWindow help;
    help.Browser()->setSource(QUrl(QStringLiteral("qrc:/manual/qgis-export.html")));
    const QString text = help.Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("@user_line_width")));
    EXPECT_TRUE(text.contains(QStringLiteral("Style Manager")));
    // The contents page links to it.
    help.Browser()->setSource(QUrl(QStringLiteral("qrc:/manual/index.html")));
    // The link's target is an attribute, not visible text, so the HTML is searched here.
    EXPECT_TRUE(help.Browser()->toHtml().contains(QStringLiteral("qgis-export.html")));
}

TEST_F(GuiTest, ExportNeverReplacesThePenFile)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    // The new document has no file yet, so saving it takes this name. The export below is then
    // aimed at the same path.
    m_nextFileName = TempPath("roads.pen");
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    const QString saved = FileText(m_nextFileName);
    // Without this, two failed reads would compare as equal at the end.
    ASSERT_FALSE(saved.isEmpty());
    QgisExportRequest defaults;
    PenList()->SetExportDialogs(
        [&](const QgisExportRequest& d, int) {
            defaults = d;
            QgisExportRequest r = d;
            r.path = m_nextFileName;
            return std::optional<QgisExportRequest>(r);
        },
        [](const QString&, const QString&) { ADD_FAILURE() << "nothing is written, no report"; });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_QGIS));
    // Once the document is saved, the proposals follow its file: roads.pen gives roads.xml in the
    // same folder and the prefix "roads_".
    EXPECT_EQ(defaults.path, TempPath("roads.xml"));
    EXPECT_EQ(defaults.options.prefix, "roads_");
    EXPECT_EQ(FileText(m_nextFileName), saved);
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_NE(m_sink.messages[0].find("is the pen file itself"), std::string::npos);
}

TEST_F(GuiTest, ExportReportWrapsLongLinesInsteadOfScrollingSideways)
{
    // The 300 letters in a row offer no space to break at, so wrapping between words alone would
    // still leave a line too wide.
    const QString longLine = QStringLiteral("style 12: approximated, ").repeated(20) + QStringLiteral("x").repeated(300);
    CExportReportDlg dialog(QStringLiteral("3 line styles written"), longLine + QLatin1Char('\n'));
    // The scroll bar's range is known only after layout, so the dialog is shown and its events
    // handled before it is read.
    dialog.show();
    QApplication::processEvents();
    auto* text = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    // Wrapping is for display only and must put no line breaks into the text itself.
    EXPECT_EQ(text->toPlainText(), longLine + QLatin1Char('\n'));
}
