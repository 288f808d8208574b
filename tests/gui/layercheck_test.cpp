#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "check/ui/checkresultsdlg.h"
#include "layerinvariants.h"
#include "designfixture.h"

using namespace Cmd;

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

// Check Structure and Convert Ticks in a design window, with the real results dialog.
class LayerCheckTest : public DesignTest {
protected:
    // Runs the check; the results dialog, when it shows, is answered with accept. Answers the
    // report the dialog showed (empty when none showed).
    QString RunCheck(bool accept)
    {
        QString shown;
        // The timer has to be set before the command: it fires inside the dialog's own event loop.
        // When no dialog opens, it fires in the event processing at the end of Run, while shown
        // still exists, and leaves the text empty.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CCheckResultsDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->ReportEdit()->toPlainText();
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        EXPECT_TRUE(Run(ID_CHECK_STRUCTURE));
        return shown;
    }
    std::vector<Bytes> AllPasses() const
    {
        // Copies the bytes, so a result stays comparable after later edits.
        std::vector<Bytes> out;
        for (const auto& pass : *Style())
            out.emplace_back(pass->begin(), pass->end());
        return out;
    }
};

TEST_F(LayerCheckTest, BothAreOfferedOnlyWithTheLayerItselfSelected)
{
    OpenDesign({CLinePass{2, 5}});
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Enabled(ID_CHECK_STRUCTURE));
    EXPECT_TRUE(Enabled(ID_CONVERT_TICKS));
    // Tab moves the selection from the layer to an object in it, and both commands go off.
    QTest::keyClick(Canvas(), Qt::Key_Tab);
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_CHECK_STRUCTURE));
    EXPECT_FALSE(Enabled(ID_CONVERT_TICKS));
}

TEST_F(LayerCheckTest, OkRepairsTheCurrentLayerAloneAndCancelChangesNothing)
{
    OpenDesign({CLinePass{9, 2, 5}, CLinePass{2, 3, 2, 4}});
    Canvas()->SetCurSel(1);
    Doc()->History().MarkSaved();
    EXPECT_EQ(RunCheck(false), QStringLiteral("Line 0, pass 1:\tOne or more groups of neighboring Draw objects (can be merged)\n"));
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{9, 2, 5}, {2, 3, 2, 4}}));
    EXPECT_FALSE(Doc()->IsModified());

    EXPECT_FALSE(RunCheck(true).isEmpty());
    // The first layer's needless pen width is not this check's business.
    EXPECT_EQ(AllPasses(), (std::vector<Bytes>{{9, 2, 5}, {2, 7}}));
    EXPECT_EQ(Layer(1)->GetObjects().size(), 1u);
    EXPECT_EQ(LayerInvariants::CheckAll(*Layer(1)), "");
    EXPECT_EQ(Layer(1)->GetSelection(), Layer(1));
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(LayerCheckTest, NothingToReportShowsTheMessageAndAnEmptyLayerStays)
{
    OpenDesign({CLinePass{2, 5}, CLinePass{}});
    Doc()->History().MarkSaved();
    EXPECT_TRUE(RunCheck(true).isEmpty());
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"The structure has been checked. No errors were found"});
    EXPECT_FALSE(Doc()->IsModified());

    m_sink.messages.clear();
    Canvas()->SetCurSel(1);
    EXPECT_EQ(RunCheck(true), QStringLiteral("Line 0, pass 1:\tEmpty layer (MUST be removed!)\n"));
    EXPECT_EQ(Style()->size(), 2u);
    EXPECT_EQ(Canvas()->GetCount(), 2);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(LayerCheckTest, ConvertTicksReplacesTheLayerFromTheConvertedPass)
{
    OpenDesign({CLinePass{2, 5}, CLinePass{4, 0x22, 3, 1, 4, 0x22, 3, 1, 4, 0x22, 3, 1, 2, 5}});
    Doc()->History().MarkSaved();
    // Nothing to convert in the first layer.
    ASSERT_TRUE(Run(ID_CONVERT_TICKS));
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"No groups of ticks to convert."});
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Canvas()->GetCurSel(), 0);

    m_sink.messages.clear();
    Canvas()->SetCurSel(1);
    ASSERT_TRUE(Run(ID_CONVERT_TICKS));
    EXPECT_TRUE(m_sink.messages.empty());
    EXPECT_EQ(AllPasses()[1], (Bytes{16, 1, 1, 3, 17, 2, 1, 3, 3, 1, 2, 5}));
    // A layer decoded from the new bytes, and no current layer, as the list leaves it.
    ASSERT_EQ(Canvas()->GetCount(), 2);
    EXPECT_EQ(&Layer(1)->GetBytes(), &Pass(1));
    std::vector<int> kinds;
    for (const CDesignObject* o : Layer(1)->GetObjects())
        kinds.push_back(o->GetKind());
    EXPECT_EQ(kinds, (std::vector<int>{DesignKind::PolygonBegin, DesignKind::PolygonTick, DesignKind::Skip, DesignKind::Draw}));
    EXPECT_EQ(Canvas()->GetCurSel(), -1);
    EXPECT_TRUE(Doc()->IsModified());
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_CONVERT_TICKS));
}

