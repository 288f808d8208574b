#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include "app/exportsampledlg.h"
#include "app/linepreviewdock.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "largefile.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

namespace {

// The colours the new document's line styles have in the preview: red while the pen list is
// followed, blue while a design window is.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

int Count(const QImage& image, const QColor& c)
{
    int n = 0;
    // Counts exact matches; a pixel blended with the background does not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

// A well-formed pass of exactly kMaxPassBytes bytes.
CLinePass FullPass(std::uint32_t seed)
{
    largefile::CRandom random(seed);
    CLinePass pass;
    for (;;) {
        CLinePass piece;
        largefile::AddPiece(piece, random);
        if (pass.size() + piece.size() > kMaxPassBytes - 2)
            break;
        pass.insert(pass.end(), piece.begin(), piece.end());
    }
    while (pass.size() + 2 <= kMaxPassBytes)
        pass.insert(pass.end(), {PassCode::Draw, 1});
    return pass;
}

class LinePreviewTest : public GuiTest {
protected:
    CLinePreviewDock* Dock() const { return Frame()->LinePreview(); }
    QImage Shown() const { return Dock()->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The gallery as a full redraw paints it, in the colours of what the preview follows.
    QImage Fresh(const CLineStyle* style) const
    {
        const ShownSample sample = Dock()->Followed()->GetShownSample();
        PathSampleSettings settings;
        settings.lineColor = sample.lineColor;
        settings.bkColor = sample.bkColor;
        settings.lineWidth = Dock()->Canvas()->LineWidth();
        settings.scale = Dock()->Canvas()->Scale();
        QImage image(GalleryImageSize(settings.scale), QImage::Format_RGB32);
        QPainter painter(&image);
        PaintGallery(painter, image.rect(), style, settings);
        return image;
    }
    // Turns of the event loop, some frames long, until the preview has nothing left to draw.
    bool WaitUntilCurrent() const
    {
        for (int turn = 0; turn < 2000; ++turn) {
            QTest::qWait(5);
            if (Dock()->Canvas()->IsCurrent())
                break;
        }
        QTest::qWait(2 * CLinePreviewCanvas::kFrameMilliseconds);
        return Dock()->Canvas()->IsCurrent();
    }
    // One gesture of the document that gives pass of style these bytes, as a drag step does.
    void Step(CLineStyle* style, std::size_t pass, const CLinePass& bytes)
    {
        CViewDocument* doc = Dock()->Followed()->GetDocument();
        CGestureScope gesture(*doc, "Move Draw", style);
        *(*style)[pass] = bytes;
    }
    // A new document; line style 2 is the solid line.
    void OpenNewWithSelection(int index)
    {
        ASSERT_TRUE(Run(ID_FILE_NEW));
        List()->SetCurSel(index);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(LinePreviewTest, ShownByDefaultAndToggledFromTheViewMenu)
{
    EXPECT_TRUE(Dock()->isVisibleTo(Frame()));
    EXPECT_TRUE(Frame()->Action(ID_VIEW_LINE_PREVIEW)->isChecked());
    EXPECT_EQ(Frame()->Action(ID_VIEW_LINE_PREVIEW)->text(), QStringLiteral("&Line Preview"));
    ASSERT_TRUE(Run(ID_VIEW_LINE_PREVIEW));
    EXPECT_FALSE(Dock()->isVisibleTo(Frame()));
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Frame()->Action(ID_VIEW_LINE_PREVIEW)->isChecked());
    ASSERT_TRUE(Run(ID_VIEW_LINE_PREVIEW));
    EXPECT_TRUE(Dock()->isVisibleTo(Frame()));
}

// At the window's first size the dock is no taller than its controls and the gallery: no empty
// area under the lines, whether the dock has the side to itself or shares it, and at a scale
// too large for it the gallery scrolls in all the room there is.
TEST_F(LinePreviewTest, TheDockIsNoTallerThanItsControlsAndTheGallery)
{
    struct Case {
        int scale;
        bool history;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{CLinePreviewDock::kMaxScale, false}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.history ? ", with the History" : ""));
        Frame()->HistoryDock()->setVisible(c.history);
        Dock()->ScaleBox()->setValue(c.scale);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(Dock()->isVisible());
        const QWidget* body = Dock()->widget();
        const QScrollArea* scroller = Dock()->Scroller();
        const int viewport = scroller->viewport()->height();
        const int gallery = Dock()->Canvas()->height();
        // The gallery fills the height it is shown in (all of it where there is room); no more
        // room is left under it than the layout's margin.
        EXPECT_LE(viewport, gallery);
        if (c.scale == 1) {
            EXPECT_EQ(viewport, gallery);
        }
        EXPECT_LE(body->height() - (scroller->geometry().y() + scroller->height()), body->layout()->contentsMargins().bottom());
        if (c.history) {
            EXPECT_GT(Frame()->HistoryDock()->height(), 100);
        }
    }
}

TEST_F(LinePreviewTest, FollowsTheSelectedCellOfThePenListInItsColour)
{
    EXPECT_EQ(Count(Shown(), kRed), 0);   // nothing open
    OpenNewWithSelection(2);
    EXPECT_EQ(Dock()->Followed(), PenList());
    const int solid = Count(Shown(), kRed);
    // The gallery draws the line style along eight lines, hence the factor 8.
    EXPECT_GT(solid, 8 * 100);   // eight lines, each well over a hundred pixels
    List()->SetCurSel(0);        // an empty line style
    QApplication::processEvents();
    EXPECT_EQ(Count(Shown(), kRed), 0);
    // Wider, then larger: the lines thicken, the gallery grows.
    List()->SetCurSel(2);
    Dock()->WidthBox()->setValue(3);
    // At width 3 the lines should cover about three times the pixels; twice is asked for, which
    // leaves room for corners and ends.
    EXPECT_GT(Count(Shown(), kRed), 2 * solid);
    Dock()->ScaleBox()->setValue(2);
    EXPECT_EQ(Dock()->Canvas()->size(), GalleryImageSize(2));
}

TEST_F(LinePreviewTest, FollowsTheDesignWindowAndEveryEditOfItsBytes)
{
    OpenNewWithSelection(2);
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    CView* design = Frame()->ActiveView();
    ASSERT_TRUE(qobject_cast<CDesignView*>(design));
    EXPECT_EQ(Dock()->Followed(), design);
    const int solid = Count(Shown(), kBlue);
    EXPECT_GT(solid, 8 * 100);

    // A step of a drag changes the bytes in place and tells the views; the preview follows
    // before the release.
    CLineStyle* style = qobject_cast<CDesignView*>(design)->GetLineStyle();
    CViewDocument* doc = design->GetDocument();
    CGestureScope drag(*doc, "Resize Draw", style, design);
    *(*style)[0] = CLinePass{2, 5, 3, 5};
    const int paints = Dock()->Canvas()->PaintCount();
    doc->AnnounceEdit(*style);
    QApplication::processEvents();
    Dock()->Canvas()->repaint();
    EXPECT_GT(Dock()->Canvas()->PaintCount(), paints);
    const int dashed = Count(Shown(), kBlue);
    EXPECT_GT(dashed, solid / 3);
    EXPECT_LT(dashed, solid * 2 / 3);
}

TEST_F(LinePreviewTest, LineStyleDeletedFromUnderThePreviewIsNotDrawn)
{
    OpenNewWithSelection(2);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));   // selects line style 1, which is empty
    EXPECT_EQ(Count(Shown(), kRed), 0);
    // The deletion left the document modified, so closing asks whether to save. The answer has to
    // be in place before the command runs.
    m_sink.answers = {Answer::No};   // do not save
    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    ASSERT_EQ(WindowCount(), 0);
    // The preview must let go of the view when its window closes; otherwise the next paint would
    // reach into a destroyed one.
    EXPECT_EQ(Dock()->Followed(), nullptr);
    EXPECT_EQ(Count(Shown(), kRed), 0);
}

