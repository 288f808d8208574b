#pragma once

#include <span>
#include <string>
#include <string_view>

// The program's string table: every user-visible text with its id, in one place.
namespace Ids {
// Pen file loading
inline constexpr int IDS_PEN_HAS_ERRORS = 32781;
inline constexpr int IDS_PEN_WRONG_OFFSET = 32782;
inline constexpr int IDS_UNEXPECTED_FILE_FORMAT = 61443;   // the framework's "Unexpected file format."
inline constexpr int IDS_UNNAMED_FILE = 61446;
inline constexpr int IDS_ARCHIVE_BAD_FORMAT = 61877;
inline constexpr int IDS_ARCHIVE_END_OF_FILE = 61878;
inline constexpr int IDS_PARSE_INT = 61712;
inline constexpr int IDS_PARSE_INT_RANGE = 61714;

// Display names of the design objects
inline constexpr int IDS_DRAW_TO_END = 32771;
inline constexpr int IDS_POLYLINE_BEGIN = 32772;
inline constexpr int IDS_LOOP = 32777;
inline constexpr int IDS_TICK_MARK = 32778;
inline constexpr int IDS_ANGLE_TICK_LEFT = 32779;
inline constexpr int IDS_ANGLE_TICK_RIGHT = 32780;
inline constexpr int IDS_DRAW = 32783;
inline constexpr int IDS_SKIP_TO_END = 32784;
inline constexpr int IDS_LAYER = 32785;
inline constexpr int IDS_DONE = 32786;
inline constexpr int IDS_DRAW_TOOLS = 32787;
inline constexpr int IDS_POLYGON_TICK = 32789;
inline constexpr int IDS_POLYLINE_POINT = 32795;
inline constexpr int IDS_POLYGON_BEGIN = 32796;

// Structure check and tick conversion
inline constexpr int IDS_CHECK_LINE_PASS = 32797;
inline constexpr int IDS_CHECK_UNITE_TICKS = 32798;
inline constexpr int IDS_CHECK_NO_ERRORS = 32799;
inline constexpr int IDS_CHECK_MERGE_NEIGHBOURS = 32800;
inline constexpr int IDS_CHECK_NO_DRAWING = 32801;
inline constexpr int IDS_CHECK_MANY_END_MARKERS = 32802;
inline constexpr int IDS_CHECK_LOOP_AT_START = 32803;
inline constexpr int IDS_CHECK_PEN_WIDTH = 32804;
inline constexpr int IDS_CHECK_PEN_COLOR = 32805;
inline constexpr int IDS_CHECK_BRUSH_COLOR = 32806;
inline constexpr int IDS_CHECK_EMPTY_LAYER = 32807;
inline constexpr int IDS_CHECK_NEIGHBOUR_SKIPS = 32809;
inline constexpr int IDS_NO_TICKS_TO_CONVERT = 32810;
inline constexpr int IDS_TOP_BOTTOM_ZERO = 32811;
inline constexpr int IDS_TOP_BELOW_BOTTOM = 32812;
inline constexpr int IDS_CHECK_EMPTY_OBJECTS = 32813;
inline constexpr int IDS_CHECK_MISSING_SEPARATOR = 32814;

// Property dialogs
inline constexpr int IDS_PROPERTY_PASS_FULL = 33130;

// Design window
inline constexpr int IDS_PASTE_PASS_LIMIT = 33160;

// Application
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_PENTYPE = 129;
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr int AFX_IDP_ASK_TO_SAVE = 61699;
inline constexpr int IDS_ABOUT_TITLE = 33100;
inline constexpr int IDS_ABOUT_VERSION = 33101;
inline constexpr int IDS_LINE_WIDTH_TITLE = 33102;
inline constexpr int IDS_LINE_WIDTH_LABEL = 33103;
inline constexpr int IDS_TOOLBAR_SUFFIX = 33104;
inline constexpr int IDS_ALL_FILES_FILTER = 33105;
inline constexpr int IDS_RECENT_FILE = 33106;
inline constexpr int IDS_HELP_TITLE = 33107;
inline constexpr int IDS_PASTE_NOT_LINE_STYLE_TEXT = 33140;
// Design window
inline constexpr int IDS_PASS_FULL_PANE = 33141;
// Why an edit did not happen, for the status bar
inline constexpr int IDS_REFUSED_NO_ROOM = 33230;
inline constexpr int IDS_REFUSED_END_MARKER = 33231;
inline constexpr int IDS_REFUSED_IN_GROUP = 33232;
inline constexpr int IDS_REFUSED_MOVE_RIGHT = 33233;
inline constexpr int IDS_REFUSED_MOVE_LEFT = 33234;
inline constexpr int IDS_REFUSED_DRAG_RIGHT = 33235;
inline constexpr int IDS_REFUSED_DRAG_LEFT = 33236;
inline constexpr int IDS_REFUSED_LENGTH_AFTER = 33237;
inline constexpr int IDS_CHANGED_STOPS_BEFORE = 33238;
inline constexpr int IDS_CHANGED_STOPS_AFTER = 33239;
inline constexpr int IDS_REFUSED_LAYER_SHORTER = 33240;
// Command prompts and tool tips use the command id as string id ("prompt\ntool tip").
} // namespace Ids

struct StringRow {
    int id;
    const char* text;
};

// Every row of the string table, in its order (for checks of the table itself).
std::span<const StringRow> StringTableRows();

// The text of a string id; empty for an unknown id.
const std::string& LoadString(int id);

// Replaces %1 and %2 (AfxFormatString style) in the text of id.
std::string FormatString(int id, std::string_view arg1, std::string_view arg2 = {});
std::string FormatText(std::string_view text, std::string_view arg1, std::string_view arg2 = {});
