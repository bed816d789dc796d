#pragma once

// Generated logs and the measures the scan benchmarks share: a plain read()+memchr line count,
// `wc -l`, CPU seconds and the peak resident size. Linux only, like the benchmarks.

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);

// Writes a log of the given number of lines, ~50 bytes each, the same bytes on every run. Now
// and then a "#1" line, and near the end a "#2" line followed by a timestamp line.
std::uint64_t writeLog(const std::string& path, std::uint64_t lines, bool crlf);
// Appends about the given number of bytes of ordinary lines.
void appendLines(const std::string& path, std::size_t bytes);

// The baseline: the lines of a file counted with read() and memchr().
std::uint64_t countLines(const std::string& path);
// Milliseconds that `wc -l` takes on the file.
double wcMs(const std::string& path);

// User and system seconds of this process, all its threads.
double cpuSeconds();
// A field of /proc/self/status in KiB; -1 when there is none.
long statusKb(const char* field);
// Starts the peak resident size afresh (Linux 4.0 and later).
void resetPeak();

}  // namespace bench
