#pragma once

#include <string>

namespace rt {

// The folder of a file's path: "." for a bare name, "/" for a file at the root.
std::string folderOf(const std::string& path);
// The same with either separator, and "C:\" for a file at a drive's root.
std::wstring folderOf(const std::wstring& path);

}  // namespace rt
