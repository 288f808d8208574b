// The tables of cases spell field texts as plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/dialogs/drawtoolspropertydlg.h"
#include "editor/dialogs/layerpropertydlg.h"
#include "editor/dialogs/propertydialogs.h"
#include "layerfixture.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace {

// The constants from here to kY are control ids. DialogScript turns a line edit's object name into
// a number to use as its key, and TabFollowsTheFieldsAsShown spells 1018 and 1019 as strings, so a
// change of id has to be made in those places too.
constexpr int kPosition = PropertyControl::IDC_POSITION;
constexpr int kMoveAll = PropertyControl::IDC_MOVE_ALL;
constexpr int kLength = 1017;
constexpr int kTop = 1018;
constexpr int kBottom = 1019;
constexpr int kY = 1024;

// These texts are compared character for character with what the message sink captured, so they
// have to match the dialogs' wording and spelling exactly.
const std::string kRange0To1000 = "Please enter an integer between 0 and 1000.";
const std::string kNotANumber = "Please enter an integer.";
const std::string kZeroTick = "Top and bottom values may not be zero simultaneusly";
const std::string kTopBelowBottom = "Top value may not be less than botttom one";

// What a user does in a dialog: types into edits, sets Move all, presses OK (or Cancel).
struct Gesture {
    // Pairs of control id and text, typed in this order. DialogScript does not check the lookup
    // for null, so the dialog under test must have an edit with that id.
    std::vector<std::pair<int, QString>> texts;
    // Applied whenever the dialog has the box, so false also unchecks a box that opened checked.
    bool moveAll = false;
    // The texts are still typed and the box still set before the dialog is rejected, so a cancel
    // case proves that the typed values are dropped.
    bool cancel = false;
};

// What the dialog showed before the gesture, and what became of it.
struct Seen {
    QString title;
    // Keyed by control id. A lookup with [] for an edit the dialog lacks yields an empty QString,
    // so the comparison fails instead of crashing.
    std::map<int, QString> shown;
    // True when OK was pressed and the dialog did not accept. It remains false for a cancelled
    // gesture.
    bool stayedOpen = false;
};

// Plays the gesture on every dialog the editor runs. A dialog that refuses OK stays open; the user
// then gives up with Cancel, as nothing else would close it.
class DialogScript {
public:
    // Builds the callback that plays the user. It reads the dialog first, then types, then sets
    // Move all, then runs extra, and presses a button last. Texts therefore go in before any radio
    // button that extra clicks, even into an edit that is hidden at that moment. The callback
    // holds this, so the script must stay where it was built while dialogs can run.
    explicit DialogScript(Gesture gesture, std::function<void(CPropertyDlg&)> extra = {})
        : m_runner([this, gesture, extra](CPropertyDlg& dialog) {
              // Title and texts are taken before anything is typed, so seen.shown holds what the
              // dialog loaded from the object and not the gesture's own input.
              seen.title = dialog.windowTitle();
              for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
                  seen.shown[edit->objectName().toInt()] = edit->text();
              for (const auto& [id, text] : gesture.texts)
                  dialog.Control<QLineEdit>(id)->setText(text);
              // Some dialogs, such as the Draw Tools one, may be driven without this box, hence
              // the null check.
              if (auto* box = dialog.Control<QCheckBox>(kMoveAll))
                  box->setChecked(gesture.moveAll);
              // Runs on the live dialog before OK or Cancel, so it can click, select rows or check
              // widget states.
              if (extra)
                  extra(dialog);
              if (gesture.cancel) {
                  dialog.reject();
                  return dialog.result();
              }
              // A dialog that finds a bad value returns from accept() without becoming Accepted.
              // The result code is the only sign of the refusal used here.
              dialog.accept();
              seen.stayedOpen = dialog.result() != QDialog::Accepted;
              // After a refusal the result handed back is that of Cancel, so the editor must treat
              // the edit as abandoned.
              if (seen.stayedOpen)
                  dialog.reject();
              return dialog.result();
          })
    {
    }

    // Declared before m_runner, so it is built first and destroyed last, and the callback cannot
    // write to a dead member.
    Seen seen;

private:
    // Ties the callback to the script's lifetime. Tests put a script in its own block when a
    // different runner has to follow.
    CPropertyDlg::CScopedRunner m_runner;
};

// Routes messages into a capturing sink and owns the editor under test. GoogleTest builds a new
// fixture for each test, so messages and editor state do not leak from one test to the next.
class PropertyDialogs : public ::testing::Test {
protected:
    // Must precede m_scopedSink, which is constructed from it and has to be gone before it is.
    CCapturingSink m_sink;
    CScopedMessageSink m_scopedSink{m_sink};
    CPropertyDialogs m_editor;
};

// One object dialog, from the pass before to the pass after.
struct ObjectCase {
    const char* name;
    Bytes pass;
    // Skips count here. In {3, 3, 2, 5, ...} the Skip is 0 and the Draw is 1; the layer itself has
    // no index.
    int object;   // index in the ring
    Gesture gesture;
    // The complete expected pass. A refused or cancelled case repeats the starting bytes, which
    // shows that nothing was written halfway.
    Bytes after;
    // What EditObject returns. True normally goes with changed bytes, but a tick asked to move
    // where it cannot go answers true with the pass untouched.
    bool answer;
    // Expected messages in order. An empty list also states that the dialog must not have stayed
    // open after OK.
    std::vector<std::string> messages;
};

// Plays one table of cases. Each gets a new layer and a new script, so a case cannot depend on the
// one before it; only the sink is shared, and it is cleared at the start of each round.
void RunCases(CPropertyDialogs& editor, CCapturingSink& sink, const std::vector<ObjectCase>& cases)
{
    for (const ObjectCase& c : cases) {
        // Adds the case name to any failure below, since all cases fail on the same source lines.
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        LayerFixture f(std::vector<std::uint8_t>(c.pass.begin(), c.pass.end()));
        DialogScript script(c.gesture);
        EXPECT_EQ(editor.EditObject(*f.At(c.object)), c.answer);
        EXPECT_EQ(f.Bytes(), c.after);
        EXPECT_EQ(sink.messages, c.messages);
        // Couples the two outcomes: a message means OK was refused, and a refusal without a
        // message fails as well.
        EXPECT_EQ(script.seen.stayedOpen, !c.messages.empty());
    }
}

// Skip(3), Draw(5), Skip(4), Tick 0x22: the Draw stands at x 3.
const Bytes kDrawPass = {3, 3, 2, 5, 3, 4, 4, 0x22};

} // namespace

