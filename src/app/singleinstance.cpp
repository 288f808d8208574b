#include "app/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int kConnectTimeoutMs = 500;
// A list of a few file names; anything longer is not from our own program.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

QStringList ParseFiles(const QByteArray& message)
{
    QStringList files;
    for (const QByteArray& line : message.split('\n')) {
        const QString path = QString::fromUtf8(line);
        // Only existing files are opened; the receiver treats them like files named on its own
        // command line.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

} // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_socketPath(std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultSocketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("velmora.socket"));
}

bool CSingleInstance::HandOff(const QStringList& files) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    for (const QString& file : files)
        message += QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool CSingleInstance::Listen()
{
    m_server = new QLocalServer(this);
    // Only this user may hand files to the running copy.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    if (m_server->listen(m_socketPath))
        return true;
    // A copy that answers keeps its socket (this one then runs on its own); one that does not
    // answer ended abnormally and left the socket behind.
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(kConnectTimeoutMs))
        return false;
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto* buffer = new QByteArray;
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const QStringList files = buffer->size() <= kMaxMessageBytes ? ParseFiles(*buffer) : QStringList();
            delete buffer;
            socket->deleteLater();
            if (!files.isEmpty())
                emit filesReceived(files);
        });
    }
}
