/*
 * Tests undo and redo of pen list gestures against the serialized bytes of the document. The usual
 * pattern is to take the bytes before and after a gesture, walk back and forth through the
 * history, and expect the same bytes at each position, with the list box still matching the table.
 * Other tests follow what hangs on the history: the modified flag and the saved step, the
 * selection, the design windows and their titles, and the separate stack of each document. The
 * last test does the same walk with random files and gestures.
 */
#include <random>

#include <QClipboard>
#include <QTest>
#include <QUndoGroup>
#include <QUndoView>

#include "randompass.h"
#include "editor/recordclipboard.h"
#include "historyfixture.h"
#include "penfile/clipboardforms.h"

using namespace Cmd;

namespace {

// One gesture for the round trip test: the row selected beforehand, the action itself and the
// label its step must carry in the Undo and Redo texts.
struct PenListCase {
    const char* name;
    int selected;
    // Runs the gesture; the pen list of the document is active.
    std::function<void(CVurErDoc*)> act;
    const char* step;
};

} // namespace

class PenListHistoryTest : public HistoryTest {
protected:
    // Answers the report of the structure check with OK, so that the repair goes ahead without a
    // dialog.
    void Confirm(CVurErDoc* doc) { doc->SetReportConfirm([](const std::string&) { return true; }); }
};

TEST_F(PenListHistoryTest, EveryPenListStepUndoesAndRedoesByteExactly)
{
    // Turns a command number into a gesture for the table. The id is captured by value because it
    // is a parameter that is gone by the time the gesture runs.
    const auto run = [this](int id) { return [this, id](CVurErDoc*) { ASSERT_TRUE(Run(id)); }; };
    // The numbers in the labels are the indices before the gesture, except for paste, which names
    // the place gained: after rows 0 to 3 the pasted line style is number 4.
    const PenListCase cases[] = {
        {"new line style", 1, run(ID_EDIT_NEW_LINE_STYLE), "New Line Style"},
        {"delete", 1, run(ID_EDIT_DELETE), "Delete Line Style 1"},
        {"cut", 2, run(ID_EDIT_CUT), "Cut Line Style 2"},
        {"paste", 3,
         [this](CVurErDoc* doc) {
             ASSERT_TRUE(PutRecordOnClipboard(kLineStyleFormat, LineStyleToBytes(*doc->LineStyleAt(2))));
             ASSERT_TRUE(Run(ID_EDIT_PASTE));
         },
         "Paste Line Style 4"},
        {"drag", 0, [this](CVurErDoc*) { DragCell(0, 2); }, "Move Line Style 0"},
        {"check structure", 0,
         [this](CVurErDoc* doc) {
             Confirm(doc);
             ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
         },
         "Check Structure"},
        {"convert ticks", 0, run(ID_CONVERT_TICKS), "Convert Ticks to Polygons"},
    };
    for (const PenListCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVurErDoc* doc = OpenFourStyles();
        ASSERT_NE(doc, nullptr);
        List()->SetCurSel(c.selected);
        const FileBytes before = Bytes(*doc);
        c.act(doc);
        // Some gestures leave another window active; a new line style opens its design window, for
        // example. The steps below are to run from the pen list.
        ActivatePenList(doc);
        const FileBytes after = Bytes(*doc);
        // Without a real change here, the comparison after the undo would hold for a gesture that
        // did nothing.
        ASSERT_NE(after, before);
        EXPECT_TRUE(doc->IsModified());
        // However many edits a gesture makes, it has to be one step; otherwise a single undo would
        // leave part of it standing.
        EXPECT_EQ(doc->History().Stack()->count(), 1);
        EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText(c.step));

        ASSERT_TRUE(Undo());
        EXPECT_EQ(Bytes(*doc), before);
        ExpectListFollowsTable(doc, "undone");
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
        EXPECT_EQ(ActionText(ID_EDIT_REDO), RedoText(c.step));

        ASSERT_TRUE(Redo());
        EXPECT_EQ(Bytes(*doc), after);
        ExpectListFollowsTable(doc, "redone");
        EXPECT_TRUE(doc->IsModified());

        // Each case starts with no document open, so its step count and window state owe nothing
        // to the case before.
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(PenListHistoryTest, GesturesThatChangeNothingPushNothing)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    // Dropped back on its own place; a file without tick rows or findings.
    DragCell(1, 0);
    doc->SetReportConfirm([](const std::string&) { return true; });
    ASSERT_TRUE(Run(ID_CONVERT_TICKS));
    ASSERT_TRUE(Run(ID_CONVERT_TICKS));   // the second finds nothing left to convert
    // One step from the first conversion. Neither the drop nor the second conversion may add
    // another.
    EXPECT_EQ(doc->History().Stack()->count(), 1);
    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));   // repaired: nothing to report the second time
    EXPECT_EQ(doc->History().Stack()->count(), 2);
    // Colours of the list are no change of the document.
    List()->Settings().lineColor = RGB(0, 0, 255);
    List()->SettingsChanged();
    EXPECT_EQ(doc->History().Stack()->count(), 2);
}

