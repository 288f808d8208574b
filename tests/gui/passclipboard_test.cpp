/*
 * Tests copying, cutting and pasting a single pass in a design window. Each test opens a document
 * from given passes, runs commands or sends keys, and then compares the clipboard, the passes in
 * the document and the layers on the canvas, which have to agree. A pass travels as a record of
 * one length byte, the pass bytes and a closing zero, where the length counts the zero too. The
 * record is offered under a plain name and under its Windows form, and paste accepts either.
 */
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "designfixture.h"
#include "editor/recordclipboard.h"
#include "penfile/clipboardforms.h"

using namespace Cmd;

namespace {

using Bytes = std::vector<std::uint8_t>;

// QMimeData gives an empty array for a type it does not hold, so an empty result does not tell a
// missing record from an empty one.
QByteArray ClipboardBytes(const QString& type) { return QApplication::clipboard()->mimeData()->data(type); }

// Replaces the whole clipboard content, so afterwards only this one type is on offer. The
// clipboard takes ownership of the QMimeData, which is why it is not deleted here.
void PutOnClipboard(const QString& type, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(type, data);
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace

class PassClipboardTest : public DesignTest {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Canvas(), key, modifiers);
        QApplication::processEvents();
    }
    // Copies the bytes out of the document, so a result can be compared in one go with a literal
    // table. A layer without elements gives an empty vector.
    std::vector<Bytes> AllPasses() const
    {
        std::vector<Bytes> out;
        for (const auto& pass : *Style())
            out.emplace_back(pass->begin(), pass->end());
        return out;
    }
};

TEST_F(PassClipboardTest, CopyAndCutNeedTheLayerItselfSelected)
{
    OpenDesign({CLinePass{2, 5, 3, 2}});
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    // Tab moves the selection off the layer, and with it goes what copy and cut would act on.
    Key(Qt::Key_Tab);
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Run(ID_EDIT_CUT));
    EXPECT_EQ(Style()->size(), 1u);
    // Shift+Tab takes the selection back to the layer.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
}

TEST_F(PassClipboardTest, CopyPutsThePassRecordUnderBothNamesAndPasteAppendsIt)
{
    OpenDesign({CLinePass{2, 5}, CLinePass{}, CLinePass{4, 0x22, 3, 1}});
    QApplication::clipboard()->clear();
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));

    // The empty second layer: the record 01 00.
    Canvas()->SetCurSel(1);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    EXPECT_EQ(ClipboardBytes(QStringLiteral("Mapinfo Line Pass")), QByteArray("\x01\x00", 2));
    EXPECT_EQ(ClipboardBytes(ClipboardWindowsMimeType(kLinePassFormat)), QByteArray("\x01\x00", 2));
    Canvas()->SetCurSel(2);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    // The length byte 05 is the four pass bytes 04 22 03 01 plus the closing zero.
    EXPECT_EQ(ClipboardBytes(QStringLiteral("Mapinfo Line Pass")), QByteArray("\x05\x04\x22\x03\x01\x00", 6));

    // Pasted while the first of three is current: a fourth at the bottom, made current.
    Canvas()->SetCurSel(0);
    // Sets the saved point here, so that the modified flag checked at the end can only come from
    // the paste.
    Doc()->History().MarkSaved();
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 5}, {}, {4, 0x22, 3, 1}, {4, 0x22, 3, 1}}));
    EXPECT_EQ(Canvas()->GetCount(), 4);
    EXPECT_EQ(Canvas()->GetCurSel(), 3);
    EXPECT_EQ(Layer(3)->GetSelection(), Layer(3));
    // Compares addresses: the new layer has to work on the document's own pass, because edits made
    // to a copy would never reach the file.
    EXPECT_EQ(&Layer(3)->GetBytes(), &Pass(3));
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(PassClipboardTest, APassTravelsToAnotherDocumentAndFromAnotherProgram)
{
    OpenDesign({CLinePass{2, 3, 7, 255, 0, 0, 2, 4}});
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    CVurErDoc* first = Doc();
    OpenDesign({CLinePass{2, 1}});
    ASSERT_NE(Doc(), first);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 1}, {2, 3, 7, 255, 0, 0, 2, 4}}));

    // Another program offers the record only under the name the format is registered by there.
    PutOnClipboard(ClipboardWindowsMimeType(kLinePassFormat), QByteArray("\x03\x02\x06\x00", 4));
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(AllPasses().back(), (Bytes{2, 6}));
    EXPECT_EQ(Canvas()->GetCount(), 3);
}

