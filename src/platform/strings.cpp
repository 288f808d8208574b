/*
 * Holds the program's texts in one constant array and serves them by numeric id, alone or with up
 * to two arguments filled in. The first lookup builds a hash map from the array, and later ones
 * read that map, which is not changed again. A formatted text goes from id to stored text to a new
 * string in which the %1 and %2 markers are replaced. The raw rows can also be read as they stand,
 * which shows repeated ids that the map drops.
 */
#include "platform/strings.h"

#include <iterator>
#include <unordered_map>

namespace {

// Texts appear exactly as the program has always shown them, typos included. The lookup keeps
// only the first row of an id, so a repeated id hides a text (tested).
const StringRow kRows[] = {
    // Pen file loading and the archive messages
    {Ids::IDS_PEN_HAS_ERRORS, "Pen %1 (offset %2) has error(s)"},
    {Ids::IDS_PEN_WRONG_OFFSET, "Pen %1 has wrong offset: %2"},
    {Ids::IDS_UNEXPECTED_FILE_FORMAT, "Unexpected file format."},
    {Ids::IDS_UNNAMED_FILE, "an unnamed file"},
    {Ids::IDS_ARCHIVE_BAD_FORMAT, "%1 has a bad format."},
    {Ids::IDS_ARCHIVE_END_OF_FILE, "An attempt was made to access %1 past its end."},
    {Ids::IDS_PARSE_INT, "Please enter an integer."},
    {Ids::IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},

    // Design objects
    {Ids::IDS_DRAW_TO_END, "Draw to End"},
    {Ids::IDS_POLYLINE_BEGIN, "Polyline Begin"},
    {Ids::IDS_LOOP, "Loop"},
    {Ids::IDS_TICK_MARK, "Tick Mark"},
    {Ids::IDS_ANGLE_TICK_LEFT, "Angle Tick '<'"},
    {Ids::IDS_ANGLE_TICK_RIGHT, "Angle Tick '>'"},
    {Ids::IDS_DRAW, "Draw"},
    {Ids::IDS_SKIP_TO_END, "Skip to End"},
    {Ids::IDS_LAYER, "Layer"},
    {Ids::IDS_DONE, "Done"},
    {Ids::IDS_DRAW_TOOLS, "Draw Tools"},
    {Ids::IDS_POLYGON_TICK, "Polygon Tick"},
    {Ids::IDS_POLYLINE_POINT, "Polyline Point"},
    {Ids::IDS_POLYGON_BEGIN, "Polygon Begin"},

    // Structure check and tick conversion
    {Ids::IDS_CHECK_LINE_PASS, "Line %1, pass %2:"},
    {Ids::IDS_CHECK_UNITE_TICKS, "One or more groups of sequental Tick objects (can be united)"},
    {Ids::IDS_CHECK_NO_ERRORS, "The structure has been checked. No errors were found"},
    {Ids::IDS_CHECK_MERGE_NEIGHBOURS, "One or more groups of neighboring Draw objects (can be merged)"},
    {Ids::IDS_CHECK_NO_DRAWING, "Layer does not have drawing elements (can be removed)"},
    {Ids::IDS_CHECK_MANY_END_MARKERS,
     "More than one Draw To End, Skip To End or Loop objects (can not be corrected automatically)"},
    {Ids::IDS_CHECK_LOOP_AT_START, "Loop object at the begining of the layer (can be removed)"},
    {Ids::IDS_CHECK_PEN_WIDTH, "One or more pen width settings are not needed (can be removed)"},
    {Ids::IDS_CHECK_PEN_COLOR, "One or more pen color settings are not needed (can be removed)"},
    {Ids::IDS_CHECK_BRUSH_COLOR, "One or more brush color settings are not needed (can be removed)"},
    {Ids::IDS_CHECK_EMPTY_LAYER, "Empty layer (MUST be removed!)"},
    {Ids::IDS_CHECK_NEIGHBOUR_SKIPS, "One or more neighboring Skip (can be united)"},
    {Ids::IDS_NO_TICKS_TO_CONVERT, "No groups of ticks to convert."},
    {Ids::IDS_TOP_BOTTOM_ZERO, "Top and bottom values may not be zero simultaneusly"},
    {Ids::IDS_TOP_BELOW_BOTTOM, "Top value may not be less than botttom one"},
    {Ids::IDS_CHECK_EMPTY_OBJECTS, "One or more empty objects (can be removed)"},
    {Ids::IDS_CHECK_MISSING_SEPARATOR, "Some data elements are missing (MUST be inserted)"},

    // Property dialogs
    {Ids::IDS_PROPERTY_PASS_FULL,
     "This change does not fit the pass: a pass holds at most 254 bytes. Nothing was changed."},
    {Ids::IDS_PASTE_PASS_LIMIT, "A line style holds at most 255 passes. The pass was not pasted."},

    // Application
    {Ids::AFX_IDS_APP_TITLE, "Velmora"},
    {Ids::IDR_MAINFRAME, "Velmora (32-bit)"},
    {Ids::IDR_PENTYPE,
     "\nMapinfo\n\nMI Line Style Files (*.pen)\n.PEN\nVelmoraDocument\nMapInfo Line Styles Document"},
    {Ids::AFX_IDS_IDLEMESSAGE, "Ready"},
    {Ids::AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {Ids::IDS_ABOUT_TITLE, "About Velmora"},
    {Ids::IDS_ABOUT_VERSION, "Version 2.0"},
    {Ids::IDS_LINE_WIDTH_TITLE, "Line Width"},
    {Ids::IDS_LINE_WIDTH_LABEL, "Line Width:"},
    {Ids::IDS_TOOLBAR_SUFFIX, " Toolbar"},
    {Ids::IDS_ALL_FILES_FILTER, "All Files (*)"},
    {Ids::IDS_RECENT_FILE, "Recent File"},
    {Ids::IDS_HELP_TITLE, "Velmora Help"},
    {Ids::IDS_PASTE_NOT_LINE_STYLE_TEXT,
     "The text on the clipboard is not a line style in text form.\n%1: %2"},
    {Ids::IDS_PASS_FULL_PANE, " - the pass is full (254 bytes)"},
    {Ids::IDS_REFUSED_NO_ROOM, "A %1 needs %2 bytes; %3 are left"},
    {Ids::IDS_REFUSED_END_MARKER, "The layer has its end marker already: a %1 would be a second one"},
    {Ids::IDS_REFUSED_IN_GROUP, "Only a %1 can be added here, inside its group"},
    {Ids::IDS_REFUSED_MOVE_RIGHT, "No room after the %1: move what follows first, or hold Shift to move it along"},
    {Ids::IDS_REFUSED_MOVE_LEFT, "No room before the %1"},
    {Ids::IDS_REFUSED_DRAG_RIGHT, "No room after the %1: drag with Shift to move what follows along"},
    {Ids::IDS_REFUSED_DRAG_LEFT, "No room before the %1: it cannot grow to the left"},
    {Ids::IDS_REFUSED_LENGTH_AFTER, "No room after the %1: move the %2 first or tick Move all"},
    {Ids::IDS_CHANGED_STOPS_BEFORE, "No room before the %1: it stops at %2"},
    {Ids::IDS_CHANGED_STOPS_AFTER, "No room after the %1: it stops at %2; tick Move all to move what follows along"},
    {Ids::IDS_REFUSED_LAYER_SHORTER, "The layer's objects reach %1: it cannot be shorter"},
    // Status bar panes: their texts only size them
    {32999, "R"},
    {33000, " "},
    // Commands: the status-bar prompt, then after a line break the tool tip
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {33200, "Export the line styles as QGIS line symbols\nExport to QGIS"},
    {33203, "Open map data and draw it with the line styles of this pen file\nOpen Map Data"},
    {33205, "Copy the map data into a GeoPackage that QGIS opens with these line styles\nPackage for QGIS"},
    {33204, "Draw every feature of the map windows with this line style\nUse this line style for all"},
    {57616, "Open this document"},
    {57617, "Open this document"},
    {57618, "Open this document"},
    {57619, "Open this document"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the previously undone action\nRedo"},
    {33040, "Show or hide the list of changes that can be undone\nHistory"},
    {33220, "Show the design larger\nZoom In (Ctrl++)"},
    {33221, "Show the design smaller\nZoom Out (Ctrl+-)"},
    {33222, "Show the design at its actual size\nActual Size (Ctrl+0)"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
    {33201, "Save the line style, or the whole list, as a PNG or SVG picture\nExport Sample"},
    {33202, "Show or hide the line style along test lines\nToggle Line Preview"},
    {57650, "Arrange windows so they overlap\nCascade Windows"},
    {57651, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {57649, "Arrange icons at the bottom of the window\nArrange Icons"},
    {57667, "List Help topics\nHelp Topics"},
    {57670, "Display help for current task or command\nHelp"},
    {57669, "Display help for clicked on buttons, menus and windows\nHelp"},
    {32773, "Delete the selection"},
    {32774, "Modify the selected line style"},
    {32776, "Add a new (empty) line syle"},
    {32788, "Select the previous object"},
    {32794, "Show property of the selected object"},
    {33001, "Change the user line width"},
    {33002, "Change the user line color"},
    {33003, "Change the window background color"},
    {33007, "Select the next object"},
    {33009, "Add a new (empty) layer\nLayer"},
    {33014, "Check Data Structure"},
    {33016, "Convert Ticks to Polygons"},
    {32790, "Add a new \"Draw\" object\nDraw"},
    {33008, "Add a new \"Tickmark\" object\nTickmark"},
    {32791, "Add a new \"Angle Tick <\" object\nAngletick <"},
    {32792, "Add a new \"Angle Tick >\" object\nAngletick >"},
    {33012, "Add a new \"Polygon Begin\" object\nPolygon Begin"},
    {33010, "Add a new \"Polygon Tick\" object\nPolygon Tick"},
    {33013, "Add a new \"Polyline Begin\" object\nPolyline Begin"},
    {33011, "Add a new \"Polyline Point\" object\nPolyline Point"},
    {33004, "Add a new \"Draw to End\" object\nDraw to End"},
    {33005, "Add a new \"Skip to End\" object\nSkip To End"},
    {33006, "Add a new \"Loop\" object\nLoop"},
    {32793, "Add a new \"Draw Tools\" object\nDraw Tools"},
};

// Maps an id to its text. The map is built from kRows on the first call and shared by later ones,
// so nothing is copied at program start and a lookup needs no walk through the rows. References to
// its strings stay valid until static objects are destroyed, because nothing is inserted or erased
// after the build.
const std::unordered_map<int, std::string>& Table()
{
    // A lambda run on the spot lets the map be const and still be filled in a loop. Initialization
    // of a local static runs once even if several threads arrive together, so callers need no
    // lock.
    static const std::unordered_map<int, std::string> table = [] {
        std::unordered_map<int, std::string> t;
        // emplace leaves an entry alone when its key is there already, which is what makes the
        // first row win. Assigning through operator[] would let the last one win instead. Rows mix
        // named ids with plain numbers, so a new number can collide with a named id without the
        // compiler noticing.
        for (const StringRow& row : kRows)
            t.emplace(row.id, row.text);
        return t;
    }();
    return table;
}

} // namespace

// Returns a reference into the shared table, without a copy, so callers may keep it while the
// program runs. An unknown id is no error: it gives an empty string, and a caller that must tell a
// missing row from an empty text has to look at the rows.
const std::string& LoadString(int id)
{
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::string empty;
    const auto& table = Table();
    const auto it = table.find(id);
    // Both branches are const std::string lvalues, so the result refers to the stored string
    // itself. A literal "" in place of empty would make a temporary, and the reference would
    // dangle.
    return it == table.end() ? empty : it->second;
}

// The rows in their written order, repeated ids included, so a check for duplicates has to use
// this and not LoadString. The span points at the constant array and owns nothing; it stays valid
// for the whole run.
std::span<const StringRow> StringTableRows()
{
    return {std::begin(kRows), std::end(kRows)};
}

// Replaces each %1 with arg1 and each %2 with arg2 in a single pass from left to right. "Pen %1
// (offset %2) has error(s)" with "3" and "128" gives "Pen 3 (offset 128) has error(s)". Inserted
// text is not scanned again, so a file name that contains "%2" comes out unchanged. A marker may
// be repeated, left out or stand in either order.
std::string FormatText(std::string_view text, std::string_view arg1, std::string_view arg2)
{
    std::string out;
    // Enough for a text that uses each marker at most once; a repeated marker can make the string
    // grow further, which costs only an allocation.
    out.reserve(text.size() + arg1.size() + arg2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first, so a % at the very end is copied and nothing past the view
        // is read. Only one digit counts: "%12" is arg1 followed by a 2. There is no escape for a
        // percent sign either: in "%%1" the first % is copied and the %1 after it is replaced.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? arg1 : arg2;
            // Steps over the digit; the loop's own increment then passes the rest of the marker.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Looks the text up and fills it in. With an unknown id the text is empty, so the result is empty
// too and the arguments are lost without a sign.
std::string FormatString(int id, std::string_view arg1, std::string_view arg2)
{
    return FormatText(LoadString(id), arg1, arg2);
}
