// FileReplacement::openOwn(): the replacement of a file that is the program's own, which never
// writes through a link nor over a file that is not its own.
#include "folderof.h"
#include "replacefile.h"

#ifdef _WIN32
#include "winapi.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

// Opening runs in two steps that share the object's fields: inspectOwn() judges the target without
// changing it, then createTemporary() makes a new file beside it and records its handle and name.
// The order matters, since a rejected target must leave no temporary behind. A missing target
// passes inspection, while an existing one passes only as a regular file that begins with the
// signature. Both steps exist once for POSIX and once for Windows, and an empty FileFault means
// success.
FileFault foreign(ForeignFile what) { return {FileFault::Foreign, 0, what}; }

}  // namespace

FileFault FileReplacement::openOwn(const NativeName& target, std::string_view signature)
{
    cancel();
    // A reused object must not carry the fault or owner of an earlier target. The ids stay -1
    // unless the POSIX inspection accepts an existing file.
    m_failed = {};
    m_target = target;
    m_owner = -1;
    m_group = -1;
    if (const FileFault fault = inspectOwn(signature))
        return fail(fault);
    if (const FileFault fault = createTemporary())
        return fail(fault);
    return {};
}

#ifndef _WIN32

namespace {

// The first size bytes of the open file, or fewer when it is shorter; false on a failed read.
bool readStart(int fd, std::string& bytes, std::size_t size)
{
    // Short reads are continued: for 8 bytes, a first read of 5 is followed by one for 3 at offset
    // 5.
    bytes.assign(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cutting to what was read makes a file shorter than the signature compare unequal instead of
    // matching on padding.
    bytes.resize(got);
    return true;
}

}  // namespace

FileFault FileReplacement::inspectOwn(std::string_view signature)
{
    m_mode = 0600;
    struct stat folder
    {
    };
    // stat() follows links, so the folder itself may be reached through one; only the last part of
    // the path is held to the stricter lstat() below.
    if (::stat(folderOf(m_target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return {FileFault::FolderMissing, ENOENT};
    struct stat st
    {
    };
    m_existed = ::lstat(m_target.c_str(), &st) == 0;
    // errno is still lstat()'s here. Only ENOENT means there is no old file; any other error
    // leaves the target unknown and ends the opening.
    if (!m_existed)
        return errno == ENOENT ? FileFault {} : FileFault {FileFault::Access, errno};
    if (S_ISLNK(st.st_mode))
        return foreign(ForeignFile::Link);
    if (S_ISDIR(st.st_mode))
        return foreign(ForeignFile::Folder);
    if (!S_ISREG(st.st_mode))
        return foreign(ForeignFile::Special);
    // Where anybody may make names, a name of another user's is another user's to fill.
    if ((folder.st_mode & S_ISVTX) && st.st_uid != ::geteuid())
        return foreign(ForeignFile::OtherOwner);

    // No link and no wait for a pipe's writer, should the name have changed since.
    const int fd = ::open(m_target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW, ELOOP tells that the name has become a link since lstat().
    if (fd < 0)
        return errno == ELOOP ? foreign(ForeignFile::Link) : FileFault {FileFault::Access, errno};
    struct stat opened
    {
    };
    std::string start;
    // Device and inode together identify a file, so a different file put under the name between
    // lstat() and open() is refused before its content is read.
    const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    const bool read = same && readStart(fd, start, signature.size());
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!same)
        return foreign(ForeignFile::Special);
    if (!read)
        return {FileFault::Io, error};
    if (start != signature)
        return foreign(ForeignFile::OtherContent);
    // Reached only once every check has passed, so the ids belong to the very file whose signature
    // was read.
    m_owner = st.st_uid;
    m_group = st.st_gid;
    return {};
}

FileFault FileReplacement::createTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = m_target + uniqueSuffix();
        // O_EXCL makes the call fail on a name already taken, even by a dangling link, so the file
        // is always a new one. Only EEXIST is worth another name; other errors would recur.
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporary = std::move(name);
            m_open = true;
            return {};
        }
        if (errno != EEXIST)
            break;
    }
    return {FileFault::Access, errno};
}

#else

FileFault FileReplacement::inspectOwn(std::string_view signature)
{
    // The replacement keeps the old file's attributes itself.
    m_mode = 0;
    const DWORD folder = GetFileAttributesW(folderOf(m_target).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        return {FileFault::FolderMissing, ERROR_PATH_NOT_FOUND};
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    m_existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!m_existed) {
        const DWORD error = GetLastError();
        // The folder was found above, so only this code counts as a target that does not exist
        // yet.
        return error == ERROR_FILE_NOT_FOUND
            ? FileFault {}
            : FileFault {FileFault::Access, static_cast<int>(error)};
    }
    // Tested before the directory bit because a junction carries both and is to be reported as a
    // link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return foreign(ForeignFile::Link);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return foreign(ForeignFile::Folder);
    // The reparse flag opens a link itself rather than what it points to, should the name have
    // become one since the attributes were read.
    HANDLE h = CreateFileW(m_target.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {FileFault::Access, static_cast<int>(GetLastError())};
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    std::string start(signature.size(), '\0');
    DWORD got = 0;
    // The && keeps ReadFile() away from pipes and devices, where it could block.
    const bool read
        = disk && ReadFile(h, start.data(), static_cast<DWORD>(start.size()), &got, nullptr);
    // Taken before CloseHandle(), which may replace the last error.
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (!disk)
        return foreign(ForeignFile::Special);
    if (!read)
        return {FileFault::Io, static_cast<int>(error)};
    // A file shorter than the signature yields fewer bytes and so fails the comparison.
    start.resize(got);
    if (start != signature)
        return foreign(ForeignFile::OtherContent);
    return {};
}

FileFault FileReplacement::createTemporary()
{
    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = m_target + uniqueSuffix() + L".tmp";
        // CREATE_NEW refuses an existing name, and share mode 0 keeps others from opening the file
        // while this handle is open.
        HANDLE h = CreateFileW(
            name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            m_temporary = std::move(name);
            m_open = true;
            return {};
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return {FileFault::Access, static_cast<int>(error)};
}

#endif

}  // namespace rt
