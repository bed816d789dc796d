#include "fileidentity.h"

#ifdef _WIN32
#include "winapi.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

std::optional<FileFacts> fileFactsOfHandle(void* handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE
        || !GetFileInformationByHandle(static_cast<HANDLE>(handle), &info))
        return std::nullopt;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::nullopt;
    FileFacts facts;
    facts.identity.device = info.dwVolumeSerialNumber;
    facts.identity.index
        = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32)
        | info.ftLastWriteTime.dwLowDateTime);
    FILE_BASIC_INFO basic {};
    if (GetFileInformationByHandleEx(
            static_cast<HANDLE>(handle), FileBasicInfo, &basic, sizeof(basic)))
        facts.changed = basic.ChangeTime.QuadPart;
    return facts;
}

}  // namespace

std::optional<FileFacts> fileFactsOfOpen(std::intptr_t nativeHandle)
{
    return fileFactsOfHandle(reinterpret_cast<void*>(nativeHandle));
}

std::optional<FileFacts> fileFacts(const std::filesystem::path& path)
{
    // Attributes only, shared every way, so a server writing, renaming or deleting its log
    // never notices the look.
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileFacts> facts = fileFactsOfHandle(handle);
    CloseHandle(handle);
    return facts;
}

#else

namespace {

std::optional<FileFacts> factsOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    FileFacts facts;
    facts.identity.device = static_cast<std::uint64_t>(st.st_dev);
    facts.identity.index = static_cast<std::uint64_t>(st.st_ino);
    facts.size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
    const struct timespec& written = st.st_mtimespec;
    const struct timespec& changed = st.st_ctimespec;
#else
    const struct timespec& written = st.st_mtim;
    const struct timespec& changed = st.st_ctim;
#endif
    const auto nanoseconds = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    facts.modified = nanoseconds(written);
    facts.changed = nanoseconds(changed);
    return facts;
}

}  // namespace

std::optional<FileFacts> fileFactsOfFd(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return factsOf(st);
}

std::optional<FileFacts> fileFactsOfOpen(std::intptr_t nativeHandle)
{
    return fileFactsOfFd(static_cast<int>(nativeHandle));
}

std::optional<FileFacts> fileFacts(const std::filesystem::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return factsOf(st);
}

#endif
