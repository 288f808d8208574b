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
// An answer is a number and a sentence.
constexpr qint64 kMaxAnswerBytes = 16 * 1024;

const QByteArray kReceived = "received";
const QByteArray kOpened = "ok";

// The complete lines of a message; a message cut short could name another file than was meant.
QList<QByteArray> CompleteLines(const QByteArray& message)
{
    QList<QByteArray> lines = message.split('\n');
    lines.removeLast();
    return lines;
}

// What may be passed on as a file: the sender names every file by its absolute path. Whether it
// exists and can be opened is the receiver's to find out, and to say.
bool IsFileName(const QByteArray& line)
{
    if (line.isEmpty() || line.front() != '/' || line.contains('\0'))
        return false;
    return QString::fromUtf8(line).toUtf8() == line;
}

QString SentenceOf(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
}

// The next line from the socket, waiting at most timeoutMs (-1: as long as the socket is
// connected); nothing when it ends or times out first.
std::optional<QByteArray> ReadLine(QLocalSocket& socket, int timeoutMs)
{
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxAnswerBytes || socket.state() != QLocalSocket::ConnectedState
            || !socket.waitForReadyRead(timeoutMs))
            break;
    }
    if (!socket.canReadLine())
        return std::nullopt;
    QByteArray line = socket.readLine(kMaxAnswerBytes);
    line.chop(1);
    return line;
}

} // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_socketPath(std::move(socketPath))
{
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &CSingleInstance::KeepListening);
}

// Answers already written are delivered before the program ends.
CSingleInstance::~CSingleInstance()
{
    for (const Connection& c : m_connections) {
        if (!c.socket)
            continue;
        QObject::disconnect(c.socket, nullptr, this, nullptr);
        if (c.socket->bytesToWrite() > 0)
            c.socket->waitForBytesWritten(kConnectTimeoutMs);
        c.socket->abort();
    }
}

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

std::optional<QStringList> CSingleInstance::HandOff(const QStringList& files) const
{
    if (m_socketPath.isEmpty() || !IsPrivateDirectory(QFileInfo(m_socketPath).path()))
        return std::nullopt;
    QByteArray message;
    for (const QString& file : files) {
        const QByteArray line = QFileInfo(file).absoluteFilePath().toUtf8();
        // A name the message cannot carry is opened by a start of its own.
        if (line.contains('\n'))
            return std::nullopt;
        message += line + '\n';
    }
    message += '\n';
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return std::nullopt;
    if (!PeerIsThisUser(socket))
        return std::nullopt;
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return std::nullopt;

    QStringList failures;
    const auto failAll = [&](const QString& reason) {
        for (const QString& file : files)
            failures << reason.arg(QFileInfo(file).absoluteFilePath());
        return failures;
    };
    if (ReadLine(socket, kReceiptTimeoutMs) != kReceived)
        return failAll(QStringLiteral("The running Velmora does not answer; \"%1\" may not open."));
    // Each file is answered once the running copy has opened it or knows why not, which may
    // wait for its user: as long as it takes.
    std::vector<bool> answered(static_cast<std::size_t>(files.size()), false);
    for (qsizetype left = files.size(); left > 0;) {
        const auto line = ReadLine(socket, -1);
        if (!line)
            break;
        const qsizetype space = line->indexOf(' ');
        bool isNumber = false;
        const int index = line->left(space).toInt(&isNumber);
        if (space < 0 || !isNumber || index < 0 || index >= files.size() || answered[static_cast<std::size_t>(index)])
            continue;
        answered[static_cast<std::size_t>(index)] = true;
        --left;
        const QByteArray answer = line->mid(space + 1);
        if (answer != kOpened)
            failures << QString::fromUtf8(answer);
    }
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!answered[static_cast<std::size_t>(i)])
            failures << QStringLiteral("The running Velmora ended before it opened \"%1\".")
                            .arg(QFileInfo(files.at(i)).absoluteFilePath());
    socket.disconnectFromServer();
    return failures;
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

