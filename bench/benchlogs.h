#pragma once

// Generated logs, option values and the measures the scan benchmarks share: a plain
// read()+memchr line count, `wc -l`, CPU seconds and the peak resident size. Linux only, like
// the benchmarks.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);

// The value of the option at argv[i], from argv[i + 1]; steps i over it. Ends the program with
// a message when there is none.
std::string optionValue(int argc, char** argv, int& i);

// A small deterministic generator, so every run writes the same bytes.
struct Rng
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
};

// Writes a log of the given number of lines, ~50 bytes each, the same bytes on every run. Now
// and then a "#1" line, and near the end a "#2" line followed by a timestamp line.
std::uint64_t writeLog(const std::string& path, std::uint64_t lines, bool crlf);
// Appends about the given number of bytes of ordinary lines.
void appendLines(const std::string& path, std::size_t bytes);

// The line ends from p to end, found with memchr(): the baseline's inner loop, inline so that
// each baseline times it as its own code.
inline std::uint64_t countNewlines(const char* p, const char* const end)
{
    std::uint64_t count = 0;
    while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(hit) + 1;
    }
    return count;
}

// The baseline: the lines of a file counted with read() and memchr().
std::uint64_t countLines(const std::string& path);
// Milliseconds that `wc -l` takes on the file.
double wcMs(const std::string& path);
// Milliseconds that a program takes, found on PATH and given argv (argv[0] its name, then the
// arguments). Its standard output goes to output when given, through a pipe (grep treats
// /dev/null as -q and stops at the first match), else to /dev/null.
double commandMs(const std::vector<std::string>& argv, std::string* output = nullptr);

// User and system seconds of this process, all its threads.
double cpuSeconds();
// A field of /proc/self/status in KiB; -1 when there is none.
long statusKb(const char* field);
// Starts the peak resident size afresh (Linux 4.0 and later).
void resetPeak();

// What the system counted for this process, all its threads, between start() and stop(): the
// counts that do not depend on how busy the machine is, and those that show what waited.
class ProcessCounters
{
public:
    ProcessCounters();
    ~ProcessCounters();
    ProcessCounters(const ProcessCounters&) = delete;
    ProcessCounters& operator=(const ProcessCounters&) = delete;

    void start();
    void stop();
    // "faults F, switches V+I, migrations M, cpu U+S ms": minor page faults, voluntary and
    // involuntary context switches, moves to another processor, user and system time.
    std::string text() const;

private:
    int m_migrations = -1;  // a perf event counter for all threads, -1 where there is none
    long long m_migrationsAt = 0;
    long long m_migrationCount = 0;
    long m_faults = 0;
    long m_voluntary = 0;
    long m_involuntary = 0;
    double m_user = 0;
    double m_system = 0;
};

}  // namespace bench
