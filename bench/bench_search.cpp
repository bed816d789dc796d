// Times the log search alone (read() in chunks and LogSearch, no window) against `wc -l` and a
// plain read()+memchr line count of the same file, in the same run; then a rescan of a 2 GiB
// log after 1 KiB was appended, and the CPU seconds of ten passes over eight 500 MB logs that
// grow by 1 KiB a pass, with the rescan memory and with whole reads.
//
//   bench_search [--max-lines N] [--repeat R] [--dir FOLDER] [--chunk BYTES]
//                [--no-rescan] [--no-cycle]

#include "benchfiles.h"
#include "benchlogs.h"
#include "monitor/logsearch.h"
#include "monitor/rescancadence.h"
#include "monitor/rescanmemo.h"
#include "monitor/searchkernels.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::cpuSeconds;
using bench::die;
using bench::feedFile;
using bench::memchrCount;
using bench::msSince;
using bench::resetPeak;
using bench::Rng;
using bench::wcMs;

// ---- Generated logs ----------------------------------------------------------------------

// About 50 bytes a line; a "#1" line now and then, a "#2" and a timestamp line at nine
// tenths, so the search takes every path: marker search, then counting only.
std::uint64_t writeLog(const std::string& path, std::uint64_t lines)
{
    // Binary mode keeps each line end a single byte, so the bytes counted below equal the size of
    // the file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        die(path);
    static const char* const Words[] = {"job ran", "backup done", "queue drained", "cache flushed"};
    std::vector<char> chunk;
    chunk.reserve(1 << 20);
    std::uint64_t bytes = 0;
    Rng rng;
    // Every form of line must fit here, because the length snprintf returns is used as the number
    // of bytes to copy. The ordinary line takes 52 bytes.
    char line[160];
    for (std::uint64_t i = 1; i <= lines; ++i) {
        // One random number decides everything about a line: its remainders choose the kind, host
        // and id, and bits 8 and 9 choose the words.
        const unsigned r = rng.next();
        const unsigned sec = static_cast<unsigned>(i % 86400);
        int n;
        if (i == lines - lines / 10)
            n = std::snprintf(
                line, sizeof line, "#2 job %llu failed\n", static_cast<unsigned long long>(i));
        else if (r % 997 == 0)
            n = std::snprintf(line, sizeof line, "#1 warning, disk %u%% full\n", 80 + r % 20);
        else if (r % 89 == 0)
            n = std::snprintf(line, sizeof line, "\n");
        else
            n = std::snprintf(line, sizeof line,
                " 2024-05-01 %02u:%02u:%02u host%u %-14s id=%06u\n", sec / 3600, sec / 60 % 60,
                sec % 60, r % 6, Words[(r >> 8) % 4], r % 1000000);
        // The chunk is written out before a line would overflow its capacity, so the vector never
        // has to reallocate.
        if (chunk.size() + static_cast<std::size_t>(n) > chunk.capacity()) {
            std::fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
        chunk.insert(chunk.end(), line, line + n);
        bytes += static_cast<std::uint64_t>(n);
    }
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    // fclose writes what stdio still holds, so a full disk may show up only here.
    if (std::fclose(f) != 0)
        die(path);
    return bytes;
}

// Appends exactly the given number of bytes, even in the middle of a line. The text repeats a
// 41-byte line: for 1024 bytes, 25 lines make 1025, and the cut takes off the last line end. The
// next append then carries on in that unfinished line, so rescans also meet a log whose last line
// has no end yet.
void append(const std::string& path, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += " 2024-05-01 12:00:00 host1 appended line\n";
    text.resize(bytes);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a rescan opens it.
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// ---- The three ways to go through a file -------------------------------------------------

ScanOutcome searchFile(const std::string& path, std::size_t chunk)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    LogSearch search(0);
    feedFile(fd, 0, search, chunk);
    ::close(fd);
    // The outcome is read only after finish(), which follows the last chunk; kernels() keeps the
    // same order.
    search.finish();
    return search.outcome();
}

// ---- Memory and CPU ----------------------------------------------------------------------

long peakKb() { return bench::statusKb("VmHWM:"); }

// ---- The run -----------------------------------------------------------------------------

struct Options
{
    std::uint64_t maxLines = 30'000'000;
    int repeat = 3;
    std::string dir = std::filesystem::temp_directory_path().string();
    std::size_t chunk = 256 * 1024;
    bool rescan = true;
    bool cycle = true;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&] { return bench::optionValue(argc, argv, i); };
        if (a == "--max-lines")
            o.maxLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--repeat")
            o.repeat = std::max(1, std::stoi(value()));
        else if (a == "--dir")
            o.dir = value();
        else if (a == "--chunk")
            o.chunk = std::max<std::size_t>(64, static_cast<std::size_t>(std::stod(value())));
        else if (a == "--no-rescan")
            o.rescan = false;
        else if (a == "--no-cycle")
            o.cycle = false;
        else {
            std::fprintf(stderr,
                "usage: %s [--max-lines N] [--repeat R] [--dir FOLDER] [--chunk BYTES] "
                "[--no-rescan] [--no-cycle]\n",
                argv[0]);
            std::exit(2);
        }
    }
    return o;
}

