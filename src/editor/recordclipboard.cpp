/*
 * Moves byte records and plain text between the program and the system clipboard. The functions
 * that work on a QMimeData do the storing and reading of records; the clipboard functions fetch
 * the current data and hand it to them, treating a missing clipboard as one that holds nothing. A
 * record is stored twice with the same bytes, and reading tries the plain name before the Windows
 * one.
 */
#include "editor/recordclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "penfile/clipboardforms.h"

QString ClipboardMimeType(const char* formatName)
{
    return QString::fromLatin1(formatName);
}

QString ClipboardWindowsMimeType(const char* formatName)
{
    // "Mapinfo Line" becomes application/x-qt-windows-mime;value="Mapinfo Line"; the quotes are
    // part of the name.
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromLatin1(formatName));
}

void SetRecordMimeData(QMimeData& mime, const char* formatName, const std::vector<std::uint8_t>& bytes)
{
    // This QByteArray constructor copies the bytes, so the mime data does not depend on the
    // caller's vector.
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    mime.setData(ClipboardMimeType(formatName), data);
    mime.setData(ClipboardWindowsMimeType(formatName), data);
}

bool MimeDataHasRecord(const QMimeData* mime, const char* formatName)
{
    return mime
        && (mime->hasFormat(ClipboardMimeType(formatName)) || mime->hasFormat(ClipboardWindowsMimeType(formatName)));
}

std::optional<std::vector<std::uint8_t>> RecordFromMimeData(const QMimeData* mime, const char* formatName)
{
    if (!mime)
        return std::nullopt;
    // The first name present decides. If its data is empty the result is an empty vector, not
    // nullopt, and the second name is not tried.
    for (const QString& type : {ClipboardMimeType(formatName), ClipboardWindowsMimeType(formatName)}) {
        if (!mime->hasFormat(type))
            continue;
        const QByteArray data = mime->data(type);
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }
    return std::nullopt;
}

bool PutRecordOnClipboard(const char* formatName, const std::vector<std::uint8_t>& bytes, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // What was copied before goes, the other kind of record too: its text would no longer be
    // the clipboard's, and a paste of it where only that kind is taken would be a surprise.
    auto* mime = new QMimeData;
    // Record and text go into one object because setMimeData replaces the whole clipboard; a
    // second call would drop the first form.
    SetRecordMimeData(*mime, formatName, bytes);
    if (!text.isEmpty())
        mime->setText(text);
    // The clipboard takes ownership of mime, so it must not be deleted here.
    clipboard->setMimeData(mime);
    return true;
}

bool ClipboardHasRecord(const char* formatName)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && MimeDataHasRecord(clipboard->mimeData(), formatName);
}

std::optional<std::vector<std::uint8_t>> RecordFromClipboard(const char* formatName)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? RecordFromMimeData(clipboard->mimeData(), formatName) : std::nullopt;
}

bool ClipboardHasText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasText();
}

std::optional<QString> TextFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    // Nullopt means that no text is offered; text that is offered but empty comes back as an empty
    // string.
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}
