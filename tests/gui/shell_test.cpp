/*
 * Drives the application through its menu commands, keys, window closing and file drops, then
 * checks what a user would meet: window titles, menus, painted pixels, messages and the bytes on
 * disk. The GuiTest cases send commands with Run to whichever MDI window is active, so a case that
 * needs another window activates it first. Prompts are scripted in advance: m_nextFileName answers
 * the file name prompt and m_sink.answers the save question, while m_sink also collects messages,
 * questions and beeps. The RecentFileList cases at the end need no window and work on a profile in
 * a temporary folder.
 */
#include <sys/stat.h>
#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "app/recentfilelist.h"
#include "app/singleinstance.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "handover.h"
#include "penfile/clipboardforms.h"
#include "penfile/passcodes.h"

using namespace Cmd;

namespace {

// A file that cannot be opened gives an empty array, so in the comparisons below it looks the same
// as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// VELMORA_SOURCE_DIR has to be a string literal, as it is joined to the rest of the path at
// compile time.
const QString kSample = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/sample.pen");

} // namespace

TEST_F(GuiTest, StartsWithoutDocumentAndNamesNewOnesInTurn)
{
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(Frame()->CurrentMenuId(), IDR_MAINFRAME);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Velmora (32-bit)"));
    EXPECT_EQ(Frame()->ToolBar()->windowTitle(), QStringLiteral("Velmora (32-bit) Toolbar"));
    // Tool tip after the line break of the command's string, status prompt before it.
    EXPECT_EQ(Frame()->Action(ID_NEW_DRAW)->toolTip(), QStringLiteral("Draw"));
    EXPECT_EQ(Frame()->Action(ID_NEW_DRAW)->statusTip(), QStringLiteral("Add a new \"Draw\" object"));
    EXPECT_EQ(Frame()->Action(ID_NEW_SKIP_TO_END)->toolTip(), QStringLiteral("Skip To End"));
    EXPECT_EQ(Frame()->Action(ID_EDIT_NEW_LINE_STYLE)->statusTip(), QStringLiteral("Add a new (empty) line syle"));
    EXPECT_EQ(Frame()->PaneText(0), QStringLiteral("Ready"));

    ASSERT_TRUE(Run(ID_FILE_NEW));
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetCount(), 3);
    EXPECT_EQ(List()->GetCurSel(), 0);
    EXPECT_FALSE(PenList()->GetDocument()->IsModified());
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unresolved, so it
    // stands in the expected titles whether or not the document is modified.
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("Mapinfo1[*]"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Velmora (32-bit) - Mapinfo1[*]"));

    // Saved untouched: the three line styles in 26 bytes; Save asks for a name first.
    m_nextFileName = TempPath("new.pen");
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    EXPECT_EQ(ReadAll(m_nextFileName).size(), 26);
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("new.pen[*]"));

    // Numbering goes on although the first document has meanwhile been saved as new.pen: the
    // second one is Mapinfo2, not Mapinfo1 again.
    ASSERT_TRUE(Run(ID_FILE_NEW));
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("Mapinfo2[*]"));
    EXPECT_EQ(WindowCount(), 2);
}

TEST_F(GuiTest, NewDocumentDrawsOnlyCellTwo)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineStyleListBox* list = List();
    const QImage image = list->viewport()->grab().toImage();
    // Counts the pixels of exactly pure red within the sample area of a cell, leaving out the
    // margins on both sides and 3 pixels at the top and bottom, so that nothing drawn at the
    // cell's edge is counted.
    auto redPixels = [&](int index) {
        const QRect cell = list->GetItemRect(index).adjusted(kPenListSampleLeft, 3, -kPenListSampleRight, -3);
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in both loops.
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += image.pixelColor(x, y) == QColor(255, 0, 0);
        return count;
    };
    EXPECT_EQ(redPixels(0), 0);
    EXPECT_EQ(redPixels(1), 0);
    // A one-pixel solid line across the sample area.
    EXPECT_EQ(redPixels(2), list->GetItemRect(2).width() - kPenListSampleLeft - kPenListSampleRight);
    // Cell 1 is neither selected nor has a line, so its centre shows the plain background.
    EXPECT_EQ(image.pixelColor(list->GetItemRect(1).center()), QColor(192, 192, 192));
}

