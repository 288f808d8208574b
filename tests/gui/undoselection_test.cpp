// Undo and redo keep the user's place: after undoing a step the window shows the layer and the
// object it showed before that step, after redoing it what the step left selected.
#include <functional>

#include <QTest>

#include "designfixture.h"

using namespace Cmd;

namespace {

// Where the user is: the current layer, and the selected object by its byte place and kind
// (-1 and the layer's kind for the layer itself).
struct Place {
    int layer = -1;
    int pos = -1;
    int kind = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

std::string Describe(const Place& p)
{
    return "layer " + std::to_string(p.layer) + ", pos " + std::to_string(p.pos) + ", kind " + std::to_string(p.kind);
}

} // namespace

class UndoSelectionTest : public DesignTest {
protected:
    Place Where() const
    {
        const CLayer* layer = Canvas()->CurrentLayer();
        if (!layer)
            return {};
        const CDesignObject* s = layer->GetSelection();
        return {Canvas()->GetCurSel(), s == layer ? -1 : s->GetPos(), s->GetKind()};
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Canvas(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(char c)
    {
        QTest::keyClick(Canvas(), c);
        QApplication::processEvents();
    }
};

TEST_F(UndoSelectionTest, UndoAndRedoComeBackToWhereEachStepStartedAndEnded)
{
    using namespace PassCode;
    struct Step {
        const char* what;
        std::function<void()> go;     // moves the user's place first (no step of its own)
        std::function<void()> edit;   // one step of the history
        // A deletion redone selects the object before what it took, as the step before it left
        // it (a deletion itself may go round to the layer's first object).
        int redoShowsAfterStep = -1;
    };
    const auto none = [] {};
    const std::vector<Step> steps = {
        {"a Draw added after the fourth layer's Draw", [&] { Key(Qt::Key_Down); Key(Qt::Key_Down); Key(Qt::Key_Down); Key(Qt::Key_Tab); },
         [&] { Type('-'); }},
        {"a Tick Mark after it", none, [&] { Type('|'); }},
        {"an Angle Tick after the tick (a gap comes first)", none, [&] { Type('<'); }},
        {"a polygon after it", none, [&] { Type(';'); }},
        {"one more polygon point", none, [&] { Type(':'); }},
        {"that point deleted", none, [&] { Key(Qt::Key_Delete); }, 3},
        {"a Draw in the second layer", [&] { Key(Qt::Key_Up); Key(Qt::Key_Up); Key(Qt::Key_Tab); }, [&] { Type('-'); }},
        {"the first Draw of the second layer deleted", [&] { Key(Qt::Key_Tab, Qt::ShiftModifier); }, [&] { Key(Qt::Key_Delete); }},
        {"the first layer deleted", [&] { Key(Qt::Key_Up); }, [&] { Key(Qt::Key_Delete); }},
        {"a new layer at the end, from the last", [&] { Key(Qt::Key_End); }, [&] { ASSERT_TRUE(Run(ID_NEW_LAYER)); }},
        {"a Draw Tools object in the third layer", [&] { Key(Qt::Key_Up); Key(Qt::Key_Up); Key(Qt::Key_Tab); },
         [&] { ASSERT_TRUE(Run(ID_NEW_DRAW_TOOLS)); }},
    };
    OpenDesign({CLinePass{Draw, 2, Skip, 3}, CLinePass{Draw, 3, Skip, 4, TickMark, 0x22},
                CLinePass{Draw, 4, Skip, 2}, CLinePass{Draw, 5, Skip, 9}});
    std::vector<Place> before;
    std::vector<Place> after;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.go();
        before.push_back(Where());
        const int count = Doc()->History().Stack()->count();
        step.edit();
        ASSERT_EQ(Doc()->History().Stack()->count(), count + 1);
        after.push_back(Where());
    }
    for (std::size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE(std::string("undo: ") + steps[i].what);
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Describe(Where()), Describe(before[i]));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::string("redo: ") + steps[i].what);
        ASSERT_TRUE(Run(ID_EDIT_REDO));
        const int like = steps[i].redoShowsAfterStep;
        EXPECT_EQ(Describe(Where()), Describe(after[like >= 0 ? static_cast<std::size_t>(like) : i]));
    }
}

// Steps in other layers leave the current layer and its selection alone when they are undone
// from there; a step of another line style's window changes nothing here.
TEST_F(UndoSelectionTest, AStepInAnotherLayerShowsThatLayerAndLeavesTheOthersSelection)
{
    using namespace PassCode;
    OpenDesign({CLinePass{Draw, 2, Skip, 3, TickMark, 0x22}, CLinePass{Draw, 3, Skip, 4}});
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    const Place tick = Where();
    ASSERT_EQ(tick.kind, DesignKind::TickMark);
    Key(Qt::Key_Down);
    Key(Qt::Key_Tab);
    Type('-');
    // Back in the first layer, the tick selected again: undo shows the second layer's Draw.
    Key(Qt::Key_Up);
    EXPECT_EQ(Describe(Where()), Describe(tick));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Where().layer, 1);
    EXPECT_EQ(Where().kind, DesignKind::Draw);
    // The first layer's selection was not touched.
    Canvas()->SetCurSel(0);
    EXPECT_EQ(Describe(Where()), Describe(tick));
}
