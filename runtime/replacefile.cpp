/*
 * Saves a file so that its old content stays until the new content is complete. open() checks the
 * target and creates a temporary file beside it, write() gathers bytes in a buffer that flush()
 * empties into that file, and commit() syncs it and moves it over the target. Where the folder
 * refuses new files, an existing target is rewritten in place instead, with its old bytes held in
 * memory to be put back on failure. Every fault ends in fail(), which cancels the save, and the
 * object then needs a new open().
 */
#include "replacefile.h"

#include <chrono>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

// A name that no other save picks at the same moment; collisions are retried anyway.
unsigned long long uniqueNumber()
{
    // The counter keeps two calls apart that fall in the same clock tick; the products wrap
    // around, which is well defined for unsigned numbers.
    static unsigned long long counter = 0;
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return (now * 6364136223846793005ULL) ^ (++counter * 1442695040888963407ULL);
}

// A dot and eight base-36 digits, the lowest first and padded with zeros: 37 gives ".11000000".
// Higher digits of n are dropped.
template <typename Char>
std::basic_string<Char> suffix(unsigned long long n)
{
    std::basic_string<Char> s(1, Char('.'));
    for (int i = 0; i < 8; ++i, n /= 36)
        s += static_cast<Char>("0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    return s;
}

}  // namespace

// Keeps the first fault: a later one, such as commit() passing on what flush() already reported,
// does not replace it. The caller's error code is read before cancel() runs, whose own system
// calls could change it.
FileFault FileReplacement::fail(FileFault fault)
{
    if (!m_failed)
        m_failed = fault;
    cancel();
    return m_failed;
}

FileFault FileReplacement::write(const char* data, std::size_t size)
{
    // After a failure each further call repeats the first fault; without an open file, so also
    // after a finished commit(), it is Io with system error 0.
    if (m_failed || !m_open)
        return m_failed ? m_failed : FileFault {FileFault::Io, 0};
    m_buffer.insert(m_buffer.end(), data, data + size);
    // In place every byte waits for commit(): the old bytes are not touched before then.
    if (!m_inPlace && m_buffer.size() >= BufferSize)
        return flush();
    return {};
}

// On success the new content is under the target's name and the object is closed. On failure
// fail() removes a temporary file that is still there.
FileFault FileReplacement::commit()
{
    if (m_failed || !m_open)
        return m_failed ? m_failed : FileFault {FileFault::Io, 0};
    const FileFault fault = m_inPlace ? commitInPlace() : commitReplacement();
    if (fault)
        return fail(fault);
    m_open = false;
    m_buffer.clear();
    m_old.clear();
    return {};
}

#ifndef _WIN32

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Every byte, or the reason why not; a write that makes no progress is a full disk.
int writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        // A negative offset appends at the descriptor's own position; otherwise pwrite() writes at
        // offset, which moves on with each partial write.
        const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// A file system that cannot sync says so with EINVAL; it offers no sync to fail.
int syncFile(int fd)
{
    if (::fsync(fd) == 0 || errno == EINVAL)
        return 0;
    return errno;
}

