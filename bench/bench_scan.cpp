// Times a whole scan (ScanLog, start to lamp) of generated logs of 10^6 to 3*10^7 lines against
// `cat`, `wc -l` and `grep -c '^#'` on the same file and a plain read()+memchr line count, all in
// the same run, on the offscreen platform with the real desktop services. Each repeat runs every
// one of them once, in turn, so that a busy moment of the machine falls on all alike.
//
//   bench_scan [--min-lines N] [--max-lines N] [--repeat R] [--dir FOLDER] [--only N]
//              [--cores LIST] [--no-watch] [--runs] [--fresh]
//
// --cores runs every log once per entry of the comma-separated list, kept to that many of the
// processors (as `taskset -c 0-<N-1>` does, for the programs compared too) or on all of them
// ("all", the default); the scan reads a large log split over the processors it may use.
//
// Prints one row per log and number of processors: lines, line ends, bytes, and for each program
// the median of the repeats in ms and its spread (slowest / fastest); then the scan's median
// against the others', the longest gap between two event pumps during the scan, the pumps of the
// median scan and the peak resident memory. --runs also prints every repeat's times and what the
// system counted during its scan (page faults, context switches, migrations, CPU time).
// --fresh scans each repeat in a program started for it, as five starts of the program would:
// in one program the first whole read of a large log also makes the buffers its threads keep
// for the next, so its time is not that of the others.

#include "benchlogs.h"
#include "benchwindow.h"
#include "desktop/desktopservices.h"
#include "platform/processors.h"
#include "platform/textfiles.h"
#include "pumpwatch.h"
#include "window/vessik_lumbra.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using bench::PumpWatch;

// ---- The run -----------------------------------------------------------------------------

struct Options
{
    std::uint64_t minLines = 1'000'000;
    std::uint64_t maxLines = 30'000'000;
    std::uint64_t only = 0;
    int repeat = 5;
    std::vector<unsigned> cores {0};  // 0: all
    bool watch = true;
    bool runs = false;
    bool fresh = false;
    QString dir;
};

// "all,1,2": 0 for all.
std::vector<unsigned> coresList(const std::string& text)
{
    std::vector<unsigned> cores;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        cores.push_back(item == "all" ? 0 : static_cast<unsigned>(std::stoul(item)));
        at = comma + 1;
    }
    return cores;
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&] { return bench::optionValue(argc, argv, i); };
        if (a == "--min-lines")
            o.minLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--max-lines")
            o.maxLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--only")
            o.only = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--repeat")
            o.repeat = std::max(1, std::stoi(value()));
        else if (a == "--dir")
            o.dir = QString::fromStdString(value());
        else if (a == "--cores")
            o.cores = coresList(value());
        else if (a == "--no-watch")
            o.watch = false;
        else if (a == "--runs")
            o.runs = true;
        else if (a == "--fresh")
            o.fresh = true;
        else if (a != "-platform" && a != "offscreen") {
            std::fprintf(stderr,
                "usage: %s [--min-lines N] [--max-lines N] [--only N] [--repeat R] "
                "[--dir FOLDER] [--cores LIST] [--no-watch] [--runs] [--fresh]\n",
                argv[0]);
            std::exit(2);
        }
    }
    return o;
}

std::string gapText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// One log of the table. The form names its encoding and line ends as the table shows it.
struct Case
{
    std::uint64_t lines;
    bool crlf;
    const char* form;
};

// The cases asked for: 10^n lines from the least to the most, 10^6 also with CR LF, and 3*10^7.
// A UTF-16 row goes at the marked place below once the scan reads UTF-16 logs: a Case with its
// own form ("UTF-16") and a writer for it beside bench::writeLog().
std::vector<Case> casesFor(const Options& o)
{
    std::vector<Case> cases;
    const auto add = [&](std::uint64_t n, bool crlf, const char* form) {
        if (n >= o.minLines && n <= o.maxLines && (o.only == 0 || o.only == n))
            cases.push_back({n, crlf, form});
    };
    for (std::uint64_t n = 10'000; n <= 10'000'000; n *= 10) {
        add(n, false, "LF");
        if (n == 1'000'000)
            add(n, true, "CRLF");
        // UTF-16: add(n, ..., "UTF-16") here, at 10^6 lines.
    }
    add(30'000'000, false, "LF");
    return cases;
}

// One whole scan of slot 1, start to lamp, as the first pass after Start makes it.
struct ScanRun
{
    double ms = 0;
    double maxGap = 0;
    long pumps = 0;
    long peakKb = 0;
    int status = -1;
    bool whole = false;  // read whole, every line counted
};

