#include <QElapsedTimer>
#include <QUndoStack>

#include "designfixture.h"
#include "editor/designview.h"
#include "editor/history.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

namespace {

class SampleStripEditsTest : public DesignTest {
protected:
    // The strip's client area as shown, beside a fresh picture of the line style.
    void ExpectStripIsFresh(const std::string& after)
    {
        const QImage shown = Design()->Sample()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize client(shown.width() - 2, kSampleStripClientHeight);
        EXPECT_EQ(shown.copy(QRect(QPoint(1, 1), client)), RenderSampleImage(*Style(), SampleStripSettings{}, client))
            << "after " << after;
    }
};

} // namespace

// The strip draws an edited pass again between the kept ones: after edits of one pass, of
// another, undo and redo, and a change of the pass count, it shows what a fresh strip shows.
TEST_F(SampleStripEditsTest, StripFollowsEveryEditOfItsPasses)
{
    OpenDesign({CLinePass{2, 6, 3, 4, 14, 0x22}, CLinePass{2, 3, 3, 3, 4, 0x31}, CLinePass{3, 2, 13, 0x13, 3, 5}});
    ExpectStripIsFresh("opening");
    const std::vector<std::uint8_t> middle = Pass(1);
    for (int i = 0; i < 3; ++i) {
        Canvas()->SetCurSel(1);
        ASSERT_TRUE(Run(ID_NEW_TICK_MARK));
        ExpectStripIsFresh("a Tick Mark in the middle pass");
    }
    EXPECT_NE(std::vector<std::uint8_t>(Pass(1)), middle);
    Canvas()->SetCurSel(2);
    ASSERT_TRUE(Run(ID_NEW_DRAW));
    ExpectStripIsFresh("a Draw in the top pass");
    QUndoStack* stack = Doc()->History().Stack();
    for (int i = 0; i < 4; ++i) {
        stack->undo();
        ExpectStripIsFresh("undo " + std::to_string(i));
    }
    EXPECT_EQ(std::vector<std::uint8_t>(Pass(1)), middle);
    stack->redo();
    ExpectStripIsFresh("redo");
    ASSERT_TRUE(Run(ID_NEW_LAYER));
    Canvas()->SetCurSel(3);
    ASSERT_TRUE(Run(ID_NEW_DRAW));
    ExpectStripIsFresh("a Draw in a new pass");
    Canvas()->SetCurSel(0);
    ASSERT_TRUE(Run(ID_EDIT_DELETE));
    ExpectStripIsFresh("the bottom pass deleted");
}

// The largest line style a file can hold is more than a frame's drawing: the strip shows it in
// slices after the window opened, and ends with what a fresh strip shows.
TEST_F(SampleStripEditsTest, LargestLineStyleFillsInOverLaterFrames)
{
    CLinePass full;
    while (full.size() + 8 <= kMaxPassBytes)
        full.insert(full.end(), {2, 2, 3, 1, 13, 0x21, 3, 1});
    while (full.size() + 2 <= kMaxPassBytes)
        full.insert(full.end(), {2, 1});
    OpenDesign(std::vector<CLinePass>(CLineStyle::kMaxPasses, full));
    EXPECT_FALSE(Design()->Sample()->IsCurrent()) << "the first frame drew all of it";
    QElapsedTimer waited;
    waited.start();
    while (!Design()->Sample()->IsCurrent() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ASSERT_TRUE(Design()->Sample()->IsCurrent());
    ExpectStripIsFresh("the slices");
}