TEST_F(PenListHistoryTest, UndoingADeletionGivesBackTheSameLineStyle)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    // Kept to compare the object itself. Design windows are looked up by this address, so an undo
    // that built an equal copy would cut the link between a line style and its window.
    CLineStyle* deleted = doc->LineStyleAt(1);
    List()->SetCurSel(1);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    // The index -1 means that it is not in the table. The object is not destroyed, since the undo
    // has to bring back this very one.
    ASSERT_EQ(doc->IndexOfLineStyle(deleted), -1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(doc->LineStyleAt(1), deleted);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(doc->IndexOfLineStyle(deleted), -1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(doc->LineStyleAt(1), deleted);
}

TEST_F(PenListHistoryTest, AnUndoneDeletionSelectsTheLineStyleItGaveBack)
{
    struct Case {
        const char* name;
        int deleted;
        int command;
    };
    const Case cases[] = {
        {"delete in the middle", 1, ID_EDIT_DELETE},
        {"delete the last", 3, ID_EDIT_DELETE},
        {"cut the first", 0, ID_EDIT_CUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVurErDoc* doc = OpenFourStyles();
        ASSERT_NE(doc, nullptr);
        List()->SetCurSel(c.deleted);
        ASSERT_TRUE(Run(c.command));
        // The user looks elsewhere before undoing.
        List()->SetCurSel(c.deleted == 2 ? 0 : 2);
        ASSERT_TRUE(Undo());
        EXPECT_EQ(List()->GetCurSel(), c.deleted);
        ExpectListFollowsTable(doc, "undone");
        // Redone, the selection goes where the deletion put it: the next line style, or the last.
        ASSERT_TRUE(Redo());
        // With four line styles, deleting 3 leaves three, and min(3, 2) selects row 2. Deleting 1
        // keeps row 1, which now holds the next line style.
        EXPECT_EQ(List()->GetCurSel(), std::min(c.deleted, List()->GetCount() - 1));
        ASSERT_TRUE(Run(c.command));   // and the next one can go the same way
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(PenListHistoryTest, UndoingANewLineStyleClosesItsDesignWindowFirst)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));
    ASSERT_EQ(WindowCount(), 2);
    CLineStyle* added = doc->LineStyleAt(4);
    // The window shows the line style that the undo is about to take out of the table, so it has
    // to close as part of the undo; otherwise it would go on showing something the document no
    // longer holds.
    ASSERT_NE(doc->FindDesignFrame(added), nullptr);
    // Undo works from the design window too: it is the same document's history.
    ASSERT_TRUE(Frame()->ActiveFrame()->IsDesignWindow());
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("New Line Style"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(doc->LineStyleCount(), 4);
    ExpectListFollowsTable(doc, "undone");
    // Redo puts the line style back without opening a window.
    ASSERT_TRUE(Redo());
    EXPECT_EQ(WindowCount(), 1);
    // Redo returns the same object as well, not a newly made one.
    EXPECT_EQ(doc->LineStyleAt(4), added);
}

TEST_F(PenListHistoryTest, DesignWindowsAreRetitledWhenAnUndoRenumbers)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    List()->SetCurSel(3);
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    CLineFrame* design = Frame()->ActiveFrame();
    ASSERT_TRUE(design->IsDesignWindow());
    // The title carries the index in the table, so each change that moves this line style has to
    // update it, in both directions.
    EXPECT_EQ(design->windowTitle(), QStringLiteral("styles.pen, line 3"));
    ActivatePenList(doc);
    List()->SetCurSel(0);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    // With line style 0 gone, the one at 3 moves up to 2, although it was not touched itself.
    EXPECT_EQ(design->windowTitle(), QStringLiteral("styles.pen, line 2"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(design->windowTitle(), QStringLiteral("styles.pen, line 3"));
    // Dropped below item 0, so it lands at index 1.
    DragCell(3, 0);
    EXPECT_EQ(design->windowTitle(), QStringLiteral("styles.pen, line 1"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(design->windowTitle(), QStringLiteral("styles.pen, line 3"));
    EXPECT_EQ(WindowCount(), 2);
}

TEST_F(PenListHistoryTest, SavedStepIsTheUnmodifiedOne)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    const QString path = doc->GetPathName();
    List()->SetCurSel(0);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    const std::vector<std::uint8_t> saved = ReadFile(path);
    ASSERT_FALSE(doc->IsModified());

    // Edit, save, undo: modified.
    ASSERT_TRUE(Undo());
    // Saving keeps the history and only marks the current step as the saved one, so it is possible
    // to undo past it.
    EXPECT_TRUE(doc->IsModified());
    // Undo, redo: back at the saved step, unmodified.
    ASSERT_TRUE(Redo());
    EXPECT_FALSE(doc->IsModified());
    // Past it the other way as well.
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(doc->IsModified());

    // Save, undo, redo, save: the same file.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Redo());
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(path), saved);

    // Undone back to the saved state, the window closes without a question.
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Undo());
    // Emptied so that the check after closing sees only what the closing asks.
    m_sink.questions.clear();
    EXPECT_TRUE(doc->PenListFrame()->close());
    QApplication::processEvents();
    EXPECT_TRUE(m_sink.questions.empty());
    EXPECT_EQ(WindowCount(), 0);
}

// "Modified" is the history not standing at the saved step, and the document says so each time
// that changes.
TEST_F(PenListHistoryTest, ModifiedFollowsTheCleanStateThroughATableOfSteps)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    List()->SetCurSel(0);
    // Holds the flag as read at each signal. The test expects one signal per change of the flag
    // and none for a step that leaves it as it was.
    std::vector<bool> told;
    QObject::connect(doc, &CViewDocument::modifiedChanged, doc, [&] { told.push_back(doc->IsModified()); });
    const auto run = [this](int id) { return [this, id] { ASSERT_TRUE(Run(id)); }; };
    const std::function<void()> undo = [this] { ASSERT_TRUE(Undo()); };
    const std::function<void()> redo = [this] { ASSERT_TRUE(Redo()); };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool modified;
    };
    // The opened file is position 0 and the first save marks position 1. Undoing to 0 and deleting
    // again throws away the old position 1 and the saved state with it. Undoing back to 0
    // therefore still reads as modified, until the last save marks position 0 itself.
    const Step steps[] = {
        {"delete", run(ID_EDIT_DELETE), true},
        {"undo to the opened file", undo, false},
        {"redo", redo, true},
        {"save", run(ID_FILE_SAVE), false},
        {"undo past the save", undo, true},
        {"redo to the save", redo, false},
        {"a drop where the line style was changes nothing", [this] { DragCell(0, 0); }, false},
        {"delete", run(ID_EDIT_DELETE), true},
        {"undo to the save", undo, false},
        {"undo past the save", undo, true},
        {"a new step where the saved one was", run(ID_EDIT_DELETE), true},
        {"undo to the opened file, which the save has replaced", undo, true},
        {"save", run(ID_FILE_SAVE), false},
    };
    bool modified = false;
    std::size_t changes = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(doc->IsModified(), step.modified);
        // Counts how often the expected flag has changed so far. From the second delete through
        // the undo to the opened file there are rows that stay modified, and these must add no
        // signal.
        if (step.modified != modified)
            ++changes;
        modified = step.modified;
        ASSERT_EQ(told.size(), changes);
        if (!told.empty()) {
            EXPECT_EQ(told.back(), modified);
        }
    }
}