ScanRun scanOnce(Vessik_Lumbra_& w, PumpWatch& watch, bench::ProcessCounters& counters,
    const std::string& path, std::uint64_t lines, const Options& options)
{
    w.model().setSlotLog(1, QString::fromStdString(path));
    w.model().setCheckNext(0);
    w.model().readWholeNext();
    std::int16_t slot = 1;
    QApplication::processEvents();
    bench::resetPeak();
    if (options.watch)
        watch.start();
    counters.start();
    const Clock::time_point t = Clock::now();
    w.model().scanSlot(slot);
    ScanRun run;
    run.ms = msSince(t);
    if (options.watch)
        watch.stop();
    if (options.runs) {
        // The reading thread ends soon after the scan; its counts join then.
        QThread::msleep(20);
        counters.stop();
    }
    run.peakKb = bench::statusKb("VmHWM:");
    run.pumps = watch.pumps();
    run.maxGap = watch.maxGap();
    run.status = w.model().slotStatus(1);
    run.whole = !w.model().slotFacts(1).resumed && w.model().slotFacts(1).lineCount == lines;
    return run;
}

// The scan of a program started for it: this program again, with --scan-once.
ScanRun freshScan(const char* program, const std::string& path, std::uint64_t lines,
    const Options& options, std::string& systemCounts)
{
    std::vector<std::string> args {program, "--scan-once", path, std::to_string(lines)};
    if (!options.watch)
        args.push_back("--no-watch");
    if (options.runs)
        args.push_back("--runs");
    std::string printed;
    bench::commandMs(args, &printed);
    ScanRun run;
    int whole = 0;
    char what[512] = {};
    if (std::sscanf(printed.c_str(), "%lf %lf %ld %ld %d %d %511[^\n]", &run.ms, &run.maxGap,
            &run.pumps, &run.peakKb, &run.status, &whole, what)
        < 6) {
        std::fprintf(stderr, "no scan from %s: %s\n", program, printed.c_str());
        std::exit(2);
    }
    run.whole = whole != 0;
    systemCounts = what;
    return run;
}

// --scan-once PATH LINES: one scan in a window of its own, printed for freshScan().
int scanOnceMain(int argc, char** argv)
{
    Options options;
    for (int i = 4; i < argc; ++i) {
        options.watch = options.watch && std::strcmp(argv[i], "--no-watch") != 0;
        options.runs = options.runs || std::strcmp(argv[i], "--runs") == 0;
    }
    QTemporaryDir temp(bench::folderTemplate(QString()));
    if (argc < 4 || !temp.isValid()) {
        std::fprintf(stderr, "usage: %s --scan-once PATH LINES\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<Vessik_Lumbra_> window = bench::shownWindow(temp.path());
    PumpWatch watch;
    bench::ProcessCounters counters;
    const ScanRun run = scanOnce(*window, watch, counters, argv[2],
        static_cast<std::uint64_t>(std::stoull(argv[3])), options);
    std::printf("%.4f %.4f %ld %ld %d %d %s\n", run.ms, run.maxGap, run.pumps, run.peakKb,
        run.status, run.whole ? 1 : 0, options.runs ? counters.text().c_str() : "-");
    return 0;
}

// The middle of the times, and the slowest over the fastest.
struct Summary
{
    double median;
    double spread;
};

Summary summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.front() > 0 ? ms.back() / ms.front() : 0};
}

