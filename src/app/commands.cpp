/*
 * Holds the fixed tables behind the menus, the toolbar and the keyboard, with the lookups over
 * them. The tables are tied together by command id: menu and toolbar lists give ids in display
 * order, FindCommand finds the row with the label, and the prompt and tool tip come from the
 * string resources. Keys go the other way, as TranslateAccelerator turns a key event into an id
 * using one table chosen by the caller. All tables are static, so the references and pointers
 * handed out stay valid while the program runs.
 */
#include "app/commands.h"

#include <algorithm>
#include <map>

#include <QKeyEvent>

#include "editor/commandids.h"
#include "platform/strings.h"

using namespace Cmd;

namespace {

// In a label, & marks the mnemonic letter and the text after the tab is the key shown to the user.
// That text is for display: key matching reads AcceleratorTable instead, so a changed key has to
// be changed in both places. Commands with a null label appear in none of the menus below, and
// every command on the toolbar has a name in the third field.
constexpr CommandInfo kCommands[] = {
    {ID_FILE_NEW, "&New\tCtrl+N", "new"},
    {ID_FILE_OPEN, "&Open...\tCtrl+O", "open"},
    {ID_FILE_CLOSE, "&Close", nullptr},
    {ID_FILE_SAVE, "&Save\tCtrl+S", "save"},
    {ID_FILE_SAVE_AS, "Save &As...", nullptr},
    {ID_FILE_EXPORT_QGIS, "Export to QGIS...", nullptr},
    {ID_FILE_OPEN_MAP_DATA, "Open Map Data...", nullptr},
    {ID_FILE_PACKAGE_QGIS, "Package for QGIS...", nullptr},
    {ID_APP_EXIT, "E&xit", nullptr},
    {ID_EDIT_CUT, "Cu&t\tCtrl+X", "cut"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C", "copy"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V", "paste"},
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "undo"},
    {ID_EDIT_REDO, "&Redo\tCtrl+Y", "redo"},
    {ID_EDIT_DELETE, "&Delete\tDel", nullptr},
    {ID_CHECK_STRUCTURE, "Check Structure...", nullptr},
    {ID_CONVERT_TICKS, "Convert Ticks to Polygons", nullptr},
    {ID_EDIT_NEW_LINE_STYLE, "&New Line Style", nullptr},
    {ID_EDIT_MODIFY, "&Modify\tEnter", nullptr},
    {ID_NEW_LAYER, "&New Layer", "newlayer"},
    {ID_NEW_DRAW, "&Draw\t-", "draw"},
    {ID_NEW_TICK_MARK, "&Tick Mark\t|", "tickmark"},
    // Beside each angle tick the key that adds it: the keys are crossed with the names.
    {ID_NEW_ANGLE_TICK_LEFT, "Angle Tick <\t>", "angleleft"},
    {ID_NEW_ANGLE_TICK_RIGHT, "Angle Tick >\t<", "angleright"},
    {ID_NEW_POLYGON_BEGIN, "Polygon Begin\t;", "polygonbegin"},
    {ID_NEW_POLYGON_TICK, "Polygon Tick\t:", "polygontick"},
    {ID_NEW_POLYLINE_BEGIN, "Polyline Begin\t,", "polylinebegin"},
    {ID_NEW_POLYLINE_POINT, "Polyline Point\t.", "polylinepoint"},
    {ID_NEW_DRAW_TO_END, "Draw to &End", "drawtoend"},
    {ID_NEW_SKIP_TO_END, "&Skip to End", "skiptoend"},
    {ID_NEW_LOOP, "&Loop", "loop"},
    {ID_NEW_DRAW_TOOLS, "Draw Tools", "drawtools"},
    {ID_EDIT_PROPERTY, "Property...\tEnter", nullptr},
    {ID_NEXT_OBJECT, "&Next\tTab", nullptr},
    {ID_PREV_OBJECT, "&Previous\tShift-Tab", nullptr},
    {ID_USER_LINE_WIDTH, nullptr, nullptr},
    {ID_LINE_COLOR, "Line &Color...", nullptr},
    {ID_BACKGROUND_COLOR, "&Background Color...", nullptr},
    {ID_VIEW_TOOLBAR, "&Toolbar", nullptr},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr},
    {ID_VIEW_LINE_PREVIEW, "&Line Preview", nullptr},
    {ID_FILE_EXPORT_SAMPLE, "&Export Sample...", nullptr},
    {ID_VIEW_HISTORY, "&History", nullptr},
    {ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++", nullptr},
    {ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-", nullptr},
    {ID_VIEW_ZOOM_ACTUAL, "&Actual Size\tCtrl+0", nullptr},
    {ID_VIEW_MAP_ONE_STYLE, "Use this line style for all", nullptr},
    {ID_WINDOW_CASCADE, "&Cascade", nullptr},
    {ID_WINDOW_TILE_HORZ, "&Tile", nullptr},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", nullptr},
    {ID_NEXT_PANE, nullptr, nullptr},
    {ID_PREV_PANE, nullptr, nullptr},
    {ID_HELP_FINDER, "&Help Topics", nullptr},
    {ID_HELP, nullptr, nullptr},
    {ID_DEFAULT_HELP, nullptr, nullptr},
    {ID_CONTEXT_HELP, nullptr, "contexthelp"},
    {ID_APP_ABOUT, "&About Velmora...", "about"},
};

// Separators stand among the command ids as plain ints, so code that walks a list has to test for
// them before it looks up a command.
constexpr int S = MenuItem::kSeparator;

// Splits a resource string at its first line break: "Open a file\nOpen" gives "Open a file" for
// part 0 and "Open" for part 1. Without a break, part 0 is the whole text and part 1 is empty;
// further breaks stay in part 1.
QString StringPart(int id, int part)
{
    const QString text = QString::fromStdString(LoadString(id));
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    if (part == 0)
        return br < 0 ? text : text.left(br);
    return br < 0 ? QString() : text.mid(br + 1);
}

} // namespace