TEST_F(LinePreviewTest, ExportWritesTheLineStyleOrTheWholeList)
{
    OpenNewWithSelection(2);
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_SAMPLE));
    bool askedForList = false;
    Frame()->SetExportSamplePrompt([&](const ExportSampleChoice&, bool forList) {
        askedForList = forList;
        // The first braces hold scale, line width and the gallery choice: here scale 2, width 1,
        // gallery on.
        return CMainFrame::ExportSampleRequest{{2, 1, true}, TempPath("list.png")};
    });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    EXPECT_TRUE(askedForList);
    const QImage list(TempPath("list.png"));
    ASSERT_FALSE(list.isNull());
    // The picture has the size for three line styles, doubled by scale 2. The gallery choice in
    // the request has no effect on a list.
    EXPECT_EQ(list.size(), PenListImageSize(3) * 2);   // the list as velmora-cli renders it, magnified

    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    Frame()->SetExportSamplePrompt([&](const ExportSampleChoice& initial, bool forList) {
        askedForList = forList;
        EXPECT_TRUE(initial.gallery);
        // The ending of the file name picks the format, so this request writes SVG where the one
        // before wrote PNG.
        return CMainFrame::ExportSampleRequest{{2, 1, true}, TempPath("gallery.svg")};
    });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    EXPECT_FALSE(askedForList);
    QFile svg(TempPath("gallery.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    // The SVG is text, so the design window's blue can be found in it as a colour value.
    EXPECT_TRUE(text.contains("#0000ff"));

    // Calls the export without the prompt. With the gallery off, it writes the single strip, here
    // magnified three times.
    ASSERT_TRUE(Frame()->ExportSample({{3, 2, false}, TempPath("strip.png")}));
    const QImage strip(TempPath("strip.png"));
    EXPECT_EQ(strip.size(), QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) * 3);
    EXPECT_GT(Count(strip, kBlue), 0);
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(LinePreviewTest, ExportProposesAFileNameAndSaysWhereItWrote)
{
    OpenNewWithSelection(2);
    const QString base = QFileInfo(PenList()->GetDocument()->GetTitle()).completeBaseName();
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(Frame()->ProposedSamplePath(), base + QStringLiteral(".png"));
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    EXPECT_EQ(Frame()->ProposedSamplePath(), base + QStringLiteral("-2.png"));

    const QString path = TempPath("proposed.png");
    ASSERT_TRUE(Frame()->ExportSample({{1, 1, false}, path}));
    EXPECT_EQ(Frame()->PaneText(0), QStringLiteral("Sample written to ") + QDir::toNativeSeparators(path));

    // A failed export says so in a message and does not claim a written file.
    Frame()->ShowStatusMessage(QString());
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, TempPath("no-such-dir/x.png")}));
    EXPECT_EQ(Frame()->PaneText(0), QString());
    EXPECT_EQ(m_sink.messages.size(), 1u);
}

