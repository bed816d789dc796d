#pragma once

#include "replacefile.h"

namespace rt {

// An advisory lock on a file that every copy of the program takes around reading (shared) and
// around reading, changing and writing (exclusive) the same file, also across machines where
// the file system passes locks on. It locks the file itself, so it needs no write access to
// the folder; a file replaced while waiting is locked anew. Qt-free.
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Result {
        Locked,   // held until unlock(); also when the file system has no locks to take
        Busy,     // another holds it: try again later
        Missing,  // no such file
        Failed,   // the file cannot be opened to be locked
    };

    FileLock() = default;
    ~FileLock() { unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries once, without waiting.
    Result tryLock(const NativeName& path, Mode mode);
    void unlock() noexcept;

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

}  // namespace rt
