#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QSpinBox>

#include "app/exportsampledlg.h"
#include "app/linepreviewdock.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

int Count(const QImage& image, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

class LinePreviewTest : public GuiTest {
protected:
    CLinePreviewDock* Dock() const { return Frame()->LinePreview(); }
    QImage Shown() const { return Dock()->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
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

TEST_F(LinePreviewTest, FollowsTheSelectedCellOfThePenListInItsColour)
{
    EXPECT_EQ(Count(Shown(), kRed), 0);   // nothing open
    OpenNewWithSelection(2);
    EXPECT_EQ(Dock()->Followed(), PenList());
    const int solid = Count(Shown(), kRed);
    EXPECT_GT(solid, 8 * 100);   // eight lines, each well over a hundred pixels
    List()->SetCurSel(0);        // an empty line style
    QApplication::processEvents();
    EXPECT_EQ(Count(Shown(), kRed), 0);
    // Wider, then larger: the lines thicken, the gallery grows.
    List()->SetCurSel(2);
    Dock()->WidthBox()->setValue(3);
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
    m_sink.answers = {Answer::No};   // do not save
    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    ASSERT_EQ(WindowCount(), 0);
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
        return CMainFrame::ExportSampleRequest{{2, 1, true}, TempPath("list.png")};
    });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    EXPECT_TRUE(askedForList);
    const QImage list(TempPath("list.png"));
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(list.size(), PenListImageSize(3) * 2);   // the list as velmora-cli renders it, magnified

    ASSERT_TRUE(Run(ID_EDIT_MODIFY));
    Frame()->SetExportSamplePrompt([&](const ExportSampleChoice& initial, bool forList) {
        askedForList = forList;
        EXPECT_TRUE(initial.gallery);
        return CMainFrame::ExportSampleRequest{{2, 1, true}, TempPath("gallery.svg")};
    });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    EXPECT_FALSE(askedForList);
    QFile svg(TempPath("gallery.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("#0000ff"));

    ASSERT_TRUE(Frame()->ExportSample({{3, 2, false}, TempPath("strip.png")}));
    const QImage strip(TempPath("strip.png"));
    EXPECT_EQ(strip.size(), QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) * 3);
    EXPECT_GT(Count(strip, kBlue), 0);
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(LinePreviewTest, FailedExportSaysWhyAndLeavesTheOldFile)
{
    OpenNewWithSelection(2);
    QFile old(TempPath("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, TempPath("no/such/dir/old.png")}));
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, TempPath("old.bmp")}));
    ASSERT_EQ(m_sink.messages.size(), 2u);
    EXPECT_NE(m_sink.messages[0].find("no/such/dir/old.png"), std::string::npos) << m_sink.messages[0];
    EXPECT_NE(m_sink.messages[1].find(".png or .svg"), std::string::npos) << m_sink.messages[1];
    // Cancelling writes nothing.
    Frame()->SetExportSamplePrompt([](const ExportSampleChoice&, bool) { return std::nullopt; });
    ASSERT_TRUE(Run(ID_FILE_EXPORT_SAMPLE));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    QStringList written = QDir(m_dir.path()).entryList(QDir::Files);
    written.removeAll(QStringLiteral("velmora.ini"));
    EXPECT_EQ(written, QStringList{QStringLiteral("old.png")});
}

TEST_F(LinePreviewTest, ExportDialogOffersTheGalleryOnlyForOneLineStyle)
{
    const CExportSampleDlg list({3, 2, true}, true);
    const ExportSampleChoice fromList = list.Choice();
    EXPECT_EQ(fromList.scale, 3);
    EXPECT_EQ(fromList.width, 2);
    EXPECT_FALSE(fromList.gallery);
    const auto* along = list.findChild<QComboBox*>();
    ASSERT_TRUE(along);
    EXPECT_FALSE(along->isEnabled());

    const CExportSampleDlg one({9, 0, true}, false);   // out of range: held to 1..8 and 1..7
    const ExportSampleChoice fromOne = one.Choice();
    EXPECT_EQ(fromOne.scale, 8);
    EXPECT_EQ(fromOne.width, 1);
    EXPECT_TRUE(fromOne.gallery);
}
