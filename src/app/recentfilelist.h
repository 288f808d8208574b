#pragma once

#include <QString>
#include <QStringList>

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
