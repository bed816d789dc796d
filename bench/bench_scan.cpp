// Times ScanLog on generated logs of 10^4 to 10^7 lines against a plain buffered line count of
// the same file, in the same run, on the offscreen platform with the real desktop services.
//
//   bench_scan [--max-lines N] [--repeat R] [--dir FOLDER] [--only N]
//
// Prints one row per log: lines, bytes, count ms, scan ms, their ratio, the longest gap
// between two event pumps during the scan, the number of pumps and the peak resident memory.

#include "textfiles.h"
#include "vessik_lumbra.h"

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
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Generated logs ----------------------------------------------------------------------

// A small deterministic generator, so every run reads the same bytes.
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

const char* const Hosts[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
const char* const Words[] = {"job ran", "backup done", "queue drained", "cache flushed",
    "session closed", "index rebuilt", "report sent"};

// Writes a log of the given number of lines, ~50 bytes each. Now and then a "#1" line, and
// near the end a "#2" line followed by a timestamp line, so the markers take their path.
std::uint64_t writeLog(const std::string& path, std::uint64_t lines, bool crlf)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::vector<char> chunk;
    chunk.reserve(1 << 20);
    std::uint64_t bytes = 0;
    Rng rng;
    const char* eol = crlf ? "\r\n" : "\n";
    char line[256];
    for (std::uint64_t i = 1; i <= lines; ++i) {
        int n;
        const unsigned r = rng.next();
        const unsigned sec = static_cast<unsigned>(i % 86400);
        if (i == lines - lines / 10 && lines >= 10)
            n = std::snprintf(line, sizeof line, "#2 job %llu failed on %s%s",
                static_cast<unsigned long long>(i), Hosts[r % 6], eol);
        else if (i == lines - lines / 10 + 1 && lines >= 10)
            n = std::snprintf(line, sizeof line, "05/01/2024 %02u:%02u:%02u job %llu aborted%s",
                sec / 3600, sec / 60 % 60, sec % 60, static_cast<unsigned long long>(i), eol);
        else if (r % 997 == 0)
            n = std::snprintf(line, sizeof line, "#1 warning on %s, disk %u%% full%s", Hosts[r % 6],
                80 + r % 20, eol);
        else if (r % 89 == 0)
            n = std::snprintf(line, sizeof line, "%s", eol);  // a blank line now and then
        else
            n = std::snprintf(line, sizeof line, " 2024-05-01 %02u:%02u:%02u %-8s %-14s id=%06u%s",
                sec / 3600, sec / 60 % 60, sec % 60, Hosts[r % 6], Words[(r >> 8) % 7], r % 1000000,
                eol);
        if (chunk.size() + static_cast<std::size_t>(n) > chunk.capacity()) {
            std::fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
        chunk.insert(chunk.end(), line, line + n);
        bytes += static_cast<std::uint64_t>(n);
    }
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return bytes;
}

// ---- The baseline: a plain buffered line count -----------------------------------------

std::uint64_t countLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    static std::vector<char> buffer(std::size_t {1} << 20);
    std::uint64_t count = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        const char* p = buffer.data();
        const char* const end = p + got;
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++count;
            p = static_cast<const char*>(hit) + 1;
        }
    }
    ::close(fd);
    return count;
}

// ---- Memory ------------------------------------------------------------------------------

long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

// Resets the peak resident size, so each scan reports its own peak (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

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
    std::uint64_t maxLines = 10'000'000;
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
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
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

