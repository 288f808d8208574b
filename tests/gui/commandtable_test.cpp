// The command ids and the command table are kept in two files (the editor needs the ids, only the
// application the menus); every command id must have its row, or its action never exists.

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"

namespace {

// Each "ID_NAME = number" of the ids header, by name.
std::map<std::string, int> CommandIdsInHeader()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/src/editor/commandids.h");
    std::stringstream text;
    text << in.rdbuf();
    static const std::regex kId(R"(\b(ID_\w+)\s*=\s*(\d+))");
    std::map<std::string, int> ids;
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), kId); it != std::sregex_iterator(); ++it)
        ids[(*it)[1].str()] = std::stoi((*it)[2].str());
    return ids;
}

} // namespace

TEST(CommandTable, EveryCommandIdHasItsRowAndEveryRowItsId)
{
    // Not commands of their own: the recent files are the entries after the first id, and the
    // indicators are status bar panes.
    const std::set<std::string> notCommands = {"ID_FILE_MRU_FILE1", "ID_INDICATOR_CURSOR", "ID_INDICATOR_OBJECT",
                                               "ID_INDICATOR_ZOOM"};
    const auto ids = CommandIdsInHeader();
    ASSERT_GT(ids.size(), 40u) << "the ids header was not read";
    std::set<int> known;
    for (const auto& [name, id] : ids) {
        known.insert(id);
        if (!notCommands.count(name)) {
            EXPECT_NE(FindCommand(id), nullptr) << name << " (" << id << ") has no row in the command table";
        }
    }
    for (const CommandInfo& info : CommandTable())
        EXPECT_TRUE(known.count(info.id)) << "command table row " << info.id << " has no id in editor/commandids.h";
}
