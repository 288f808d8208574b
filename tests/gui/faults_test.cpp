// The editor when saving fails, when files arrive while an open has failed, and the hand-over
// socket against clients that do not follow the protocol.
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>

#include <QAbstractButton>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/messageboxsink.h"
#include "app/singleinstance.h"
#include "app/vurerview.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "handover.h"
#include "platform/fileio.h"

using namespace Cmd;

namespace {

const QString kSample = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/sample.pen");

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Fails every write, or only the sync, with the given error.
class CBrokenDisk : public CFileOps {
public:
    bool failSync = false;
    int error = ENOSPC;
    long Write(int fd, const std::uint8_t* data, std::size_t size) override
    {
        if (failSync)
            return CFileOps::Write(fd, data, size);
        errno = error;
        return -1;
    }
    int Sync(int fd) override
    {
        if (!failSync)
            return CFileOps::Sync(fd);
        errno = error;
        return -1;
    }
};

// Captures messages like the fixture's sink and runs something while the first one is shown,
// as a modal box's event loop would.
class CReentrantSink : public CCapturingSink {
public:
    std::function<void()> whileShown;
    void Show(const std::string& text, MessageKind kind) override
    {
        CCapturingSink::Show(text, kind);
        if (auto run = std::exchange(whileShown, nullptr))
            run();
    }
};

} // namespace

TEST_F(GuiTest, AFailedSaveKeepsTheFileAndTheDocumentModified)
{
    const QString path = TempPath("work.pen");
    Put(path, ReadAll(kSample));
    for (const bool failSync : {false, true}) {
        SCOPED_TRACE(failSync ? "sync fails" : "writes fail");
        CVurErDoc* doc = m_app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));
        ASSERT_TRUE(doc->IsModified());
        m_sink.messages.clear();

        CBrokenDisk disk;
        disk.failSync = failSync;
        disk.error = failSync ? EIO : ENOSPC;
        {
            CScopedFileOps scope(disk);
            EXPECT_TRUE(Run(ID_FILE_SAVE));
        }
        const std::string reason = failSync ? "Input/output error" : "No space left on device";
        EXPECT_EQ(m_sink.messages, std::vector<std::string>{"Cannot write \"" + path.toStdString() + "\": " + reason});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(ReadAll(path), ReadAll(kSample));

        // Closing still asks, so the work is not lost; Cancel keeps it open.
        m_sink.answers = {Answer::Cancel};
        m_sink.questions.clear();
        EXPECT_FALSE(doc->SaveModified());
        EXPECT_EQ(m_sink.questions.size(), 1u);
        // Once the disk works again the same save succeeds.
        ASSERT_TRUE(Run(ID_FILE_SAVE));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_NE(ReadAll(path), ReadAll(kSample));
        Put(path, ReadAll(kSample));
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(GuiTest, AFailedOpenRemovesOnlyItsOwnDocument)
{
    const QString bad = TempPath("bad.pen");
    Put(bad, "not a pen file");
    CReentrantSink sink;
    CScopedMessageSink scope(sink);
    CVurErDoc* good = nullptr;
    // Another file opens while the failure is shown.
    sink.whileShown = [&] { good = m_app->DocTemplate()->OpenDocumentFile(kSample); };
    EXPECT_EQ(m_app->DocTemplate()->OpenDocumentFile(bad), nullptr);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(sink.messages, std::vector<std::string>{"Unexpected file format."});
    ASSERT_EQ(m_app->DocTemplate()->Documents(), std::vector<CVurErDoc*>{good});
    EXPECT_EQ(m_app->DocTemplate()->FindOpenDocument(kSample), good);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(good->LineStyleCount(), 15);
}

TEST_F(GuiTest, FilesArrivingWhileAnOpenFailsOpenAfterIt)
{
    const QString bad = TempPath("bad.pen");
    Put(bad, "not a pen file");
    CReentrantSink sink;
    CScopedMessageSink scope(sink);
    // The sequence, three times over: a bad file, and a good one handed over while the
    // failure is shown.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        sink.whileShown = [&] {
            m_app->OpenFiles({kSample});
            // Not opened from inside the message.
            EXPECT_EQ(m_app->DocTemplate()->FindOpenDocument(kSample), nullptr);
        };
        m_app->OpenFiles({bad});
        QApplication::processEvents();
        ASSERT_EQ(m_app->DocTemplate()->Documents().size(), 1u);
        EXPECT_EQ(m_app->DocTemplate()->Documents().front()->GetPathName(), QFileInfo(kSample).absoluteFilePath());
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
    }
}

