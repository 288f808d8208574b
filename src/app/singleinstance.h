#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <list>

class QLocalServer;
class QLocalSocket;

// Starting the program with a file while it already runs opens the file in the running copy.
// The running copy listens on a socket in a directory only this user may use; a new start
// hands its files over and ends. Without such a directory every start runs on its own.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty socketPath turns the hand-over off.
    explicit CSingleInstance(QString socketPath = DefaultSocketPath(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Sends the files to a running copy of this user; false when none answers.
    bool HandOff(const QStringList& files) const;
    // Becomes the running copy. It keeps listening: a server that fails is started again.
    bool Listen();
    bool IsListening() const;

    // Connections whose message has not arrived yet (bounded).
    int OpenConnectionCount() const { return static_cast<int>(m_connections.size()); }

    // The socket in the user's runtime directory, or in a private folder of the user's cache
    // when that is missing or not private; empty when neither is private.
    static QString DefaultSocketPath();
    // Whether dir is a real directory (not a link) owned by this user that nobody else may enter.
    static bool IsPrivateDirectory(const QString& dir);

    // At most this many connections wait for their message; a new one drops the oldest.
    static constexpr int kMaxConnections = 16;
    // A connection that has not delivered its message in this time is dropped.
    static constexpr int kMessageTimeoutMs = 2000;

signals:
    void filesReceived(const QStringList& files);

private:
    struct Connection {
        QLocalSocket* socket;
        QByteArray buffer;
    };
    void OnNewConnection();
    void OnDisconnected(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    std::list<Connection>::iterator Find(QLocalSocket* socket);
    void KeepListening();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    std::list<Connection> m_connections;   // oldest first
    QTimer m_watchdog;
};
