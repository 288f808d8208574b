// Saving when the system fails part-way: the old file must stay byte for byte and the failure
// must say why. The faults come through the file-operations seam; a real full disk is in the
// CLI tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <optional>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "contents.h"
#include "penfile/pendocument.h"
#include "platform/fileio.h"

namespace {

Bytes FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A document whose file is a few KiB, so that it takes several writes when they are short.
void FillDocument(CPenDocument& doc)
{
    doc.InitNewDocument();
    CGestureScope build(doc, "Build");
    for (int i = 0; i < 40; ++i) {
        CLineStyle* style = doc.NewLineStyle();
        (*style)[0]->assign(100, 1);
    }
}

enum class Step { Write, Sync, Close, Rename };

// Fails one step of a save the way a full or broken disk does.
class CFailingOps : public CFileOps {
public:
    Step failAt = Step::Write;
    int error = ENOSPC;
    int writesBeforeFailure = 0;    // writes that succeed before the failing one
    std::size_t shortWriteBytes = 0;  // when set, each successful write takes at most this many
    int interruptions = 0;          // EINTR answers before any write succeeds
    std::string renamedTo;

    long Write(int fd, const std::uint8_t* data, std::size_t size) override
    {
        if (interruptions > 0) {
            --interruptions;
            errno = EINTR;
            return -1;
        }
        if (failAt == Step::Write && writesBeforeFailure-- <= 0) {
            if (error == 0)
                return 0;   // a write that makes no progress
            errno = error;
            return -1;
        }
        return CFileOps::Write(fd, data, shortWriteBytes ? std::min(size, shortWriteBytes) : size);
    }
    int Sync(int fd) override { return failAt == Step::Sync ? Fail() : CFileOps::Sync(fd); }
    int Close(int fd) override
    {
        const int result = CFileOps::Close(fd);
        return failAt == Step::Close ? Fail() : result;
    }
    int Rename(const char* from, const char* to) override
    {
        renamedTo = to;
        return failAt == Step::Rename ? Fail() : CFileOps::Rename(from, to);
    }

private:
    int Fail()
    {
        errno = error;
        return -1;
    }
};

// Only these save steps fail; the rest pass through to the system.
class CPassThroughOps : public CFailingOps {
public:
    CPassThroughOps() { failAt = static_cast<Step>(-1); }
};

struct SaveFault {
    const char* name;
    Step step;
    int error;
    int writesBeforeFailure;
    std::size_t shortWriteBytes;
    const char* reason;
};
// Failure messages and test lists name the case, not its bytes.
void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }

class SaveFaults : public testing::TestWithParam<SaveFault> {};

TEST_P(SaveFaults, LeaveTheOldFileAndSayWhy)
{
    const SaveFault& fault = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("old.pen")).toStdString();
    const Bytes old = {'P', 'E', 'N', '2', 8, 0, 0, 0};
    PutFile(path, old);

    CPenDocument doc;
    FillDocument(doc);
    CFailingOps ops;
    ops.failAt = fault.step;
    ops.error = fault.error;
    ops.writesBeforeFailure = fault.writesBeforeFailure;
    ops.shortWriteBytes = fault.shortWriteBytes;
    FileResult result;
    {
        CScopedFileOps scope(ops);
        result = WritePenFile(path, doc);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Cannot write \"" + path + "\": " + fault.reason);
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pen")});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFaults,
    testing::Values(SaveFault{"FirstWriteNoSpace", Step::Write, ENOSPC, 0, 0, "No space left on device"},
                    // Part of the file fits: the short write is followed by the failing one.
                    SaveFault{"ShortWriteThenNoSpace", Step::Write, ENOSPC, 2, 1000, "No space left on device"},
                    SaveFault{"WriteMakesNoProgress", Step::Write, 0, 1, 512, "No space left on device"},
                    SaveFault{"WriteIoError", Step::Write, EIO, 0, 0, "Input/output error"},
                    SaveFault{"SyncIoError", Step::Sync, EIO, 0, 0, "Input/output error"},
                    SaveFault{"SyncNoSpace", Step::Sync, ENOSPC, 0, 0, "No space left on device"},
                    SaveFault{"CloseNoSpace", Step::Close, ENOSPC, 0, 0, "No space left on device"},
                    SaveFault{"RenameCrossDevice", Step::Rename, EXDEV, 0, 0, "Invalid cross-device link"},
                    SaveFault{"RenameDenied", Step::Rename, EACCES, 0, 0, "Permission denied"}),
    [](const testing::TestParamInfo<SaveFault>& info) { return info.param.name; });