// OK of the check's report is a step even when it could repair nothing: the document reads
// modified until that step is undone.
TEST_F(PenListHistoryTest, ACheckThatRepairsNothingIsStillAStep)
{
    CVurErDoc* doc = OpenStyles({{CLinePass{2, 4, 1, 15}}});
    ASSERT_NE(doc, nullptr);
    const FileBytes before = Bytes(*doc);
    Confirm(doc);
    ASSERT_TRUE(Run(ID_CHECK_STRUCTURE));
    EXPECT_EQ(Bytes(*doc), before);
    // The flag goes by the position in the history and not by a comparison of bytes, which are
    // equal here.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->History().Stack()->count(), 1);
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Check Structure"));
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Bytes(*doc), before);
}

TEST_F(PenListHistoryTest, AStepLeftBehindAfterSavingKeepsTheDocumentModified)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    // Undo, then a new step: the saved state can no longer be reached.
    ASSERT_TRUE(Undo());
    // A new step after an undo discards the steps that could have been redone, and the saved one
    // was among them.
    ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));
    ActivatePenList(doc);
    // The document is back to what was opened, but the file on disk has the deletion in it, so it
    // still differs from what was saved.
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(doc->IsModified());
    // The question about saving is answered with Cancel, which makes close return false and keeps
    // the window open.
    m_sink.answers = {Answer::Cancel};
    EXPECT_FALSE(doc->PenListFrame()->close());
    EXPECT_EQ(m_sink.questions.size(), 1u);
}

