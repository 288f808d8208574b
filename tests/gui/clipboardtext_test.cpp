/*
 * Drives Copy and Paste of line styles through the application's clipboard and checks which form a
 * paste takes and how unsuitable text is turned away. PutText leaves text alone on the clipboard,
 * Run issues the command, and the outcome is read from the document, the list box and the messages
 * gathered in m_sink. A new document starts with three line styles, so the first one added has
 * index 3.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "editor/commandids.h"
#include "guifixture.h"
#include "penfile/clipboardforms.h"

using namespace Cmd;

namespace {

// Gives the record bytes, so that two line styles compare by content and not by address. The
// pointer is dereferenced unchecked, so the tests assert LineStyleCount first.
std::vector<std::uint8_t> Bytes(const CLineStyle* style) { return LineStyleToBytes(*style); }

void PutText(const char* text)
{
    // The clipboard takes ownership of this object and drops what it held before, so a record left
    // by an earlier Copy cannot be pasted instead of the text.
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace

class ClipboardTextTest : public GuiTest {};

TEST_F(ClipboardTextTest, CopyOffersTheTextFormAndPasteTakesItBack)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    auto style = std::make_unique<CLineStyle>();
    style->AddPass(CLinePass{7, 0, 0, 255, 2, 5, 3, 2, 25});
    // 0x21 holds both halves of the tick: the low digit is top 1, the high digit bottom 2.
    style->AddPass(CLinePass{4, 0x21});
    {
        CGestureScope paste(*doc, "Paste");
        doc->AddLineStyle(std::move(style));
    }
    PenList()->OnInitialUpdate();
    List()->SetCurSel(3);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    const QString text = QApplication::clipboard()->mimeData()->text();
    EXPECT_EQ(text.toStdString(),
              "style 3\n  pass\n    pen-color #0000ff\n    draw 5\n    skip 2\n    byte 0x19\n"
              "  pass\n    tick top 1 bottom 2\n");

    // Only the text travels, as through a mail; it comes back byte for byte.
    PutText(text.toUtf8().constData());
    doc->History().MarkSaved();
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // The number in the heading "style 3" does not choose the place: the paste is appended as
    // index 4.
    ASSERT_EQ(doc->LineStyleCount(), 5);
    EXPECT_EQ(Bytes(doc->LineStyleAt(4)), Bytes(doc->LineStyleAt(3)));
    EXPECT_EQ(List()->GetCurSel(), 4);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(ClipboardTextTest, RecordWinsOverTextAndOtherTextIsRefused)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    // Both offered: the record is taken, the text ignored.
    auto* both = new QMimeData;
    // The length 6 is given because the record contains zero bytes, at which a plain C string
    // would end.
    both->setData(QStringLiteral("Mapinfo Line"), QByteArray("\x01\x00\x00\x02\x01\x00", 6));
    both->setText(QStringLiteral("style 0\n  pass\n    draw 9\n"));
    QApplication::clipboard()->setMimeData(both);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(doc->LineStyleCount(), 4);
    EXPECT_EQ(Bytes(doc->LineStyleAt(3)), (std::vector<std::uint8_t>{1, 0, 0, 2, 1, 0}));

    doc->History().MarkSaved();
    const struct {
        const char* text;
        std::string message;
    } refused[] = {
        {"Dear all, the new dashes are attached.",
         "The text on the clipboard is not a line style in text form.\nline 1, column 1: unknown mnemonic 'Dear'"},
        {"style 0\n  pass\n    draw 300\n",
         "The text on the clipboard is not a line style in text form.\n"
         "line 3, column 10: the length 300 is out of range 0..255"},
        {"style 0\nstyle 1\n",
         "The text on the clipboard is not a line style in text form.\nline 2, column 1: more than one line style"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        m_sink.messages.clear();
        PutText(r.text);
        // Enabled holds even for text the paste then refuses, and Run returns true as well, so a
        // refusal shows only in the message and the unchanged document.
        EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(m_sink.messages, std::vector<std::string>{r.message});
        EXPECT_EQ(doc->LineStyleCount(), 4);
        EXPECT_EQ(List()->GetCount(), 4);
        EXPECT_FALSE(doc->IsModified());
    }
}

// A paste takes only what the editor and the file hold: the text of one line style of at most
// 255 passes, never more text than a pen file's; the parser's message otherwise.
TEST_F(ClipboardTextTest, TextBeyondWhatALineStyleHoldsIsRefused)
{
    ASSERT_TRUE(Run(ID_FILE_NEW));
    CVurErDoc* doc = PenList()->GetDocument();
    doc->History().MarkSaved();
    const auto passes = [](int count) {
        std::string text = "style 0\n";
        for (int i = 0; i < count; ++i)
            text += "pass\n";
        return text;
    };
    const std::string prefix = "The text on the clipboard is not a line style in text form.\n";
    const std::vector<std::pair<std::string, std::string>> refused = {
        {passes(2000000), prefix + "line 1, column 1: text longer than 8388608 bytes, more than the text of any pen file"},
        {passes(256) + "    draw 1\n", prefix + "line 257, column 1: more than 255 passes in a line style"},
        {passes(1) + "    byte" + std::string(2000000, ' ') + std::string(3000, '1') + "\n",
         prefix + "line 3, column 2000009: the byte " + std::string(40, '1') + "... is out of range 0..255"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(message);
        m_sink.messages.clear();
        PutText(text.c_str());
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(m_sink.messages, std::vector<std::string>{message});
        EXPECT_EQ(doc->LineStyleCount(), 3);
        EXPECT_FALSE(doc->IsModified());
    }
    // The most it holds comes in, and opens for editing.
    PutText((passes(254) + "pass\n    draw 3\n").c_str());
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(doc->LineStyleCount(), 4);
    EXPECT_EQ(doc->LineStyleAt(3)->size(), 255u);
    EXPECT_TRUE(Run(ID_EDIT_MODIFY));
    EXPECT_EQ(WindowCount(), 2);
}