// What the clipboard offers is what was copied last, bytes and text alike: an older record
// of the other kind would paste something the user no longer sees on the clipboard.
TEST_F(PassClipboardTest, TheClipboardHoldsWhatWasCopiedLastAndItsText)
{
    OpenDesign({CLinePass{2, 5, 3, 3}});
    CVurErDoc* doc = Doc();
    CLineFrame* design = Frame()->ActiveFrame();
    // The pen list and the design window belong to the same document, and commands go to the
    // active one, so the test has to switch windows before each key.
    const auto toPenList = [&] {
        Frame()->MdiArea()->setActiveSubWindow(doc->PenListFrame());
        QApplication::processEvents();
    };
    const auto toDesign = [&] {
        Frame()->MdiArea()->setActiveSubWindow(design);
        QApplication::processEvents();
    };
    const auto press = [](QWidget* widget, Qt::Key key) {
        QTest::keyClick(widget, key, Qt::ControlModifier);
        QApplication::processEvents();
    };
    // The pass {2, 5, 3, 3} as text: code 2 is draw and code 3 is skip, each followed by its
    // length.
    const QString passText = QStringLiteral("  pass\n    draw 5\n    skip 3\n");

    // A line style copied in the pen list: its record and its text.
    toPenList();
    List()->SetCurSel(1);
    press(List(), Qt::Key_C);
    const QByteArray lineStyle = ClipboardBytes(QStringLiteral("Mapinfo Line"));
    ASSERT_FALSE(lineStyle.isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("style 1\n")));

    // Then a pass copied in the design window: its record and its block as disasm prints it;
    // the line style is gone under both its names.
    toDesign();
    press(Canvas(), Qt::Key_C);
    EXPECT_EQ(ClipboardBytes(QStringLiteral("Mapinfo Line Pass")), QByteArray("\x05\x02\x05\x03\x03\x00", 6));
    EXPECT_EQ(QApplication::clipboard()->text(), passText);
    EXPECT_FALSE(MimeDataHasRecord(QApplication::clipboard()->mimeData(), kLineStyleFormat));

    // Paste in the pen list: no older line style comes in; the pass's text is not a line style,
    // and the user is told so.
    toPenList();
    const int count = doc->LineStyleCount();
    m_sink.messages.clear();
    press(List(), Qt::Key_V);
    EXPECT_EQ(doc->LineStyleCount(), count);
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_NE(m_sink.messages[0].find("line 1"), std::string::npos) << m_sink.messages[0];

    // And the other way round: a line style copied after the pass leaves no pass to paste.
    List()->SetCurSel(2);
    press(List(), Qt::Key_C);
    EXPECT_FALSE(MimeDataHasRecord(QApplication::clipboard()->mimeData(), kLinePassFormat));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("style 2\n")));
    toDesign();
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    // The shortcut is tried as well as the command state: with paste disabled, Ctrl+V has to leave
    // the single layer alone.
    press(Canvas(), Qt::Key_V);
    EXPECT_EQ(Canvas()->GetCount(), 1);
}

TEST_F(PassClipboardTest, DamagedRecordsAreRefusedAndChangeNothing)
{
    OpenDesign({CLinePass{2, 5}});
    Doc()->History().MarkSaved();
    // The first record is complete, with length 2 for one byte and the zero, but its content 0x19
    // is refused. The second announces five bytes and holds one. The third lacks even the length
    // byte.
    const struct {
        QByteArray data;
        const char* message;
    } cases[] = {
        {QByteArray("\x02\x19\x00", 3), "an unnamed file has a bad format."},
        {QByteArray("\x05\x02", 2), "An attempt was made to access an unnamed file past its end."},
        {QByteArray(), "An attempt was made to access an unnamed file past its end."},
    };
    for (const auto& c : cases) {
        m_sink.messages.clear();
        PutOnClipboard(QStringLiteral("Mapinfo Line Pass"), c.data);
        // Paste is enabled as soon as the format is present; the damage is found only when the
        // record is read. So Run succeeds and the message carries the refusal.
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(m_sink.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 5}}));
        EXPECT_EQ(Canvas()->GetCount(), 1);
        EXPECT_FALSE(Doc()->IsModified());
    }
}

TEST_F(PassClipboardTest, PasteStopsAtTheMostPassesARecordCounts)
{
    // One below the limit, 254 passes: the first paste reaches 255 and has to succeed silently,
    // and the second has to be refused with a message.
    OpenDesign(std::vector<CLinePass>(CLineStyle::kMaxPasses - 1, CLinePass{2, 1}));
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Style()->size(), 255u);
    EXPECT_TRUE(m_sink.messages.empty());
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Style()->size(), 255u);
    EXPECT_EQ(Canvas()->GetCount(), 255);
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"A line style holds at most 255 passes. The pass was not pasted."});
}

TEST_F(PassClipboardTest, CutOfTheOnlyLayerLeavesNoPassesAndPasteBringsItBack)
{
    OpenDesign({CLinePass{2, 5, 3, 2}});
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    EXPECT_TRUE(Style()->empty());
    EXPECT_EQ(Canvas()->GetCount(), 0);
    EXPECT_EQ(ClipboardBytes(QStringLiteral("Mapinfo Line Pass")), QByteArray("\x05\x02\x05\x03\x02\x00", 6));
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 5, 3, 2}}));
    EXPECT_EQ(Canvas()->GetCurSel(), 0);
}

TEST_F(PassClipboardTest, CutAndPasteAreOneGestureEach)
{
    OpenDesign({CLinePass{2, 5}, CLinePass{2, 7}});
    std::vector<std::string> labels;
    // Collects the labels of committed gestures and ignores other kinds of change. A local struct
    // cannot use the variables of the function around it, hence the pointer, which must be set
    // before the listener is added.
    struct Log : IDocumentListener {
        std::vector<std::string>* labels;
        void OnDocumentChanged(const CDocumentChange& change) override
        {
            if (change.kind == DocumentChangeKind::GestureCommitted)
                labels->push_back(change.label);
        }
    } log;
    log.labels = &labels;
    Doc()->AddListener(&log);
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // The document outlives this test's local listener, so it is taken off before log goes out of
    // scope.
    Doc()->RemoveListener(&log);
    EXPECT_EQ(labels, (std::vector<std::string>{"Cut Pass", "Paste Pass"}));
    // Paste appends at the bottom instead of restoring the old place, so cutting {2, 5} and
    // pasting it swaps the two passes.
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{2, 7}, {2, 5}}));
}
