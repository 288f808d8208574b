#pragma once

#include <memory>
#include <string>
#include <vector>

#include "penfile/linestyle.h"

// What changed in a document's table of line styles. Every change arrives as exactly one of
// these; views and the history follow them instead of mirroring the calls that caused them.
enum class DocumentChangeKind {
    Inserted,          // style now stands at index
    Removed,           // style left index; it is alive for the notice (see removed)
    Moved,             // style went from `from` to index (counted after its removal)
    Contents,          // the passes of the style at index went from `before` to `after`
    Edited,            // the passes of the style at index were edited in place, inside the open
                       // gesture; its Contents change follows at the commit
    Reset,             // the whole table was replaced (load, File New, a table built whole)
    GestureCommitted,  // the open gesture ended; every notice since its begin belongs to it
    GestureCancelled,  // the open gesture was cancelled: its Contents were put back (restoring)
                       // and nothing since its begin is to be kept
};

// The bytes of every pass of a line style, in order.
using PassBytes = std::vector<CLinePass>;

inline PassBytes PassBytesOf(const CLineStyle& style)
{
    PassBytes passes;
    passes.reserve(style.size());
    for (const auto& pass : style)
        passes.push_back(*pass);
    return passes;
}

struct CDocumentChange {
    DocumentChangeKind kind = DocumentChangeKind::Reset;
    int index = -1;
    int from = -1;
    CLineStyle* style = nullptr;
    // Removed: the owner of the removed object during the notice. A listener that keeps the
    // object (the history, to put back the same one) moves it out of here; whatever is left is
    // destroyed after the notice, or handed to the caller of TakeLineStyle.
    std::unique_ptr<CLineStyle>* removed = nullptr;
    PassBytes before;
    PassBytes after;
    // GestureCommitted: the label given at its begin ("Add Tick Mark").
    std::string label;
    // GestureCommitted: a step even when no bytes changed (an OK that could repair nothing).
    bool keep = false;
    // Made by a restore (undo, redo): views follow it, the history does not record it.
    bool restoring = false;
    // Made inside an open gesture: a GestureCommitted follows and closes the group.
    bool inGesture = false;
    // Who opened the gesture (a window), as given at its begin; that one already shows the change.
    const void* origin = nullptr;
};

// The one channel a document announces its changes on.
class IDocumentListener {
public:
    virtual ~IDocumentListener() = default;
    virtual void OnDocumentChanged(const CDocumentChange& change) = 0;
};