TEST_F(GuiTest, ChangedLineStyleIsRedrawnNeverFromAStalePicture)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineStyleListBox* list = List();
    CVurErDoc* doc = PenList()->GetDocument();
    // Probes a single pixel, 5 to the right of the sample's left edge at half height, where a
    // solid line must pass. grab() paints the viewport anew, so the answer is what a repaint at
    // this moment would show.
    auto hasLine = [&](int index) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect cell = list->GetItemRect(index);
        return image.pixelColor(cell.left() + kPenListSampleLeft + 5, cell.top() + cell.height() / 2) == QColor(255, 0, 0);
    };
    // This look also paints the cells once in their first state. A picture kept from it would be
    // out of date after the edits below, which is what the later looks would reveal.
    ASSERT_FALSE(hasLine(0));
    // What a design window announces after an edit, before its gesture ends.
    {
        CGestureScope edit(*doc, "Add Draw to End", doc->LineStyleAt(0));
        doc->LineStyleAt(0)->AddPass(CLinePass{PassCode::DrawToEnd});
        doc->AnnounceEdit(*doc->LineStyleAt(0));
        // Checked while the gesture is still open, so the new picture must come from AnnounceEdit
        // and not from the commit at the end of the scope.
        EXPECT_TRUE(hasLine(0));
    }
    // A change announced by nobody shows at the next repaint all the same.
    doc->LineStyleAt(2)->clear();
    // update() does not say which line style changed, so the list has to notice by itself that the
    // content of cell 2 differs from what it last drew.
    list->viewport()->update();
    EXPECT_FALSE(hasLine(2));
}

TEST_F(GuiTest, OpenSaveRoundTripKeepsBytesAndRemembersTheFile)
{
    CVurErDoc* doc = m_app->OpenDocumentFile(kSample);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("sample.pen[*]"));
    EXPECT_EQ(List()->GetCount(), doc->LineStyleCount());
    EXPECT_TRUE(m_sink.messages.empty());

    // Opening it again brings the same window forward.
    EXPECT_EQ(m_app->OpenDocumentFile(kSample), doc);
    EXPECT_EQ(WindowCount(), 1);

    m_nextFileName = TempPath("copy.pen");
    ASSERT_TRUE(Run(ID_FILE_SAVE_AS));
    // Compared byte for byte: saving a file that was not edited must not rearrange or normalise
    // anything in it.
    EXPECT_EQ(ReadAll(m_nextFileName), ReadAll(kSample));
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("copy.pen[*]"));

    // Edit; a save that fails says why and keeps the document as it was.
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_TRUE(doc->IsModified());
    // The name is put aside because the failing save needs m_nextFileName for a path in a folder
    // that does not exist. It is set back afterwards, as the reopening and the expected profile
    // below use it.
    const QString copy = m_nextFileName;
    m_nextFileName = TempPath("no/such/folder/x.pen");
    ASSERT_TRUE(Run(ID_FILE_SAVE_AS));
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_NE(m_sink.messages[0].find("no/such/folder/x.pen"), std::string::npos) << m_sink.messages[0];
    EXPECT_TRUE(doc->IsModified());
    // The title must still be the old one: a new name is taken over after a successful save, not
    // before it.
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("copy.pen"));
    m_nextFileName = copy;

    // Save under the new name, reopen.
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    EXPECT_FALSE(doc->IsModified());
    const int savedCount = doc->LineStyleCount();
    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(Frame()->CurrentMenuId(), IDR_MAINFRAME);
    ASSERT_NE(m_app->OpenDocumentFile(m_nextFileName), nullptr);
    EXPECT_EQ(List()->GetCount(), savedCount);

    // Newest first: the copy was saved and reopened after the sample, so it is File1. The path of
    // the failed save must not appear.
    EXPECT_EQ(QString::fromUtf8(ReadAll(m_dir.filePath(QStringLiteral("velmora.ini")))),
              QStringLiteral("[Recent File List]\nFile1=%1\nFile2=%2\n").arg(m_nextFileName, kSample));
    // The commands of the recent files have consecutive ids. With two files listed, FILE1 + 1 is
    // the last one enabled and FILE1 + 2 has no file behind it.
    EXPECT_TRUE(Enabled(ID_FILE_MRU_FILE1 + 1));
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FILE1 + 2));
}

