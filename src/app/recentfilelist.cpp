/*
 * Reads and writes single sections of an INI file and keeps the recent file list in one of them.
 * Reading splits the file into lines and marks where the wanted section lies; writing splices new
 * lines into that range and puts the whole file back. Add and Remove change the list in memory and
 * save it at once, while Load replaces it from the file. Each save reads the file afresh, so what
 * others wrote to it since the last load is kept. An empty path turns reading and writing off.
 */
#include "app/recentfilelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "penfile/pendocument.h"

namespace {

const QString kSection = QStringLiteral("Recent File List");

// The profile is a plain INI file; its section names keep their spaces ("[Recent File List]"),
// which QSettings would escape, so the file is read and written here. Other sections and keys
// are kept as they are.
struct IniLines {
    QStringList lines;
    qsizetype sectionBegin = -1;   // the line after the section's header
    qsizetype sectionEnd = -1;     // the first line after the section
};

// A file that cannot be opened gives no lines, and a section that is not found leaves both bounds
// at -1. Carriage returns and trailing empty lines are dropped here, so writers can append without
// checking for them.
IniLines ReadIni(const QString& path, const QString& wanted = kSection)
{
    IniLines ini;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ini.lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : ini.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!ini.lines.isEmpty() && ini.lines.constLast().isEmpty())
        ini.lines.removeLast();
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString line = ini.lines.at(i).trimmed();
        if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
            continue;
        // The end is tested before the beginning, otherwise the header that opens the section
        // would also close it. With "[A]", "x=1", "[B]" and A wanted, the section begins at 1 and
        // ends at 2. When a section name occurs twice, the first one counts.
        if (ini.sectionBegin >= 0 && ini.sectionEnd < 0)
            ini.sectionEnd = i;
        if (line.mid(1, line.size() - 2).trimmed().compare(wanted, Qt::CaseInsensitive) == 0 && ini.sectionBegin < 0)
            ini.sectionBegin = i + 1;
    }
    if (ini.sectionBegin >= 0 && ini.sectionEnd < 0)
        ini.sectionEnd = ini.lines.size();
    return ini;
}

void WriteIni(const QString& path, const IniLines& ini)
{
    const QByteArray text = (ini.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // A profile as it stands is not written again: opening the first file of the list at every
    // start costs no write and no sync before the window shows.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == text.size() && current.readAll() == text)
        return;
    current.close();
    // Settings are a convenience: a profile that cannot be written is left as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileAtomically(path.toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.constData()), static_cast<std::size_t>(text.size())));
}

} // namespace

QString ReadProfileValue(const QString& path, const QString& section, const QString& key)
{
    if (path.isEmpty())
        return {};
    const IniLines ini = ReadIni(path, section);
    // A missing section begins at -1, which ends the loop at once. The first matching key wins,
    // and its value runs from the first "=", so it may contain more of them.
    for (qsizetype i = ini.sectionBegin; i >= 0 && i < ini.sectionEnd; ++i) {
        const QString& line = ini.lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

void WriteProfileSection(const QString& path, const QString& section, const QList<QPair<QString, QString>>& values)
{
    if (path.isEmpty())
        return;
    IniLines ini = ReadIni(path, section);
    QStringList lines;
    for (const auto& [key, value] : values)
        lines << key + QLatin1Char('=') + value;
    if (ini.sectionBegin < 0) {
        if (!ini.lines.isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + section + QLatin1Char(']') << lines;
    } else {
        // The section's range reaches to the next header and so includes the blank line before it.
        // That line goes with the old contents and one is put back, so repeated writes do not
        // spread the file out.
        const QStringList tail = ini.lines.mid(ini.sectionEnd);
        ini.lines = ini.lines.mid(0, ini.sectionBegin) + lines;
        if (!tail.isEmpty())
            ini.lines << QString() << tail;
    }
    WriteIni(path, ini);
}

CRecentFileList::CRecentFileList(QString settingsPath, int size) : m_settingsPath(std::move(settingsPath)), m_size(size) {}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing the path first moves a known file to the front instead of listing it twice: with a,
    // b, c, d, adding c gives c, a, b, d, and adding e to that drops d.
    m_files.removeAll(absolute);
    m_files.prepend(absolute);
    while (m_files.size() > m_size)
        m_files.removeLast();
    Save();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    Save();
}

void CRecentFileList::Load()
{
    m_files.clear();
    if (m_settingsPath.isEmpty())
        return;
    const IniLines ini = ReadIni(m_settingsPath);
    if (ini.sectionBegin < 0)
        return;
    // One slot for each number, so the order of the lines in the file does not matter and a
    // repeated number takes its last value. Gaps close up afterwards: File1 and File3 alone become
    // the first and second entries.
    QStringList byNumber(m_size);
    for (qsizetype i = ini.sectionBegin; i < ini.sectionEnd; ++i) {
        const QString& line = ini.lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        if (eq < 0 || !key.startsWith(QLatin1String("File"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int number = key.mid(4).toInt(&ok);
        if (ok && number >= 1 && number <= m_size)
            byNumber[number - 1] = line.mid(eq + 1).trimmed();
    }
    for (const QString& file : byNumber)
        if (!file.isEmpty())
            m_files << file;
}

void CRecentFileList::Save() const
{
    if (m_settingsPath.isEmpty())
        return;
    IniLines ini = ReadIni(m_settingsPath);
    QStringList section;
    for (int i = 0; i < m_files.size(); ++i)
        section << QStringLiteral("File%1=%2").arg(i + 1).arg(m_files.at(i));
    if (ini.sectionBegin < 0) {
        if (!ini.lines.isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + kSection + QLatin1Char(']') << section;
    } else {
        // Keep the section's other keys; replace the File entries.
        QStringList kept;
        // Old entries go whatever their number, so a list that has become shorter leaves none
        // behind.
        for (qsizetype i = ini.sectionBegin; i < ini.sectionEnd; ++i)
            if (!ini.lines.at(i).trimmed().startsWith(QLatin1String("File"), Qt::CaseInsensitive))
                kept << ini.lines.at(i);
        // The blank line before the next section was kept with the other keys; without this, each
        // save would add another one to it.
        while (!kept.isEmpty() && kept.constLast().trimmed().isEmpty())
            kept.removeLast();
        const QStringList tail = ini.lines.mid(ini.sectionEnd);
        ini.lines = ini.lines.mid(0, ini.sectionBegin) + section + kept;
        if (!tail.isEmpty())
            ini.lines << QString() << tail;
    }
    WriteIni(m_settingsPath, ini);
}
