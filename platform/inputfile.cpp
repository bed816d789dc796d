#include "inputfile.h"

#include "bytetext.h"
#include "filehooks.h"
#include "platform.h"
#include "runtime/error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifdef _WIN32
#include "winapi.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

// Runs before every read: a failure or a hold that the hooks ask for.
void beforeRead(const QString& path) { fileHooks().beforeRead(path); }

void beforeOpen(const QString& path) { fileHooks().beforeOpen(path); }

#ifndef _WIN32
// A read that the hooks mean to fail or hold is one that may wait: readReady() leaves it to
// read(), which asks them.
bool readPicked() { return fileHooks().readSteered(); }
#endif

std::size_t counted(std::size_t got)
{
    fileHooks().bytesRead(got);
    return got;
}

void checkName(const QString& path)
{
    // A NUL would cut the name short and open some other file.
    if (path.isEmpty() || path.contains(QChar(0)))
        raise(BadFileNameOrNumber, path);
}

}  // namespace

#ifdef _WIN32

InputFile::InputFile(const QString& path)
    : m_path(path)
{
    beforeOpen(path);
    checkName(path);
    const NativeName native = systemName(path);
    // Share everything: the server keeps writing, rotating or deleting its log meanwhile.
    HANDLE h = CreateFileW(native.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
            raise(FileNotFound, path);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            raise(PathNotFound, path);
        case ERROR_INVALID_NAME:
            raise(BadFileNameOrNumber, path);
        case ERROR_TOO_MANY_OPEN_FILES:
            raise(TooManyFiles, path);
        default:
            raise(PathFileAccessError, path);  // denied, shared away, a folder
        }
    }
    // A pipe or a device could wait for ever or never end a line: only disk files are logs.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        raise(PathFileAccessError, path);
    }
    m_handle = h;
    fileHooks().inputOpened();
}

InputFile::~InputFile()
{
    if (m_handle) {
        CloseHandle(static_cast<HANDLE>(m_handle));
        fileHooks().inputClosed();
    }
}

std::size_t InputFile::read(char* buffer, std::size_t max)
{
    const DWORD chunk = static_cast<DWORD>(
        max < std::numeric_limits<DWORD>::max() ? max : std::numeric_limits<DWORD>::max());
    beforeRead(m_path);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(m_handle), buffer, chunk, &got, nullptr)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        raise(DeviceIoError, m_path);
    }
    return counted(got);
}

// Windows has no read that declines to wait for the device.
std::size_t InputFile::readReady(char*, std::size_t) { return NeverReady; }

std::size_t InputFile::readyAt(std::uint64_t, char*, std::size_t) { return NeverReady; }

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t max)
{
    beforeRead(m_path);
    const DWORD chunk = static_cast<DWORD>(
        max < std::numeric_limits<DWORD>::max() ? max : std::numeric_limits<DWORD>::max());
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // Reading at an offset moves the handle's position too: put it back for read().
    LARGE_INTEGER here {};
    LARGE_INTEGER zero {};
    const bool kept = SetFilePointerEx(static_cast<HANDLE>(m_handle), zero, &here, FILE_CURRENT);
    const bool ok = ReadFile(static_cast<HANDLE>(m_handle), buffer, chunk, &got, &at);
    const DWORD error = ok ? 0 : GetLastError();
    if (kept)
        SetFilePointerEx(static_cast<HANDLE>(m_handle), here, nullptr, FILE_BEGIN);
    if (!ok && error != ERROR_HANDLE_EOF)
        raise(DeviceIoError, m_path);
    return counted(ok ? got : 0);
}

void InputFile::seek(std::uint64_t offset)
{
    LARGE_INTEGER to {};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(static_cast<HANDLE>(m_handle), to, nullptr, FILE_BEGIN))
        raise(DeviceIoError, m_path);
}

void InputFile::readAheadBySystem(bool on) { m_systemReadAhead = on; }

std::intptr_t InputFile::nativeHandle() const { return reinterpret_cast<std::intptr_t>(m_handle); }

std::uint64_t InputFile::size() const
{
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(static_cast<HANDLE>(m_handle), &size) || size.QuadPart < 0)
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

#else

