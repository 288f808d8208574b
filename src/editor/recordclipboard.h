#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

class QMimeData;

// The program's records on the system clipboard, under a format name ("Mapinfo Line" or
// "Mapinfo Line Pass"). The data is offered under the plain name and under the name Qt gives a
// format registered by name on Windows, so other programs that register the same name exchange
// it with us; either is read back.

QString ClipboardMimeType(const char* formatName);
QString ClipboardWindowsMimeType(const char* formatName);

// Puts bytes on the clipboard in place of what it held, and text beside them when given, for
// programs that take text only; false when there is no clipboard to put them on.
bool PutRecordOnClipboard(const char* formatName, const std::vector<std::uint8_t>& bytes, const QString& text = {});
bool ClipboardHasRecord(const char* formatName);
// The bytes under either name, or nothing when the clipboard holds no such record.
std::optional<std::vector<std::uint8_t>> RecordFromClipboard(const char* formatName);
// The clipboard's plain text, or nothing when it offers none.
bool ClipboardHasText();
std::optional<QString> TextFromClipboard();

// The same over a mime data object (drag and drop, tests).
void SetRecordMimeData(QMimeData& mime, const char* formatName, const std::vector<std::uint8_t>& bytes);
bool MimeDataHasRecord(const QMimeData* mime, const char* formatName);
std::optional<std::vector<std::uint8_t>> RecordFromMimeData(const QMimeData* mime, const char* formatName);
