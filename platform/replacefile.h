#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// A file name as the operating system takes it.
#ifdef _WIN32
using NativeName = std::wstring;
#else
using NativeName = std::string;
#endif

// What a name holds that openOwn() leaves alone.
enum class ForeignFile { None, Link, Folder, Special, OtherContent, OtherOwner };

// Why a step of a replacement failed, with the system's code (errno or GetLastError()).
struct FileFault
{
    enum Kind { None, FolderMissing, NotAFile, ReadOnly, Access, Io, TooLarge, Foreign };
    Kind kind = None;
    int code = 0;
    ForeignFile foreign = ForeignFile::None;  // for Foreign: what the name holds
    explicit operator bool() const { return kind != None; }
};

// Writes a file anew so that no failure leaves it shorter or mixed. The new bytes go to a
// temporary file beside it, which is synced, given the old file's owner, group and mode where
// the process may (the mode always), and renamed over it. A name that is a symbolic link stays
// one: the file it leads to is replaced, its temporary file beside it. When the folder may not
// be written but the file may, or the file has other hard links, which a new file would part
// it from, the file is rewritten in place instead: the new bytes over the old, cut to length
// and synced; on any failure the old bytes are written back. Nothing but bytes: no encoding,
// no line ends. Qt-free, so that it builds alone for every platform.
class FileReplacement
{
public:
    // Bytes collected before each write to the temporary file.
    static constexpr std::size_t BufferSize = std::size_t {16} << 10;
    // An old file larger than this is not rewritten in place: its bytes are kept in memory.
    static constexpr std::size_t InPlaceLimit = std::size_t {16} << 20;

    FileReplacement() = default;
    ~FileReplacement() { cancel(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The folder must exist; an existing file must be a plain file with a write bit set that
    // the process may write. Nothing visible changes until commit().
    FileFault open(const NativeName& target);
    // Opens a file that is the program's own (a state it keeps between runs) to be replaced.
    // The name must be missing, or a plain file, not a link, whose first bytes are signature;
    // in a folder with the sticky bit, one that the process's user owns. Anything else stays
    // untouched and is refused as Foreign. No link is followed: the temporary file goes beside
    // the name and is renamed over the name itself. The new file is for the user alone
    // (mode 0600) and replaces the old one whole, never in place.
    FileFault openOwn(const NativeName& target, std::string_view signature);
    // After a failure every later step fails with it.
    FileFault write(const char* data, std::size_t size);
    // Puts the new bytes in place; on failure the old file is as it was.
    FileFault commit();
    // Drops what was written; the old file stays as it was. Never fails.
    void cancel() noexcept;

    bool inPlace() const { return m_inPlace; }

private:
    static unsigned long long uniqueNumber();
    // "." and eight letters or digits from uniqueNumber(), for a name beside the target.
    static NativeName uniqueSuffix();
    FileFault fail(FileFault fault);
    // openOwn()'s look at what the name holds now, before anything is written.
    FileFault inspectOwn(std::string_view signature);
    // A new file beside the target, opened for writing; never through a link.
    FileFault createTemporary();
    // Opens the existing target to be rewritten in place and keeps its old bytes.
    FileFault openInPlace();
    FileFault flush();
    FileFault commitReplacement();
    FileFault commitInPlace();
    void restoreInPlace() noexcept;
    void closeHandle() noexcept;
    // The platform's steps on the open handle; each returns 0 or the system's code. A negative
    // offset writes at the handle's position.
    int writeHandle(const char* data, std::size_t size, long long offset);
    int syncHandle();
    int truncateHandle(std::size_t size);
    void removeTemporary() noexcept;

    NativeName m_target;
    NativeName m_temporary;  // empty in place
    std::vector<char> m_buffer;
    std::vector<char> m_old;  // in place: the old file's bytes
    FileFault m_failed;
    bool m_open = false;
    bool m_inPlace = false;
    bool m_existed = false;
    unsigned m_mode = 0;  // the old file's mode (POSIX) or attributes (Windows)
    long long m_owner = -1;
    long long m_group = -1;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

}  // namespace rt