namespace {

struct ObjectShape {
    int kind, pos, bytes;
    friend bool operator==(const ObjectShape&, const ObjectShape&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ObjectShape& s)
    {
        return out << "{kind " << s.kind << " @" << s.pos << " x" << s.bytes << "}";
    }
};

// Every object of the ring, those without bytes too.
std::vector<ObjectShape> Shapes(const CLayer& layer)
{
    std::vector<ObjectShape> shapes;
    for (const CDesignObject* o : layer.GetObjects())
        shapes.push_back({o->GetKind(), o->HasBytes() ? o->GetPos() : -1, o->HasBytes() ? o->GetByteCount() : 0});
    return shapes;
}

std::vector<ObjectShape> FreshShapes(const CLayer& layer)
{
    std::vector<std::uint8_t> copy = layer.GetBytes();
    CHeadlessCanvas canvas;
    canvas.m_showsLayers = false;
    return Shapes(CLayer(copy, canvas));
}

} // namespace

// A pen width the check removes as unneeded can be all its Draw Tools object holds: the
// repaired layer must not keep that object, empty, where the bytes have none.
TEST_F(LayerCheckTest, RemovingAnUnneededPenWidthLeavesTheObjectsOfAFreshDecode)
{
    struct Case {
        const char* name;
        Bytes before, after;
    };
    const Case cases[] = {
        {"user width at the start", {9, 2, 5}, {2, 5}},
        {"own width 1 at the start", {6, 1, 2, 5}, {2, 5}},
        {"the same width again", {6, 3, 2, 5, 6, 3, 2, 4}, {6, 3, 2, 5, 2, 4}},
        {"width beside a colour", {6, 1, 7, 1, 2, 3, 2, 5}, {7, 1, 2, 3, 2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDesign({CLinePass(c.before.begin(), c.before.end())});
        const QString report = RunCheck(true);
        EXPECT_TRUE(report.contains(QStringLiteral("pen width settings are not needed"))) << report.toStdString();
        EXPECT_EQ(Bytes(Pass(0).begin(), Pass(0).end()), c.after);
        EXPECT_EQ(Shapes(*Layer(0)), FreshShapes(*Layer(0)));
        EXPECT_EQ(LayerInvariants::CheckAll(*Layer(0)), "");
        // What is current is still in the ring.
        const auto objects = Layer(0)->GetObjects();
        EXPECT_TRUE(Layer(0)->GetSelection() == Layer(0)
                    || std::find(objects.begin(), objects.end(), Layer(0)->GetSelection()) != objects.end());
    }
}
