/*
 * Turns long absolute Windows paths into the extended-length form by text work alone. A path first
 * passes the checks that return it early; then its drive or share root is split off, and the rest
 * is cleaned and joined again behind the new prefix. On Windows a wrapper has the system make a
 * relative path absolute before it goes the same way.
 */
#include "longpath.h"

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include "winapi.h"
#endif

namespace rt {

namespace {

bool startsWith(std::wstring_view s, std::wstring_view head)
{
    return s.substr(0, head.size()) == head;
}

bool isDriveAbsolute(std::wstring_view s)
{
    return s.size() >= 3 && ((s[0] >= L'A' && s[0] <= L'Z') || (s[0] >= L'a' && s[0] <= L'z'))
        && s[1] == L':' && s[2] == L'\\';
}

// The parts below the root, cleaned up as Win32 does before it hands a path to the system.
std::wstring cleaned(std::wstring_view rest)
{
    std::vector<std::wstring_view> parts;
    std::size_t at = 0;
    // The bound includes the size itself, so an empty rest still makes one pass; after the last
    // part, at becomes size + 1 and ends the loop.
    while (at <= rest.size()) {
        const std::size_t end = std::min(rest.find(L'\\', at), rest.size());
        const std::wstring_view part = rest.substr(at, end - at);
        if (part == L"..") {
            // With nothing left to drop, ".." is ignored: "a\..\..\b" gives "b".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    const bool folder = !rest.empty() && rest.back() == L'\\';
    if (!folder && !parts.empty()) {
        // A last name made only of dots and spaces vanishes: "a\..." gives "a".
        std::wstring_view& last = parts.back();
        while (!last.empty() && (last.back() == L'.' || last.back() == L' '))
            last.remove_suffix(1);
        if (last.empty())
            parts.pop_back();
    }
    std::wstring out;
    for (const std::wstring_view part : parts) {
        if (!out.empty())
            out += L'\\';
        out += part;
    }
    if (folder && !out.empty())
        out += L'\\';
    return out;
}

}  // namespace

std::wstring extendedLengthPath(std::wstring_view path, std::size_t from)
{
    if (startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\") || startsWith(path, L"\\??\\"))
        return std::wstring(path);
    std::wstring s(path);
    for (wchar_t& c : s)
        if (c == L'/')
            c = L'\\';
    // A prefix written with slashes, such as "//?/", shows itself only now. The length compared is
    // the one before the clean-up.
    if (s.size() < from || startsWith(s, L"\\\\?\\") || startsWith(s, L"\\\\.\\"))
        return s;
    if (isDriveAbsolute(s))
        return L"\\\\?\\" + s.substr(0, 3) + cleaned(std::wstring_view(s).substr(3));
    if (!startsWith(s, L"\\\\") || s.size() < 3 || s[2] == L'\\')
        return s;
    // \\server\share\rest: the server and the share are the root that ".." stops at.
    const std::size_t server = s.find(L'\\', 2);
    if (server == std::wstring::npos || server == 2)
        return s;
    std::size_t share = s.find(L'\\', server + 1);
    if (share == server + 1)
        return s;
    if (share == std::wstring::npos)
        share = s.size();
    // For "\\srv\pub\x" server is 5 and share is 9, so the seven characters from 2 on, "srv\pub",
    // follow the prefix.
    std::wstring out = L"\\\\?\\UNC\\" + s.substr(2, share - 2);
    if (share < s.size()) {
        const std::wstring rest = cleaned(std::wstring_view(s).substr(share + 1));
        if (!rest.empty())
            out += L'\\' + rest;
    }
    return out;
}

#ifdef _WIN32
std::wstring systemPath(const std::wstring& path)
{
    const bool absolute = isDriveAbsolute(path) || startsWith(path, L"\\\\")
        || (path.size() >= 3 && path[1] == L':' && path[2] == L'/') || startsWith(path, L"//");
    if (absolute || path.empty())
        return extendedLengthPath(path);
    // GetFullPathNameW only joins and cleans up names; it takes and gives paths of any length.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // The first call's size counts the closing null, the second call's result does not. A result
    // of size or more means the name outgrew the buffer, as when the current folder changed in
    // between.
    if (got == 0 || got >= size)
        return path;
    full.resize(got);
    return extendedLengthPath(full);
}
#endif

}  // namespace rt