// An edit after the save cannot slip past the history (outside a gesture it is refused, see the
// document's tests): undoing back towards the saved step passes through it, and only the saved
// step itself reads as clean.
TEST_F(PenListHistoryTest, AnInPlaceEditAfterTheSaveIsAStepOfItsOwn)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    const FileBytes saved = Bytes(*doc);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    // Bytes changed in place, as a design window changes them.
    {
        // The step is committed when the scope ends at the closing brace, so the changes to the
        // bytes have to lie inside it.
        CGestureScope edit(*doc, "Resize Draw", doc->LineStyleAt(0));
        (*doc->LineStyleAt(0))[0]->push_back(PassCode::Draw);
        (*doc->LineStyleAt(0))[0]->push_back(1);
        // Changing the bytes directly notifies nobody, so the edit is announced once both the code
        // and the length are in place.
        doc->AnnounceEdit(*doc->LineStyleAt(0));
    }
    // Takes back only the resize. The second deletion still stands between here and the saved
    // step, so a second undo is needed.
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(doc->IsModified());
    m_sink.answers = {Answer::Cancel};
    EXPECT_FALSE(doc->PenListFrame()->close());
    EXPECT_EQ(m_sink.questions.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Bytes(*doc), saved);
}

TEST_F(PenListHistoryTest, KeysToolbarAndHistoryPanelAllUndo)
{
    CVurErDoc* doc = OpenFourStyles();
    ASSERT_NE(doc, nullptr);
    const FileBytes original = Bytes(*doc);
    // The index into states equals the number of steps done: 0 is the opened file and 3 has three
    // deletions.
    std::vector<FileBytes> states{original};
    for (int i = 0; i < 3; ++i) {
        List()->SetCurSel(0);
        ASSERT_TRUE(Run(ID_EDIT_DELETE));
        states.push_back(Bytes(*doc));
    }
    QWidget* keys = List()->viewport();
    // The keys walk through the states from 3: Ctrl+Z to 2, Alt+Backspace to 1, Ctrl+Y to 2 and
    // Ctrl+Shift+Z to 3. The action then goes back to 2.
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Bytes(*doc), states[2]);
    QTest::keyClick(keys, Qt::Key_Backspace, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(Bytes(*doc), states[1]);
    QTest::keyClick(keys, Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Bytes(*doc), states[2]);
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(Bytes(*doc), states[3]);

    // trigger does nothing on a disabled action, so the command states are brought up to date
    // first.
    Frame()->UpdateCommandUI();
    Frame()->Action(ID_EDIT_UNDO)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Bytes(*doc), states[2]);

    // A click on a row of the History panel goes to that state; row 0 is the opened file.
    ASSERT_TRUE(Run(ID_VIEW_HISTORY));
    QUndoView* view = Frame()->HistoryView();
    // One row for the opened file and one for each of the three deletions.
    ASSERT_EQ(view->model()->rowCount(), 4);
    // Starting from state 2, the clicks go two steps back, three forward and two back, so a single
    // click has to run several steps in order.
    for (int row : {0, 3, 1}) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(rect.isValid()) << row;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QApplication::processEvents();
        EXPECT_EQ(Bytes(*doc), states[static_cast<std::size_t>(row)]) << row;
        ExpectListFollowsTable(doc, "history panel");
    }
    EXPECT_EQ(view->model()->data(view->model()->index(1, 0)).toString(), QStringLiteral("Delete Line Style 0"));
}

