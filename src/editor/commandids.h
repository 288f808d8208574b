#pragma once

// Every command id of the program, for menus, the toolbar, the accelerator tables and the views.
// Each ID_ command has its row (menu text, icon) in the command table, app/commands.cpp, where
// the menus, toolbar and accelerators are listed too; tests/gui/commandtable_test.cpp holds them
// together. Adding a command: an id here, a row there.
namespace Cmd {
// File
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int kRecentFileCount = 4;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_FILE_EXPORT_QGIS = 33200;   // the line styles as QGIS line symbols
inline constexpr int ID_FILE_EXPORT_SAMPLE = 33201;   // the sample as a picture
inline constexpr int ID_FILE_OPEN_MAP_DATA = 33203;   // a map window for the pen document
inline constexpr int ID_FILE_PACKAGE_QGIS = 33205;   // a map window's data as a GeoPackage for QGIS

// Edit
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_DELETE = 32773;
inline constexpr int ID_EDIT_MODIFY = 32774;
inline constexpr int ID_EDIT_NEW_LINE_STYLE = 32776;
inline constexpr int ID_CHECK_STRUCTURE = 33014;
inline constexpr int ID_CONVERT_TICKS = 33016;
inline constexpr int ID_EDIT_PROPERTY = 32794;
inline constexpr int ID_NEW_LAYER = 33009;

// New Object
inline constexpr int ID_NEW_DRAW = 32790;
inline constexpr int ID_NEW_TICK_MARK = 33008;
inline constexpr int ID_NEW_ANGLE_TICK_LEFT = 32791;
inline constexpr int ID_NEW_ANGLE_TICK_RIGHT = 32792;
inline constexpr int ID_NEW_POLYGON_BEGIN = 33012;
inline constexpr int ID_NEW_POLYGON_TICK = 33010;
inline constexpr int ID_NEW_POLYLINE_BEGIN = 33013;
inline constexpr int ID_NEW_POLYLINE_POINT = 33011;
inline constexpr int ID_NEW_DRAW_TO_END = 33004;
inline constexpr int ID_NEW_SKIP_TO_END = 33005;
inline constexpr int ID_NEW_LOOP = 33006;
inline constexpr int ID_NEW_DRAW_TOOLS = 32793;

// Objects
inline constexpr int ID_NEXT_OBJECT = 33007;
inline constexpr int ID_PREV_OBJECT = 32788;

// View
inline constexpr int ID_USER_LINE_WIDTH = 33001;
inline constexpr int ID_LINE_COLOR = 33002;
inline constexpr int ID_BACKGROUND_COLOR = 33003;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_LINE_PREVIEW = 33202;
inline constexpr int ID_VIEW_HISTORY = 33040;
inline constexpr int ID_VIEW_ZOOM_IN = 33220;
inline constexpr int ID_VIEW_ZOOM_OUT = 33221;
inline constexpr int ID_VIEW_ZOOM_ACTUAL = 33222;
inline constexpr int ID_VIEW_MAP_ONE_STYLE = 33204;   // map windows draw all with one line style

// Window
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Help
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_DEFAULT_HELP = 57671;

// Status bar panes fed by the design window
inline constexpr int ID_INDICATOR_CURSOR = 32999;
inline constexpr int ID_INDICATOR_OBJECT = 33000;
inline constexpr int ID_INDICATOR_ZOOM = 33223;

// Menus, accelerator tables, toolbar and icons
inline constexpr int IDR_MAINFRAME = 128;   // no document open
inline constexpr int IDR_PENTYPE = 129;     // a pen list is active
inline constexpr int IDR_DESIGN = 130;      // a design window is active

// Child window ids
inline constexpr int IDC_LINE_STYLE_LIST = 1123;
inline constexpr int IDC_LINE_WIDTH_EDIT = 1019;
} // namespace Cmd
