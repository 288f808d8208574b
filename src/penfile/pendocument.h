#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "penfile/documentchange.h"
#include "penfile/linestyle.h"

// The table of line styles of one pen file and the operations on it that need no window.
// The editor's document derives from it and adds the windows' side through the hooks.
//
// How a document changes: every change happens inside a gesture (a CGestureScope; undo and redo
// inside a CRestoreScope) and is announced through Announce as one CDocumentChange to the
// listeners: the history makes its steps of them, the views follow them. The table changes only
// through the operations below; pass bytes edited in place (design windows, the file-wide
// commands) are announced as Contents when the gesture commits. A change announced outside a
// gesture or a restore is a programming error (see platform/checks.h). Replacing the whole table
// (loading, File New) is no change but a new document: its Reset notice starts a fresh history.
class CPenDocument {
public:
    using LineStyleTable = std::vector<std::unique_ptr<CLineStyle>>;

    CPenDocument() = default;
    virtual ~CPenDocument() = default;
    CPenDocument(const CPenDocument&) = delete;
    CPenDocument& operator=(const CPenDocument&) = delete;

    const LineStyleTable& LineStyles() const { return m_lineStyles; }

    // The contents of File New: line styles 0 and 1 empty, 2 a solid line. Not modified.
    void InitNewDocument();

    CLineStyle* NewLineStyle();
    void AddLineStyle(std::unique_ptr<CLineStyle> style);
    // Puts style at index (clamped to the table), the line styles from there on move up one.
    CLineStyle* InsertLineStyle(int index, std::unique_ptr<CLineStyle> style);
    void DeleteLineStyle(int index);
    // Removes the line style at index and hands it over, unless a listener kept it during the
    // Removed notice (then null). Null for an index outside the table.
    std::unique_ptr<CLineStyle> TakeLineStyle(int index);
    CLineStyle* MoveLineStyle(int from, int to);
    // Sets the passes of the line style at index to passes. Pass objects that stay in place keep
    // their identity and take the new bytes; the ones beyond the new count live until the
    // notice is over, so a window still pointing into them can let go first.
    void ReplacePasses(int index, const PassBytes& passes);
    // Replaces the whole table (loading, File New, a table built whole): a new document.
    void ReplaceLineStyles(LineStyleTable styles);
    // Pass bytes of style were edited in place within the open gesture: announced as Edited at
    // once, so views can follow before the commit announces the Contents change.
    void AnnounceEdit(const CLineStyle& style);
    int IndexOfLineStyle(const CLineStyle* style) const;
    int LineStyleCount() const { return static_cast<int>(m_lineStyles.size()); }
    CLineStyle* LineStyleAt(int index) const;

    // The change channel. Listeners are not owned; one that goes away removes itself first.
    void AddListener(IDocumentListener* listener);
    void RemoveListener(IDocumentListener* listener);

    // One user gesture (a command, a dialog's OK, a drag, a paste) is a CGestureScope, the only
    // way to open one.
    //
    // The open gesture is a step even if it changes no bytes (Check Structure's OK).
    void KeepGestureAsStep()
    {
        if (InGesture())
            m_gesture.keep = true;
    }
    bool InGesture() const { return m_gesture.depth > 0; }

    // Changes made while a restore is open (undo, redo) are announced with restoring set.
    void BeginRestore() { ++m_restoreDepth; }
    void EndRestore() { m_restoreDepth = m_restoreDepth > 0 ? m_restoreDepth - 1 : 0; }
    bool IsRestoring() const { return m_restoreDepth > 0; }

    // Loads a whole pen file into the (emptied) table. A damaged header throws
    // CArchiveException; a damaged line style is reported through ReportPenError and loading goes on.
    // More line styles, or more bytes of shared records, than a pen file can hold throw
    // CPenFileLimitError: memory stays bounded whatever the offset table says.
    void Load(std::span<const std::uint8_t> bytes);
    // The whole file. Call CheckLimits first: content beyond the format's limits does not fit.
    std::vector<std::uint8_t> Store() const;
    // The magic the loaded file had ("PEN2" or "PENS"); empty for a new document or an empty
    // file. Saving always writes "PEN2".
    const std::string& FileMagic() const { return m_fileMagic; }
    // A sentence naming the line style and the limit it exceeds, or nothing when all fits.
    std::optional<std::string> CheckLimits() const;

    // One of the two loading messages; the default shows it through the message sink.
    virtual void ReportPenError(int index, std::size_t offset, int messageId);

