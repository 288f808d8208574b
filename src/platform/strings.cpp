#include "platform/strings.h"

#include <unordered_map>

namespace {

// Texts appear exactly as the program has always shown them, typos included.
const std::unordered_map<int, std::string>& Table()
{
    static const std::unordered_map<int, std::string> table = {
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

        // Application
        {Ids::AFX_IDS_APP_TITLE, "Velmora"},
        {Ids::IDR_MAINFRAME, "Velmora (32-bit)"},
        {Ids::IDR_PENTYPE,
         "\nMapinfo\n\nMI Line Style Files (*.pen)\n.PEN\nVelmoraDocument\nMapInfo Line Styles Document"},
    };
    return table;
}

} // namespace

const std::string& LoadString(int id)
{
    static const std::string empty;
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? empty : it->second;
}

std::string FormatText(std::string_view text, std::string_view arg1, std::string_view arg2)
{
    std::string out;
    out.reserve(text.size() + arg1.size() + arg2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatString(int id, std::string_view arg1, std::string_view arg2)
{
    return FormatText(LoadString(id), arg1, arg2);
}