int CSingleInstance::OpenConnectionCount() const
{
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(), [](const Connection& c) { return c.request == 0; }));
}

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
        // Only connections still sending count against the bound; the oldest of them goes.
        if (OpenConnectionCount() >= kMaxConnections) {
            const auto oldest = std::find_if(m_connections.begin(), m_connections.end(), [](const Connection& c) { return c.request == 0; });
            Drop(oldest->socket);
        }
        m_connections.push_back(Connection{socket, {}, 0, {}, 0});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
        QTimer::singleShot(kMessageTimeoutMs, socket, [this, socket] {
            const auto it = Find(socket);
            if (it != m_connections.end() && it->request == 0)
                Drop(socket);
        });
        // It may have sent everything and gone before we got here.
        OnReadyRead(socket);
        if (socket->state() != QLocalSocket::ConnectedState)
            OnDisconnected(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    const auto it = Find(socket);
    if (it == m_connections.end())
        return;
    if (it->request != 0) {
        socket->readAll();   // nothing more is expected
        return;
    }
    it->buffer.append(socket->readAll());
    // The empty line ends a message whose sender waits for the answers.
    const qsizetype end = it->buffer.startsWith('\n') ? 0 : it->buffer.indexOf("\n\n");
    if (end < 0) {
        if (it->buffer.size() > kMaxMessageBytes)
            Drop(socket);
        return;
    }
    if (end > kMaxMessageBytes) {
        Drop(socket);
        return;
    }
    const QList<QByteArray> lines = CompleteLines(it->buffer.left(end + 1));
    it->buffer.clear();
    if (std::count_if(m_connections.begin(), m_connections.end(), [](const Connection& c) { return c.request != 0; })
        >= kMaxWaitingRequests) {
        Drop(socket);
        return;
    }
    it->request = ++m_lastRequest;
    it->unanswered = static_cast<int>(lines.size());
    socket->write(kReceived + '\n');
    socket->flush();
    QStringList files;
    // The answers to lines that name no file go first; the connection lives until all are in.
    Connection& connection = *it;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsFileName(lines[i])) {
            files << QString::fromUtf8(lines[i]);
            connection.lines.push_back(static_cast<int>(i));
        }
    }
    const quint64 request = connection.request;
    if (lines.isEmpty()) {
        Finish(request);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!IsFileName(lines[i]))
            Reply(connection, static_cast<int>(i), QStringLiteral("Not the name of a file."));
    if (!files.isEmpty())
        emit filesReceived(files, request);
}

void CSingleInstance::Answer(quint64 request, int index, const QString& failure)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(), [request](const Connection& c) { return c.request == request; });
    if (request == 0 || it == m_connections.end() || index < 0 || index >= static_cast<int>(it->lines.size()))
        return;
    Reply(*it, it->lines[static_cast<std::size_t>(index)], failure);
}

void CSingleInstance::Reply(Connection& connection, int line, const QString& failure)
{
    if (QLocalSocket* socket = connection.socket) {
        const QByteArray answer = failure.isEmpty() ? kOpened : SentenceOf(failure).toUtf8().left(kMaxAnswerBytes - 32);
        socket->write(QByteArray::number(line) + ' ' + answer + '\n');
        socket->flush();
    }
    if (--connection.unanswered <= 0)
        Finish(connection.request);
}

// Every answer given: the rest is the sender's to read.
void CSingleInstance::Finish(quint64 request)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(), [request](const Connection& c) { return c.request == request; });
    if (it == m_connections.end())
        return;
    QLocalSocket* socket = it->socket;
    m_connections.erase(it);
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}

void CSingleInstance::OnDisconnected(QLocalSocket* socket)
{
    const auto it = Find(socket);
    if (it == m_connections.end())
        return;
    if (it->request != 0) {
        // Gone before its answers: the files are still opened, the answers dropped.
        it->socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->deleteLater();
        return;
    }
    QByteArray message = std::move(it->buffer);
    m_connections.erase(it);
    message.append(socket->readAll());
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    // A sender that does not wait for answers: its complete lines are its files.
    QStringList files;
    if (message.size() <= kMaxMessageBytes)
        for (const QByteArray& line : CompleteLines(message))
            if (IsFileName(line))
                files << QString::fromUtf8(line);
    if (!files.isEmpty())
        emit filesReceived(files, 0);
}
