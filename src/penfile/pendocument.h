#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "penfile/documentchange.h"
#include "penfile/linestyle.h"

// The table of line styles of one pen file and the operations on it that need no window.
// The editor's document derives from it and adds the windows' side through the hooks.
// The table changes only through the operations below, and each announces one change to the
// listeners. Pass bytes are edited in place by design windows and the file-wide commands; such
// edits run inside a gesture, which announces what they changed when it is committed.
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
    // Replaces the whole table (loading, File New); not a change of the modified flag.
    void ReplaceLineStyles(LineStyleTable styles);
    int IndexOfLineStyle(const CLineStyle* style) const;
    int LineStyleCount() const { return static_cast<int>(m_lineStyles.size()); }
    CLineStyle* LineStyleAt(int index) const;

    // The change channel. Listeners are not owned; one that goes away removes itself first.
    void AddListener(IDocumentListener* listener);
    void RemoveListener(IDocumentListener* listener);

    // One user gesture (a command, a dialog's OK, a drag, a paste) between a begin and a commit.
    // scope names the line style whose passes the gesture edits in place; null means any of
    // them (the file-wide commands). At the commit every line style in scope whose bytes differ
    // is announced as one Contents change, then GestureCommitted closes the group. A gesture
    // that changed nothing announces nothing. Begins nest: the outermost commit ends it.
    void BeginGesture(std::string label, const CLineStyle* scope = nullptr);
    // True when the gesture announced something.
    bool CommitGesture();
    bool InGesture() const { return m_gesture.depth > 0; }

    // Changes made while a restore is open (undo, redo) are announced with restoring set.
    void BeginRestore() { ++m_restoreDepth; }
    void EndRestore() { m_restoreDepth = m_restoreDepth > 0 ? m_restoreDepth - 1 : 0; }
    bool IsRestoring() const { return m_restoreDepth > 0; }

    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Loads a whole pen file into the (emptied) table. A damaged header throws
    // CArchiveException; a damaged line style is reported through ReportPenError and loading goes on.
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
    struct Snapshot {
        const CLineStyle* style;
        PassBytes before;
    };
    struct Gesture {
        int depth = 0;
        std::string label;
        std::vector<Snapshot> snapshots;
        bool announced = false;
    };

    LineStyleTable ReadLineStyles(std::span<const std::uint8_t> bytes);
    void Announce(CDocumentChange change);
    void SnapshotForGesture(const CLineStyle& style);
    // A line style leaving the table first announces what the open gesture changed in it.
    void FlushSnapshotOf(const CLineStyle& style);

    LineStyleTable m_lineStyles;
    std::vector<IDocumentListener*> m_listeners;
    Gesture m_gesture;
    int m_restoreDepth = 0;
    bool m_modified = false;
    std::string m_fileMagic;
};

// Opens a gesture for the life of the object.
class CGestureScope {
public:
    CGestureScope(CPenDocument& doc, std::string label, const CLineStyle* scope = nullptr) : m_doc(doc)
    {
        m_doc.BeginGesture(std::move(label), scope);
    }
    ~CGestureScope() { m_doc.CommitGesture(); }
    CGestureScope(const CGestureScope&) = delete;
    CGestureScope& operator=(const CGestureScope&) = delete;

private:
    CPenDocument& m_doc;
};

// Marks the changes made during its life as a restore.
class CRestoreScope {
public:
    explicit CRestoreScope(CPenDocument& doc) : m_doc(doc) { m_doc.BeginRestore(); }
    ~CRestoreScope() { m_doc.EndRestore(); }
    CRestoreScope(const CRestoreScope&) = delete;
    CRestoreScope& operator=(const CRestoreScope&) = delete;

private:
    CPenDocument& m_doc;
};

// Whole-file reading and writing with errors that name the file and the reason.
struct FileResult {
    bool ok = true;
    std::string message;
};

// Reads path into doc (emptied first). On failure the message says why; "Unexpected file format."
// for a file that is not a pen file.
FileResult ReadPenFile(const std::string& path, CPenDocument& doc);
// Writes doc atomically: the file on disk is replaced whole or left untouched.
FileResult WritePenFile(const std::string& path, const CPenDocument& doc);
// Atomic write of any bytes (the CLI's images use it too).
FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