// Makes a rename in the folder durable. Failure is ignored, since by then the new file is already
// in place.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FileFault FileReplacement::open(const NativeName& target)
{
    // Drops whatever an earlier, uncommitted save left behind, so one object can serve several
    // saves.
    cancel();
    m_failed = {};
    m_target = target;
    struct stat st
    {
    };
    if (::stat(folderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail({FileFault::FolderMissing, ENOENT});
    // Decides later steps too: only an existing file has an owner and group to carry over, and
    // only it can be rewritten in place.
    m_existed = ::stat(target.c_str(), &st) == 0;
    if (m_existed) {
        if (!S_ISREG(st.st_mode))
            return fail({FileFault::NotAFile, EISDIR});
        // The write bits are the owner's word, also to root, who could write the file anyway.
        if ((st.st_mode & 0222) == 0)
            return fail({FileFault::ReadOnly, EACCES});
        if (::access(target.c_str(), W_OK) != 0)
            return fail({FileFault::ReadOnly, errno});
        // Permission bits with set-user-ID, set-group-ID and sticky; the new file gets them in
        // commitReplacement().
        m_mode = st.st_mode & 07777;
        m_owner = st.st_uid;
        m_group = st.st_gid;
    } else {
        // umask() can only be read by setting it, so it is put back at once. A mask of 022 makes a
        // new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + suffix<char>(uniqueNumber());
        // O_EXCL refuses a name that exists, so no other file is overwritten. Mode 0600 keeps the
        // unfinished content private until commit sets the final mode. The name lies in the
        // target's folder because rename() cannot cross file systems.
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporary = std::move(name);
            m_open = true;
            return {};
        }
        // Only a name collision is worth another try; other errors would meet the next name as
        // well.
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    // Only a refused permission on an existing file leads on to the in-place way; a full disk, for
    // example, ends here.
    if (!m_existed || (error != EACCES && error != EPERM))
        return fail({FileFault::Access, error});

    // The folder refuses new files but the file itself may be written: rewrite it in place.
    m_fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return fail({FileFault::Access, errno});
    m_inPlace = true;
    m_open = true;
    if (::fstat(m_fd, &st) != 0)
        return fail({FileFault::Io, errno});
    // The old content is held in memory for restoreInPlace(), so its size must be bounded.
    if (static_cast<unsigned long long>(st.st_size) > InPlaceLimit)
        return fail({FileFault::TooLarge, EFBIG});
    m_old.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < m_old.size()) {
        const ssize_t n
            = ::pread(m_fd, m_old.data() + got, m_old.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes before the expected size means the file shrank meanwhile; a partial copy
        // could not restore it, so that is an error too.
        if (n <= 0)
            return fail({FileFault::Io, n < 0 ? errno : EIO});
        got += static_cast<std::size_t>(n);
    }
    return {};
}

// Writes at the descriptor's position, so successive buffers follow one another. Used for the
// temporary file only; in place, commitInPlace() writes the buffer itself.
FileFault FileReplacement::flush()
{
    if (const int error = writeAll(m_fd, m_buffer.data(), m_buffer.size(), -1))
        return fail({FileFault::Io, error});
    m_buffer.clear();
    return {};
}

FileFault FileReplacement::commitReplacement()
{
    if (FileFault fault = flush())
        return fault;
    if (m_existed) {
        // Root must not take the file from its owner; others keep at least the group if they may.
        if (::geteuid() == 0)
            (void)!::fchown(m_fd, static_cast<uid_t>(m_owner), static_cast<gid_t>(m_group));
        else
            (void)!::fchown(m_fd, static_cast<uid_t>(-1), static_cast<gid_t>(m_group));
    }
    // Comes after fchown(), which may clear the set-user-ID and set-group-ID bits.
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0)
        return {FileFault::Access, errno};
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file without its content.
    if (const int error = syncFile(m_fd))
        return {FileFault::Io, error};
    // Forgotten before close(), so that cancel() cannot close the same number again, even when
    // close() reports an error.
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a failed write only at close, while the target is still untouched.
    if (::close(fd) != 0)
        return {FileFault::Io, errno};
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return {FileFault::Access, errno};
    // The temporary name is gone now; clearing it keeps cancel() from unlinking it.
    m_temporary.clear();
    syncFolder(folderOf(m_target));
    return {};
}

// Writes over the old bytes from offset 0 and cuts the rest only once the new bytes are synced.
// With 100 old and 60 new bytes, bytes 0 to 59 are replaced first, then the file is cut to 60. A
// longer file needs no cut.
FileFault FileReplacement::commitInPlace()
{
    int error = writeAll(m_fd, m_buffer.data(), m_buffer.size(), 0);
    if (!error)
        error = syncFile(m_fd);
    if (!error && m_old.size() > m_buffer.size()
        && ::ftruncate(m_fd, static_cast<off_t>(m_buffer.size())) != 0)
        error = errno;
    if (!error)
        error = syncFile(m_fd);
    if (error) {
        // Needs m_old and the open descriptor, so it must run before commit() calls fail(), which
        // drops both.
        restoreInPlace();
        return {FileFault::Io, error};
    }
    closeHandle();
    return {};
}

// Puts the old bytes back and cuts off what the new content added beyond them. Its own errors are
// not reported; the caller returns the error that led here.
void FileReplacement::restoreInPlace() noexcept
{
    writeAll(m_fd, m_old.data(), m_old.size(), 0);
    (void)!::ftruncate(m_fd, static_cast<off_t>(m_old.size()));
    syncFile(m_fd);
}

void FileReplacement::closeHandle() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Leaves the target alone: before commit, the new bytes are only in the temporary file or in the
// buffer. m_failed stays, so that later calls can still report it.
void FileReplacement::cancel() noexcept
{
    closeHandle();
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_buffer.clear();
    m_old.clear();
    m_open = false;
    m_inPlace = false;
}

#else  // _WIN32

namespace {

// Keeps the separator of a root: "C:\a.txt" gives "C:\", as "C:" alone would mean the current
// folder of that drive. "C:\x\a.txt" gives "C:\x".
std::wstring folderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    return slash == 0 || (slash == 2 && path[1] == L':') ? path.substr(0, slash + 1)
                                                         : path.substr(0, slash);
}

int writeAll(HANDLE h, const char* data, std::size_t size, long long offset)
{
    // A negative offset writes on from the file pointer's present place, as flush() needs.
    if (offset >= 0) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
            return static_cast<int>(GetLastError());
    }
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(h, data, chunk, &done, nullptr))
            return static_cast<int>(GetLastError());
        if (done == 0)
            return ERROR_DISK_FULL;
        data += done;
        size -= done;
    }
    return 0;
}

int syncFile(HANDLE h) { return FlushFileBuffers(h) ? 0 : static_cast<int>(GetLastError()); }

// SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first.
int truncateAt(HANDLE h, long long size)
{
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return static_cast<int>(GetLastError());
    return 0;
}

}  // namespace

FileFault FileReplacement::open(const NativeName& target)
{
    cancel();
    m_failed = {};
    m_target = target;
    const DWORD folder = GetFileAttributesW(folderOf(target).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        return fail({FileFault::FolderMissing, ERROR_PATH_NOT_FOUND});
    const DWORD attributes = GetFileAttributesW(target.c_str());
    m_existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (m_existed) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return fail({FileFault::NotAFile, ERROR_ACCESS_DENIED});
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return fail({FileFault::ReadOnly, ERROR_ACCESS_DENIED});
        // Opens for writing without changing anything, to learn now whether it is allowed. Full
        // sharing lets the probe coexist with programs that have the file open, if they share it
        // too.
        HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return fail({FileFault::ReadOnly, static_cast<int>(GetLastError())});
        // A name can also open a device or a pipe, which cannot be replaced by a file.
        const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
        CloseHandle(probe);
        if (!disk)
            return fail({FileFault::NotAFile, ERROR_ACCESS_DENIED});
    }

    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = target + suffix<wchar_t>(uniqueNumber()) + L".tmp";
        // CREATE_NEW fails on an existing name. Share mode 0 keeps other programs from opening the
        // unfinished file.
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
    // Another error than a refused access, or a target that does not exist yet, leaves nothing to
    // rewrite in place.
    if (!m_existed || error != ERROR_ACCESS_DENIED)
        return fail({FileFault::Access, static_cast<int>(error)});

    // The folder refuses new files but the file itself may be written: rewrite it in place.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail({FileFault::Access, static_cast<int>(GetLastError())});
    m_handle = h;
    m_inPlace = true;
    m_open = true;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size))
        return fail({FileFault::Io, static_cast<int>(GetLastError())});
    if (static_cast<unsigned long long>(size.QuadPart) > InPlaceLimit)
        return fail({FileFault::TooLarge, ERROR_FILE_TOO_LARGE});
    // Copied whole before any write, as the only source for restoreInPlace().
    m_old.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    while (got < m_old.size()) {
        DWORD n = 0;
        if (!ReadFile(h, m_old.data() + got, static_cast<DWORD>(m_old.size() - got), &n, nullptr)
            || n == 0)
            return fail({FileFault::Io, static_cast<int>(GetLastError())});
        got += n;
    }
    return {};
}

FileFault FileReplacement::flush()
{
    if (const int error = writeAll(m_handle, m_buffer.data(), m_buffer.size(), -1))
        return fail({FileFault::Io, error});
    m_buffer.clear();
    return {};
}

FileFault FileReplacement::commitReplacement()
{
    if (FileFault fault = flush())
        return fault;
    if (const int error = syncFile(m_handle))
        return {FileFault::Io, error};
    // The file was opened without sharing, so it must be closed before it can be moved. The member
    // is cleared first, so cancel() does not close the handle twice.
    HANDLE h = m_handle;
    m_handle = nullptr;
    if (!CloseHandle(h))
        return {FileFault::Io, static_cast<int>(GetLastError())};
    // ReplaceFileW keeps the old file's attributes, owner and access rights.
    const bool replaced = m_existed
        ? ReplaceFileW(m_target.c_str(), m_temporary.c_str(), nullptr,
              REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
            || MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        : MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH);
    // m_temporary is still set here, so the cancel() inside fail() deletes the leftover file.
    if (!replaced)
        return {FileFault::Access, static_cast<int>(GetLastError())};
    m_temporary.clear();
    return {};
}

FileFault FileReplacement::commitInPlace()
{
    int error = writeAll(m_handle, m_buffer.data(), m_buffer.size(), 0);
    if (!error)
        error = syncFile(m_handle);
    // The old tail is cut only after the new bytes are synced; a file that grew or kept its size
    // needs no cut.
    if (!error && m_old.size() > m_buffer.size())
        error = truncateAt(m_handle, static_cast<long long>(m_buffer.size()));
    if (!error)
        error = syncFile(m_handle);
    if (error) {
        restoreInPlace();
        return {FileFault::Io, error};
    }
    closeHandle();
    return {};
}

// Also shortens a file that the failed write had made longer. Errors are ignored, and
// commitInPlace() returns the original one.
void FileReplacement::restoreInPlace() noexcept
{
    writeAll(m_handle, m_old.data(), m_old.size(), 0);
    truncateAt(m_handle, static_cast<long long>(m_old.size()));
    syncFile(m_handle);
}

void FileReplacement::closeHandle() noexcept
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

// The handle is closed before the delete, which would fail while the unshared temporary file is
// open.
void FileReplacement::cancel() noexcept
{
    closeHandle();
    if (!m_temporary.empty())
        DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
    m_buffer.clear();
    m_old.clear();
    m_open = false;
    m_inPlace = false;
}

#endif

}  // namespace rt