TEST_F(LinePreviewTest, FailedExportSaysWhyAndLeavesTheOldFile)
{
    OpenNewWithSelection(2);
    QFile old(TempPath("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The first call fails because the directory does not exist, the second because of the ending.
    // Each leaves one message, in that order, and the checks below rely on it.
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, TempPath("no/such/dir/old.png")}));
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, TempPath("old.bmp")}));
    ASSERT_EQ(m_sink.messages.size(), 2u);
    EXPECT_NE(m_sink.messages[0].find("no/such/dir/old.png"), std::string::npos) << m_sink.messages[0];
    EXPECT_NE(m_sink.messages[1].find(".png or .svg"), std::string::npos) << m_sink.messages[1];
    // Cancelling writes nothing.
    Frame()->SetExportSamplePrompt([](const ExportSampleChoice&, bool) { return std::nullopt; });
    // Run answers true although the prompt was cancelled: it tells that the command was enabled
    // and handled, not that a file was written.
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // The application's settings file lies in the same directory and is taken out first. What
    // remains must be old.png alone, so a failed or cancelled export may not leave a partial file
    // behind.
    QStringList written = QDir(m_dir.path()).entryList(QDir::Files);
    written.removeAll(QStringLiteral("velmora.ini"));
    EXPECT_EQ(written, QStringList{QStringLiteral("old.png")});
}

TEST_F(LinePreviewTest, ExportDialogOffersTheGalleryOnlyForOneLineStyle)
{
    const CExportSampleDlg list({3, 2, true}, true);
    // The dialog was given gallery on, but for a list it must answer off and keep the combo box
    // disabled.
    const ExportSampleChoice fromList = list.Choice();
    EXPECT_EQ(fromList.scale, 3);
    EXPECT_EQ(fromList.width, 2);
    EXPECT_FALSE(fromList.gallery);
    const auto* along = list.findChild<QComboBox*>();
    ASSERT_TRUE(along);
    EXPECT_FALSE(along->isEnabled());

    // Scale 9 comes down to 8 and width 0 goes up to 1, while the gallery choice passes through.
    const CExportSampleDlg one({9, 0, true}, false);   // out of range: held to 1..8 and 1..7
    const ExportSampleChoice fromOne = one.Choice();
    EXPECT_EQ(fromOne.scale, 8);
    EXPECT_EQ(fromOne.width, 1);
    EXPECT_TRUE(fromOne.gallery);
}