// Each round runs wc, the memchr count and the search one after the other on the same cached file,
// and the best of each is kept. False when a line count or the final status is not the expected
// one.
bool fullScans(const Options& o, const std::string& dir)
{
    bool allRight = true;
    std::printf("Full scan, search alone (%s, chunks of %zu KiB), best of %d\n",
        LogSearch::vectorKind(), o.chunk / 1024, o.repeat);
    std::printf("%10s %11s %9s %10s %10s %8s %8s %9s %6s\n", "lines", "bytes", "wc ms", "memchr ms",
        "search ms", "/wc", "/memchr", "peak KiB", "status");
    const std::uint64_t sizes[] = {1'000'000, 3'000'000, 10'000'000, 30'000'000};
    for (const std::uint64_t lines : sizes) {
        if (lines > o.maxLines)
            break;
        const std::string path = dir + "/search.log";
        const std::uint64_t bytes = writeLog(path, lines);
        memchrCount(path, o.chunk);  // into the page cache
        double wc = 1e300, mc = 1e300, search = 1e300;
        long peak = 0;
        ScanOutcome outcome;
        for (int r = 0; r < o.repeat; ++r) {
            wc = std::min(wc, wcMs(path));
            Clock::time_point t = Clock::now();
            const std::uint64_t counted = memchrCount(path, o.chunk);
            mc = std::min(mc, msSince(t));
            // Reset just before the search, so that its peak does not include what the memchr
            // count used.
            resetPeak();
            t = Clock::now();
            outcome = searchFile(path, o.chunk);
            search = std::min(search, msSince(t));
            peak = std::max(peak, peakKb());
            // The search has to agree with both an independent count and the number of lines
            // written; every generated line has its line end.
            if (outcome.lineCount != counted || counted != lines)
                allRight = false;
        }
        // Status 2 is what the "#2" line has to give, even with "#1" lines in the same log.
        if (outcome.status != 2)
            allRight = false;
        std::printf("%10llu %11llu %9.1f %10.1f %10.1f %8.2f %8.2f %9ld %6d\n",
            static_cast<unsigned long long>(lines), static_cast<unsigned long long>(bytes), wc, mc,
            search, search / wc, search / mc, peak, outcome.status);
        std::fflush(stdout);
        std::filesystem::remove(path);
    }
    return allRight;
}

// The search over bytes already in memory, for each vector width: how fast it goes when the
// reading costs nothing.
void kernels(const Options& o, const std::string& dir)
{
    const std::string path = dir + "/kernels.log";
    writeLog(path, 4'000'000);
    std::ifstream in(path, std::ios::binary);
    // The whole log is held in memory and the file deleted, so the timed loops below touch no
    // disk.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    std::printf("\nSearch over %zu MB in memory, chunks of %zu KiB\n", bytes.size() / 1'000'000,
        o.chunk / 1024);
    for (const char* kind : {"avx512", "avx2", "sse2", "plain"}) {
        // A width that use() turns down gets no row.
        if (!searchkernels::use(kind))
            continue;
        double best = 1e300;
        for (int r = 0; r < o.repeat; ++r) {
            const Clock::time_point t = Clock::now();
            LogSearch search(0);
            // parse() keeps the chunk at 64 bytes or more, so the position always advances; substr
            // shortens the last chunk to what is left.
            for (std::size_t at = 0; at < bytes.size(); at += o.chunk)
                search.feed(std::string_view(bytes).substr(at, o.chunk));
            search.finish();
            best = std::min(best, msSince(t));
        }
        // Bytes per millisecond divided by 1e6 are GB/s: 200,000,000 bytes in 20 ms give 10.
        std::printf("  %-6s %8.1f ms %7.2f GB/s\n", kind, best,
            static_cast<double>(bytes.size()) / best / 1e6);
    }
    // The chosen kernel outlasts the LogSearch objects, so it is set back for the rescans and
    // passes that follow.
    searchkernels::use("best");
}