// The number a program printed first, as `wc -l` and `grep -c` print their counts.
std::uint64_t printedCount(const std::string& text)
{
    return static_cast<std::uint64_t>(std::strtoull(text.c_str(), nullptr, 10));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window runs as the program runs it.
    rt::useDesktopServices();
    if (argc > 1 && std::strcmp(argv[1], "--scan-once") == 0)
        return scanOnceMain(argc, argv);
    const Options options = parse(argc, argv);

    QTemporaryDir temp(bench::folderTemplate(options.dir));
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const QString dataFolder = temp.path();
    const std::unique_ptr<Vessik_Lumbra_> window = bench::shownWindow(dataFolder);
    Vessik_Lumbra_& w = *window;

    std::printf("Vessik Lumbra scan benchmark: whole scans, median of %d (spread: slowest / "
                "fastest), %s, platform %s, Qt %s\n",
        options.repeat, options.fresh ? "each in a program of its own" : "all in this program",
        qPrintable(QApplication::platformName()), qVersion());
    std::printf("%10s %4s %4s %11s %9s %5s %9s %5s %9s %5s %9s %5s %9s %5s %5s %5s %5s %8s %5s "
                "%8s %3s\n",
        "lines", "form", "cpus", "bytes", "cat ms", "+-", "wc ms", "+-", "grep ms", "+-", "memchr",
        "+-", "scan ms", "+-", "/cat", "/wc", "/grep", "max gap", "pumps", "peak KiB", "st");
    std::fflush(stdout);

    PumpWatch watch;
    bench::ProcessCounters counters;
    bool allRight = true;
    for (const Case& c : casesFor(options)) {
        const std::string path
            = QDir(dataFolder).filePath(QStringLiteral("scan.log")).toStdString();
        const std::uint64_t bytes = bench::writeLog(path, c.lines, c.crlf);

        // Warm the page cache, and check the count.
        const std::uint64_t counted = bench::countLines(path);
        if (counted != c.lines) {
            std::fprintf(stderr, "count %llu, expected %llu\n",
                static_cast<unsigned long long>(counted), static_cast<unsigned long long>(c.lines));
            allRight = false;
        }

        for (const unsigned kept : options.cores) {
            if (!rt::keepToProcessors(kept))
                allRight = false;
            const unsigned used = rt::usableProcessors();
            std::vector<double> cat, wc, grep, memchr, scans;
            std::vector<long> pumps;
            double worstGap = 0;
            long peak = 0;
            std::int16_t status = -1;
            std::string printed;
            std::uint64_t hashLines = 0;
            for (int r = 0; r < options.repeat; ++r) {
                cat.push_back(bench::commandMs({"cat", path}));
                wc.push_back(bench::commandMs({"wc", "-l", path}, &printed));
                if (printedCount(printed) != counted)
                    allRight = false;
                grep.push_back(bench::commandMs({"grep", "-c", "^#", path}, &printed));
                if (r > 0 && printedCount(printed) != hashLines)
                    allRight = false;
                hashLines = printedCount(printed);
                const Clock::time_point t = Clock::now();
                const std::uint64_t n = bench::countLines(path);
                memchr.push_back(msSince(t));
                if (n != counted)
                    allRight = false;

                std::string systemCounts;
                const ScanRun run = options.fresh
                    ? freshScan(argv[0], path, c.lines, options, systemCounts)
                    : scanOnce(w, watch, counters, path, c.lines, options);
                if (!options.fresh && options.runs)
                    systemCounts = counters.text();
                scans.push_back(run.ms);
                peak = std::max(peak, run.peakKb);
                pumps.push_back(run.pumps);
                worstGap = std::max(worstGap, run.maxGap);
                status = static_cast<std::int16_t>(run.status);
                if (!run.whole)
                    allRight = false;
                if (options.runs)
                    std::printf("    run %d: cat %.2f wc %.2f grep %.2f memchr %.2f scan %.2f ms; "
                                "scan: %s\n",
                        r + 1, cat.back(), wc.back(), grep.back(), memchr.back(), scans.back(),
                        systemCounts.c_str());
            }
            // The log holds "#1" lines before its "#2" line only from 10^4 lines on; its last
            // line is an ordinary one.
            if (status != 2)
                allRight = false;

            const Summary sc = summary(cat), sw = summary(wc), sg = summary(grep),
                          sm = summary(memchr), ss = summary(scans);
            std::vector<long> sortedPumps = pumps;
            std::sort(sortedPumps.begin(), sortedPumps.end());
            std::printf(
                "%10llu %4s %4u %11llu %9.2f %5.2f %9.2f %5.2f %9.2f %5.2f %9.2f %5.2f %9.2f "
                "%5.2f %5.2f %5.2f %5.2f %8s %5ld %8ld %3d\n",
                static_cast<unsigned long long>(c.lines), c.form, used,
                static_cast<unsigned long long>(bytes), sc.median, sc.spread, sw.median, sw.spread,
                sg.median, sg.spread, sm.median, sm.spread, ss.median, ss.spread,
                ss.median / sc.median, ss.median / sw.median, ss.median / sg.median,
                options.watch ? gapText(worstGap).c_str() : "-",
                sortedPumps[sortedPumps.size() / 2], peak, status);
            std::fflush(stdout);
        }
        rt::keepToProcessors(0);
        std::remove(path.c_str());
    }
    if (!options.fresh)
        std::printf("status box at the end: \"%s\"\n",
            qPrintable(w.model().statusText().trimmed().left(60)));
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
