#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "penfile/linestyle.h"

// The table of line styles of one pen file and the operations on it that need no window.
// The editor's document derives from it and adds the windows' side through the hooks.
class CPenDocument {
public:
    CPenDocument() = default;
    virtual ~CPenDocument() = default;
    CPenDocument(const CPenDocument&) = delete;
    CPenDocument& operator=(const CPenDocument&) = delete;

    std::vector<std::unique_ptr<CLineStyle>> m_lineStyles;

    // The contents of File New: line styles 0 and 1 empty, 2 a solid line. Not modified.
    void InitNewDocument();

    CLineStyle* NewLineStyle();
    void AddLineStyle(std::unique_ptr<CLineStyle> style);
    virtual void DeleteLineStyle(int index);
    CLineStyle* MoveLineStyle(int from, int to);
    int IndexOfLineStyle(const CLineStyle* style) const;
    int LineStyleCount() const { return static_cast<int>(m_lineStyles.size()); }
    CLineStyle* LineStyleAt(int index) const;

    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }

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
    bool m_modified = false;
    std::string m_fileMagic;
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