TEST_F(GuiTest, FileThatIsNoPenFileOpensNothing)
{
    const QString path = TempPath("notes.pen");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is not a pen file at all");
    file.close();
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"Unexpected file format."});
    EXPECT_EQ(WindowCount(), 0);
    // The failed opening must leave no document behind either, not just no window.
    EXPECT_TRUE(m_app->DocTemplate()->Documents().empty());

    // Damaged line styles are reported one by one and the file opens with all its numbers.
    m_sink.messages.clear();
    CVurErDoc* damaged = m_app->OpenDocumentFile(QStringLiteral(VELMORA_TEST_DATA "/damaged.pen"));
    ASSERT_NE(damaged, nullptr);
    ASSERT_EQ(m_sink.messages.size(), 7u);
    EXPECT_EQ(m_sink.messages.front(), "Pen 1 has wrong offset: 5c");
    EXPECT_EQ(m_sink.messages.back(), "Pen 8 (offset 56) has error(s)");
    // Nine entries despite the reports about pens up to 8: a damaged line style keeps its place,
    // so those after it keep their numbers.
    EXPECT_EQ(List()->GetCount(), 9);
    // Trouble found while loading does not count as an edit.
    EXPECT_FALSE(damaged->IsModified());
}

TEST_F(GuiTest, SaveQuestionWithCancelKeepsEverythingOpen)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    CLineFrame* penListFrame = Frame()->ActiveFrame();
    // The deletion makes the document modified, which brings up the save question. Modify then
    // opens a design window, so that closing the pen list concerns two windows.
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    ASSERT_EQ(WindowCount(), 2);

    m_sink.answers = {Answer::Cancel};
    // close() returns false when the window refuses to close, which is how Cancel shows here.
    EXPECT_FALSE(penListFrame->close());
    EXPECT_EQ(m_sink.questions, std::vector<std::string>{"Save changes to Mapinfo1?"});
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_TRUE(doc->IsModified());

    // Exit asks the same and Cancel keeps the program running.
    m_sink.answers = {Answer::Cancel};
    EXPECT_FALSE(Frame()->close());
    // m_sink.questions is not cleared in between, so a total of 2 means that exit asked exactly
    // once.
    EXPECT_EQ(m_sink.questions.size(), 2u);
    EXPECT_EQ(WindowCount(), 2);

    // Yes on an unnamed file asks for a name; cancelling that keeps it open too.
    m_sink.answers = {Answer::Yes};
    // An empty name stands for a cancelled file name prompt.
    m_nextFileName.clear();
    EXPECT_FALSE(penListFrame->close());
    EXPECT_EQ(WindowCount(), 2);

    m_sink.answers = {Answer::No};
    // With No the changes are dropped, and the design window has to go along with the pen list:
    // the count falls from 2 to 0.
    EXPECT_TRUE(penListFrame->close());
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(m_app->DocTemplate()->Documents().empty());
}

