#include "platform/fileio.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

CFileOps g_systemOps;
CFileOps* g_ops = &g_systemOps;

constexpr const char* kNotRegular = "not a regular file";

std::string NotRegularReason(mode_t mode) { return S_ISDIR(mode) ? std::strerror(EISDIR) : kNotRegular; }
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxSymlinkHops = 40;

std::string ErrnoReason(int error) { return std::strerror(error); }

std::string ParentDir(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// What a save replaces: path with its symbolic links followed, and the file's status when it
// exists. Only a regular file or nothing may be replaced.
struct SaveTarget {
    std::string path;
    bool exists = false;
    struct stat status {};
};

std::optional<std::string> ResolveSaveTarget(const std::string& path, SaveTarget& target)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return ErrnoReason(errno);
            target.path = current;
            target.exists = false;
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
            const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
            if (n < 0)
                return ErrnoReason(errno);
            if (static_cast<std::size_t>(n) >= link.size())
                return ErrnoReason(ENAMETOOLONG);
            const std::string linkText(link.data(), static_cast<std::size_t>(n));
            current = !linkText.empty() && linkText[0] == '/' ? linkText : ParentDir(current) + "/" + linkText;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            return NotRegularReason(st.st_mode);
        target.path = current;
        target.exists = true;
        target.status = st;
        return std::nullopt;
    }
    return ErrnoReason(ELOOP);
}

// A new, empty file beside the target with a name nobody else uses; the kernel applies the
// umask to mode.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath)
{
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + ".";
        for (int i = 0; i < 6; ++i)
            name += kChars[generator() % (sizeof kChars - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) {
            tempPath = std::move(name);
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes all bytes, going on after a short write; a write that makes no progress is a failure.
std::optional<std::string> WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = FileOps().Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoReason(errno);
        }
        if (n == 0)
            return ErrnoReason(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// The old file's owner, group and permissions on the new one. Changing the owner needs
// privileges; the group alone may still be possible. Neither is worth failing a save over, but
// rights meant for an owner or group the new file does not have are not handed to another.
// Answers the mode given.
mode_t KeepOwnershipAndMode(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (FileOps().ChangeOwner(fd, old.st_uid, old.st_gid) != 0)
            (void)FileOps().ChangeOwner(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode_t mode = old.st_mode & 07777;
    if (::fstat(fd, &now) == 0) {
        if (now.st_uid != old.st_uid)
            mode &= ~mode_t(S_ISUID);
        if (now.st_gid != old.st_gid) {
            // Another group gets no more than everybody else had.
            mode &= ~mode_t(S_ISGID | S_IRWXG) | ((mode & S_IRWXO) << 3);
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    (void)::fchmod(fd, mode);
    return mode;
}

constexpr const char* kAclAttribute = "system.posix_acl_access";

// The group entry of an access control list in its attribute form (a version word, then
// entries of tag, permissions and id), as permission bits; none when the bytes are no list.
std::optional<mode_t> AclGroupBits(const std::vector<char>& acl)
{
    constexpr std::size_t kHeader = 4, kEntry = 8;
    constexpr std::uint16_t kGroupObj = 0x04;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0)
        return std::nullopt;
    for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(acl[at + i])); };
        if ((byte(0) | byte(1) << 8) == kGroupObj)
            return static_cast<mode_t>((byte(2) & 7) << 3);
    }
    return std::nullopt;
}

// A list of attribute names or an attribute's value, however long it has become meanwhile.
template <typename Get>
std::optional<std::vector<char>> ReadAttributeBytes(Get&& get)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// The old file's extended attributes, its access control list among them, on the new one. An
// attribute the process may not set is left out, except that a list that cannot be kept takes
// the rights it gave the file's group class away from the mode.
void KeepAttributes(const std::string& from, int fd, mode_t mode)
{
    const auto names = ReadAttributeBytes([&](char* buffer, std::size_t size) { return ::listxattr(from.c_str(), buffer, size); });
    if (!names)
        return;
    for (std::size_t at = 0; at < names->size();) {
        const std::string name(names->data() + at);
        at += name.size() + 1;
        const auto value = ReadAttributeBytes(
            [&](char* buffer, std::size_t size) { return ::getxattr(from.c_str(), name.c_str(), buffer, size); });
        if (!value)
            continue;
        if (FileOps().SetAttribute(fd, name.c_str(), value->data(), value->size()) == 0 || name != kAclAttribute)
            continue;
        // With a list the group bits of the mode are its mask, which may give more than the
        // group entry does: without the list the group gets its own entry's rights at most.
        if (const auto group = AclGroupBits(*value))
            (void)::fchmod(fd, (mode & ~mode_t(S_IRWXG)) | (mode & *group));
    }
}

void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

long CFileOps::Write(int fd, const std::uint8_t* data, std::size_t size) { return ::write(fd, data, size); }

int CFileOps::Sync(int fd) { return ::fsync(fd); }

int CFileOps::Close(int fd) { return ::close(fd); }

int CFileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }

int CFileOps::ChangeOwner(int fd, unsigned owner, unsigned group) { return ::fchown(fd, owner, group); }

int CFileOps::SetAttribute(int fd, const char* name, const void* value, std::size_t size)
{
    return ::fsetxattr(fd, name, value, size, 0);
}

CFileOps& FileOps() { return *g_ops; }

CScopedFileOps::CScopedFileOps(CFileOps& ops) : m_previous(g_ops) { g_ops = &ops; }

CScopedFileOps::~CScopedFileOps() { g_ops = m_previous; }

std::optional<std::string> ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SaveTarget target;
    if (auto refused = ResolveSaveTarget(path, target))
        return refused;
    if (target.exists && ::access(target.path.c_str(), W_OK) != 0)
        return ErrnoReason(errno);

    // A file that exists starts private and gets its own permissions before it takes the name.
    std::string tempPath;
    const int fd = CreateTemporaryBeside(target.path, target.exists ? 0600 : 0666, tempPath);
    if (fd < 0)
        return ErrnoReason(errno);
    std::optional<std::string> failure = WriteAll(fd, bytes);
    if (!failure && target.exists)
        KeepAttributes(target.path, fd, KeepOwnershipAndMode(fd, target.status));
    if (!failure && FileOps().Sync(fd) != 0)
        failure = ErrnoReason(errno);
    if (FileOps().Close(fd) != 0 && !failure)
        failure = ErrnoReason(errno);
    if (!failure && FileOps().Rename(tempPath.c_str(), target.path.c_str()) != 0)
        failure = ErrnoReason(errno);
    if (failure) {
        ::unlink(tempPath.c_str());
        return failure;
    }
    SyncDirectory(ParentDir(target.path));
    return std::nullopt;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                                           const std::string& tooLargeReason)
{
    bytes.clear();
    // Looked at before opening: opening a device or a pipe can block or have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return ErrnoReason(errno);
    if (!S_ISREG(st.st_mode))
        return NotRegularReason(st.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return ErrnoReason(errno);
    // The name may have been replaced in between: what counts is what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegularReason(st.st_mode);
    }
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooLargeReason;
    }
    // The size can change while reading; never take in more than one byte beyond the limit.
    bytes.resize(maxBytes + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return ErrnoReason(error);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done > maxBytes) {
        bytes.clear();
        return tooLargeReason;
    }
    bytes.resize(done);
    return std::nullopt;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
