#include "app/singleinstance.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kWatchdogMs = 1000;
// A list of a few file names; anything longer is not from our own program.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// Only complete lines count: a message cut short could name another file than was meant.
QStringList ParseFiles(const QByteArray& message)
{
    QStringList files;
    QList<QByteArray> lines = message.split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const QString path = QString::fromUtf8(line);
        // Only existing files are opened; the receiver treats them like files named on its own
        // command line.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
}

} // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_socketPath(std::move(socketPath))
{
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &CSingleInstance::KeepListening);
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::IsPrivateDirectory(const QString& dir)
{
    struct stat st {};
    return !dir.isEmpty() && ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString CSingleInstance::DefaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateDirectory(runtime))
        return QDir(runtime).filePath(QStringLiteral("velmora.socket"));
    // The cache may be shared between machines: the socket is named after this one.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString own = QDir(cache).filePath(QStringLiteral("velmora"));
    QDir().mkpath(cache);
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (!IsPrivateDirectory(own))
        return {};
    return QDir(own).filePath(QStringLiteral("velmora-%1.socket").arg(QHostInfo::localHostName()));
}

bool CSingleInstance::HandOff(const QStringList& files) const
{
    if (m_socketPath.isEmpty() || !IsPrivateDirectory(QFileInfo(m_socketPath).path()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    if (!PeerIsThisUser(socket))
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
    if (m_socketPath.isEmpty() || !IsPrivateDirectory(QFileInfo(m_socketPath).path()))
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Only this user may hand files to the running copy.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    }
    if (!m_server->listen(m_socketPath)) {
        // A copy that answers keeps its socket (this one then runs on its own); one that does
        // not answer ended abnormally and left the socket behind.
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(kConnectTimeoutMs))
            return false;
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath))
            return false;
    }
    m_watchdog.start();
    return true;
}

bool CSingleInstance::IsListening() const { return m_server && m_server->isListening(); }

// The server closes itself when accepting fails (out of descriptors, say); start it again.
void CSingleInstance::KeepListening()
{
    if (!IsListening() && m_server && !m_server->listen(m_socketPath)) {
        QLocalServer::removeServer(m_socketPath);
        m_server->listen(m_socketPath);
    }
}

std::list<CSingleInstance::Connection>::iterator CSingleInstance::Find(QLocalSocket* socket)
{
    return std::find_if(m_connections.begin(), m_connections.end(), [socket](const Connection& c) { return c.socket == socket; });
}

void CSingleInstance::Drop(QLocalSocket* socket)
{
    const auto it = Find(socket);
    if (it != m_connections.end())
        m_connections.erase(it);
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (static_cast<int>(m_connections.size()) >= kMaxConnections)
            Drop(m_connections.front().socket);
        m_connections.push_back({socket, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const auto it = Find(socket);
            if (it == m_connections.end())
                return;
            it->buffer.append(socket->readAll());
            if (it->buffer.size() > kMaxMessageBytes)
                Drop(socket);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
        QTimer::singleShot(kMessageTimeoutMs, socket, [this, socket] { Drop(socket); });
        // It may have sent everything and gone before we got here.
        if (socket->state() != QLocalSocket::ConnectedState)
            OnDisconnected(socket);
    }
}

void CSingleInstance::OnDisconnected(QLocalSocket* socket)
{
    const auto it = Find(socket);
    if (it == m_connections.end())
        return;
    QByteArray message = std::move(it->buffer);
    m_connections.erase(it);
    message.append(socket->readAll());
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    const QStringList files = message.size() <= kMaxMessageBytes ? ParseFiles(message) : QStringList();
    if (!files.isEmpty())
        emit filesReceived(files);
}