TEST_F(GuiTest, MenusFollowTheKindOfTheActiveWindow)
{
    // The expected titles keep the & that marks the access key. Edit and Window come with a
    // document, Objects with a design window alone.
    const QStringList noDocument = {QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")};
    const QStringList penList = {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Window"), QStringLiteral("&Help")};
    const QStringList design = {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Objects"), QStringLiteral("&View"), QStringLiteral("&Window"), QStringLiteral("&Help")};
    EXPECT_EQ(Frame()->MenuTitles(), noDocument);

    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineFrame* penListFrame = Frame()->ActiveFrame();
    EXPECT_EQ(Frame()->MenuTitles(), penList);
    EXPECT_FALSE(Enabled(ID_NEW_DRAW));
    EXPECT_TRUE(Frame()->PaneText(ID_INDICATOR_CURSOR).isEmpty());
    EXPECT_TRUE(Frame()->PaneText(ID_INDICATOR_OBJECT).isEmpty());

    List()->SetCurSel(2);
    // Enter is Modify in the pen list's keys.
    QTest::keyClick(List()->viewport(), Qt::Key_Return);
    QApplication::processEvents();
    CLineFrame* designFrame = Frame()->ActiveFrame();
    ASSERT_TRUE(designFrame->IsDesignWindow());
    EXPECT_EQ(Frame()->MenuTitles(), design);
    EXPECT_EQ(designFrame->windowTitle(), QStringLiteral("Mapinfo1, line 2[*]"));

    Frame()->MdiArea()->setActiveSubWindow(penListFrame);
    QApplication::processEvents();
    EXPECT_EQ(Frame()->MenuTitles(), penList);

    // Modify again: the same window comes forward with a beep.
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    // The selection is still on line style 2, whose design window is open already. Modify must
    // find that window instead of opening a second one for the same line style.
    EXPECT_EQ(m_sink.beeps, 1);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(Frame()->ActiveFrame(), designFrame);

    // A second document makes three windows of two documents, so the last of them to close must
    // bring back the menu without a document.
    ASSERT_TRUE(Run(ID_FILE_NEW));
    Frame()->MdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(Frame()->MenuTitles(), noDocument);
}

TEST_F(GuiTest, DesignWindowsAreRetitledAndClosedWithTheirLineStyle)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineFrame* penListFrame = Frame()->ActiveFrame();
    CVurErDoc* doc = PenList()->GetDocument();
    // Each new line style opens a design window that becomes the active one. The pen list's
    // commands need the pen list in front, so it is brought back before each round.
    auto activatePenList = [&] {
        Frame()->MdiArea()->setActiveSubWindow(penListFrame);
        QApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i) {
        activatePenList();
        ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));   // 3, 4, 5, each opened at once
    }
    // The pen list and one design window for each of the line styles 3, 4 and 5.
    ASSERT_EQ(WindowCount(), 4);
    // The frame is looked up once and the pointer kept: the same window is followed while its line
    // style moves from 5 to 4 to 3.
    CLineFrame* five = doc->FindDesignFrame(doc->LineStyleAt(5));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(Frame()->ActiveFrame(), five);
    EXPECT_EQ(five->windowTitle(), QStringLiteral("Mapinfo1, line 5[*]"));

    activatePenList();
    List()->SetCurSel(2);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    // Line style 2 had no design window, so nothing closes here, but 3, 4 and 5 move down to 2, 3
    // and 4.
    EXPECT_EQ(five->windowTitle(), QStringLiteral("Mapinfo1, line 4[*]"));

    // Deleting a line style closes its design window first.
    List()->SetCurSel(2);   // the former line style 3
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(WindowCount(), 3);
    // The window is found by the line style object and not by a number, so it still matches after
    // the second move.
    EXPECT_EQ(doc->FindDesignFrame(doc->LineStyleAt(3)), five);
    EXPECT_EQ(five->windowTitle(), QStringLiteral("Mapinfo1, line 3[*]"));
}

TEST_F(GuiTest, PenListCommandsAreGesturesAndRestoresCloseDesignWindowsToo)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineFrame* penListFrame = Frame()->ActiveFrame();
    CVurErDoc* doc = PenList()->GetDocument();
    // Records the order of the announcements and the labels of the committed gestures.
    struct CRecorder : IDocumentListener {
        std::vector<DocumentChangeKind> kinds;
        std::vector<std::string> labels;
        std::vector<std::unique_ptr<CLineStyle>> kept;
        void OnDocumentChanged(const CDocumentChange& change) override
        {
            kinds.push_back(change.kind);
            if (change.kind == DocumentChangeKind::GestureCommitted)
                labels.push_back(change.label);
            // change.removed points to the owner, so moving from it hands the line style to the
            // recorder. During a restore it is left in place, because there the caller of
            // TakeLineStyle receives it.
            if (change.kind == DocumentChangeKind::Removed && !change.restoring)
                kept.push_back(std::move(*change.removed));
        }
    } recorder;
    doc->AddListener(&recorder);

    ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));   // line style 3, its design window opens
    CLineStyle* created = doc->LineStyleAt(3);
    ASSERT_NE(doc->FindDesignFrame(created), nullptr);
    Frame()->MdiArea()->setActiveSubWindow(penListFrame);
    QApplication::processEvents();
    List()->SetCurSel(0);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    using K = DocumentChangeKind;
    // Each command announces its change first and then commits its own gesture, so two commands
    // give two such pairs.
    EXPECT_EQ(recorder.kinds, (std::vector<K>{K::Inserted, K::GestureCommitted, K::Removed, K::GestureCommitted}));
    // The label names the number the line style had when it was deleted.
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{"New Line Style", "Delete Line Style 0"}));
    ASSERT_EQ(recorder.kept.size(), 1u);   // a listener may keep the deleted line style

    // Undoing the New Line Style takes the line style out again: its window goes with it.
    {
        CRestoreScope restore(*doc);
        // Line style 3 became 2 when 0 was deleted. The returned owner is a temporary, so the line
        // style is gone after this statement, and created serves below merely as an address to
        // look up.
        EXPECT_EQ(doc->TakeLineStyle(2).get(), created);
    }
    EXPECT_EQ(doc->FindDesignFrame(created), nullptr);
    EXPECT_EQ(List()->GetCount(), 2);
    // The document holds a plain pointer to a local object, so the recorder must be taken off
    // before this function returns.
    doc->RemoveListener(&recorder);
}