TEST_F(GuiTest, FilesHandedOverDuringAMessageBoxOpenWhenItCloses)
{
    const QString bad = TempPath("bad.pen");
    Put(bad, "not a pen file");
    CMessageBoxSink boxes;
    CScopedMessageSink scope(boxes);
    bool arrivedWhileUp = false;
    bool openedWhileUp = true;
    QTimer::singleShot(50, [&] {
        arrivedWhileUp = QApplication::activeModalWidget() != nullptr;
        m_app->OpenFiles({kSample});
        QTimer::singleShot(300, [&] {
            openedWhileUp = m_app->DocTemplate()->FindOpenDocument(kSample) != nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
    });
    m_app->OpenFiles({bad});
    EXPECT_TRUE(arrivedWhileUp);
    EXPECT_FALSE(openedWhileUp);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->DocTemplate()->Documents().size(), 1u, 3000);
    EXPECT_EQ(m_app->DocTemplate()->Documents().front()->LineStyleCount(), 15);
}

namespace {

// A special file to write over, made the way a user would; false where this system does not let
// us make it.
bool MakeSpecialFile(const QString& path, mode_t type)
{
    const QByteArray name = QFile::encodeName(path);
    switch (type) {
    case S_IFIFO: return ::mkfifo(name.constData(), 0600) == 0;
    case S_IFCHR: return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case S_IFSOCK: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case S_IFLNK: return ::symlink("/dev/null", name.constData()) == 0;
    default: return false;
    }
}

} // namespace

// Every writer of the editor replaces only regular files, and keeps the owner and rights of the
// file it replaces: the same safe replace as the CLI.
TEST_F(GuiTest, WritersLeaveSpecialFilesAloneAndKeepTheOwner)
{
    ASSERT_NE(m_app->OpenDocumentFile(kSample), nullptr);
    List()->SetCurSel(2);
    QString target;
    PenList()->SetExportDialogs(
        [&](const QgisExportRequest& defaults, int) {
            QgisExportRequest r = defaults;
            r.path = target;
            return std::optional<QgisExportRequest>(r);
        },
        [](const QString&, const QString&) {});
    struct Writer {
        const char* name;
        const char* extension;
        std::function<void()> write;
    };
    const std::vector<Writer> writers = {
        {"Export Sample of the list", ".png", [&] { Frame()->ExportSample({{1, 1, false}, target}); }},
        {"Export Sample as SVG", ".svg", [&] { Frame()->ExportSample({{2, 1, false}, target}); }},
        {"Export to QGIS", ".xml", [&] { PenList()->OnExportQgis(); }},
    };
    const std::vector<std::pair<const char*, mode_t>> specials = {
        {"fifo", S_IFIFO}, {"device", S_IFCHR}, {"socket", S_IFSOCK}, {"link-to-device", S_IFLNK}};
    int tried = 0;
    for (const Writer& writer : writers) {
        for (const auto& [kind, type] : specials) {
            SCOPED_TRACE(std::string(writer.name) + " over a " + kind);
            target = TempPath(kind) + QString::fromLatin1(writer.extension);
            if (!MakeSpecialFile(target, type))
                continue;
            ++tried;
            m_sink.messages.clear();
            writer.write();
            ASSERT_EQ(m_sink.messages.size(), 1u);
            EXPECT_NE(m_sink.messages[0].find("not a regular file"), std::string::npos) << m_sink.messages[0];
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, type);
            if (type == S_IFLNK) {
                ASSERT_EQ(::stat("/dev/null", &st), 0);
                EXPECT_TRUE(S_ISCHR(st.st_mode));
            }
        }
        // A regular file of someone else's keeps its owner, group and rights.
        SCOPED_TRACE(std::string(writer.name) + " over a file of another owner");
        target = TempPath("owned") + QString::fromLatin1(writer.extension);
        Put(target, "old");
        const QByteArray name = QFile::encodeName(target);
        ASSERT_EQ(::chmod(name.constData(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        }
        m_sink.messages.clear();
        writer.write();
        EXPECT_NE(ReadAll(target), QByteArray("old"));
        struct stat st {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
    EXPECT_GE(tried, 6);

    // A pen file under a picture's name is not replaced by its own picture, by any of its names.
    const QString self = TempPath("self.png");
    Put(self, ReadAll(kSample));
    const QString alias = TempPath("alias.png");
    ASSERT_EQ(::link(QFile::encodeName(self).constData(), QFile::encodeName(alias).constData()), 0);
    ASSERT_NE(m_app->OpenDocumentFile(self), nullptr);
    m_sink.messages.clear();
    EXPECT_FALSE(Frame()->ExportSample({{1, 1, false}, alias}));
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_NE(m_sink.messages[0].find("it is the pen file itself"), std::string::npos) << m_sink.messages[0];
    EXPECT_EQ(ReadAll(self), ReadAll(kSample));
}

// A later start hears what became of each of its files: opened, or why not, as a start of its
// own would show it.
TEST_F(GuiTest, AHandOverIsAnsweredWithWhatBecameOfEachFile)
{
    const QString socket = TempPath("velmora.socket");
    CSingleInstance running(socket);
    ASSERT_TRUE(running.Listen());
    m_app->AcceptHandOvers(running);
    const QString fifo = TempPath("fifo.pen");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString bad = TempPath("bad.pen");
    Put(bad, "not a pen file");

    CLaterStart start(socket, {fifo, kSample, m_dir.path(), bad});
    ASSERT_TRUE(start.Wait());
    ASSERT_TRUE(start.Result());
    const QStringList expected = {QStringLiteral("Cannot read \"%1\": not a regular file").arg(fifo),
                                  QStringLiteral("Cannot read \"%1\": Is a directory").arg(m_dir.path()),
                                  QStringLiteral("Unexpected file format.")};
    EXPECT_EQ(*start.Result(), expected);
    // The running copy showed the same, as it does for files named on its own command line.
    std::vector<std::string> shown;
    for (const QString& failure : expected)
        shown.push_back(failure.toStdString());
    EXPECT_EQ(m_sink.messages, shown);
    ASSERT_EQ(m_app->DocTemplate()->Documents().size(), 1u);
    EXPECT_NE(m_app->DocTemplate()->FindOpenDocument(kSample), nullptr);
}

// File > Exit asks whether to save; a file handed over meanwhile waits for the answer: Cancel
// keeps the program and opens it, No ends the program and the later start hears so.
TEST_F(GuiTest, AHandOverDuringTheSaveQuestionAtExitWaitsForTheAnswer)
{
    const QString socket = TempPath("velmora.socket");
    CSingleInstance running(socket);
    ASSERT_TRUE(running.Listen());
    m_app->AcceptHandOvers(running);
    QSignalSpy received(&running, &CSingleInstance::filesReceived);
    const QString b = TempPath("b.pen");
    Put(b, ReadAll(kSample));
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    ASSERT_TRUE(Run(ID_FILE_NEW));
    ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));   // something to save

    struct Case {
        QMessageBox::StandardButton answer;
        std::optional<QStringList> result;
        bool opened;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, QStringList(), true},
        {QMessageBox::No, QStringList{QStringLiteral("Velmora closed before it opened \"%1\".").arg(b)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == QMessageBox::No ? "No" : "Cancel");
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
        ASSERT_TRUE(Run(ID_FILE_NEW));
        ASSERT_TRUE(Run(ID_EDIT_NEW_LINE_STYLE));
        received.clear();
        CMessageBoxSink boxes;
        CScopedMessageSink scope(boxes);
        std::unique_ptr<CLaterStart> start;
        bool waitedWhileAsked = false;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            start = std::make_unique<CLaterStart>(socket, QStringList{b});
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
            QTest::qWait(300);
            waitedWhileAsked = !start->Done();
            box->button(c.answer)->click();
        });
        ASSERT_TRUE(Run(ID_APP_EXIT));
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(waitedWhileAsked);
        ASSERT_TRUE(start->Wait());
        EXPECT_EQ(start->Result(), c.result);
        EXPECT_EQ(m_app->DocTemplate()->FindOpenDocument(b) != nullptr, c.opened);
    }
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
}