TEST_F(PropertyDialogs, DrawShowsPositionAndLengthAndWritesThemBack)
{
    // The Tick starts at x 3 + 5 + 4 = 12. Without Move all it has to stay there: length 7 takes 2
    // units from the Skip behind (3 + 7 + 2), and position 4 lengthens the Skip in front and
    // shortens the one behind (4 + 5 + 3). With Move all the Skip behind keeps its 4 units and the
    // Tick shifts along, to 14 for length 7. Length 6 at position 2 again gives 2 + 6 + 4 = 12.
    RunCases(m_editor, m_sink, {
        {"longer, the Skip after gives way", kDrawPass, 1, {{{kLength, "7"}}}, {3, 3, 2, 7, 3, 2, 4, 0x22}, true, {}},
        {"longer with Move all", kDrawPass, 1, {{{kLength, "7"}}, true}, {3, 3, 2, 7, 3, 4, 4, 0x22}, true, {}},
        {"moved right alone", kDrawPass, 1, {{{kPosition, "4"}}}, {3, 4, 2, 5, 3, 3, 4, 0x22}, true, {}},
        {"moved right with Move all", kDrawPass, 1, {{{kPosition, "5"}}, true}, {3, 5, 2, 5, 3, 4, 4, 0x22}, true, {}},
        {"longer and moved", kDrawPass, 1, {{{kLength, "6"}, {kPosition, "2"}}}, {3, 2, 2, 6, 3, 4, 4, 0x22}, true, {}},
        {"unchanged", kDrawPass, 1, {}, kDrawPass, false, {}},
        {"length 0", kDrawPass, 1, {{{kLength, "0"}}}, kDrawPass, false, {"Please enter an integer between 1 and 255."}},
        {"length 256", kDrawPass, 1, {{{kLength, "256"}}}, kDrawPass, false, {"Please enter an integer between 1 and 255."}},
        {"length empty", kDrawPass, 1, {{{kLength, ""}}}, kDrawPass, false, {kNotANumber}},
        {"position 1001", kDrawPass, 1, {{{kPosition, "1001"}}}, kDrawPass, false, {kRange0To1000}},
        {"cancel", kDrawPass, 1, {{{kLength, "7"}}, false, true}, kDrawPass, false, {}},
    });
}