bool rescanRow(const Options& o, const std::string& dir)
{
    const std::string path = dir + "/big.log";
    const std::uint64_t bytes = writeLog(path, 39'000'000);
    RescanMemo memo;
    Clock::time_point t = Clock::now();
    // The whole read fills the memo that the five rounds below resume from, so the same memo must
    // be passed each time.
    const bench::Rescanned first = bench::rescan(memo, path, true, o.chunk);
    const double wholeMs = msSince(t);
    std::printf("\nRescan of a %.2f GB log after 1 KiB was appended (whole read: %.0f ms)\n",
        static_cast<double>(bytes) / 1e9, wholeMs);
    std::printf("%6s %10s %12s %9s\n", "round", "rescan ms", "bytes read", "verdict");
    bool allRight = first.outcome.lineCount == 39'000'000;
    for (int r = 1; r <= 5; ++r) {
        append(path, 1024);
        t = Clock::now();
        const bench::Rescanned again = bench::rescan(memo, path, false, o.chunk);
        const double ms = msSince(t);
        std::printf("%6d %10.3f %12llu %9s\n", r, ms,
            static_cast<unsigned long long>(again.bytesRead),
            again.decision.resumes() ? "resumed" : "whole");
        // Resuming is not enough: a round may read no more than the new 1024 bytes plus the memo's
        // limit for probes. One failed round keeps the result false.
        allRight = allRight && again.decision.resumes()
            && again.bytesRead <= 1024 + RescanMemo::MaxProbeBytes;
    }
    std::filesystem::remove(path);
    return allRight;
}

bool cycleRow(const Options& o, const std::string& dir)
{
    std::vector<std::string> logs;
    const std::string first = dir + "/cycle1.log";
    const std::uint64_t bytes = writeLog(first, 9'800'000);
    logs.push_back(first);
    // Copying is enough for the other seven logs, since each is rescanned with its own memo. The
    // folder is new, so no copy meets an existing file.
    for (int i = 2; i <= 8; ++i) {
        logs.push_back(dir + "/cycle" + std::to_string(i) + ".log");
        std::filesystem::copy_file(first, logs.back());
    }
    std::printf("\nTen passes over eight logs of %.0f MB that grow by 1 KiB a pass\n",
        static_cast<double>(bytes) / 1e6);
    std::printf("%-22s %8s %8s %14s\n", "", "CPU s", "wall s", "bytes read");
    for (const bool withMemo : {true, false}) {
        // Made anew for each mode, one memo per log in the same order as the logs.
        std::vector<RescanMemo> memos(8);
        RescanCadence cadence;
        cadence.start();
        std::uint64_t read = 0;
        const double cpu = cpuSeconds();
        const Clock::time_point t = Clock::now();
        for (int pass = 0; pass < 10; ++pass) {
            // Asked once per pass, so that all eight logs get the same answer. Without the memory
            // the cadence is not consulted and every pass reads whole.
            const bool whole = !withMemo || cadence.beginPass();
            for (std::size_t i = 0; i < logs.size(); ++i) {
                // Appending is part of the measured time in both modes, so the difference between
                // the rows comes from the rescans.
                append(logs[i], 1024);
                read += bench::rescan(memos[i], logs[i], whole, o.chunk).bytesRead;
            }
        }
        std::printf("%-22s %8.2f %8.2f %14llu\n",
            withMemo ? "rescan memory" : "whole read every pass", cpuSeconds() - cpu,
            msSince(t) / 1000, static_cast<unsigned long long>(read));
        std::fflush(stdout);
    }
    for (const std::string& log : logs)
        std::filesystem::remove(log);
    // This part only measures; it has no check that could fail.
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    std::string dir = o.dir + "/vl-bench-search-XXXXXX";
    // mkdtemp replaces the six X in place, so dir holds the real name from here on.
    if (!::mkdtemp(dir.data()))
        die(dir);
    bool allRight = fullScans(o, dir);
    kernels(o, dir);
    // The call stands before allRight, so that the part runs even when an earlier check has
    // failed; the same holds for the cycle below.
    if (o.rescan)
        allRight = rescanRow(o, dir) && allRight;
    if (o.cycle)
        allRight = cycleRow(o, dir) && allRight;
    std::filesystem::remove_all(dir);
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