// The hand-over socket, spoken to by a client that does not follow the protocol.
class HandOverTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_socketPath = TempPath("velmora.socket");
        m_running = std::make_unique<CSingleInstance>(m_socketPath);
        ASSERT_TRUE(m_running->Listen());
        m_received = std::make_unique<QSignalSpy>(m_running.get(), &CSingleInstance::filesReceived);
        // No program here: every file handed over counts as opened.
        QObject::connect(m_running.get(), &CSingleInstance::filesReceived, m_running.get(),
                         [this](const QStringList& files, quint64 request) {
                             for (int i = 0; i < files.size(); ++i)
                                 m_running->Answer(request, i, {});
                         });
    }
    void TearDown() override
    {
        m_received.reset();
        m_running.reset();
        GuiTest::TearDown();
    }

    // Connects, sends bytes and hangs up.
    void Send(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }

    QString m_socketPath;
    std::unique_ptr<CSingleInstance> m_running;
    std::unique_ptr<QSignalSpy> m_received;
};

TEST_F(HandOverTest, GarbageAndHalfMessagesOpenNothing)
{
    const QByteArray sample = kSample.toUtf8();
    Send(QByteArray("\x00\xff\xfe garbage\n\n", 13) + QByteArray(100, '\x01') + '\n');
    // Cut short: the last line could name another file than was meant.
    Send(sample);
    Send(sample + "\n" + sample.left(sample.size() - 4));
    Send(QByteArray(200 * 1024, 'x'));
    // A well-formed message after all that still arrives, with only its complete lines.
    Send(sample + '\n');
    ASSERT_TRUE(m_received->wait(2000));
    QTest::qWait(200);
    const QStringList expected = {kSample};
    ASSERT_EQ(m_received->size(), 2);
    EXPECT_EQ(m_received->at(0).at(0).toStringList(), expected);
    EXPECT_EQ(m_received->at(1).at(0).toStringList(), expected);
}