// 200 does not fit a signed byte, where it would read as -56, so this catches a length that is
// sign-extended on its way to the edit.
TEST_F(PropertyDialogs, DrawOfLength200ShowsItUnsignedAndTitle)
{
    LayerFixture f({2, 200, 4, 0x11});
    DialogScript script({});
    // OK with untouched fields answers false, so a value that came back altered by its trip
    // through the edit would show up here.
    EXPECT_FALSE(m_editor.EditObject(*f.At(0)));
    EXPECT_EQ(script.seen.title, QStringLiteral("Draw Property"));
    EXPECT_EQ(script.seen.shown[kLength], QStringLiteral("200"));
    EXPECT_EQ(script.seen.shown[kPosition], QStringLiteral("0"));
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(PropertyDialogs, TicksShowTopAndNegatedBottomAndCheckThem)
{
    // Draw(5), Skip(3), tick: the tick stands at x 8.
    const Bytes tick = {2, 5, 3, 3, 4, 0x35};
    // The same data byte under code 14, where the two halves trade places. In 0x35 a plain tick
    // has top 5 and bottom -3, while this one has top 3 and bottom -5.
    const Bytes right = {2, 5, 3, 3, 14, 0x35};
    // Top 2 and bottom -4 become 0x42 for code 4 and 0x24 for code 14. The bottom is typed as zero
    // or negative but stored without its sign. One zero half is allowed (0x30), two are not. When
    // the tick moves from 8 to 6 alone, the Skip before it drops to 1 and a Skip of 2 appears
    // behind it, so the pass still ends at 5 + 1 + 2 = 8; Move all leaves that second Skip out.
    RunCases(m_editor, m_sink, {
        {"new top and bottom", tick, 2, {{{kTop, "2"}, {kBottom, "-4"}}}, {2, 5, 3, 3, 4, 0x42}, true, {}},
        {"angle '>' keeps them swapped", right, 2, {{{kTop, "2"}, {kBottom, "-4"}}}, {2, 5, 3, 3, 14, 0x24}, true, {}},
        {"zero top only", tick, 2, {{{kTop, "0"}}}, {2, 5, 3, 3, 4, 0x30}, true, {}},
        {"both zero", tick, 2, {{{kTop, "0"}, {kBottom, "0"}}}, tick, false, {kZeroTick}},
        {"both zero on '>'", right, 2, {{{kTop, "0"}, {kBottom, "0"}}}, right, false, {kZeroTick}},
        {"top 16", tick, 2, {{{kTop, "16"}}}, tick, false, {"Please enter an integer between 0 and 15."}},
        {"top -1", tick, 2, {{{kTop, "-1"}}}, tick, false, {"Please enter an integer between 0 and 15."}},
        {"bottom 1", tick, 2, {{{kBottom, "1"}}}, tick, false, {"Please enter an integer between -15 and 0."}},
        {"bottom text", tick, 2, {{{kBottom, "x"}}}, tick, false, {kNotANumber}},
        {"moved left alone", tick, 2, {{{kPosition, "6"}}}, {2, 5, 3, 1, 4, 0x35, 3, 2}, true, {}},
        {"moved left with Move all", tick, 2, {{{kPosition, "6"}}, true}, {2, 5, 3, 1, 4, 0x35}, true, {}},
        // Unit by unit up to the Draw; the rest of the way is refused.
        {"moved left as far as it goes", tick, 2, {{{kPosition, "4"}}}, {2, 5, 4, 0x35, 3, 3}, true, {}},
        // Nowhere to go: nothing moves, yet the answer is a change.
        {"moved right into nothing", {2, 5, 4, 0x35}, 1, {{{kPosition, "6"}}}, {2, 5, 4, 0x35}, true, {}},
        {"cancel", tick, 2, {{{kTop, "2"}}, false, true}, tick, false, {}},
    });
}

// Both ticks start at x 2 and take no width. After the move TickB is still at 2 and TickA at 3,
// with the Skip of 4 split into 1 and 3, so the order of the bytes changes while the total length
// stays 6.
TEST_F(PropertyDialogs, TickMovingAlonePassesOtherMarksOneUnitAtATime)
{
    // Skip(2), TickA, TickB, Skip(4): TickA moved right by 1 passes TickB.
    LayerFixture f({3, 2, 4, 0x11, 4, 0x22, 3, 4});
    DialogScript script({{{kPosition, "3"}}});
    EXPECT_TRUE(m_editor.EditObject(*f.At(1)));
    EXPECT_EQ(f.Bytes(), (Bytes{3, 2, 4, 0x22, 3, 1, 4, 0x11, 3, 3}));
}

TEST_F(PropertyDialogs, TickTitlesAndShownValues)
{
    // One tick per row: its code and data byte, then the title and the two texts the dialog must
    // show for them.
    struct Case {
        int code;
        int byte;
        const char* title;
        const char* top;
        const char* bottom;
    };
    // Codes 4 and 13 read the low half as top and the high half as bottom; code 14 reads them the
    // other way round. The last row makes sure that a zero bottom appears as 0 and not as -0.
    for (const Case& c : {Case{4, 0x35, "Tick Mark Property", "5", "-3"},
                          Case{13, 0x35, "Angle Tick '<' Property", "5", "-3"},
                          Case{14, 0x35, "Angle Tick '>' Property", "3", "-5"},
                          Case{4, 0x03, "Tick Mark Property", "3", "0"}}) {
        SCOPED_TRACE(c.title);
        LayerFixture f({3, 8, c.code, c.byte});
        // Closes with Cancel because only the displayed values matter here, which is also why
        // EditObject must answer false.
        DialogScript script({{}, false, true});
        EXPECT_FALSE(m_editor.EditObject(*f.At(1)));
        EXPECT_EQ(script.seen.title, QString::fromLatin1(c.title));
        EXPECT_EQ(script.seen.shown[kPosition], QStringLiteral("8"));
        EXPECT_EQ(script.seen.shown[kTop], QString::fromLatin1(c.top));
        EXPECT_EQ(script.seen.shown[kBottom], QString::fromLatin1(c.bottom));
    }
}

TEST_F(PropertyDialogs, PolygonPointsUseSignedTopAndBottom)
{
    // Skip(10), Begin t 2 h 4, Tick step 3 t 2 h 4: the tick's own x is 13.
    const Bytes polygon = {3, 10, 16, 1, 2, 4, 17, 3, 2, 4};
    // The stored pair is a signed top and a height, so the bottom shown is top minus height: 2 - 4
    // = -2. Top -1 with bottom -3 is written as 0xFF (that is -1) and height 2. Unlike a tick
    // mark, a point may have both values zero, but its top may not lie below its bottom. When the
    // Begin goes from 10 to 9 alone, the tick's step grows from 3 to 4, so the tick remains at 13.
    RunCases(m_editor, m_sink, {
        {"tick lowered", polygon, 2, {{{kTop, "-1"}, {kBottom, "-3"}}}, {3, 10, 16, 1, 2, 4, 17, 3, 0xFF, 2}, true, {}},
        {"zero height at zero", polygon, 2, {{{kTop, "0"}, {kBottom, "0"}}}, {3, 10, 16, 1, 2, 4, 17, 3, 0, 0}, true, {}},
        {"top below bottom", polygon, 2, {{{kTop, "-3"}, {kBottom, "-1"}}}, polygon, false, {kTopBelowBottom}},
        {"top -16", polygon, 2, {{{kTop, "-16"}}}, polygon, false, {"Please enter an integer between -15 and 15."}},
        {"bottom 16", polygon, 2, {{{kBottom, "16"}}}, polygon, false, {"Please enter an integer between -15 and 15."}},
        {"tick moved by its step", polygon, 2, {{{kPosition, "14"}}, true}, {3, 10, 16, 1, 2, 4, 17, 4, 2, 4}, true, {}},
        // The Begin moves alone: its tick keeps its place through a longer step.
        {"begin moved alone", polygon, 1, {{{kPosition, "9"}}}, {3, 9, 16, 1, 2, 4, 17, 4, 2, 4}, true, {}},
        {"begin raised", polygon, 1, {{{kTop, "5"}, {kBottom, "1"}}}, {3, 10, 16, 1, 5, 4, 17, 3, 2, 4}, true, {}},
    });
}

// The tick stores only a step, so its position is the Begin's x plus that step: 10 + 3 = 13.
TEST_F(PropertyDialogs, PolygonTickShowsItsOwnPosition)
{
    LayerFixture f({3, 10, 16, 1, 2, 4, 17, 3, 2, 4});
    DialogScript script({{}, false, true});
    EXPECT_FALSE(m_editor.EditObject(*f.At(2)));
    EXPECT_EQ(script.seen.title, QStringLiteral("Polygon Tick Property"));
    EXPECT_EQ(script.seen.shown[kPosition], QStringLiteral("13"));
    EXPECT_EQ(script.seen.shown[kTop], QStringLiteral("2"));
    EXPECT_EQ(script.seen.shown[kBottom], QStringLiteral("-2"));
}

TEST_F(PropertyDialogs, PolylinePointsShowAndWriteY)
{
    // 0xFC is -4 as a signed byte, which is the y that the point's dialog shows.
    const Bytes polyline = {18, 1, 0, 19, 2, 0xFC};
    // A y is stored as one signed byte, so -15 is written as 0xF1, and the accepted range is the
    // same on both sides of zero. Position 3 with Move all simply turns the point's step from 2
    // into 3.
    RunCases(m_editor, m_sink, {
        {"y raised", polyline, 1, {{{kY, "5"}}}, {18, 1, 0, 19, 2, 5}, true, {}},
        {"y 16", polyline, 1, {{{kY, "16"}}}, polyline, false, {"Please enter an integer between -15 and 15."}},
        {"y -16", polyline, 1, {{{kY, "-16"}}}, polyline, false, {"Please enter an integer between -15 and 15."}},
        {"point moved with Move all", polyline, 1, {{{kPosition, "3"}}, true}, {18, 1, 0, 19, 3, 0xFC}, true, {}},
        {"begin y", polyline, 0, {{{kY, "-15"}}}, {18, 1, 0xF1, 19, 2, 0xFC}, true, {}},
        {"unchanged", polyline, 1, {}, polyline, false, {}},
    });
    LayerFixture f(std::vector<std::uint8_t>(polyline.begin(), polyline.end()));
    DialogScript script({{}, false, true});
    // The answer is left unchecked because this part looks only at what the dialog displayed.
    m_editor.EditObject(*f.At(1));
    EXPECT_EQ(script.seen.title, QStringLiteral("Polyline Point Property"));
    EXPECT_EQ(script.seen.shown[kY], QStringLiteral("-4"));
    EXPECT_EQ(script.seen.shown[kPosition], QStringLiteral("2"));
}

TEST_F(PropertyDialogs, EndMarkersAndLoopMoveByPosition)
{
    // Draw(2), Skip(3), Loop: the Loop stands at x 5.
    const Bytes loop = {2, 2, 3, 3, 5};
    // Moved alone from 5 to 4, the Loop leaves a Skip of 1 behind it, so the length stays 5. With
    // Move all nothing is put back and the pass becomes one unit shorter. The Skip to End has no
    // Skip in front of it to lengthen, so moving it from 2 to 4 inserts one of 2 units.
    RunCases(m_editor, m_sink, {
        {"loop left alone", loop, 2, {{{kPosition, "4"}}}, {2, 2, 3, 2, 5, 3, 1}, true, {}},
        {"loop left with Move all", loop, 2, {{{kPosition, "4"}}, true}, {2, 2, 3, 2, 5}, true, {}},
        {"loop unchanged", loop, 2, {}, loop, false, {}},
        {"position -1", loop, 2, {{{kPosition, "-1"}}}, loop, false, {kRange0To1000}},
        {"skip to end right with Move all", {2, 2, 15}, 1, {{{kPosition, "4"}}, true}, {2, 2, 3, 2, 15}, true, {}},
    });
    // The same Skip of 6 stands before each marker, so all three dialogs must show position 6 and
    // differ only in title.
    for (const auto& [code, title] : {std::pair{5, "Loop Property"}, {1, "Draw to End Property"}, {15, "Skip to End Property"}}) {
        LayerFixture f({3, 6, code});
        DialogScript script({{}, false, true});
        EXPECT_FALSE(m_editor.EditObject(*f.At(1)));
        EXPECT_EQ(script.seen.title, QString::fromLatin1(title));
        EXPECT_EQ(script.seen.shown[kPosition], QStringLiteral("6"));
    }
}

// Draw Tools -----------------------------------------------------------------------------------

namespace {

using Dlg = CDrawToolsPropertyDlg;

// Uses click() and not setChecked(), because only a click emits clicked(), which the dialog may be
// listening to. A disabled button ignores it, just as it would a user.
void Choose(CPropertyDlg& dialog, int id) { dialog.Control<QRadioButton>(id)->click(); }

// The Draw Tools dialog's choices, made by clicking as a user would.
struct ToolsCase {
    // A Draw Tools edit needs radio clicks besides texts, which a Gesture cannot hold. The object
    // edited is the first in the pass.
    const char* name;
    Bytes pass;
    // Clicked after the texts are typed, so a width can be typed while its edit is still hidden
    // and must survive the click that reveals it.
    std::vector<int> clicks;
    std::vector<std::pair<int, QString>> texts;
    Bytes after;
    bool answer;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(PropertyDialogs, DrawToolsRewritesTheRunCanonically)
{
    // OK rewrites the run in a fixed order: width, pen, brush, minimum, maximum, as in {10, 2, 22,
    // 11, 1, 12, 5}. When a setting occurs twice the later one counts, so {6, 0, 6, 3} becomes {6,
    // 3}. That rewriting alone is a change, which is why two cases answer true with nothing
    // touched. A minimum of 0 drops its bytes entirely.
    for (const ToolsCase& c : std::vector<ToolsCase>{
             {"own width 3, no brush: same length", {9, 8, 21, 2, 4}, {Dlg::IDC_WIDTH_OWN, Dlg::IDC_BRUSH_NOT_USED},
              {{Dlg::IDC_WIDTH_VALUE, "3"}}, {6, 3, 8, 2, 4}, true, {}},
             {"two pen colours shrink to the one in effect", {8, 7, 255, 0, 0, 2, 4}, {}, {}, {7, 255, 0, 0, 2, 4}, true, {}},
             {"duplicate widths", {6, 0, 6, 3, 2, 4}, {}, {}, {6, 3, 2, 4}, true, {}},
             {"unchanged canonical run", {9, 8, 21, 2, 4}, {}, {}, {9, 8, 21, 2, 4}, false, {}},
             {"everything unused", {9, 8, 21, 11, 2, 2, 4},
              {Dlg::IDC_WIDTH_NOT_USED, Dlg::IDC_PEN_NOT_USED, Dlg::IDC_BRUSH_NOT_USED}, {{Dlg::IDC_MIN_WIDTH, "0"}},
              {2, 4}, true, {}},
             {"user plus, transparent, limits", {9, 2, 4}, {Dlg::IDC_WIDTH_USER_PLUS, Dlg::IDC_BRUSH_TRANSPARENT},
              {{Dlg::IDC_WIDTH_VALUE, "2"}, {Dlg::IDC_MIN_WIDTH, "1"}, {Dlg::IDC_MAX_WIDTH, "5"}},
              {10, 2, 22, 11, 1, 12, 5, 2, 4}, true, {}},
             // Without the chooser, "Own:" starts from black, not from the colour inherited.
             {"own colours without Change", {9, 2, 4}, {Dlg::IDC_PEN_OWN, Dlg::IDC_BRUSH_OWN}, {},
              {9, 7, 0, 0, 0, 20, 0, 0, 0, 2, 4}, true, {}},
             {"max 8", {9, 2, 4}, {}, {{Dlg::IDC_MAX_WIDTH, "8"}}, {9, 2, 4}, false,
              {"Please enter an integer between 0 and 7."}},
             {"own width 8", {9, 2, 4}, {Dlg::IDC_WIDTH_OWN}, {{Dlg::IDC_WIDTH_VALUE, "8"}}, {9, 2, 4}, false,
              {"Please enter an integer between 0 and 7."}},
             // Hidden beside "User", the value is not read.
             {"hidden value ignored", {9, 2, 4}, {Dlg::IDC_WIDTH_USER}, {{Dlg::IDC_WIDTH_VALUE, "9"}}, {9, 2, 4}, false, {}},
         }) {
        SCOPED_TRACE(c.name);
        m_sink.messages.clear();
        LayerFixture f(std::vector<std::uint8_t>(c.pass.begin(), c.pass.end()));
        // The object before the layer in the ring is the last one of the pass, here the Draw after
        // the tools. Tools have no width, so its x must not change however long the run becomes.
        const int drawX = f.layer->GetPrev()->GetX();
        // The script only holds a reference to the case through this lambda, which is fine because
        // it dies with the same loop round.
        DialogScript script({c.texts}, [&](CPropertyDlg& dialog) {
            for (int id : c.clicks)
                Choose(dialog, id);
        });
        EXPECT_EQ(m_editor.EditObject(*f.At(0)), c.answer);
        EXPECT_EQ(f.Bytes(), c.after);
        EXPECT_EQ(m_sink.messages, c.messages);
        EXPECT_EQ(f.layer->GetPrev()->GetX(), drawX);
        // The byte positions of later objects must follow the run's new length. The Draw takes two
        // bytes at the very end, so it starts at size minus 2, for example at 5 in a pass of 7
        // bytes.
        EXPECT_EQ(f.layer->GetPrev()->GetPos(), static_cast<int>(c.after.size()) - 2);
        EXPECT_EQ(script.seen.title, QStringLiteral("Draw Tools Property"));
    }
}

// Checks that a tools object emptied of all its bytes remains in the ring and can be filled again
// later.
TEST_F(PropertyDialogs, DrawToolsWithoutBytesStaysAndTakesNewSettings)
{
    LayerFixture f({2, 3, 9, 2, 4});
    DialogScript clear({}, [](CPropertyDlg& dialog) { Choose(dialog, Dlg::IDC_WIDTH_NOT_USED); });
    // Kept across both edits, so the first one must not delete or replace the object.
    CDesignObject* tools = f.At(1);
    EXPECT_TRUE(m_editor.EditObject(*tools));
    EXPECT_EQ(f.Bytes(), (Bytes{2, 3, 2, 4}));
    // Draw, tools and Draw are still three objects, although the tools no longer have bytes in the
    // pass.
    ASSERT_EQ(f.layer->GetObjects().size(), 3u);
    // -1 marks an object that has no place in the bytes.
    EXPECT_EQ(tools->GetPos(), -1);

    // Built while clear is still in scope, so the newer script has to be the one that answers. The
    // new byte 8 must land between the two Draws, which shows that the empty object kept its place
    // in the ring.
    DialogScript own({}, [](CPropertyDlg& dialog) { Choose(dialog, Dlg::IDC_PEN_USER); });
    EXPECT_TRUE(m_editor.EditObject(*tools));
    EXPECT_EQ(f.Bytes(), (Bytes{2, 3, 8, 2, 4}));
}

TEST_F(PropertyDialogs, DrawToolsShowsSettingsAndEnablesChangeOnlyForOwn)
{
    // Initial state of the dialog for a given run: the checked radio of each group, and whether
    // the controls that depend on it can be used.
    struct Case {
        Bytes pass;
        int width, pen, brush;   // the checked radio of each group
        bool valueShown, penChange, brushChange;
        const char* value;
    };
    // The width edit holds 1 when the run has no number of its own for the width, even though it
    // is hidden then. The last row has only a minimum width, which must leave all three groups at
    // not used.
    for (const Case& c : {Case{{9, 8, 21}, Dlg::IDC_WIDTH_USER, Dlg::IDC_PEN_USER, Dlg::IDC_BRUSH_USER, false, false, false, "1"},
                          Case{{6, 4, 7, 1, 2, 3, 20, 9, 9, 9}, Dlg::IDC_WIDTH_OWN, Dlg::IDC_PEN_OWN, Dlg::IDC_BRUSH_OWN, true, true, true, "4"},
                          Case{{10, 2, 22}, Dlg::IDC_WIDTH_USER_PLUS, Dlg::IDC_PEN_NOT_USED, Dlg::IDC_BRUSH_TRANSPARENT, true, false, false, "2"},
                          Case{{11, 3}, Dlg::IDC_WIDTH_NOT_USED, Dlg::IDC_PEN_NOT_USED, Dlg::IDC_BRUSH_NOT_USED, false, false, false, "1"}}) {
        SCOPED_TRACE(c.value);
        LayerFixture f(std::vector<std::uint8_t>(c.pass.begin(), c.pass.end()));
        DialogScript script({{}, false, true}, [&](CPropertyDlg& dialog) {
            EXPECT_TRUE(dialog.Control<QRadioButton>(c.width)->isChecked());
            EXPECT_TRUE(dialog.Control<QRadioButton>(c.pen)->isChecked());
            EXPECT_TRUE(dialog.Control<QRadioButton>(c.brush)->isChecked());
            // isVisible() would be false for all children of a dialog that has not been shown, so
            // the test asks whether the edit itself was hidden.
            EXPECT_EQ(!dialog.Control<QLineEdit>(Dlg::IDC_WIDTH_VALUE)->isHidden(), c.valueShown);
            EXPECT_EQ(dialog.Control<QPushButton>(Dlg::IDC_PEN_CHANGE)->isEnabled(), c.penChange);
            EXPECT_EQ(dialog.Control<QPushButton>(Dlg::IDC_BRUSH_CHANGE)->isEnabled(), c.brushChange);
        });
        m_editor.EditObject(*f.At(0));
        EXPECT_EQ(script.seen.shown[Dlg::IDC_WIDTH_VALUE], QString::fromLatin1(c.value));
    }

    // Each radio button switches its group's Change button or value edit.
    LayerFixture f({9});
    DialogScript script({{}, false, true}, [](CPropertyDlg& dialog) {
        auto* value = dialog.Control<QLineEdit>(Dlg::IDC_WIDTH_VALUE);
        // The expected state flips with each click, starting from the hidden edit that {9} gives,
        // so a click without effect cannot pass unnoticed.
        for (const auto& [id, shown] : {std::pair{Dlg::IDC_WIDTH_USER_PLUS, true}, {Dlg::IDC_WIDTH_NOT_USED, false},
                                        {Dlg::IDC_WIDTH_OWN, true}, {Dlg::IDC_WIDTH_USER, false}}) {
            Choose(dialog, id);
            EXPECT_EQ(!value->isHidden(), shown) << id;
        }
        auto* pen = dialog.Control<QPushButton>(Dlg::IDC_PEN_CHANGE);
        // Goes back to Own between the other choices, so each of them has to disable the button
        // and cannot merely find it disabled.
        for (const auto& [id, enabled] : {std::pair{Dlg::IDC_PEN_OWN, true}, {Dlg::IDC_PEN_USER, false},
                                          {Dlg::IDC_PEN_OWN, true}, {Dlg::IDC_PEN_NOT_USED, false}}) {
            Choose(dialog, id);
            EXPECT_EQ(pen->isEnabled(), enabled) << id;
        }
        auto* brush = dialog.Control<QPushButton>(Dlg::IDC_BRUSH_CHANGE);
        // Same alternation as for the pen, with three choices that must switch the button off.
        for (const auto& [id, enabled] : {std::pair{Dlg::IDC_BRUSH_OWN, true}, {Dlg::IDC_BRUSH_TRANSPARENT, false},
                                          {Dlg::IDC_BRUSH_OWN, true}, {Dlg::IDC_BRUSH_USER, false},
                                          {Dlg::IDC_BRUSH_OWN, true}, {Dlg::IDC_BRUSH_NOT_USED, false}}) {
            Choose(dialog, id);
            EXPECT_EQ(brush->isEnabled(), enabled) << id;
        }
    });
    m_editor.EditObject(*f.At(0));
}

TEST_F(PropertyDialogs, DrawToolsColoursComeFromTheChooserAndCountOnlyForOwn)
{
    // Records the colour each chooser call was opened with, so the test can check the starting
    // colour as well as the chosen one.
    std::vector<COLORREF> initials;
    auto chooser = [&](COLORREF initial) -> std::optional<COLORREF> {
        initials.push_back(initial);
        return RGB(255, 128, 0);
    };
    {
        LayerFixture f({7, 1, 2, 3});
        // Uses the runner directly because DialogScript has no way to pass a chooser along.
        CPropertyDlg::CScopedRunner runner(
            [](CPropertyDlg& dialog) {
                // Works without choosing Own first, since byte 7 already makes the pen Own. The
                // brush is not used at this point, so its Change button is disabled until Own is
                // clicked.
                dialog.Control<QPushButton>(Dlg::IDC_PEN_CHANGE)->click();
                Choose(dialog, Dlg::IDC_BRUSH_OWN);
                dialog.Control<QPushButton>(Dlg::IDC_BRUSH_CHANGE)->click();
                dialog.accept();
                return dialog.result();
            },
            chooser);
        EXPECT_TRUE(m_editor.EditObject(*f.At(0)));
        // The chosen colour is stored as its red, green and blue bytes, after 7 for the pen and
        // after 20 for the brush.
        EXPECT_EQ(f.Bytes(), (Bytes{7, 255, 128, 0, 20, 255, 128, 0}));
        // The pen's chooser opens on the colour from the pass; the brush has none there, so its
        // chooser opens on 0, which is black.
        EXPECT_EQ(initials, (std::vector<COLORREF>{RGB(1, 2, 3), 0}));
    }
    {
        // A colour chosen under "Own:" is dropped when "User" is chosen afterwards.
        LayerFixture f({9});
        CPropertyDlg::CScopedRunner runner(
            [](CPropertyDlg& dialog) {
                Choose(dialog, Dlg::IDC_PEN_OWN);
                dialog.Control<QPushButton>(Dlg::IDC_PEN_CHANGE)->click();
                Choose(dialog, Dlg::IDC_PEN_USER);
                dialog.accept();
                return dialog.result();
            },
            chooser);
        // Still a change, because the pen went from not used to User. It adds the single byte 8
        // and no colour bytes.
        EXPECT_TRUE(m_editor.EditObject(*f.At(0)));
        EXPECT_EQ(f.Bytes(), (Bytes{9, 8}));
    }
    {
        // Cancel in the chooser keeps the colour.
        LayerFixture f({7, 1, 2, 3});
        CPropertyDlg::CScopedRunner runner(
            [](CPropertyDlg& dialog) {
                dialog.Control<QPushButton>(Dlg::IDC_PEN_CHANGE)->click();
                dialog.accept();
                return dialog.result();
            },
            [](COLORREF) -> std::optional<COLORREF> { return std::nullopt; });
        // An empty optional stands for a cancelled chooser. The dialog itself is accepted, so only
        // the unchanged colour makes the answer false.
        EXPECT_FALSE(m_editor.EditObject(*f.At(0)));
        EXPECT_EQ(f.Bytes(), (Bytes{7, 1, 2, 3}));
    }
}

// Layer ----------------------------------------------------------------------------------------

namespace {

// Copies the rows as text in list order, so they can still be compared after the dialog has gone.
QStringList Entries(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

} // namespace

TEST_F(PropertyDialogs, LayerListsItsObjectsSkipsOnlyWhenAsked)
{
    LayerFixture f({2, 5, 3, 2, 4, 0x22});
    for (const bool showSkips : {false, true}) {
        QStringList entries;
        // Starts as true so that the check below fails if the callback never runs.
        bool selected = true;
        CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
            // An unchecked cast: it relies on EditLayer opening no other kind of dialog.
            // ObjectList() is reachable only through this type.
            auto& layerDialog = static_cast<CLayerPropertyDlg&>(dialog);
            EXPECT_EQ(layerDialog.windowTitle(), QStringLiteral("Layer Property"));
            entries = Entries(layerDialog.ObjectList());
            selected = !layerDialog.ObjectList()->selectedItems().isEmpty();
            layerDialog.reject();
            return layerDialog.result();
        });
        m_editor.EditLayer(*f.layer, showSkips);
        // The Tick's x of 7 is the Draw's 5 plus the Skip's 2, and it is the same whether or not
        // the Skip has a row.
        const QStringList expected = showSkips ? QStringList{"Draw, x: 0, len: 5", "SKIP, Len: 2", "Tick Mark, x: 7, top: 2, bottom: -2"}
                                               : QStringList{"Draw, x: 0, len: 5", "Tick Mark, x: 7, top: 2, bottom: -2"};
        EXPECT_EQ(entries, expected);
        EXPECT_FALSE(selected);
    }
}

TEST_F(PropertyDialogs, LayerAppliesSelectionRowsAndLength)
{
    struct Case {
        const char* name;
        bool showSkips;
        // A row of the list, not an index in the ring. With Skips left out, row 1 is the Tick,
        // which is object 2 of the pass.
        int entry;   // -1: none clicked
        Gesture gesture;
        Bytes after;
        // Kind of the object selected after the dialog closes. Layer means that the selection is
        // still the layer itself.
        int selectedKind;
        // The layer's rows, kept outside the pass bytes: a change to them leaves the pass as it
        // was. A fresh fixture has 4 for both.
        int top, bottom;
        std::vector<std::string> messages;
    };
    const Bytes pass = {2, 5, 3, 2, 4, 0x22};
    // The layer is 5 + 2 = 7 long, as the tick adds nothing, so length 9 appends a Skip of 2.
    // Length 3 is shorter than the objects and is passed over without a message, while rows
    // outside 4 to 15 are refused with one. In the cancel case a row is picked too, and that
    // selection must be lost along with the texts.
    for (const Case& c : std::vector<Case>{
             {"pick the tick", false, 1, {}, pass, DesignKind::TickMark, 4, 4, {}},
             {"an entry does not count with Skips listed", true, 2, {}, pass, DesignKind::Layer, 4, 4, {}},
             {"longer: a trailing Skip", false, -1, {{{kLength, "9"}}}, {2, 5, 3, 2, 4, 0x22, 3, 2}, DesignKind::Layer, 4, 4, {}},
             {"shorter than the objects: unchanged", false, -1, {{{kLength, "3"}}}, pass, DesignKind::Layer, 4, 4, {}},
             {"rows", false, -1, {{{kTop, "7"}, {kBottom, "15"}}}, pass, DesignKind::Layer, 7, 15, {}},
             {"top 16", false, -1, {{{kTop, "16"}}}, pass, DesignKind::Layer, 4, 4, {"Please enter an integer between 4 and 15."}},
             {"bottom 3", false, -1, {{{kBottom, "3"}}}, pass, DesignKind::Layer, 4, 4, {"Please enter an integer between 4 and 15."}},
             {"length empty", false, -1, {{{kLength, ""}}}, pass, DesignKind::Layer, 4, 4, {kNotANumber}},
             {"cancel", false, 1, {{{kLength, "20"}, {kTop, "9"}}, false, true}, pass, DesignKind::Layer, 4, 4, {}},
         }) {
        SCOPED_TRACE(c.name);
        m_sink.messages.clear();
        LayerFixture f(std::vector<std::uint8_t>(pass.begin(), pass.end()));
        DialogScript script(c.gesture, [&](CPropertyDlg& dialog) {
            // Makes the row current, which also selects it in the list.
            if (c.entry >= 0)
                static_cast<CLayerPropertyDlg&>(dialog).ObjectList()->setCurrentRow(c.entry);
        });
        m_editor.EditLayer(*f.layer, c.showSkips);
        EXPECT_EQ(f.Bytes(), c.after);
        EXPECT_EQ(f.layer->GetSelection()->GetKind(), c.selectedKind);
        EXPECT_EQ(f.layer->GetTop(), c.top);
        EXPECT_EQ(f.layer->GetBottom(), c.bottom);
        EXPECT_EQ(m_sink.messages, c.messages);
        // Holds in each case, since the texts are recorded before the gesture types anything.
        EXPECT_EQ(script.seen.shown[kLength], QStringLiteral("7"));
        EXPECT_EQ(script.seen.shown[kTop], QStringLiteral("4"));
    }
}

// A full pass ----------------------------------------------------------------------------------

namespace {

// n one-unit Draws, then the given tail.
Bytes Filled(int draws, Bytes tail)
{
    // Every Draw takes two bytes and one unit, so n of them fill 2n bytes and end at x n, and the
    // first object of the tail has ring index n. Filled(124, ...) thus puts its tail at byte 248,
    // x 124 and index 124.
    Bytes pass;
    for (int i = 0; i < draws; ++i)
        pass.insert(pass.end(), {2, 1});
    pass.insert(pass.end(), tail.begin(), tail.end());
    return pass;
}

// The complete text, since the sink's messages are compared whole.
const std::string kPassFull = "This change does not fit the pass: a pass holds at most 254 bytes. Nothing was changed.";

} // namespace

TEST_F(PropertyDialogs, AChangeThePassCannotHoldIsRefusedWholeWithAMessage)
{
    // The sizes are chosen around the limit of 254: two bytes free here, none in tickLast, and one
    // in each of the other two.
    const Bytes drawThenTick = Filled(124, {2, 4, 4, 0x11});  // 252 bytes
    const Bytes tickLast = Filled(126, {4, 0x11});             // 254 bytes
    const Bytes tools = Filled(125, {9, 2, 1});                // 253 bytes
    const Bytes skipToEnd = Filled(125, {3, 2, 15});           // 253 bytes, tail byte still to come
    // A new Skip costs two bytes. That takes the first case from 252 to exactly 254, but would
    // take the full tickLast to 256. The unchanged tools case shows that a nearly full pass is no
    // reason to refuse when nothing grows.
    RunCases(m_editor, m_sink, {
        // Shrinking before the Tick needs a Skip: 254 bytes, which fits.
        {"fits exactly", drawThenTick, 124, {{{kLength, "3"}}}, Filled(124, {2, 3, 3, 1, 4, 0x11}), true, {}},
        // The shrink would fit, the move after it would not: neither happens.
        {"draw resized and moved", drawThenTick, 124, {{{kLength, "3"}, {kPosition, "125"}}},
         drawThenTick, false, {kPassFull}},
        {"tick moved with Move all", tickLast, 126, {{{kPosition, "127"}}, true}, tickLast, false, {kPassFull}},
        {"draw tools growing", tools, 125, {}, tools, false, {}},
        {"skip to end would leave no room for its tail", skipToEnd, 126, {{{kPosition, "126"}}}, skipToEnd, false, {kPassFull}},
    });

    // Draw Tools: an own colour needs three more bytes than the pass has.
    m_sink.messages.clear();
    // The 9 stays and an own pen colour adds four bytes (7 and its three components), so 253 would
    // become 257.
    LayerFixture f(std::vector<std::uint8_t>(tools.begin(), tools.end()));
    DialogScript script({}, [](CPropertyDlg& dialog) { Choose(dialog, Dlg::IDC_PEN_OWN); });
    EXPECT_FALSE(m_editor.EditObject(*f.At(125)));
    EXPECT_EQ(f.Bytes(), tools);
    EXPECT_EQ(m_sink.messages, (std::vector<std::string>{kPassFull}));
    EXPECT_TRUE(script.seen.stayedOpen);
}

TEST_F(PropertyDialogs, LayerLengthThePassCannotHoldIsRefused)
{
    // 127 Draws of two bytes fill all 254 bytes and are 127 units long, so a length of 130 would
    // need a Skip that has no room.
    const Bytes full = Filled(127, {});
    LayerFixture f(std::vector<std::uint8_t>(full.begin(), full.end()));
    DialogScript script({{{kLength, "130"}, {kTop, "6"}}});
    m_editor.EditLayer(*f.layer, false);
    EXPECT_EQ(f.Bytes(), full);
    // The top was valid, yet it must not be applied once the length is refused: the dialog takes
    // over all its fields or none.
    EXPECT_EQ(f.layer->GetTop(), 4);
    EXPECT_EQ(m_sink.messages, (std::vector<std::string>{kPassFull}));
}

TEST_F(PropertyDialogs, CancelChangesNothingWhateverWasTyped)
{
    // One object of every dialog; every edit gets a value that would change something.
    const Bytes pass = {9, 2, 3, 3, 2, 4, 0x22, 16, 1, 2, 4, 17, 3, 2, 4, 18, 1, 0, 19, 2, 3, 3, 2, 5};
    // One list for all dialogs. Ids that a dialog does not have are passed over by the null check
    // in the callback.
    const std::vector<std::pair<int, QString>> typed = {
        {kPosition, "4"}, {kLength, "2"}, {kTop, "5"}, {kBottom, "-5"}, {kY, "-2"},
        {CDrawToolsPropertyDlg::IDC_MIN_WIDTH, "3"}};
    LayerFixture f(std::vector<std::uint8_t>(pass.begin(), pass.end()));
    std::vector<std::string> titles;
    CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
        titles.push_back(dialog.windowTitle().toStdString());
        for (const auto& [id, text] : typed)
            if (auto* edit = dialog.Control<QLineEdit>(id))
                edit->setText(text);
        if (auto* box = dialog.Control<QCheckBox>(kMoveAll))
            box->setChecked(true);
        dialog.reject();
        return dialog.result();
    });
    // EditObject runs while the object list is being walked, so a cancelled dialog must not add or
    // remove objects. The two Skips open no dialog and answer false as well.
    for (CDesignObject* o : f.layer->GetObjects())
        EXPECT_FALSE(m_editor.EditObject(*o)) << o->GetKind();
    m_editor.EditLayer(*f.layer, false);
    EXPECT_EQ(f.Bytes(), pass);
    EXPECT_EQ(f.layer->GetSelection(), f.layer.get());
    // Ring order followed by the layer: ten objects less the two Skips, plus the layer, give nine
    // titles. A dialog that failed to open would leave a gap here, although its bytes would look
    // right.
    EXPECT_EQ(titles, (std::vector<std::string>{"Draw Tools Property", "Draw Property", "Tick Mark Property",
                                            "Polygon Begin Property", "Polygon Tick Property", "Polyline Begin Property",
                                            "Polyline Point Property", "Loop Property", "Layer Property"}));
}

