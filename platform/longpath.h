#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Windows paths this long take the extended-length form: below MAX_PATH (260) by the room that
// the names made beside a file take (a temporary adds 13 characters), and below the 248 that
// CreateDirectoryW allows.
inline constexpr std::size_t ExtendedLengthFrom = 240;

// An absolute Windows path of at least `from` characters in the extended-length form that the
// file functions take beyond MAX_PATH: "C:\x" as "\\?\C:\x", "\\server\share\x" as
// "\\?\UNC\server\share\x". That form skips the system's own clean-up, so this does it: "/" as
// "\", repeated separators, "." and ".." (never above the drive or the share), and the dots and
// spaces that end the path. Shorter, relative, rooted ("\x", "C:x"), device ("\\.\") and already
// extended paths come back unchanged but for "/" as "\". Pure string logic on every platform.
std::wstring extendedLengthPath(std::wstring_view path, std::size_t from = ExtendedLengthFrom);

#ifdef _WIN32
// The name the file functions are handed for path: made absolute against the current folder
// when it is relative, then extendedLengthPath().
std::wstring systemPath(const std::wstring& path);
#endif

}  // namespace rt