TEST_F(HandOverTest, AFloodOfSilentConnectionsIsBoundedAndTimedOut)
{
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 300; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(m_socketPath);
    }
    QTest::qWait(300);
    EXPECT_LE(m_running->OpenConnectionCount(), CSingleInstance::kMaxConnections);
    EXPECT_GT(m_running->OpenConnectionCount(), 0);
    // A real start (another process, here another thread, while this one serves) gets through
    // while the flood holds its connections.
    CLaterStart start(m_socketPath, {kSample});
    ASSERT_TRUE(start.Wait(5000));
    ASSERT_EQ(start.Result(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(m_received->size(), 1, 2000);
    EXPECT_EQ(m_received->at(0).at(0).toStringList(), QStringList{kSample});
    // The silent ones are dropped in time.
    QTRY_COMPARE_WITH_TIMEOUT(m_running->OpenConnectionCount(), 0, CSingleInstance::kMessageTimeoutMs + 2000);
    EXPECT_TRUE(m_running->IsListening());
}

TEST_F(HandOverTest, AServerThatFailedListensAgain)
{
    auto* server = m_running->findChild<QLocalServer*>();
    ASSERT_NE(server, nullptr);
    server->close();
    ASSERT_FALSE(m_running->IsListening());
    QTRY_VERIFY_WITH_TIMEOUT(m_running->IsListening(), 3000);
    CLaterStart start(m_socketPath, {kSample});
    ASSERT_TRUE(start.Wait(5000));
    EXPECT_EQ(start.Result(), QStringList());
    EXPECT_EQ(m_received->size(), 1);
}

TEST(HandOverDirectory, OnlyAPrivateDirectoryIsUsed)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    EXPECT_TRUE(CSingleInstance::IsPrivateDirectory(dir.path()));
    EXPECT_FALSE(CSingleInstance::IsPrivateDirectory(shared));
    // Someone else's socket in a shared folder gets no paths, and this copy does not listen there.
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(shared + QStringLiteral("/velmora.socket")));
    CSingleInstance inShared(shared + QStringLiteral("/velmora.socket"));
    EXPECT_FALSE(inShared.HandOff({kSample}));
    EXPECT_FALSE(stranger.hasPendingConnections());
    EXPECT_FALSE(inShared.Listen());
    // A link to a private folder is not the folder.
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(CSingleInstance::IsPrivateDirectory(link));

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // A runtime directory that is not private is passed over for the user's cache.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString chosen = CSingleInstance::DefaultSocketPath();
    EXPECT_TRUE(chosen.startsWith(cache + QStringLiteral("/velmora/velmora-"))) << chosen.toStdString();
    EXPECT_TRUE(CSingleInstance::IsPrivateDirectory(cache + QStringLiteral("/velmora")));
    // And when that folder is not private either, there is no hand-over at all.
    ASSERT_EQ(::chmod(QFile::encodeName(cache + QStringLiteral("/velmora")).constData(), 0755), 0);
    EXPECT_EQ(CSingleInstance::DefaultSocketPath(), QString());
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(cache + QStringLiteral("/velmora")).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(cache + QStringLiteral("/velmora")).constData(), 4321, 4321), 0);
        EXPECT_EQ(CSingleInstance::DefaultSocketPath(), QString());
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
}

// A socket in a private folder that another user listens on (its credentials are those of the
// listen call) gets no paths. Needs root to take on another user.
TEST(HandOverDirectory, AServerOfAnotherUserGetsNoPaths)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "taking on another user needs root";
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("velmora.socket")));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: bind as root, listen as someone else, report what arrives.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::setgid(4321) != 0
            || ::setuid(4321) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        char ready = 'r';
        (void)::write(pipeFds[1], &ready, 1);
        const int client = ::accept(fd, nullptr, nullptr);
        char received[256];
        const ssize_t n = client >= 0 ? ::read(client, received, sizeof received) : -1;
        const char answer = n > 0 ? 'y' : 'n';
        (void)::write(pipeFds[1], &answer, 1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char ready = 0;
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
    EXPECT_FALSE(CSingleInstance(QFile::decodeName(path)).HandOff({kSample}));
    char answer = 0;
    ASSERT_EQ(::read(pipeFds[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n');
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
}
