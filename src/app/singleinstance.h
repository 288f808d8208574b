#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <list>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

// Starting the program with a file while it already runs opens the file in the running copy.
// The running copy listens on a socket in a directory only this user may use; a new start
// hands its files over, waits until the running copy has opened each or says why it could not,
// and ends. Without such a directory every start runs on its own.
//
// On the socket: the new start sends one absolute path a line and an empty line; the running
// copy answers "received" at once, then "N ok" or "N REASON" for the N-th file (from 0) once it
// has opened it or knows why not, which may wait for the user, and hangs up.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty socketPath turns the hand-over off.
    explicit CSingleInstance(QString socketPath = DefaultSocketPath(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Sends the files to a running copy of this user and waits for what it made of them: nothing
    // when none answers (this start then runs on its own), else the reasons for the files that
    // were not opened, empty when all were.
    std::optional<QStringList> HandOff(const QStringList& files) const;
    // What became of file index of request (failure empty: it opened). Each file of a request
    // is answered once; answers to a sender that has gone are dropped.
    void Answer(quint64 request, int index, const QString& failure);
    // Becomes the running copy. It keeps listening: a server that fails is started again.
    bool Listen();
    bool IsListening() const;

    // Connections whose message has not arrived yet (bounded).
    int OpenConnectionCount() const;

    // The socket in the user's runtime directory, or in a private folder of the user's cache
    // when that is missing or not private; empty when neither is private.
    static QString DefaultSocketPath();
    // Whether dir is a real directory (not a link) owned by this user that nobody else may enter.
    static bool IsPrivateDirectory(const QString& dir);

    // At most this many connections wait for their message; a new one drops the oldest.
    static constexpr int kMaxConnections = 16;
    // A connection that has not delivered its message in this time is dropped.
    static constexpr int kMessageTimeoutMs = 2000;
    // A running copy that has not even acknowledged a message in this time is taken as hung.
    static constexpr int kReceiptTimeoutMs = 10000;
    // Requests waiting for their answers (the files of each wait for a message box, say).
    static constexpr int kMaxWaitingRequests = 64;

signals:
    // request is 0 when the sender did not wait for answers; otherwise Answer must be called
    // for every file.
    void filesReceived(const QStringList& files, quint64 request);

private:
    struct Connection {
        QLocalSocket* socket;
        QByteArray buffer;
        quint64 request = 0;         // set once the whole message is in
        std::vector<int> lines;      // the message's line of each file passed on
        int unanswered = 0;
    };
    void OnReadyRead(QLocalSocket* socket);
    void Reply(Connection& connection, int line, const QString& failure);
    void Finish(quint64 request);
    void OnNewConnection();
    void OnDisconnected(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    std::list<Connection>::iterator Find(QLocalSocket* socket);
    void KeepListening();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    std::list<Connection> m_connections;   // oldest first
    quint64 m_lastRequest = 0;
    QTimer m_watchdog;
};
