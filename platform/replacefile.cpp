#include "replacefile.h"

#include "folderof.h"

#include <chrono>
#include <cstdint>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

// A name that no other save picks at the same moment; collisions are retried anyway.
unsigned long long FileReplacement::uniqueNumber()
{
    static unsigned long long counter = 0;
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return (now * 6364136223846793005ULL) ^ (++counter * 1442695040888963407ULL);
}

NativeName FileReplacement::uniqueSuffix()
{
    unsigned long long n = uniqueNumber();
    NativeName s(1, NativeName::value_type('.'));
    for (int i = 0; i < 8; ++i, n /= 36)
        s += NativeName::value_type("0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    return s;
}

FileFault FileReplacement::fail(FileFault fault)
{
    if (!m_failed)
        m_failed = fault;
    cancel();
    return m_failed;
}

FileFault FileReplacement::write(const char* data, std::size_t size)
{
    if (m_failed || !m_open)
        return m_failed ? m_failed : FileFault {FileFault::Io, 0};
    m_buffer.insert(m_buffer.end(), data, data + size);
    // In place every byte waits for commit(): the old bytes are not touched before then.
    if (!m_inPlace && m_buffer.size() >= BufferSize)
        return flush();
    return {};
}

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

FileFault FileReplacement::flush()
{
    if (const int error = writeHandle(m_buffer.data(), m_buffer.size(), -1))
        return fail({FileFault::Io, error});
    m_buffer.clear();
    return {};
}

FileFault FileReplacement::commitInPlace()
{
    int error = writeHandle(m_buffer.data(), m_buffer.size(), 0);
    if (!error)
        error = syncHandle();
    if (!error && m_old.size() > m_buffer.size())
        error = truncateHandle(m_buffer.size());
    if (!error)
        error = syncHandle();
    if (error) {
        restoreInPlace();
        return {FileFault::Io, error};
    }
    closeHandle();
    return {};
}

void FileReplacement::restoreInPlace() noexcept
{
    writeHandle(m_old.data(), m_old.size(), 0);
    truncateHandle(m_old.size());
    syncHandle();
}

void FileReplacement::cancel() noexcept
{
    closeHandle();
    removeTemporary();
    m_temporary.clear();
    m_buffer.clear();
    m_old.clear();
    m_open = false;
    m_inPlace = false;
}

#ifndef _WIN32

namespace {

// Every byte, or the reason why not; a write that makes no progress is a full disk.
int writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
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

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a name leads to through any symbolic links, whether or not it exists; empty for a
// loop of links.
std::string linkTarget(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return path;
        link.resize(static_cast<std::size_t>(n));
        path = link.starts_with('/') ? link : folderOf(path) + '/' + link;
    }
    return {};
}

}  // namespace

FileFault FileReplacement::open(const NativeName& target)
{
    cancel();
    m_failed = {};
    // A link stays a link: the file it leads to is replaced, beside itself.
    m_target = linkTarget(target);
    if (m_target.empty()) {
        m_target = target;
        return fail({FileFault::Access, ELOOP});
    }
    struct stat st
    {
    };
    if (::stat(folderOf(m_target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail({FileFault::FolderMissing, ENOENT});
    m_existed = ::stat(m_target.c_str(), &st) == 0;
    if (m_existed) {
        if (!S_ISREG(st.st_mode))
            return fail({FileFault::NotAFile, EISDIR});
        // The write bits are the owner's word, also to root, who could write the file anyway.
        if ((st.st_mode & 0222) == 0)
            return fail({FileFault::ReadOnly, EACCES});
        if (::access(m_target.c_str(), W_OK) != 0)
            return fail({FileFault::ReadOnly, errno});
        m_mode = st.st_mode & 07777;
        m_owner = st.st_uid;
        m_group = st.st_gid;
        // A new file in its place would part it from its other names.
        if (st.st_nlink > 1)
            return openInPlace();
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }

    const FileFault made = createTemporary();
    if (!made)
        return {};
    if (!m_existed || (made.code != EACCES && made.code != EPERM))
        return fail(made);

    // The folder refuses new files but the file itself may be written: rewrite it in place.
    return openInPlace();
}

FileFault FileReplacement::openInPlace()
{
    m_fd = ::open(m_target.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return fail({FileFault::Access, errno});
    m_inPlace = true;
    m_open = true;
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        return fail({FileFault::Io, errno});
    if (static_cast<unsigned long long>(st.st_size) > InPlaceLimit)
        return fail({FileFault::TooLarge, EFBIG});
    m_old.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < m_old.size()) {
        const ssize_t n
            = ::pread(m_fd, m_old.data() + got, m_old.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail({FileFault::Io, n < 0 ? errno : EIO});
        got += static_cast<std::size_t>(n);
    }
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
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0)
        return {FileFault::Access, errno};
    if (const int error = syncFile(m_fd))
        return {FileFault::Io, error};
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return {FileFault::Io, errno};
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return {FileFault::Access, errno};
    m_temporary.clear();
    syncFolder(folderOf(m_target));
    return {};
}

int FileReplacement::writeHandle(const char* data, std::size_t size, long long offset)
{
    return writeAll(m_fd, data, size, offset < 0 ? off_t {-1} : static_cast<off_t>(offset));
}

int FileReplacement::syncHandle() { return syncFile(m_fd); }

int FileReplacement::truncateHandle(std::size_t size)
{
    return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

void FileReplacement::closeHandle() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FileReplacement::removeTemporary() noexcept
{
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

#endif

}  // namespace rt
