// The editor started twice, as a user starts it from a shell: the second start hands its file
// to the first and ends with what became of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

namespace {

const QString kSample = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/sample.pen");

// Everything the editor keeps or listens on lies in dir: settings, cache and the socket.
QProcessEnvironment PrivateEnvironment(const QString& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/runtime"));
    return env;
}

struct Start {
    int exitCode = -1;
    std::string err;
};

Start RunEditor(const QProcessEnvironment& env, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_EDITOR_PATH), args);
    Start run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(HandOver, ASecondStartEndsWithWhatBecameOfItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("runtime"))).constData(), 0700), 0);
    const QProcessEnvironment env = PrivateEnvironment(dir.path());
    const QString a = dir.filePath(QStringLiteral("a.pen"));
    const QString b = dir.filePath(QStringLiteral("b.pen"));
    ASSERT_TRUE(QFile::copy(kSample, a));
    ASSERT_TRUE(QFile::copy(kSample, b));
    const QString fifo = dir.filePath(QStringLiteral("fifo.pen"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VELMORA_EDITOR_PATH), {a});
    ASSERT_TRUE(first.waitForStarted(10000));
    struct Stop {
        QProcess& process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished(10000);
        }
    } stop{first};
    const QString socket = dir.filePath(QStringLiteral("runtime/velmora.socket"));
    for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(socket)) << "the first start does not listen";

    const Start opened = RunEditor(env, {b});
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_EQ(opened.err.find("velmora:"), std::string::npos) << opened.err;

    // A fresh start says "not a regular file" and ends with 1; so does a start handed over.
    const Start refused = RunEditor(env, {fifo});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("velmora: Cannot read \"" + fifo.toStdString() + "\": not a regular file"), std::string::npos)
        << refused.err;
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
