// Times the log search alone (read() in chunks and LogSearch, no window) on the same log written
// four ways: 8-bit, UTF-8 after its mark, and UTF-16 of either byte order as PowerShell writes
// it, each against a plain read()+memchr pass over the same file; then a rescan of the UTF-16
// log after 1 KiB of text was appended, with the bytes it read.
//
//   bench_utf16 [--lines N] [--repeat R] [--dir FOLDER] [--chunk BYTES]

#include "benchfiles.h"
#include "benchlogs.h"
#include "monitor/logencoding.h"
#include "monitor/logsearch.h"
#include "monitor/rescanmemo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using bench::Clock;
using bench::die;
using bench::memchrCount;
using bench::msSince;

// The defaults for a run without arguments: a log of 3 million lines, the best of 3 passes, the
// system's temporary folder and reads of 256 KiB.
struct Options
{
    std::uint64_t lines = 3'000'000;
    int repeat = 3;
    std::string dir = std::filesystem::temp_directory_path().string();
    std::size_t chunk = 256 * 1024;
};

// Goes through argv once. An option's value is taken by optionValue(), which moves i onto it, so
// the loop's own ++i then lands on the next option. An unknown option ends the program with status
// 2.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&] { return bench::optionValue(argc, argv, i); };
        if (a == "--lines")
            o.lines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--repeat")
            o.repeat = std::max(1, std::stoi(value()));
        else if (a == "--dir")
            o.dir = value();
        else if (a == "--chunk")
            o.chunk = std::max<std::size_t>(64, static_cast<std::size_t>(std::stod(value())));
        else {
            std::fprintf(stderr,
                "usage: %s [--lines N] [--repeat R] [--dir FOLDER] [--chunk BYTES]\n", argv[0]);
            std::exit(2);
        }
    }
    return o;
}