std::span<const CommandInfo> CommandTable()
{
    // A view of the static array, not a copy, with the rows in the order written above.
    return kCommands;
}

const CommandInfo* FindCommand(int id)
{
    // A linear search that stops at the first row with the id, so a second row for the same id
    // would never be found. An id without a row gives null, which callers have to test for.
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandInfo& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

QString CommandPrompt(int id)
{
    return StringPart(id, 0);
}

QString CommandToolTip(int id)
{
    return StringPart(id, 1);
}

const std::vector<MenuPopup>& MenuResource(int menuId)
{
    // Built on the first call and kept. kRecentFiles and kNewObject stand in the place of a
    // command id, as S does, and have no row in kCommands, so they too need handling before a call
    // to FindCommand.
    static const std::map<int, std::vector<MenuPopup>> menus = {
        {IDR_MAINFRAME,
         {
             {"&File", {ID_FILE_NEW, ID_FILE_OPEN, S, MenuItem::kRecentFiles, S, ID_APP_EXIT}},
             {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
             {"&Help", {ID_HELP_FINDER, S, ID_APP_ABOUT}},
         }},
        {IDR_PENTYPE,
         {
             {"&File",
              {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, S, ID_FILE_OPEN_MAP_DATA, S,
               ID_FILE_EXPORT_SAMPLE, ID_FILE_EXPORT_QGIS, ID_FILE_PACKAGE_QGIS, S,
               MenuItem::kRecentFiles, S, ID_APP_EXIT}},
             {"&Edit",
              {ID_EDIT_UNDO, ID_EDIT_REDO, S, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, S,
               ID_CHECK_STRUCTURE, ID_CONVERT_TICKS, S, ID_EDIT_NEW_LINE_STYLE, S, ID_EDIT_MODIFY}},
             {"&View",
              {ID_LINE_COLOR, ID_BACKGROUND_COLOR, S, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_LINE_PREVIEW,
               ID_VIEW_MAP_ONE_STYLE, ID_VIEW_HISTORY}},
             {"&Window", {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}},
             {"&Help", {ID_HELP_FINDER, S, ID_APP_ABOUT}},
         }},
        {IDR_DESIGN,
         {
             {"&File",
              {ID_FILE_NEW, ID_FILE_OPEN, S, ID_FILE_OPEN_MAP_DATA, S, ID_FILE_EXPORT_SAMPLE, S, MenuItem::kRecentFiles, S,
               ID_APP_EXIT}},
             {"&Edit",
              {ID_EDIT_UNDO, ID_EDIT_REDO, S, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, S,
               ID_CHECK_STRUCTURE, ID_CONVERT_TICKS, S, ID_NEW_LAYER, MenuItem::kNewObject, S, ID_EDIT_PROPERTY}},
             {"&Objects", {ID_NEXT_OBJECT, ID_PREV_OBJECT}},
             {"&View", {ID_LINE_COLOR, ID_BACKGROUND_COLOR, S, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, S, ID_VIEW_ZOOM_IN,
                        ID_VIEW_ZOOM_OUT, ID_VIEW_ZOOM_ACTUAL, S, ID_VIEW_LINE_PREVIEW, ID_VIEW_MAP_ONE_STYLE, ID_VIEW_HISTORY}},
             {"&Window", {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}},
             {"&Help", {ID_HELP_FINDER, S, ID_APP_ABOUT}},
         }},
    };
    // An unknown menu id throws std::out_of_range here, whereas AcceleratorTable answers an
    // unknown id with an empty table.
    return menus.at(menuId);
}

const std::vector<int>& NewObjectPopupItems()
{
    // The toolbar repeats this run of ids and separators in the same order, so a new object
    // command belongs in both lists if they are to stay alike.
    static const std::vector<int> items = {
        ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT, S,
        ID_NEW_POLYGON_BEGIN, ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN, ID_NEW_POLYLINE_POINT, S,
        ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END, S, ID_NEW_LOOP, ID_NEW_DRAW_TOOLS,
    };
    return items;
}

const std::vector<int>& ToolbarResource()
{
    // A command added here also needs its row in kCommands, or FindCommand returns null for the
    // button.
    static const std::vector<int> buttons = {
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, S, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO,
        ID_EDIT_REDO, S, ID_NEW_LAYER, S,
        ID_NEW_DRAW, ID_NEW_TICK_MARK, ID_NEW_ANGLE_TICK_LEFT, ID_NEW_ANGLE_TICK_RIGHT, S, ID_NEW_POLYGON_BEGIN,
        ID_NEW_POLYGON_TICK, ID_NEW_POLYLINE_BEGIN, ID_NEW_POLYLINE_POINT, S, ID_NEW_DRAW_TO_END, ID_NEW_SKIP_TO_END,
        S, ID_NEW_LOOP, ID_NEW_DRAW_TOOLS, S, ID_APP_ABOUT, ID_CONTEXT_HELP,
    };
    return buttons;
}

const std::vector<Accelerator>& AcceleratorTable(int tableId)
{
    constexpr auto None = Qt::NoModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Alt = Qt::AltModifier;
    // A row holds key, modifiers, character and command. It matches either by key, with character
    // 0, or by typed character, with key 0. The tables are not merged: Return is ID_EDIT_MODIFY in
    // the frame's table but ID_EDIT_PROPERTY in the design table, so the result depends on which
    // table the caller asks first.
    static const std::map<int, std::vector<Accelerator>> tables = {
        {IDR_MAINFRAME,
         {
             {Qt::Key_N, Ctrl, 0, ID_FILE_NEW},
             {Qt::Key_O, Ctrl, 0, ID_FILE_OPEN},
             {Qt::Key_S, Ctrl, 0, ID_FILE_SAVE},
             {Qt::Key_X, Ctrl, 0, ID_EDIT_CUT},
             {Qt::Key_Delete, Shift, 0, ID_EDIT_CUT},
             {Qt::Key_C, Ctrl, 0, ID_EDIT_COPY},
             {Qt::Key_Insert, Ctrl, 0, ID_EDIT_COPY},
             {Qt::Key_V, Ctrl, 0, ID_EDIT_PASTE},
             {Qt::Key_Insert, Shift, 0, ID_EDIT_PASTE},
             {Qt::Key_Z, Ctrl, 0, ID_EDIT_UNDO},
             {Qt::Key_Backspace, Alt, 0, ID_EDIT_UNDO},
             {Qt::Key_Y, Ctrl, 0, ID_EDIT_REDO},
             {Qt::Key_Z, Ctrl | Shift, 0, ID_EDIT_REDO},
             {Qt::Key_Delete, None, 0, ID_EDIT_DELETE},
             {Qt::Key_Return, None, 0, ID_EDIT_MODIFY},
             {Qt::Key_Tab, None, 0, ID_NEXT_OBJECT},
             {Qt::Key_Tab, Shift, 0, ID_PREV_OBJECT},
             {Qt::Key_F1, None, 0, ID_HELP},
             {Qt::Key_F1, Shift, 0, ID_CONTEXT_HELP},
             {Qt::Key_F6, None, 0, ID_NEXT_PANE},
             {Qt::Key_F6, Shift, 0, ID_PREV_PANE},
         }},
        {IDR_PENTYPE,
         {
             {Qt::Key_Delete, None, 0, ID_EDIT_DELETE},
             {Qt::Key_Return, None, 0, ID_EDIT_MODIFY},
             {Qt::Key_Tab, None, 0, ID_NEXT_OBJECT},
             {Qt::Key_Tab, Shift, 0, ID_PREV_OBJECT},
         }},
        {IDR_DESIGN,
         {
             // The angle-tick keys are crossed with respect to the menu labels; users know them so.
             {0, None, ',', ID_NEW_POLYLINE_BEGIN},
             {0, None, '.', ID_NEW_POLYLINE_POINT},
             {0, None, '-', ID_NEW_DRAW},
             {0, None, ':', ID_NEW_POLYGON_TICK},
             {0, None, ';', ID_NEW_POLYGON_BEGIN},
             {0, None, '<', ID_NEW_ANGLE_TICK_RIGHT},
             {0, None, '>', ID_NEW_ANGLE_TICK_LEFT},
             {0, None, '|', ID_NEW_TICK_MARK},
             {Qt::Key_Delete, None, 0, ID_EDIT_DELETE},
             {Qt::Key_Return, None, 0, ID_EDIT_PROPERTY},
             {Qt::Key_Tab, None, 0, ID_NEXT_OBJECT},
             {Qt::Key_Tab, Shift, 0, ID_PREV_OBJECT},
             {Qt::Key_F12, Ctrl | Shift | Alt, 0, ID_EDIT_MODIFY},
             // Ctrl and + whether the keyboard needs Shift for it or has a key of its own.
             {Qt::Key_Plus, Ctrl, 0, ID_VIEW_ZOOM_IN},
             {Qt::Key_Plus, Ctrl | Shift, 0, ID_VIEW_ZOOM_IN},
             {Qt::Key_Equal, Ctrl, 0, ID_VIEW_ZOOM_IN},
             {Qt::Key_Minus, Ctrl, 0, ID_VIEW_ZOOM_OUT},
             {Qt::Key_0, Ctrl, 0, ID_VIEW_ZOOM_ACTUAL},
         }},
    };
    // A static empty table lets the function return a reference for an unknown id too; translating
    // against it simply gives 0.
    static const std::vector<Accelerator> none;
    const auto it = tables.find(tableId);
    return it == tables.end() ? none : it->second;
}

// Gives the command of the first matching row, or 0 if there is none, so 0 cannot serve as a
// command id in these tables.
int TranslateAccelerator(int tableId, const QKeyEvent& event)
{
    // The other modifier bits are dropped. Qt flags keypad keys with KeypadModifier, and without
    // the mask Ctrl with the keypad's plus would not equal the plain Ctrl of its row.
    const Qt::KeyboardModifiers mask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    Qt::KeyboardModifiers modifiers = event.modifiers() & mask;
    int key = event.key();
    // The keypad's Enter is Enter; Shift+Tab arrives as Backtab.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    if (key == Qt::Key_Backtab) {
        // Key and modifier are rewritten together, so that the event matches the rows written as
        // Tab with Shift, whether or not it reported Shift itself.
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // The text is what the keyboard layout produced, while key() names the key; character rows
    // need the former.
    const QString text = event.text();
    for (const Accelerator& a : AcceleratorTable(tableId)) {
        // Character rows ignore Shift, because layouts differ in which characters need it, but
        // Ctrl and Alt must be up. On a US keyboard Shift and comma type '<': the ',' row fails on
        // the text, and the '<' row further down gives ID_NEW_ANGLE_TICK_RIGHT.
        if (a.character) {
            if (text.size() == 1 && text.at(0) == QLatin1Char(a.character)
                && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
                return a.command;
        } else if (a.key == key && a.modifiers == modifiers) {
            // The modifiers have to be equal, not merely included: Ctrl+Shift+Z passes over the
            // Ctrl+Z row for undo and matches the later one for redo.
            return a.command;
        }
    }
    return 0;
}
