#pragma once

// The plain ways the search benchmarks go through a file: a read()+memchr line count, the
// log search fed from an offset in chunks, and a scan with the rescan memory. Each program's
// failures end it with the system's text.

#include "monitor/rescanmemo.h"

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

// A scan as the window makes it with the rescan memory; counts the bytes it read.
struct Rescanned
{
    RescanMemo::Decision decision;
    std::uint64_t bytesRead = 0;
    ScanOutcome outcome;
};

Rescanned rescan(RescanMemo& memo, const std::string& path, bool wholePass, std::size_t chunk);

}  // namespace bench
