#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The system calls a save goes through. Tests install their own to make one of them fail
// (a short write, ENOSPC, EIO) and check that nothing on disk changed.
class CFileOps {
public:
    virtual ~CFileOps() = default;
    // Like write(2): the number of bytes written, or -1 with errno set.
    virtual long Write(int fd, const std::uint8_t* data, std::size_t size);
    virtual int Sync(int fd);
    // Network file systems report deferred write errors (ENOSPC, EIO) only here.
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    // Like fchown(2).
    virtual int ChangeOwner(int fd, unsigned owner, unsigned group);
    // Like fsetxattr(2); the access control list is the attribute "system.posix_acl_access".
    virtual int SetAttribute(int fd, const char* name, const void* value, std::size_t size);
};

CFileOps& FileOps();

// Installs ops (not owned) for the lifetime of this object.
class CScopedFileOps {
public:
    explicit CScopedFileOps(CFileOps& ops);
    ~CScopedFileOps();
    CScopedFileOps(const CScopedFileOps&) = delete;
    CScopedFileOps& operator=(const CScopedFileOps&) = delete;

private:
    CFileOps* m_previous;
};

// Replaces the file at path with bytes, or leaves it exactly as it was: the bytes go to a new
// file beside it, every write, the sync and the close are checked, and only then is it renamed
// over the old one. A symbolic link is followed and survives. Only a regular file (or nothing)
// is replaced; a device, pipe, socket or folder is refused. The new file keeps the old one's
// permissions, access control list and extended attributes and, where the process may, its
// owner and group; what cannot be kept never leaves anyone more rights. Other hard links to the old
// file keep the old contents: the rename gives the name a new file.
// Answers the reason on failure ("No space left on device"), nothing on success.
std::optional<std::string> ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads a whole regular file of at most maxBytes into bytes. Anything else (a device, pipe,
// socket or folder) is refused without reading from it or waiting for it, and a longer file
// is refused after reading at most maxBytes + 1 bytes, with tooLargeReason. Answers the reason
// on failure.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                                           const std::string& tooLargeReason);

// Whether both names lead to one file: the same device and inode, so symbolic and hard links
// and bind mounts count. False when either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);