TEST(SaveSteps, ShortAndInterruptedWritesStillWriteEverything)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("a.pen")).toStdString();
    CPenDocument doc;
    FillDocument(doc);
    CPassThroughOps ops;
    ops.shortWriteBytes = 7;
    ops.interruptions = 3;
    {
        CScopedFileOps scope(ops);
        ASSERT_TRUE(WritePenFile(path, doc).ok);
    }
    EXPECT_EQ(FileBytes(path), doc.Store());
    EXPECT_EQ(ops.renamedTo, path);
}

TEST(SaveTargets, OnlyRegularFilesAreReplaced)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    CPenDocument doc;
    doc.InitNewDocument();

    const std::string fifo = base + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = base + "/socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string loop = base + "/loop";
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    std::vector<std::pair<std::string, mode_t>> nodes = {{fifo, S_IFIFO}, {socketPath, S_IFSOCK}};
    // A character device of our own (the null device's numbers) where we may make one.
    const std::string device = base + "/mynull";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        nodes.emplace_back(device, S_IFCHR);

    for (const auto& [node, type] : nodes) {
        SCOPED_TRACE(node);
        const FileResult result = WritePenFile(node, doc);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "Cannot write \"" + node + "\": not a regular file");
        struct stat st {};
        ASSERT_EQ(::lstat(node.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type);
    }
    EXPECT_EQ(WritePenFile(base, doc).message, "Cannot write \"" + base + "\": Is a directory");
    const FileResult looped = WritePenFile(loop, doc);
    EXPECT_EQ(looped.message, "Cannot write \"" + loop + "\": Too many levels of symbolic links");
    struct stat st {};
    ASSERT_EQ(::lstat(loop.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ::close(listener);
}

TEST(SaveTargets, SymbolicLinksAreFollowedAndSurvive)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    PutFile(base + "/real/a.pen", {1, 2, 3});
    ASSERT_EQ(::symlink("real/a.pen", (base + "/link.pen").c_str()), 0);
    ASSERT_EQ(::symlink("link.pen", (base + "/link2.pen").c_str()), 0);
    // A link to a file that does not exist yet makes that file.
    ASSERT_EQ(::symlink("real/new.pen", (base + "/dangling.pen").c_str()), 0);
    CPenDocument doc;
    doc.InitNewDocument();

    ASSERT_TRUE(WritePenFile(base + "/link2.pen", doc).ok);
    ASSERT_TRUE(WritePenFile(base + "/dangling.pen", doc).ok);
    EXPECT_EQ(FileBytes(base + "/real/a.pen"), doc.Store());
    EXPECT_EQ(FileBytes(base + "/real/new.pen"), doc.Store());
    for (const char* link : {"/link.pen", "/link2.pen", "/dangling.pen"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((base + link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
}

TEST(SaveTargets, PermissionsOwnerAndHardLinks)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("shared.pen")).toStdString();
    const std::string other = dir.filePath(QStringLiteral("other-link.pen")).toStdString();
    const Bytes old = {9, 9, 9};
    PutFile(path, old);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    // As root the owner and group can be kept; otherwise the file stays ours anyway.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    CPenDocument doc;
    doc.InitNewDocument();
    ASSERT_TRUE(WritePenFile(path, doc).ok);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(FileBytes(path), doc.Store());
    // The rename gives the name a new file; the other link keeps what it had.
    EXPECT_EQ(FileBytes(other), old);
    EXPECT_EQ(st.st_nlink, 1u);

    // A new file gets the permissions the umask allows, like any file the user creates.
    const mode_t mask = ::umask(022);
    const std::string fresh = dir.filePath(QStringLiteral("fresh.pen")).toStdString();
    ASSERT_TRUE(WritePenFile(fresh, doc).ok);
    ::umask(mask);
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(SaveTargets, ReadOnlyTargetIsRefusedAndKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ro.pen")).toStdString();
    PutFile(path, {7});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CPenDocument doc;
    doc.InitNewDocument();
    const FileResult result = WritePenFile(path, doc);
    EXPECT_EQ(result.message, "Cannot write \"" + path + "\": Permission denied");
    EXPECT_EQ(FileBytes(path), Bytes{7});
}

// Runs a tool of the acl or attr package; its standard output, or nothing when it failed.
std::optional<std::string> Tool(const QString& program, const QStringList& args, std::string* error = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000) || !process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error)
            *error = process.readAllStandardError().toStdString() + process.errorString().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

// A file with an access list granting another user rights and an attribute of its own, or a
// reason to skip where the tools or the file system have none.
std::optional<std::string> GiveAclAndAttribute(const std::string& path)
{
    std::string error;
    if (!Tool(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), QString::fromStdString(path)}, &error))
        return "no access control lists here: " + error;
    if (!Tool(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.velmora"), QStringLiteral("-v"),
                                           QStringLiteral("kept"), QString::fromStdString(path)}, &error))
        return "no extended user attributes here: " + error;
    return std::nullopt;
}

