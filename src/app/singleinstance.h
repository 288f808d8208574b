#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// Starting the program with a file while it already runs opens the file in the running copy.
// The running copy listens on a socket in the user's private runtime directory; a new start
// hands its files over and ends.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(QString socketPath = DefaultSocketPath(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Sends the files to a running copy; false when none answers.
    bool HandOff(const QStringList& files) const;
    // Becomes the running copy.
    bool Listen();

    static QString DefaultSocketPath();

signals:
    void filesReceived(const QStringList& files);

private:
    void OnNewConnection();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