    static std::string PenErrorText(int index, std::size_t offset, int messageId);

private:
    friend class CGestureScope;
    // One user gesture (a command, a dialog's OK, a drag, a paste) between a begin and a commit;
    // scope names the line style whose passes the gesture
    // edits in place; null means any of them (the file-wide commands). At the commit every line
    // style in scope whose bytes differ is announced as one Contents change, then
    // GestureCommitted closes the group. A gesture that changed nothing announces nothing.
    // Begins nest: the outermost commit ends it, and the outermost begin gives label and origin.
    void BeginGesture(std::string label, const CLineStyle* scope = nullptr, const void* origin = nullptr);
    // True when the gesture announced something.
    bool CommitGesture();
    // Ends the outermost gesture putting back the bytes every line style in scope had at its
    // begin (announced as restoring Contents, then GestureCancelled): no step remains. Only for
    // gestures that edited bytes; one that changed the table commits instead (a programming
    // error). True when it was cancelled.
    bool CancelGesture();

    struct Snapshot {
        const CLineStyle* style;
        PassBytes before;   // as last announced
        PassBytes origin;   // as at the begin, for a cancel
    };
    struct Gesture {
        int depth = 0;
        std::string label;
        const void* origin = nullptr;
        std::vector<Snapshot> snapshots;
        bool announced = false;
        bool tableChanged = false;
        bool keep = false;
    };

    LineStyleTable ReadLineStyles(std::span<const std::uint8_t> bytes);
    void Announce(CDocumentChange change);
    void SnapshotForGesture(const CLineStyle& style, const PassBytes& before);
    // Puts passes into style keeping the pass objects that stay (windows point into them).
    static void AssignPasses(CLineStyle& style, const PassBytes& passes,
                             std::vector<std::unique_ptr<CLinePass>>& dropped);
    // A line style leaving the table first announces what the open gesture changed in it.
    void FlushSnapshotOf(const CLineStyle& style);

    LineStyleTable m_lineStyles;
    std::vector<IDocumentListener*> m_listeners;
    Gesture m_gesture;
    int m_restoreDepth = 0;
    std::string m_fileMagic;
};

// The one way to change a document: a gesture open for the life of the object (a command's
// body, or a drag from press to release), committed as one history step at its end.
// origin is the window that makes the changes and already shows them.
class CGestureScope {
public:
    CGestureScope(CPenDocument& doc, std::string label, const CLineStyle* scope = nullptr,
                  const void* origin = nullptr)
        : m_doc(doc)
    {
        m_doc.BeginGesture(std::move(label), scope, origin);
    }
    ~CGestureScope()
    {
        if (m_open)
            m_doc.CommitGesture();
    }
    CGestureScope(const CGestureScope&) = delete;
    CGestureScope& operator=(const CGestureScope&) = delete;

    // Ends the gesture now, keeping what it did; true when it announced something.
    bool Commit() { return std::exchange(m_open, false) && m_doc.CommitGesture(); }
    // Ends the gesture now, undoing what it did to pass bytes and leaving no step (Esc during a
    // drag). Only for the outermost scope. True when it was cancelled (see CancelGesture).
    bool Cancel() { return std::exchange(m_open, false) && m_doc.CancelGesture(); }
    void KeepAsStep() { m_doc.KeepGestureAsStep(); }

private:
    CPenDocument& m_doc;
    bool m_open = true;
};

// Marks the changes made during its life as a restore (undo, redo): they need no gesture and
// make no step.
class CRestoreScope {
public:
    explicit CRestoreScope(CPenDocument& doc) : m_doc(doc) { m_doc.BeginRestore(); }
    ~CRestoreScope() { m_doc.EndRestore(); }
    CRestoreScope(const CRestoreScope&) = delete;
    CRestoreScope& operator=(const CRestoreScope&) = delete;

private:
    CPenDocument& m_doc;
};

// A file beyond what the format can hold; what() is a sentence for the user.
class CPenFileLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole-file reading and writing with errors that name the file and the reason.
struct FileResult {
    bool ok = true;
    std::string message;
};

// Reads path into doc (emptied first). Only a regular file is read, and no more of it than a pen
// file can be. On failure the message says why; "Unexpected file format." for a file that is
// not a pen file.
FileResult ReadPenFile(const std::string& path, CPenDocument& doc);
// Writes doc atomically: the file on disk is replaced whole or left untouched (see ReplaceFile).
FileResult WritePenFile(const std::string& path, const CPenDocument& doc);
// Atomic write of any bytes (the CLI's images use it too).
FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
