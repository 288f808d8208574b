#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One value of a section of the program's INI file, or empty; and a section written whole, the
// file's other sections kept as they are.
QString ReadProfileValue(const QString& path, const QString& section, const QString& key);
void WriteProfileSection(const QString& path, const QString& section, const QList<QPair<QString, QString>>& values);

// The four most recently used files, kept in the program's INI file under "Recent File List".
class CRecentFileList {
public:
    explicit CRecentFileList(QString settingsPath, int size = 4);

    const QStringList& Files() const { return m_files; }
    void Add(const QString& path);
    void Remove(int index);
    void Load();
    void Save() const;

private:
    QString m_settingsPath;
    int m_size;
    QStringList m_files;
};
