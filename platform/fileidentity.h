#pragma once

// Which file a path names now, told apart from a file put in its place: the device and inode,
// on Windows the volume serial number and the file index. Qt-free.

#include <cstdint>
#include <filesystem>
#include <optional>

struct FileIdentity
{
    std::uint64_t device = 0;  // device number; volume serial number on Windows
    std::uint64_t index = 0;   // inode number; file index on Windows

    bool operator==(const FileIdentity&) const = default;
};

// What a rescan needs to know of a file before it reads any of it.
struct FileFacts
{
    FileIdentity identity;
    std::uint64_t size = 0;
    // When the file was last written, in the system's own units (nanoseconds since 1970, on
    // Windows 100 ns since 1601); only ever compared for equality.
    std::int64_t modified = 0;
    // When the file's inode last changed (its ctime; on Windows its change time), in the same
    // units: a write moves it on, and setting the time of writing back (touch -d) cannot put it
    // back. 0 where the system cannot tell.
    std::int64_t changed = 0;
};

// The facts of the file a path names; none when it cannot be looked at or is not a plain file.
std::optional<FileFacts> fileFacts(const std::filesystem::path& path);

// The facts of an open file, by the system's own handle of it (rt::InputFile::nativeHandle():
// a descriptor, or a HANDLE on Windows), so that they describe the file that is read.
std::optional<FileFacts> fileFactsOfOpen(std::intptr_t nativeHandle);

#ifndef _WIN32
// The facts of an open file descriptor.
std::optional<FileFacts> fileFactsOfFd(int fd);
#endif
