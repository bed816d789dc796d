#pragma once

// The plain ways the search benchmarks go through a file: a read()+memchr line count, and the
// log search fed from an offset in chunks. Each program's failures end it with the system's text.

#include <cstddef>
#include <cstdint>
#include <string>

class LogSearch;

namespace bench {

// Prints what failed with the system's reason and ends the program with status 2.
[[noreturn]] void die(const std::string& what);

// Line ends of the file, read in chunks of the given size.
std::uint64_t memchrCount(const std::string& path, std::size_t chunk);

// Reads the open file from offset to its end through the search; returns the bytes read.
std::uint64_t feedFile(int fd, std::uint64_t offset, LogSearch& search, std::size_t chunk);

}  // namespace bench
