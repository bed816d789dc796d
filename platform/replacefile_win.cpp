// The Windows side of FileReplacement (replacefile.cpp holds the rest).
#include "folderof.h"
#include "replacefile.h"

#ifdef _WIN32

#include "winapi.h"

namespace rt {

namespace {

// What a replacement takes over from the file it replaces; read-only files are refused anyway.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int writeAll(HANDLE h, const char* data, std::size_t size, long long offset)
{
    if (offset >= 0) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
            return static_cast<int>(GetLastError());
    }
    while (size > 0) {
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

int truncateAt(HANDLE h, long long size)
{
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return static_cast<int>(GetLastError());
    return 0;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Puts replacement in target's place in one step, the old file passing through aside; 0 or
// the reason. On failure target holds the old bytes again (unless even putting them back
// failed: then aside holds them).
DWORD replaceKeepingOld(
    const std::wstring& target, const std::wstring& replacement, const std::wstring& aside)
{
    // ReplaceFileW keeps the old file's attributes, owner and access rights.
    if (ReplaceFileW(target.c_str(), replacement.c_str(), aside.c_str(),
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
        return 0;
    DWORD error = GetLastError();
    // The old file went aside but the new one did not take its place: put the old one back.
    if (!exists(target) && exists(aside) && !MoveFileExW(aside.c_str(), target.c_str(), 0))
        return error;
    // Where the file system offers no ReplaceFileW, a rename over the old file is as atomic; a
    // file that another program holds open without delete sharing refuses both.
    if (exists(target) && !exists(aside)
        && MoveFileExW(replacement.c_str(), target.c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    if (error == 0)
        error = ERROR_ACCESS_DENIED;
    return error;
}

// The file that a symbolic link leads to, or 0 and the name itself when it is none; the
// reason when the link leads nowhere.
DWORD linkTarget(const std::wstring& name, std::wstring& target)
{
    target = name;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return 0;
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
    if (n >= path.size()) {
        path.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    const bool found = n > 0 && n < path.size();
    const DWORD error = found ? 0 : GetLastError();
    CloseHandle(h);
    if (!found)
        return error != 0 ? error : ERROR_PATH_NOT_FOUND;
    path.resize(n);
    target = path;
    return 0;
}

}  // namespace

FileFault FileReplacement::open(const NativeName& target)
{
    cancel();
    m_failed = {};
    // A link stays a link: the file it leads to is replaced, beside itself.
    if (const DWORD error = linkTarget(target, m_target))
        return fail({FileFault::Access, static_cast<int>(error)});
    const DWORD folder = GetFileAttributesW(folderOf(m_target).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        return fail({FileFault::FolderMissing, ERROR_PATH_NOT_FOUND});
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    m_existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (m_existed) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return fail({FileFault::NotAFile, ERROR_ACCESS_DENIED});
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return fail({FileFault::ReadOnly, ERROR_ACCESS_DENIED});
        HANDLE probe = CreateFileW(m_target.c_str(), GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return fail({FileFault::ReadOnly, static_cast<int>(GetLastError())});
        const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
        BY_HANDLE_FILE_INFORMATION info {};
        const bool linked = GetFileInformationByHandle(probe, &info) && info.nNumberOfLinks > 1;
        CloseHandle(probe);
        if (!disk)
            return fail({FileFault::NotAFile, ERROR_ACCESS_DENIED});
        m_mode = attributes & KeptAttributes;
        // A new file in its place would part it from its other names.
        if (linked)
            return openInPlace();
    }

    const FileFault made = createTemporary();
    if (!made)
        return {};
    if (!m_existed || static_cast<DWORD>(made.code) != ERROR_ACCESS_DENIED)
        return fail(made);

    // The folder refuses new files but the file itself may be written: rewrite it in place.
    return openInPlace();
}

FileFault FileReplacement::openInPlace()
{
    HANDLE h = CreateFileW(m_target.c_str(), GENERIC_READ | GENERIC_WRITE,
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

FileFault FileReplacement::commitReplacement()
{
    if (FileFault fault = flush())
        return fault;
    if (const int error = syncFile(m_handle))
        return {FileFault::Io, error};
    HANDLE h = m_handle;
    m_handle = nullptr;
    if (!CloseHandle(h))
        return {FileFault::Io, static_cast<int>(GetLastError())};
    if (!m_existed) {
        if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH))
            return {FileFault::Access, static_cast<int>(GetLastError())};
        m_temporary.clear();
        return {};
    }
    // The old file's attributes go with the new bytes whichever way they take its place.
    if (m_mode != 0 && !SetFileAttributesW(m_temporary.c_str(), m_mode))
        return {FileFault::Access, static_cast<int>(GetLastError())};
    // The old file goes aside under a name of ours, never one the system picks, so that a
    // replace that fails half-way can be undone and leaves nothing beside the table.
    const std::wstring aside = m_target + uniqueSuffix() + L".old";
    const DWORD error = replaceKeepingOld(m_target, m_temporary, aside);
    if (error != 0)
        return {FileFault::Access, static_cast<int>(error)};
    m_temporary.clear();
    // Another program that reads the old file with delete sharing keeps it until it closes it.
    DeleteFileW(aside.c_str());
    return {};
}

int FileReplacement::writeHandle(const char* data, std::size_t size, long long offset)
{
    return writeAll(m_handle, data, size, offset);
}

int FileReplacement::syncHandle() { return syncFile(m_handle); }

int FileReplacement::truncateHandle(std::size_t size)
{
    return truncateAt(m_handle, static_cast<long long>(size));
}

void FileReplacement::closeHandle() noexcept
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

void FileReplacement::removeTemporary() noexcept
{
    if (!m_temporary.empty())
        DeleteFileW(m_temporary.c_str());
}

}  // namespace rt

#endif