TEST_F(PropertyDialogs, ASkipHasNoDialog)
{
    LayerFixture f({3, 4, 2, 1});
    // Opening any dialog fails the test. The returned Rejected lets the editor carry on
    // afterwards.
    CPropertyDlg::CScopedRunner runner([](CPropertyDlg&) -> int {
        ADD_FAILURE() << "no dialog expected";
        return QDialog::Rejected;
    });
    EXPECT_FALSE(m_editor.EditObject(*f.At(0)));
}

TEST_F(PropertyDialogs, RunsModallyAsAUserSeesIt)
{
    LayerFixture f({3, 3, 2, 5, 3, 4});
    QString title;
    // No runner is installed, so EditObject blocks in the dialog's own event loop. The timer has
    // to be set beforehand, and its callback fires once that loop is running.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPropertyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->Control<QLineEdit>(kLength)->setText(QStringLiteral("6"));
        // Presses the real OK button, so the connection from the button box to the dialog is
        // tested too, which calling accept() would bypass.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(m_editor.EditObject(*f.At(1)));
    EXPECT_EQ(title, QStringLiteral("Draw Property"));
    EXPECT_EQ(f.Bytes(), (Bytes{3, 3, 2, 6, 3, 3}));
}

TEST_F(PropertyDialogs, ARefusedValueKeepsTheDialogOpenWithItsFieldFocused)
{
    LayerFixture f({3, 3, 2, 5, 3, 4});
    // Filled in while EditObject is blocked and checked after it returns.
    bool openAfterRefusal = false;
    bool lengthFocused = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPropertyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        dialog->Control<QLineEdit>(kLength)->setText(QStringLiteral("0"));
        ok->click();
        // Must be read before the second click, which closes the dialog.
        openAfterRefusal = dialog->isVisible();
        // The dialog's own focusWidget() remembers its focus child even when the window is not
        // active, so the check does not depend on the window system.
        lengthFocused = dialog->focusWidget() == dialog->Control<QLineEdit>(kLength);
        dialog->Control<QLineEdit>(kLength)->setText(QStringLiteral("4"));
        ok->click();
    });
    EXPECT_TRUE(m_editor.EditObject(*f.At(1)));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(lengthFocused);
    EXPECT_EQ(m_sink.messages, (std::vector<std::string>{"Please enter an integer between 1 and 255."}));
    // The same dialog accepts the corrected value. Length 4 gives one unit back to the Skip
    // behind, so the end stays at 3 + 4 + 5 = 12.
    EXPECT_EQ(f.Bytes(), (Bytes{3, 3, 2, 4, 3, 5}));
}