// Takes the whole file into memory byte for byte, line ends included; a file that can't be opened
// gives an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The 8-bit text in the given form: a mark, then UTF-16 units of its (ASCII) bytes.
std::string inForm(const std::string& text, LogEncoding form)
{
    if (form == LogEncoding::Bytes)
        return text;
    if (form == LogEncoding::Utf8Bom)
        return "\xEF\xBB\xBF" + text;
    // Each byte becomes one 16-bit unit with a zero high half, which is right for ASCII only. "A"
    // (0x41) is written 41 00 in little-endian order and 00 41 in big-endian, so n bytes of text
    // become 2 + 2n.
    const bool big = form == LogEncoding::Utf16Be;
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    out.reserve(2 + 2 * text.size());
    for (const char c : text) {
        out.push_back(big ? '\0' : c);
        out.push_back(big ? c : '\0');
    }
    return out;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// can be read back by the next call.
void writeFile(const std::string& path, const std::string& bytes, bool append = false)
{
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// Writes, times and removes one file per encoding, so just one copy is on disk at a time. Returns
// false if a scan's result was not the expected one, but still prints every row.
bool forms(const Options& o, const std::string& dir, const std::string& text)
{
    bool allRight = true;
    std::printf("Full scan, search alone (%s, chunks of %zu KiB), %llu lines, best of %d\n",
        LogSearch::vectorKind(), o.chunk / 1024, static_cast<unsigned long long>(o.lines),
        o.repeat);
    std::printf("%-16s %11s %10s %10s %8s %8s %6s\n", "form", "bytes", "memchr ms", "search ms",
        "/memchr", "MB/s", "status");
    for (const LogEncoding form :
        {LogEncoding::Bytes, LogEncoding::Utf8Bom, LogEncoding::Utf16Le, LogEncoding::Utf16Be}) {
        const std::string path = dir + "/form.log";
        const std::string bytes = inForm(text, form);
        writeFile(path, bytes);
        memchrCount(path, o.chunk);  // into the page cache
        // Start values above any real time, so the first pass replaces them; min() then keeps the
        // fastest pass, the one least disturbed by other work.
        double mc = 1e300, search = 1e300;
        ScanOutcome outcome;
        for (int r = 0; r < o.repeat; ++r) {
            Clock::time_point t = Clock::now();
            memchrCount(path, o.chunk);
            mc = std::min(mc, msSince(t));
            // A new memo for each pass, so that nothing remembered from the pass before can
            // shorten the full scan being timed.
            RescanMemo memo;
            t = Clock::now();
            outcome = bench::rescan(memo, path, true, o.chunk).outcome;
            search = std::min(search, msSince(t));
        }
        // The four forms hold the same text, so each must give the same line count and status 2;
        // only the encoding found differs. The last pass's outcome is the one checked.
        allRight = allRight && outcome.lineCount == o.lines && outcome.status == 2
            && outcome.encoding == form;
        // Bytes per millisecond divided by 1000 are MB/s: 150,000,000 bytes in 50 ms give 3000.
        std::printf("%-16s %11zu %10.1f %10.1f %8.2f %8.0f %6d\n", encodingName(form), bytes.size(),
            mc, search, search / mc, static_cast<double>(bytes.size()) / search / 1e3,
            outcome.status);
        std::fflush(stdout);
        std::filesystem::remove(path);
    }
    return allRight;
}

// One memo lives through the whole function: the first scan fills it, and each later round goes on
// from what the round before remembered.
bool rescanRow(const Options& o, const std::string& dir, const std::string& text)
{
    const std::string path = dir + "/rescan.log";
    writeFile(path, inForm(text, LogEncoding::Utf16Le));
    RescanMemo memo;
    Clock::time_point t = Clock::now();
    bench::rescan(memo, path, true, o.chunk);
    const double wholeMs = msSince(t);
    std::printf("\nRescan of the UTF-16 LE log after 1 KiB of text was appended (whole read: %.0f "
                "ms)\n",
        wholeMs);
    std::printf("%6s %10s %12s %9s\n", "round", "rescan ms", "bytes read", "verdict");
    std::string line;
    while (line.size() < 1024)
        line += " 2024-05-01 12:00:00 host1 appended line\r\n";
    // The line is 42 bytes, so 25 copies make 1050, cut here to 1024. Each appended block
    // therefore ends inside a line, and the next round's text carries on from there.
    line.resize(1024);
    // The mark belongs at the start of the file alone, so its 2 bytes are dropped; 1024 characters
    // leave 2048 bytes to append.
    const std::string appended = inForm(line, LogEncoding::Utf16Le).substr(2);
    bool allRight = true;
    for (int r = 1; r <= 5; ++r) {
        writeFile(path, appended, true);
        t = Clock::now();
        const bench::Rescanned again = bench::rescan(memo, path, false, o.chunk);
        const std::uint64_t read = again.bytesRead;
        const bool resumed = again.decision.resumes();
        const double ms = msSince(t);
        std::printf("%6d %10.3f %12llu %9s\n", r, ms, static_cast<unsigned long long>(read),
            resumed ? "resumed" : "whole");
        // A round passes if the scan resumed and read no more than the new 2048 bytes plus what
        // the memo may read to check the old part.
        allRight = allRight && resumed && read <= appended.size() + RescanMemo::MaxProbeBytes;
    }
    std::filesystem::remove(path);
    return allRight;
}

}  // namespace

// Exits with 0 when the checks hold, 1 when one failed, and 2 for a bad option or a file or folder
// that could not be opened or made.
int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    // mkdtemp() replaces the six X in place, so dir holds the real folder name afterwards.
    std::string dir = o.dir + "/vl-bench-utf16-XXXXXX";
    if (!::mkdtemp(dir.data()))
        die(dir);
    const std::string textPath = dir + "/text.log";
    bench::writeLog(textPath, o.lines, true);
    const std::string text = readAll(textPath);
    std::filesystem::remove(textPath);
    bool allRight = forms(o, dir, text);
    // The call stands before &&, so the rescan is run and printed even when forms() failed.
    allRight = rescanRow(o, dir, text) && allRight;
    std::filesystem::remove_all(dir);
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
