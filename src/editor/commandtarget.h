#pragma once

#include <optional>
#include <string>

// Something that answers commands: the active view first, then its document, then the main frame.
// A command runs only while the first target that knows it says it is enabled.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Whether the command is enabled here; nothing when this target does not handle it.
    virtual std::optional<bool> CommandState(int id) const = 0;
    // Runs a command this target handles and has enabled.
    virtual void OnCommand(int id) = 0;
    // Why an edit the user asked for is refused now (a key pressed while its command is
    // disabled); empty when there is nothing to tell.
    virtual std::string RefusalText(int) const { return {}; }
};
