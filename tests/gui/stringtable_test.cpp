// The string table is one list of rows keyed by id: a repeated id hides one of its texts (the
// lookup keeps the first), so a command's prompt can come up empty or a message read wrong.

#include <map>

#include <QAction>

#include "editor/commandids.h"
#include "guifixture.h"
#include "platform/strings.h"

using namespace Cmd;

TEST(StringTable, NoIdHasTwoRows)
{
    std::map<int, const char*> seen;
    for (const StringRow& row : StringTableRows()) {
        const auto [it, fresh] = seen.emplace(row.id, row.text);
        EXPECT_TRUE(fresh) << "id " << row.id << " has two rows: \"" << it->second << "\" and \"" << row.text
                           << "\"";
    }
    EXPECT_GT(seen.size(), 100u) << "the table was not read";
}

TEST(StringTable, MessagesThatOnceSharedIdsWithPromptsReadRight)
{
    EXPECT_EQ(LoadString(Ids::IDS_PASTE_NOT_LINE_STYLE_TEXT),
              "The text on the clipboard is not a line style in text form.\n%1: %2");
    EXPECT_EQ(LoadString(Ids::IDS_PASS_FULL_PANE), " - the pass is full (254 bytes)");
}

TEST_F(GuiTest, ExportSampleAndLinePreviewHaveTheirPrompts)
{
    struct Case {
        int id;
        const char* statusTip;
        const char* toolTip;
    };
    const Case cases[] = {
        {ID_FILE_EXPORT_SAMPLE, "Save the line style, or the whole list, as a PNG or SVG picture", "Export Sample"},
        {ID_VIEW_LINE_PREVIEW, "Show or hide the line style along test lines", "Toggle Line Preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* action = Frame()->Action(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->statusTip().toStdString(), c.statusTip);
        EXPECT_EQ(action->toolTip().toStdString(), c.toolTip);
    }
}
