/*
 * Tests the pen list window: deleting, adding, dragging, copying and pasting line styles, plus the
 * line width dialog. Gestures go in as commands, keys or hand-made mouse events, and the results
 * are read from both the document's table and the list box, which must show the same line styles
 * in the same order. The drag tests give each line style a different Draw length, so that its
 * place can be read back after a move.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "editor/linewidthdlg.h"
#include "editor/commandids.h"
#include "editor/recordclipboard.h"
#include "guifixture.h"
#include "penfile/clipboardforms.h"

using namespace Cmd;

namespace {

// Follows Qt's convention that a move event names no changed button and reports the held ones in
// buttons. sendEvent delivers at once, so the state of the list can be checked right after the
// call, even in the middle of a drag.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Points are in viewport coordinates, the same as those of GetItemRect. The release reports no
// held buttons, since the left one has just gone up.
void Drag(CLineStyleListBox* list, QPoint from, QPoint to)
{
    QWidget* viewport = list->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Two pixels inside the edge. The half of an item that is hit decides whether the drop goes before
// or after it.
QPoint UpperHalf(const QRect& r) { return {r.center().x(), r.top() + 2}; }
QPoint LowerHalf(const QRect& r) { return {r.center().x(), r.bottom() - 2}; }

// Compares line styles by content, for use across documents, where the objects themselves differ.
std::vector<std::uint8_t> Bytes(const CLineStyle* style) { return LineStyleToBytes(*style); }

} // namespace

class PenListTest : public GuiTest {
protected:
    // A document with the line styles A, B, C, D: one Draw pass of length 1, 2, 3, 4.
    void OpenFourStyles()
    {
        ASSERT_TRUE(Run(ID_FILE_NEW));
        CVurErDoc* doc = PenList()->GetDocument();
        CPenDocument::LineStyleTable styles;
        for (std::uint8_t i = 1; i <= 4; ++i) {
            styles.push_back(std::make_unique<CLineStyle>());
            styles.back()->AddPass(CLinePass{2, i});
        }
        // A table put in whole is a new document: unmodified, no history.
        doc->ReplaceLineStyles(std::move(styles));
        // The whole table was exchanged behind the view, so the view is set up again before a test
        // asks the list for item rectangles.
        PenList()->OnInitialUpdate();
        // The drag tests expect the four items to lie below one another; wrapped into a second
        // column, the halves would point elsewhere.
        ASSERT_GE(List()->RowsPerColumn(), 4);
    }
    // The Draw length of each line style, in table order: A B C D = 1 2 3 4.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const auto& style : PenList()->GetDocument()->LineStyles())
            order.push_back((*style)[0]->at(1));
        return order;
    }
};

TEST_F(PenListTest, DeleteSelectsTheNextOrThePreviousItem)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CLineStyleListBox* list = List();
    // A new document has three line styles. With 1 deleted, the old 2 moves up and takes over its
    // index, so the selection stays at 1.
    list->SetCurSel(1);
    // Del reaches the list through the accelerator table.
    QTest::keyClick(list->viewport(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetCurSel(), 1);   // the old 2
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(list->GetCurSel(), 0);   // the last went: the one before it
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    for (int id : {ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_MODIFY})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_EDIT_NEW_LINE_STYLE));
    EXPECT_TRUE(PenList()->GetDocument()->IsModified());
}

TEST_F(PenListTest, NewLineStyleStopsAt128)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    {
        // Fills the table in a single gesture, going from 3 to 128. The document is called
        // directly because the command would open a design window for each new line style.
        CGestureScope fill(*doc, "Fill");
        while (doc->LineStyleCount() < CVurErView::kMaxListedLineStyles)
            doc->NewLineStyle();
    }
    PenList()->OnInitialUpdate();
    // Puts a valid record on the clipboard, so that only the full table can be the reason for
    // paste being disabled.
    ASSERT_TRUE(PutRecordOnClipboard(kLineStyleFormat, Bytes(doc->LineStyleAt(2))));
    EXPECT_FALSE(Enabled(ID_EDIT_NEW_LINE_STYLE));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
}

TEST_F(PenListTest, DraggingTheFirstItemBelowTheThirdPutsItThere)
{
    OpenFourStyles();
    CLineStyleListBox* list = List();
    list->SetCurSel(0);
    // The lower half of item 2 means the gap before index 3. Once item 0 is taken out, everything
    // behind it moves up by one, so it ends at index 2: 1 2 3 4 becomes 2 3 1 4.
    Drag(list, list->GetItemRect(0).center(), LowerHalf(list->GetItemRect(2)));
    EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetItemData(2), PenList()->GetDocument()->LineStyleAt(2));
    EXPECT_EQ(list->MarkY(), -1);
    EXPECT_EQ(list->DragState(), 0);
    EXPECT_TRUE(PenList()->GetDocument()->IsModified());
}

TEST_F(PenListTest, DroppingNextToItselfChangesNothingAndDrawsNoMark)
{
    OpenFourStyles();
    CLineStyleListBox* list = List();
    struct Case {
        const char* name;
        int item;
        bool lower;
    };
    // Item 1 lies between gap 1 and gap 2, and all four targets mean one of these: its own upper
    // half and the lower half of item 0 give gap 1, the other two give gap 2. Neither moves
    // anything.
    const Case cases[] = {
        {"own upper half", 1, false},
        {"own lower half", 1, true},
        {"lower half of the item above", 0, true},
        {"upper half of the item below", 2, false},
    };
    for (const Case& c : cases) {
        list->SetCurSel(1);
        QWidget* viewport = list->viewport();
        const QRect target = list->GetItemRect(c.item);
        const QPoint to = c.lower ? LowerHalf(target) : UpperHalf(target);
        SendMouse(viewport, QEvent::MouseButtonPress, list->GetItemRect(1).center(), Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        // State 2 shows that the drag is under way, so the missing mark is due to the target and
        // not to a drag that never began.
        EXPECT_EQ(list->DragState(), 2) << c.name;
        EXPECT_EQ(list->MarkY(), -1) << c.name;
        SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4})) << c.name;
        EXPECT_FALSE(PenList()->GetDocument()->IsModified()) << c.name;
    }
    // Further away the mark shows where the line style would go.
    list->SetCurSel(1);
    SendMouse(list->viewport(), QEvent::MouseButtonPress, list->GetItemRect(1).center(), Qt::LeftButton);
    SendMouse(list->viewport(), QEvent::MouseMove, UpperHalf(list->GetItemRect(3)), Qt::LeftButton);
    EXPECT_EQ(list->MarkY(), list->GetItemRect(3).top());
    // DropIndex counts the gap before the dragged item is taken out. Gap 3 therefore puts item 1
    // at index 2, and the order becomes 1 3 2 4.
    EXPECT_EQ(list->DropIndex(), 3);
    SendMouse(list->viewport(), QEvent::MouseButtonRelease, UpperHalf(list->GetItemRect(3)), Qt::NoButton);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2, 4}));
}

TEST_F(PenListTest, CopyAndPasteBetweenDocuments)
{
    OpenFourStyles();
    CVurErDoc* source = PenList()->GetDocument();
    List()->SetCurSel(2);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const std::vector<std::uint8_t> record = Bytes(source->LineStyleAt(2));
    const QByteArray expected(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()));
    EXPECT_EQ(mime->data(QStringLiteral("Mapinfo Line")), expected);
    EXPECT_EQ(mime->data(QStringLiteral("application/x-qt-windows-mime;value=\"Mapinfo Line\"")), expected);

    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* target = PenList()->GetDocument();
    ASSERT_NE(target, source);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // The three line styles of a new document and the pasted one, which goes to the end.
    ASSERT_EQ(target->LineStyleCount(), 4);
    EXPECT_EQ(Bytes(target->LineStyleAt(3)), Bytes(source->LineStyleAt(2)));
    EXPECT_EQ(List()->GetCurSel(), 3);
    EXPECT_TRUE(target->IsModified());
    EXPECT_EQ(WindowCount(), 2);   // a paste opens no design window

    // Cut takes it out after copying it.
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    EXPECT_EQ(target->LineStyleCount(), 3);
    EXPECT_EQ(List()->GetCurSel(), 2);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
}

TEST_F(PenListTest, PasteReadsTheWindowsFormNameAndRefusesBadData)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    QApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));

    // What another program offers under the registered name only.
    const std::vector<std::uint8_t> record = Bytes(doc->LineStyleAt(2));
    auto* windowsForm = new QMimeData;
    windowsForm->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Mapinfo Line\""),
                         QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size())));
    QApplication::clipboard()->setMimeData(windowsForm);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(doc->LineStyleCount(), 4);
    EXPECT_EQ(Bytes(doc->LineStyleAt(3)), record);

    // The good paste above modified the document, so the saved point is moved here; the check in
    // the loop then shows that a refused paste leaves no change.
    doc->History().MarkSaved();
    const struct {
        QByteArray data;
        const char* message;
    } bad[] = {
        {QByteArray("\x01\x00\x00", 3), "An attempt was made to access an unnamed file past its end."},
        {QByteArray(), "An attempt was made to access an unnamed file past its end."},
    };
    for (const auto& b : bad) {
        m_sink.messages.clear();
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("Mapinfo Line"), b.data);
        QApplication::clipboard()->setMimeData(mime);
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(m_sink.messages, std::vector<std::string>{b.message});
        EXPECT_EQ(doc->LineStyleCount(), 4);
        EXPECT_EQ(List()->GetCount(), 4);
        EXPECT_FALSE(doc->IsModified());
    }
}

// Needs no main window, so it is a plain test with its own message sink, in place for the duration
// of the scope.
TEST(LineWidthDialog, AcceptsOnlyOneToSeven)
{
    CCapturingSink sink;
    CScopedMessageSink scoped(sink);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"8", false}, {"7", true}, {"1", true}, {"x", false}};
    for (const auto& c : cases) {
        sink.messages.clear();
        CLineWidthDlg dialog;
        // The starting value differs from each of the accepted inputs, so a refused entry can be
        // seen to leave the width as it was.
        dialog.m_width = 3;
        dialog.show();
        EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("3"));
        dialog.WidthEdit()->setText(QString::fromLatin1(c.text));
        QTest::keyClick(dialog.WidthEdit(), Qt::Key_Return);
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.text;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(dialog.m_width, c.accepted ? QString::fromLatin1(c.text).toInt() : 3) << c.text;
        // toInt gives 0 for "x" as well as for "0", so the text is compared too: "x" is not a
        // number at all, while "0" is a number outside the range.
        if (QString::fromLatin1(c.text).toInt() == 0 && QByteArray(c.text) != "0")
            EXPECT_EQ(sink.messages, std::vector<std::string>{"Please enter an integer."});
        else if (!c.accepted)
            EXPECT_EQ(sink.messages, std::vector<std::string>{"Please enter an integer between 1 and 7."}) << c.text;
        else
            EXPECT_TRUE(sink.messages.empty());
    }
}

TEST_F(PenListTest, TheListFollowsTableChangesMadeOutsideIt)
{
    OpenFourStyles();
    CVurErDoc* doc = PenList()->GetDocument();
    CLineStyleListBox* list = List();
    // Both lambdas collect addresses, so the checks show that each row points at the document's
    // own object and not merely at one with equal content.
    const auto items = [&] {
        std::vector<CLineStyle*> shown;
        for (int i = 0; i < list->GetCount(); ++i)
            shown.push_back(list->GetItemData(i));
        return shown;
    };
    const auto table = [&] {
        std::vector<CLineStyle*> styles;
        for (const auto& style : doc->LineStyles())
            styles.push_back(style.get());
        return styles;
    };

    // What an undo does: take a line style out, put it back elsewhere, restore bytes.
    CRestoreScope restore(*doc);
    // The caller owns the line style until it is inserted again; in the meantime the list must
    // already have dropped its row.
    std::unique_ptr<CLineStyle> taken = doc->TakeLineStyle(1);
    EXPECT_EQ(items(), table());
    doc->InsertLineStyle(3, std::move(taken));
    EXPECT_EQ(items(), table());
    // Taking out B gives A C D, inserting it at 3 gives A C D B, and moving it from 3 to 0 gives B
    // A C D, which is 2 1 3 4.
    doc->MoveLineStyle(3, 0);
    EXPECT_EQ(items(), table());
    EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3, 4}));
    // Changes only the passes of the line style, so the object and its row stay the same.
    doc->ReplacePasses(0, {CLinePass{2, 9}});
    EXPECT_EQ(items(), table());
    doc->InitNewDocument();
    EXPECT_EQ(items(), table());
    EXPECT_EQ(list->GetCount(), 3);
}
