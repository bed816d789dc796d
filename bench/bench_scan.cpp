// Times a whole scan (ScanLog, start to lamp) of generated logs of 10^4 to 3*10^7 lines against
// `wc -l` and a plain read()+memchr line count of the same file, in the same run, on the
// offscreen platform with the real desktop services.
//
//   bench_scan [--max-lines N] [--repeat R] [--dir FOLDER] [--only N] [--no-watch]
//
// Prints one row per log: lines, bytes, wc ms, memchr ms, scan ms, the scan's ratios to both,
// the longest gap between two event pumps during the scan, the number of pumps and the peak
// resident memory.

#include "benchlogs.h"
#include "benchwindow.h"
#include "runtime/textfiles.h"
#include "window/vessik_lumbra.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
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
    std::uint64_t maxLines = 30'000'000;
    std::uint64_t only = 0;
    int repeat = 3;
    bool watch = true;
    QString dir;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&] { return bench::optionValue(argc, argv, i); };
        if (a == "--max-lines")
            o.maxLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--only")
            o.only = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--repeat")
            o.repeat = std::max(1, std::stoi(value()));
        else if (a == "--dir")
            o.dir = QString::fromStdString(value());
        else if (a == "--no-watch")
            o.watch = false;
        else if (a != "-platform" && a != "offscreen") {
            std::fprintf(stderr,
                "usage: %s [--max-lines N] [--only N] [--repeat R] [--dir FOLDER] "
                "[--no-watch]\n",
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

struct Case
{
    std::uint64_t lines;
    bool crlf;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parse(argc, argv);

    QTemporaryDir temp(bench::folderTemplate(options.dir));
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const QString dataFolder = temp.path();
    const std::unique_ptr<Vessik_Lumbra_> window = bench::shownWindow(dataFolder);
    Vessik_Lumbra_& w = *window;

    std::vector<Case> cases;
    for (std::uint64_t n = 10'000; n <= options.maxLines; n *= 10) {
        if (options.only == 0 || options.only == n)
            cases.push_back({n, false});
        if (n == 1'000'000 && (options.only == 0 || options.only == n))
            cases.push_back({n, true});
    }
    if (options.maxLines >= 30'000'000 && (options.only == 0 || options.only == 30'000'000))
        cases.push_back({30'000'000, false});

    std::printf("Vessik Lumbra scan benchmark: whole scans, best of %d, platform %s, Qt %s\n",
        options.repeat, qPrintable(QApplication::platformName()), qVersion());
    std::printf("%10s %5s %11s %9s %10s %9s %6s %8s %9s %6s %9s %6s\n", "lines", "ends", "bytes",
        "wc ms", "memchr ms", "scan ms", "/wc", "/memchr", "max gap", "pumps", "peak KiB",
        "status");
    std::fflush(stdout);

    PumpWatch watch;
    bool allRight = true;
    for (const Case& c : cases) {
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

        double bestWc = 1e300;
        double bestCount = 1e300;
        double bestScan = 1e300;
        double worstGap = 0;
        long pumps = 0;
        long peak = 0;
        std::int16_t status = -1;
        for (int r = 0; r < options.repeat; ++r) {
            bestWc = std::min(bestWc, bench::wcMs(path));
            Clock::time_point t = Clock::now();
            const std::uint64_t n = bench::countLines(path);
            bestCount = std::min(bestCount, msSince(t));
            if (n != counted)
                allRight = false;

            w.sSlotLog(1) = QString::fromStdString(path);
            w.nCheckNext = 0;
            // Every repeat reads the log whole, as the first pass after Start does.
            w.startPressed();
            std::int16_t slot = 1;
            QApplication::processEvents();
            bench::resetPeak();
            if (options.watch)
                watch.start();
            t = Clock::now();
            w.ScanLog(slot);
            const double scan = msSince(t);
            if (options.watch)
                watch.stop();
            peak = std::max(peak, bench::statusKb("VmHWM:"));
            if (scan < bestScan) {
                bestScan = scan;
                pumps = watch.pumps();
            }
            worstGap = std::max(worstGap, watch.maxGap());
            status = w.nStatus(1);
            if (w.scanFacts[1].resumed || w.scanFacts[1].lineCount != c.lines)
                allRight = false;
        }
        // The log holds "#1" lines before its "#2" line only from 10^4 lines on; its last
        // line is an ordinary one.
        if (status != 2)
            allRight = false;

        std::printf("%10llu %5s %11llu %9.2f %10.2f %9.2f %6.2f %8.2f %9s %6ld %9ld %6d\n",
            static_cast<unsigned long long>(c.lines), c.crlf ? "CRLF" : "LF",
            static_cast<unsigned long long>(bytes), bestWc, bestCount, bestScan, bestScan / bestWc,
            bestScan / bestCount, options.watch ? gapText(worstGap).c_str() : "-", pumps, peak,
            status);
        std::fflush(stdout);
        std::remove(path.c_str());
    }
    std::printf("status box at the end: \"%s\"\n", qPrintable(w.Text19->text().trimmed().left(60)));
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
