#pragma once

#include <span>
#include <vector>

#include <Qt>
#include <QString>

class QKeyEvent;

// The command table: one entry per command id of editor/commandids.h with its menu text and
// toolbar icon. Prompts and tool tips come from the string table under the command's id.
struct CommandInfo {
    int id;
    const char* menuText;   // "&New\tCtrl+N"; null when no menu shows the command
    const char* icon;       // toolbar image in the resources; null when it has none
};

std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommand(int id);
// The prompt before the line break of the command's string, and the tool tip after it.
QString CommandPrompt(int id);
QString CommandToolTip(int id);

// Menus 128, 129 and 130. An item is a command id, or one of these markers.
namespace MenuItem {
inline constexpr int kSeparator = 0;
inline constexpr int kRecentFiles = -1;   // the recent-file entries, or a disabled "Recent File"
inline constexpr int kNewObject = -2;     // the popup "New &Object"
} // namespace MenuItem

struct MenuPopup {
    const char* title;
    std::vector<int> items;
};

const std::vector<MenuPopup>& MenuResource(int menuId);
const std::vector<int>& NewObjectPopupItems();
inline constexpr const char* kNewObjectPopupTitle = "New &Object";

// Toolbar 128 in order; kSeparator between groups.
const std::vector<int>& ToolbarResource();

// Accelerator tables 128 to 130. A character entry matches the typed character whatever the
// keys that produce it; otherwise key and modifiers must match.
struct Accelerator {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    char character = 0;
    int command = 0;
};
const std::vector<Accelerator>& AcceleratorTable(int tableId);
// The command of the first entry in the table that matches the key press, or 0.
int TranslateAccelerator(int tableId, const QKeyEvent& event);