// The 160 lines of a server table whose every entry points at a log that need not exist.
void writeTable(const QString& dataFolder)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += ";Log file name\r\n"
            + QDir(dataFolder).filePath(QStringLiteral("log%1.txt").arg(i)).toStdString()
            + "\r\n;Server Name\r\nServer" + std::to_string(i) + "\r\n";
    std::ofstream(
        QDir(dataFolder).filePath(QStringLiteral("Setup2.cfg")).toStdString(), std::ios::binary)
        << text;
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

    QTemporaryDir temp(options.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/vl-bench-XXXXXX")
                                             : options.dir + QStringLiteral("/vl-bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const QString dataFolder = temp.path();
    writeTable(dataFolder);

    Vessik_Lumbra_ w(dataFolder);
    w.Form_Load();
    w.show();
    QApplication::processEvents();

    std::vector<Case> cases;
    for (std::uint64_t n = 10'000; n <= options.maxLines; n *= 10) {
        if (options.only == 0 || options.only == n)
            cases.push_back({n, false});
        if (n == 1'000'000 && (options.only == 0 || options.only == n))
            cases.push_back({n, true});
    }

    std::printf("Vessik Lumbra scan benchmark: best of %d, platform %s, Qt %s\n", options.repeat,
        qPrintable(QApplication::platformName()), qVersion());
    std::printf("%10s %5s %11s %10s %10s %6s %9s %7s %9s %6s\n", "lines", "ends", "bytes",
        "count ms", "scan ms", "ratio", "max gap", "pumps", "peak KiB", "status");
    std::fflush(stdout);

    PumpWatch watch;
    bool allRight = true;
    double last10M = 0;
    for (const Case& c : cases) {
        const std::string path
            = QDir(dataFolder).filePath(QStringLiteral("scan.log")).toStdString();
        const std::uint64_t bytes = writeLog(path, c.lines, c.crlf);

        // Warm the page cache, and check the count.
        const std::uint64_t counted = countLines(path);
        if (counted != c.lines) {
            std::fprintf(stderr, "count %llu, expected %llu\n",
                static_cast<unsigned long long>(counted), static_cast<unsigned long long>(c.lines));
            allRight = false;
        }

        double bestCount = 1e300;
        double bestScan = 1e300;
        double worstGap = 0;
        long pumps = 0;
        long peak = 0;
        std::int16_t status = -1;
        for (int r = 0; r < options.repeat; ++r) {
            Clock::time_point t = Clock::now();
            const std::uint64_t n = countLines(path);
            bestCount = std::min(bestCount, msSince(t));
            if (n != counted)
                allRight = false;

            w.sSlotLog(1) = QString::fromStdString(path);
            w.nCheckNext = 0;
            std::int16_t slot = 1;
            QApplication::processEvents();
            resetPeak();
            if (options.watch)
                watch.start();
            t = Clock::now();
            w.ScanLog(slot);
            const double scan = msSince(t);
            if (options.watch)
                watch.stop();
            peak = std::max(peak, statusKb("VmHWM:"));
            if (scan < bestScan) {
                bestScan = scan;
                pumps = watch.pumps();
            }
            worstGap = std::max(worstGap, watch.maxGap());
            status = w.nStatus(1);
        }
        // The log holds "#1" lines before its "#2" line only from 10^4 lines on; its last
        // line is an ordinary one.
        if (status != 2)
            allRight = false;

        std::printf("%10llu %5s %11llu %10.2f %10.2f %6.2f %9s %7ld %9ld %6d\n",
            static_cast<unsigned long long>(c.lines), c.crlf ? "CRLF" : "LF",
            static_cast<unsigned long long>(bytes), bestCount, bestScan, bestScan / bestCount,
            options.watch ? gapText(worstGap).c_str() : "-", pumps, peak, status);
        std::fflush(stdout);
        if (c.lines == 10'000'000 && !c.crlf)
            last10M = bestScan / bestCount;
        std::remove(path.c_str());
    }
    if (last10M > 0)
        std::printf("ratio at 10^7 lines: %.2f (aim: 1.5 or less)\n", last10M);
    std::printf("status box at the end: \"%s\"\n", qPrintable(w.Text19->text().trimmed().left(60)));
    if (!allRight)
        std::fprintf(stderr, "some check failed: see above\n");
    return allRight ? 0 : 1;
}