// Only a change of what the picture shows paints the preview: a new selection in the design
// window, its keys and the command state leave it alone; several edits in one turn of the event
// loop make one paint, and the picture is that of a full redraw.
TEST_F(LinePreviewTest, PaintsOnceForEditsAndNeverForASelection)
{
    Frame()->resize(1200, 900);
    Frame()->show();
    OpenNewWithSelection(2);
    CLineStyle* style = Frame()->ActiveView()->GetDocument()->LineStyleAt(2);
    {
        CGestureScope gesture(*Frame()->ActiveView()->GetDocument(), "Passes", style);
        for (std::uint32_t i = 0; i < 6; ++i)
            style->AddPass(FullPass(i + 1));
    }
    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    auto* design = qobject_cast<CDesignView*>(Frame()->ActiveView());
    ASSERT_TRUE(design);
    ASSERT_TRUE(WaitUntilCurrent());
    CLinePreviewCanvas* canvas = Dock()->Canvas();
    const int paints = canvas->PaintCount();
    design->Canvas()->setFocus();
    for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_Up}) {
        QTest::keyClick(design->Canvas(), static_cast<Qt::Key>(key));
        Frame()->UpdateCommandUI();
    }
    design->Canvas()->SetCurSel(4);
    emit design->commandStateChanged();
    QTest::qWait(3 * CLinePreviewCanvas::kFrameMilliseconds);
    EXPECT_EQ(canvas->PaintCount(), paints);

    // Three steps on pass 3 and one on pass 5 before the loop turns: one paint.
    Step(style, 3, FullPass(40));
    Step(style, 3, FullPass(41));
    Step(style, 5, FullPass(42));
    Step(style, 3, FullPass(43));
    QTest::qWait(3 * CLinePreviewCanvas::kFrameMilliseconds);
    EXPECT_EQ(canvas->PaintCount(), paints + 1);
    EXPECT_TRUE(canvas->IsCurrent());
    EXPECT_EQ(Shown(), Fresh(style));
}

// The largest line style the format allows is too much for one frame: the preview draws it in
// slices after the input, the last whole picture staying on show, and ends with the pixels of
// a full redraw; a drag on one pass then costs one pass along the lines.
TEST_F(LinePreviewTest, LargestLineStyleIsDrawnInSlicesAfterTheInput)
{
    Frame()->resize(1200, 900);
    Frame()->show();
    OpenNewWithSelection(1);
    CLineStyle* style = Frame()->ActiveView()->GetDocument()->LineStyleAt(2);
    {
        CGestureScope gesture(*Frame()->ActiveView()->GetDocument(), "Passes", style);
        style->clear();
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(CLineStyle::kMaxPasses); ++i)
            style->AddPass(FullPass(i + 1));
    }
    ASSERT_TRUE(WaitUntilCurrent());
    const QImage empty = Shown();
    CLinePreviewCanvas* canvas = Dock()->Canvas();
    List()->SetCurSel(2);
    QApplication::processEvents();
    // The first paint drew a slice: the picture on show is still the last whole one.
    canvas->repaint();
    EXPECT_FALSE(canvas->IsCurrent());
    EXPECT_EQ(Shown(), empty);
    ASSERT_TRUE(WaitUntilCurrent());
    EXPECT_EQ(Shown(), Fresh(style));

    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    ASSERT_TRUE(WaitUntilCurrent());
    EXPECT_EQ(Shown(), Fresh(style));
    // The first step on pass 100 keeps the passes around it in layers, drawn in slices while
    // the drag goes on; every later step is a whole picture at once.
    Step(style, 100, FullPass(500));
    QTest::qWait(3 * CLinePreviewCanvas::kFrameMilliseconds);
    Step(style, 100, FullPass(501));
    ASSERT_TRUE(WaitUntilCurrent());
    EXPECT_EQ(Shown(), Fresh(style));
    for (std::uint32_t i = 0; i < 3; ++i) {
        Step(style, 100, FullPass(600 + i));
        QTest::qWait(2 * CLinePreviewCanvas::kFrameMilliseconds);
        canvas->repaint();
        EXPECT_TRUE(canvas->IsCurrent()) << "step " << i;
        EXPECT_EQ(Shown(), Fresh(style)) << "step " << i;
    }
}