TEST_F(PenListHistoryTest, EachDocumentHasItsOwnHistory)
{
    CVurErDoc* first = OpenFourStyles();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    const FileBytes firstEdited = Bytes(*first);
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* second = PenList()->GetDocument();
    ASSERT_NE(second, first);
    // The group's active stack follows the active window. The first document has a step to undo,
    // but here undo is disabled because the new document has none.
    EXPECT_EQ(Frame()->UndoGroup()->activeStack(), second->History().Stack());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ASSERT_TRUE(Undo());
    // The deletion and its undo ran in the second document, and the first must not have moved.
    EXPECT_EQ(Bytes(*first), firstEdited);
    EXPECT_EQ(second->LineStyleCount(), 3);

    ActivatePenList(first);
    EXPECT_EQ(Frame()->UndoGroup()->activeStack(), first->History().Stack());
    EXPECT_EQ(ActionText(ID_EDIT_UNDO), UndoText("Delete Line Style 0"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(first->LineStyleCount(), 4);

    // The history goes with its document.
    second->PenListFrame()->close();
    QApplication::processEvents();
    EXPECT_EQ(Frame()->UndoGroup()->stacks().size(), 1);
}

TEST_F(PenListHistoryTest, OldestStepsGoFirstPastTheLimit)
{
    CVurErDoc* doc = OpenStyles({{CLinePass{PassCode::Draw, 1}}, {CLinePass{PassCode::Draw, 2}},
                                 {CLinePass{PassCode::Draw, 3}}, {CLinePass{PassCode::Draw, 4}},
                                 {CLinePass{PassCode::Draw, 5}}, {CLinePass{PassCode::Draw, 6}}});
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->History().Stack()->undoLimit(), CDocumentHistory::kDefaultStepLimit);
    // QUndoStack takes a limit only while it is empty, so this has to come before the first step.
    doc->History().SetStepLimit(3);
    std::vector<FileBytes> states{Bytes(*doc)};
    for (int i = 0; i < 5; ++i) {
        List()->SetCurSel(0);
        ASSERT_TRUE(Run(ID_EDIT_DELETE));
        states.push_back(Bytes(*doc));
    }
    // Of five deletions the last three are kept. Undoing all of them ends at the state after two
    // deletions, states[2], and not at the opened file.
    EXPECT_EQ(doc->History().Stack()->count(), 3);
    // Undo answers false once nothing is left, which ends the loop.
    while (Undo()) {
    }
    EXPECT_EQ(Bytes(*doc), states[2]);
    // The opened file's state has gone with the oldest steps.
    EXPECT_TRUE(doc->IsModified());
    ExpectListFollowsTable(doc, "undone");
}

TEST_F(PenListHistoryTest, RandomPenListGesturesUndoAndRedoExactly)
{
    // Random files, random table operations; every state on the way is met again both ways.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        // The random sequence depends on the seed alone, so the seed in the failure trace is
        // enough to repeat a run.
        SCOPED_TRACE(seed);
        CRandomPass random(seed);
        std::vector<std::vector<CLinePass>> styles(static_cast<std::size_t>(random.Int(1, 6)));
        for (auto& passes : styles) {
            // Zero passes and passes without any bytes are possible, so empty line styles are
            // covered too.
            const int count = random.Int(0, 4);
            for (int p = 0; p < count; ++p) {
                const std::vector<std::uint8_t> bytes = random.Next(random.Int(0, 40));
                passes.emplace_back(bytes.begin(), bytes.end());
            }
        }
        CVurErDoc* doc = OpenStyles(styles, "random.pen");
        ASSERT_NE(doc, nullptr);
        doc->SetReportConfirm([](const std::string&) { return true; });
        std::vector<FileBytes> states{Bytes(*doc)};
        for (int step = 0; step < 25; ++step) {
            const int count = doc->LineStyleCount();
            // The table can run empty through deletions, and then there is no row to select.
            if (count > 0)
                List()->SetCurSel(random.Int(0, count - 1));
            // The results of Run are ignored on purpose: a command may be disabled, for example
            // delete on an empty table, and that is a valid outcome as long as nothing changes.
            const int gesture = random.Int(0, 6);
            m_sink.messages.clear();
            switch (gesture) {
            case 0: Run(ID_EDIT_NEW_LINE_STYLE); break;
            case 1: Run(ID_EDIT_DELETE); break;
            case 2: Run(ID_EDIT_CUT); break;
            case 3:
                if (count > 0)
                    PutRecordOnClipboard(kLineStyleFormat, LineStyleToBytes(*doc->LineStyleAt(random.Int(0, count - 1))));
                Run(ID_EDIT_PASTE);
                break;
            case 4:
                if (count > 1)
                    DragCell(random.Int(0, count - 1), random.Int(0, count - 1));
                break;
            case 5: Run(ID_CHECK_STRUCTURE); break;
            default: Run(ID_CONVERT_TICKS); break;
            }
            ActivatePenList(doc);
            const FileBytes now = Bytes(*doc);
            // states holds one entry more than there are steps. If the index has not moved, the
            // bytes must not have either. Otherwise it must have moved by exactly one: with 3
            // states the index was 2 and is now 3, and the new bytes become the fourth state.
            if (doc->History().Stack()->index() + 1 == static_cast<int>(states.size())) {
                ASSERT_EQ(now, states.back()) << "a change without a step, gesture " << gesture;
            } else {
                ASSERT_EQ(doc->History().Stack()->index(), static_cast<int>(states.size())) << "gesture " << gesture;
                states.push_back(now);
            }
        }
        // Walks back from the last state to the first, then forward again below, so each step is
        // checked in both directions and not only the two ends.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_TRUE(Undo());
            ASSERT_EQ(Bytes(*doc), states[i - 1]) << "undo to " << i - 1;
        }
        // The history is back at the opened file, and since nothing was saved on the way, that is
        // still the unmodified state.
        EXPECT_FALSE(doc->IsModified());
        ExpectListFollowsTable(doc, "all undone");
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(Redo());
            ASSERT_EQ(Bytes(*doc), states[i]) << "redo to " << i;
        }
        ExpectListFollowsTable(doc, "all redone");
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}