TEST_F(GuiTest, SecondStartHandsItsFilesToTheRunningCopy)
{
    const QString socket = TempPath("velmora.socket");
    CSingleInstance running(socket);
    ASSERT_TRUE(running.Listen());
    m_app->AcceptHandOvers(running);
    QSignalSpy received(&running, &CSingleInstance::filesReceived);

    const QString missing = TempPath("missing.pen");
    CLaterStart second(socket, {kSample, missing});
    ASSERT_TRUE(second.Wait());
    ASSERT_EQ(received.size(), 1);
    // The missing file is handed over as well: the running copy, not the second start, finds out
    // what can be opened.
    EXPECT_EQ(received.at(0).at(0).toStringList(), (QStringList{kSample, missing}));
    // The running copy opened what it could and said why not for the rest.
    ASSERT_TRUE(second.Result());
    const QString reason = QStringLiteral("Cannot read \"%1\": No such file or directory").arg(missing);
    // Two files were sent but one reason comes back, since the sample opened. The running copy
    // shows the same text to its own user.
    EXPECT_EQ(*second.Result(), QStringList{reason});
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{reason.toStdString()});
    EXPECT_NE(m_app->DocTemplate()->FindOpenDocument(kSample), nullptr);

    // Nobody listens at this socket, so HandOff must return false for the start to know that no
    // other copy took the files.
    EXPECT_FALSE(CSingleInstance(TempPath("nobody.socket")).HandOff({kSample}));
}

TEST_F(GuiTest, ConvertTicksOverTheFileClosesDesignWindowsFirst)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineFrame* penListFrame = Frame()->ActiveFrame();
    CVurErDoc* doc = PenList()->GetDocument();
    using namespace PassCode;
    // One group for the conversion: three equal ticks, each 1 apart from the next, ended by a
    // longer skip of 5.
    doc->LineStyleAt(1)->AddPass(CLinePass{TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 5});
    // Line style 0 has no ticks, yet its design window must close too: the conversion works over
    // the whole document and not just the line styles it changes.
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));   // line style 0
    ASSERT_EQ(WindowCount(), 2);
    Frame()->MdiArea()->setActiveSubWindow(penListFrame);
    QApplication::processEvents();

    ASSERT_TRUE(Run(ID_CONVERT_TICKS));
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"Done"});
    EXPECT_EQ((*doc->LineStyleAt(1))[0]->front(), PolygonBegin);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(WindowCount(), 1);

    // Resets the modified state without writing a file, so that the last check can tell whether
    // the second conversion touched the document.
    doc->History().MarkSaved();
    m_sink.messages.clear();
    ASSERT_TRUE(Run(ID_CONVERT_TICKS));
    // The ticks have become polygons, so a second run finds nothing to convert and must leave the
    // document unmodified.
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"No groups of ticks to convert."});
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(GuiTest, FileNamedAtStartOrDroppedOpensWithItsPenList)
{
    {
        CLineStylesApp second(AppOptions{QString(), false});
        ASSERT_TRUE(second.InitInstance({kSample}));
        ASSERT_EQ(second.MainFrame()->MdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(second.MainFrame()->CurrentMenuId(), IDR_PENTYPE);
        // The documents are closed while the application object that owns their windows still
        // exists; it is destroyed at the end of this block.
        second.DocTemplate()->CloseAllDocuments();
    }
    {
        // A file that cannot be opened at start ends the program, as it always has.
        CLineStylesApp third(AppOptions{QString(), false});
        EXPECT_FALSE(third.InitInstance({TempPath("missing.pen")}));
    }

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kSample)});
    // The event keeps just a pointer to mime, which therefore has to outlive the delivery.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: without a drag in progress the application would not deliver it.
    static_cast<QObject*>(Frame())->event(&drop);
    // No events are processed in between, so the file must have been opened while the drop was
    // being handled.
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(Frame()->ActiveFrame()->windowTitle(), QStringLiteral("sample.pen[*]"));
}