std::string Acl(const std::string& path)
{
    return Tool(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), QString::fromStdString(path)}).value_or("(none)");
}

std::string Attributes(const std::string& path)
{
    return Tool(QStringLiteral("getfattr"), {QStringLiteral("--absolute-names"), QStringLiteral("-d"), QString::fromStdString(path)})
        .value_or("(none)");
}

TEST(SaveTargets, AccessListAndAttributesAreKept)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("y.pen")).toStdString();
    PutFile(path, {1, 2, 3});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (const auto skip = GiveAclAndAttribute(path))
        GTEST_SKIP() << *skip;
    const std::string acl = Acl(path);
    ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
    ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
    const std::string attributes = Attributes(path);
    ASSERT_NE(attributes.find("user.velmora=\"kept\""), std::string::npos) << attributes;

    CPenDocument doc;
    FillDocument(doc);
    ASSERT_TRUE(WritePenFile(path, doc).ok);
    EXPECT_EQ(FileBytes(path), doc.Store());
    EXPECT_EQ(Acl(path), acl);
    EXPECT_EQ(Attributes(path), attributes);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);   // the list's mask in the group bits, as before
}

// Fails the steps of keeping a file's owner, group and access list, as a system that does not
// allow them would.
class CNoKeepingOps : public CPassThroughOps {
public:
    bool failOwner = false;
    bool failAcl = false;
    int ChangeOwner(int fd, unsigned owner, unsigned group) override
    {
        if (failOwner) {
            errno = EPERM;
            return -1;
        }
        return CPassThroughOps::ChangeOwner(fd, owner, group);
    }
    int SetAttribute(int fd, const char* name, const void* value, std::size_t size) override
    {
        if (failAcl && std::string(name) == "system.posix_acl_access") {
            errno = EPERM;
            return -1;
        }
        return CPassThroughOps::SetAttribute(fd, name, value, size);
    }
};

TEST(SaveTargets, WhatCannotBeKeptGivesNobodyMoreRights)
{
    QTemporaryDir dir;
    CPenDocument doc;
    FillDocument(doc);
    {
        SCOPED_TRACE("an access list that cannot be set");
        const std::string path = dir.filePath(QStringLiteral("acl.pen")).toStdString();
        PutFile(path, {1});
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (const auto skip = GiveAclAndAttribute(path))
            GTEST_SKIP() << *skip;
        CNoKeepingOps ops;
        ops.failAcl = true;
        CScopedFileOps scope(ops);
        ASSERT_TRUE(WritePenFile(path, doc).ok);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask gave the group class rw; without the list the group keeps its own r.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Acl(path).find("nobody"), std::string::npos);
        EXPECT_NE(Attributes(path).find("user.velmora=\"kept\""), std::string::npos);
    }
    {
        SCOPED_TRACE("an owner and group that cannot be kept");
        const std::string path = dir.filePath(QStringLiteral("owner.pen")).toStdString();
        PutFile(path, {1});
        struct stat mine {};
        ASSERT_EQ(::stat(path.c_str(), &mine), 0);
        const gid_t other = mine.st_gid + 1;
        if (::chown(path.c_str(), static_cast<uid_t>(-1), other) != 0)
            GTEST_SKIP() << "cannot give a file another group here";
        ASSERT_EQ(::chmod(path.c_str(), 02674), 0);
        CNoKeepingOps ops;
        ops.failOwner = true;
        CScopedFileOps scope(ops);
        ASSERT_TRUE(WritePenFile(path, doc).ok);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ASSERT_EQ(st.st_gid, mine.st_gid);
        // The new group gets what everybody had, and no set-group-id.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

} // namespace
