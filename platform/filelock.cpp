#include "filelock.h"

#ifdef _WIN32
#include "longpath.h"
#include "winapi.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

#ifndef _WIN32

FileLock::Result FileLock::tryLock(const NativeName& path, Mode mode)
{
    unlock();
    // A few rounds in case the file is replaced between the open and the lock.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return errno == ENOENT ? Result::Missing : Result::Failed;
        int locked;
        do
            locked = ::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return Result::Busy;
        }
        // Without locks on this file system there is nothing to wait for.
        struct stat held
        {
        }, now {};
        if (locked != 0
            || (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0
                && held.st_dev == now.st_dev && held.st_ino == now.st_ino)) {
            m_fd = fd;
            return Result::Locked;
        }
        ::close(fd);  // locked a file that another save has just replaced
    }
    return Result::Busy;
}

void FileLock::unlock() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing drops the lock
    m_fd = -1;
}

#else  // _WIN32

namespace {

bool sameFile(HANDLE held, const std::wstring& path)
{
    HANDLE now
        = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (now == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a {}, b {};
    const bool same = GetFileInformationByHandle(held, &a) && GetFileInformationByHandle(now, &b)
        && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(now);
    return same;
}

}  // namespace

FileLock::Result FileLock::tryLock(const NativeName& given, Mode mode)
{
    unlock();
    const std::wstring path = systemPath(given);
    for (int round = 0; round < 8; ++round) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::Missing
                                                                                  : Result::Failed;
        }
        // Windows locks are mandatory: one byte far past any data, so reads and writes of the
        // file itself are never refused.
        OVERLAPPED at {};
        at.Offset = 0;
        at.OffsetHigh = 0x7FFFFFFF;
        const DWORD flags
            = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        if (!LockFileEx(h, flags, 0, 1, 0, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
                CloseHandle(h);
                return Result::Busy;
            }
            m_handle = h;  // no locks on this file system: nothing to wait for
            return Result::Locked;
        }
        if (sameFile(h, path)) {
            m_handle = h;
            return Result::Locked;
        }
        CloseHandle(h);
    }
    return Result::Busy;
}

void FileLock::unlock() noexcept
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));  // closing drops the lock
    m_handle = nullptr;
}

#endif

}  // namespace rt