TEST(RecentFileList, KeepsTheRestOfTheProfile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config/velmora.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Made awkward on purpose: CRLF line ends, the entries out of order, a lone File9, a foreign
    // key inside the section and further sections around it.
    file.write("[Settings]\r\nWindow=max\r\n\r\n[Recent File List]\r\nFile2=/b.pen\r\nFile1=/a.pen\r\nFile9=/x.pen\r\n"
               "Other=1\r\n[Later]\r\nKey=v\r\n");
    file.close();

    CRecentFileList list(ini);
    list.Load();
    // Load goes by the number in the key, not by the order of the lines, and File9 does not enter
    // the list.
    EXPECT_EQ(list.Files(), (QStringList{QStringLiteral("/a.pen"), QStringLiteral("/b.pen")}));
    list.Add(QStringLiteral("/c.pen"));
    // A file already listed moves to the front instead of appearing twice: a, b becomes c, a, b
    // and then a, c, b.
    list.Add(QStringLiteral("/a.pen"));
    EXPECT_EQ(list.Files(), (QStringList{QStringLiteral("/a.pen"), QStringLiteral("/c.pen"), QStringLiteral("/b.pen")}));
    // Each Add writes the profile at once, without a separate save. Line ends become LF, the
    // entries are numbered anew from File1, the old File9 is gone, and a blank line now separates
    // [Later]. Other and the foreign sections keep their content.
    EXPECT_EQ(QString::fromUtf8(ReadAll(ini)),
              QStringLiteral("[Settings]\nWindow=max\n\n[Recent File List]\nFile1=/a.pen\nFile2=/c.pen\nFile3=/b.pen\n"
                             "Other=1\n\n[Later]\nKey=v\n"));

    // A first start creates the folder and the file.
    CRecentFileList fresh(dir.filePath(QStringLiteral("new/dir/velmora.ini")));
    fresh.Add(QStringLiteral("/d.pen"));
    EXPECT_EQ(QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("new/dir/velmora.ini")))),
              QStringLiteral("[Recent File List]\nFile1=/d.pen\n"));
}

// The first file of the list opened again (as at every start with it) writes nothing: the
// profile keeps its inode and time, and is written again only when the list changes.
TEST(RecentFileList, UnchangedListIsNotWrittenAgain)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("velmora.ini"));
    CRecentFileList list(ini);
    list.Add(QStringLiteral("/a.pen"));
    list.Add(QStringLiteral("/b.pen"));
    // A replacement is a different file under the same name, so its inode differs from that of the
    // file it replaces. 0 stands for a file that cannot be found, which is ruled out first, as two
    // failures would otherwise compare equal.
    const auto inodeOf = [&] {
        struct stat st {};
        return ::stat(ini.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t inode = inodeOf();
    ASSERT_NE(inode, ino_t(0));
    // A second list on the same profile plays the part of the next start.
    CRecentFileList again(ini);
    again.Load();
    // b was added last and is already in front, so this Add changes nothing and must not write.
    again.Add(QStringLiteral("/b.pen"));
    EXPECT_EQ(inodeOf(), inode);
    again.Add(QStringLiteral("/a.pen"));
    EXPECT_NE(inodeOf(), inode);   // replaced whole, as every write is
    EXPECT_EQ(again.Files(), (QStringList{QStringLiteral("/a.pen"), QStringLiteral("/b.pen")}));
}