TEST_F(PropertyDialogs, TabFollowsTheFieldsAsShown)
{
    LayerFixture f({3, 3, 4, 0x35});
    std::vector<QString> visited;
    CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
        // The callback shows the dialog itself and waits for activation, because key events need a
        // widget that has the focus.
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (int i = 0; i < 4; ++i) {
            // Noted before Tab is pressed, so the first entry is the field that has the focus when
            // the dialog opens.
            visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        dialog.reject();
        return dialog.result();
    });
    m_editor.EditObject(*f.At(1));
    EXPECT_EQ(visited, (std::vector<QString>{"1016", "1018", "1019", "1023"}));
}

TEST_F(PropertyDialogs, EditSelectionReachesTheDialogsThroughTheCanvas)
{
    // Draw(5), Skip(4), Tick: the Draw grows into the Skip; the layer then reports the change.
    LayerFixture f({2, 5, 3, 4, 4, 0x22});
    // Connects the layer's canvas to the real editor; EditSelection then runs through both.
    f.canvas.m_propertyEditor = &m_editor;
    // EditSelection acts on the current selection, so the Draw has to be selected first.
    f.layer->Select(f.At(0));
    {
        // The block ends this script before another one is made, so just one runner is in force at
        // a time.
        DialogScript script({{{kLength, "7"}}});
        f.layer->EditSelection(false);
    }
    EXPECT_EQ(f.Bytes(), (Bytes{2, 7, 3, 2, 4, 0x22}));
    // One accepted edit counts as exactly one change, even though both the Draw and the Skip were
    // altered.
    EXPECT_EQ(f.canvas.m_changes, 1);
    EXPECT_EQ(f.layer->GetSelection(), f.At(0));
    EXPECT_EQ(f.layer->GetStatusText(), "Draw, x: 0, len: 7");

    // A dialog closed with Cancel reports nothing.
    {
        DialogScript script({{{kLength, "3"}}, false, true});
        f.layer->EditSelection(false);
    }
    // Still 1 from the first edit: a cancelled dialog must not mark the layer as changed.
    EXPECT_EQ(f.canvas.m_changes, 1);

    // The layer itself selected: its dialog, with the Skips listed on request.
    f.layer->Select(f.layer.get());
    QStringList entries;
    CPropertyDlg::CScopedRunner runner([&](CPropertyDlg& dialog) {
        entries = Entries(static_cast<CLayerPropertyDlg&>(dialog).ObjectList());
        dialog.reject();
        return dialog.result();
    });
    f.layer->EditSelection(true);
    // Shows the state left by the first edit: the Draw is 7 long, the Skip 2, and the Tick remains
    // at 7 + 2 = 9.
    EXPECT_EQ(entries, (QStringList{"Draw, x: 0, len: 7", "SKIP, Len: 2", "Tick Mark, x: 9, top: 2, bottom: -2"}));
}
