// Times a whole scan (ScanLog, start to lamp) of generated logs of 10^6 to 3*10^7 lines against
// `cat`, `wc -l` and `grep -c '^#'` on the same file and a plain read()+memchr line count, all in
// the same run, on the offscreen platform with the real desktop services. Each repeat runs every
// one of them once, in turn, so that a busy moment of the machine falls on all alike.
//
//   bench_scan [--min-lines N] [--max-lines N] [--repeat R] [--dir FOLDER] [--only N]
//              [--cores LIST] [--no-watch] [--runs]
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

#include "benchlogs.h"
#include "benchwindow.h"
#include "desktop/desktopservices.h"
#include "platform/processors.h"
#include "platform/textfiles.h"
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

// ---- The event pump, watched -------------------------------------------------------------

// A zero-interval timer fires once on every pass of the event pump: the gaps between its
// shots are the gaps between the scan's pumps.
class PumpWatch
{
public:
    PumpWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (m_pumps > 0)
                m_maxGap = std::max(
                    m_maxGap, std::chrono::duration<double, std::milli>(now - m_last).count());
            else
                m_first = std::chrono::duration<double, std::milli>(now - m_start).count();
            m_last = now;
            ++m_pumps;
        });
    }
    void start()
    {
        m_pumps = 0;
        m_maxGap = 0;
        m_first = -1;
        m_start = Clock::now();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        // The time from the last pump to the end of the scan counts as a gap too.
        if (m_pumps > 0)
            m_maxGap = std::max(m_maxGap, msSince(m_last));
    }
    long pumps() const { return m_pumps; }
    double maxGap() const { return m_maxGap; }
    double first() const { return m_first; }

private:
    QTimer m_timer;
    Clock::time_point m_start;
    Clock::time_point m_last;
    long m_pumps = 0;
    double m_maxGap = 0;
    double m_first = -1;
};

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
        else if (a != "-platform" && a != "offscreen") {
            std::fprintf(stderr,
                "usage: %s [--min-lines N] [--max-lines N] [--only N] [--repeat R] "
                "[--dir FOLDER] [--cores LIST] [--no-watch] [--runs]\n",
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
                "fastest), platform %s, Qt %s\n",
        options.repeat, qPrintable(QApplication::platformName()), qVersion());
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
                Clock::time_point t = Clock::now();
                const std::uint64_t n = bench::countLines(path);
                memchr.push_back(msSince(t));
                if (n != counted)
                    allRight = false;

                w.model().setSlotLog(1, QString::fromStdString(path));
                w.model().setCheckNext(0);
                // Every repeat reads the log whole, as the first pass after Start does.
                w.model().readWholeNext();
                std::int16_t slot = 1;
                QApplication::processEvents();
                bench::resetPeak();
                if (options.watch)
                    watch.start();
                counters.start();
                t = Clock::now();
                w.model().scanSlot(slot);
                scans.push_back(msSince(t));
                if (options.watch)
                    watch.stop();
                if (options.runs) {
                    // The reading thread ends soon after the scan; its counts join then.
                    QThread::msleep(20);
                    counters.stop();
                }
                peak = std::max(peak, bench::statusKb("VmHWM:"));
                pumps.push_back(watch.pumps());
                worstGap = std::max(worstGap, watch.maxGap());
                status = w.model().slotStatus(1);
                if (w.model().slotFacts(1).resumed || w.model().slotFacts(1).lineCount != c.lines)
                    allRight = false;
                if (options.runs)
                    std::printf("    run %d: cat %.2f wc %.2f grep %.2f memchr %.2f scan %.2f ms; "
                                "scan: %s\n",
                        r + 1, cat.back(), wc.back(), grep.back(), memchr.back(), scans.back(),
                        counters.text().c_str());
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
    std::printf(
        "status box at the end: \"%s\"\n", qPrintable(w.model().statusText().trimmed().left(60)));
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