namespace {

// open() says only ENOENT for both a missing file and a missing folder on the way.
[[noreturn]] void raiseMissing(const QString& path)
{
    const QFileInfo info(path);
    if (QFileInfo(info.absolutePath()).isDir())
        raise(FileNotFound, path);
    raise(PathNotFound, path);
}

}  // namespace

InputFile::InputFile(const QString& path)
    : m_path(path)
{
    beforeOpen(path);
    checkName(path);
    // The exact bytes the name was read as, also those no encoding explains.
    const QByteArray name = nativeFileName(path);
    int fd;
    // Without O_NONBLOCK, opening a named pipe waits for a writer and freezes the window.
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            raiseMissing(path);
        case ENOTDIR:
            raise(PathNotFound, path);
        case ENAMETOOLONG:
            raise(BadFileNameOrNumber, path);
        case EMFILE:
        case ENFILE:
            raise(TooManyFiles, path);
        default:
            raise(PathFileAccessError, path);
        }
    }
    struct stat st
    {
    };
    // Only a regular file is a log: a folder cannot be read, a pipe may wait for ever and a
    // device such as /dev/zero never ends a line.
    const int flags = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        raise(PathFileAccessError, path);
    }
    m_fd = fd;
    fileHooks().inputOpened();
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        fileHooks().inputClosed();
    }
}

std::size_t InputFile::read(char* buffer, std::size_t max)
{
    const std::size_t chunk = max < static_cast<std::size_t>(std::numeric_limits<ssize_t>::max())
        ? max
        : static_cast<std::size_t>(std::numeric_limits<ssize_t>::max());
    beforeRead(m_path);
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, chunk);
        if (got >= 0)
            return counted(static_cast<std::size_t>(got));
        if (errno != EINTR)
            raise(DeviceIoError, m_path);
    }
}

namespace {

// What the page cache holds of the bytes at offset (-1: at the position of read(), which it
// moves on), without waiting for the device; neverReady once the file system or the kernel
// cannot promise not to wait.
std::size_t readWithoutWaiting(
    int fd, char* buffer, std::size_t max, off_t offset, bool& neverReady)
{
    if (neverReady)
        return InputFile::NeverReady;
    if (readPicked())
        return InputFile::NotReady;
    iovec piece {
        buffer, std::min(max, static_cast<std::size_t>(std::numeric_limits<ssize_t>::max()))};
    for (;;) {
        const ssize_t got = ::preadv2(fd, &piece, 1, offset, RWF_NOWAIT);
        if (got >= 0)
            return counted(static_cast<std::size_t>(got));
        if (errno == EINTR)
            continue;
        if (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) {
            neverReady = true;
            return InputFile::NeverReady;
        }
        return InputFile::NotReady;
    }
}

}  // namespace

std::size_t InputFile::readReady(char* buffer, std::size_t max)
{
    return readWithoutWaiting(m_fd, buffer, max, -1, m_neverReady);
}

std::size_t InputFile::readyAt(std::uint64_t offset, char* buffer, std::size_t max)
{
    return readWithoutWaiting(m_fd, buffer, max, static_cast<off_t>(offset), m_neverReady);
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t max)
{
    beforeRead(m_path);
    const std::size_t chunk = max < static_cast<std::size_t>(std::numeric_limits<ssize_t>::max())
        ? max
        : static_cast<std::size_t>(std::numeric_limits<ssize_t>::max());
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, chunk, static_cast<off_t>(offset));
        if (got >= 0)
            return counted(static_cast<std::size_t>(got));
        if (errno != EINTR)
            raise(DeviceIoError, m_path);
    }
}

void InputFile::seek(std::uint64_t offset)
{
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        raise(DeviceIoError, m_path);
}

void InputFile::readAheadBySystem(bool on)
{
    if (on == m_systemReadAhead)
        return;
    m_systemReadAhead = on;
#if defined(POSIX_FADV_SEQUENTIAL) && defined(POSIX_FADV_RANDOM)
    ::posix_fadvise(m_fd, 0, 0, on ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
#endif
}

std::intptr_t InputFile::nativeHandle() const { return m_fd; }

std::uint64_t InputFile::size() const
{
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

#endif

}  // namespace rt
