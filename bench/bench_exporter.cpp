// The exporter's cycle over many logs that grow: CPU per interval, peak resident size, and the
// time of one scrape through the real exposer. Each log is mostly a hole (a sparse file: its
// size without the disk), a tail of real lines, and what it gains between passes, so 1,000 logs
// of 10 MB take the disk of what they gain only. The first pass reads every log whole, and so
// does every tenth (the rescan cadence); the others read what was appended.
#include "benchlogs.h"
#include "exporter/exporterclock.h"
#include "exporter/exportercycle.h"
#include "exporter/logcollector.h"
#include "platform/heap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <prometheus/exposer.h>
#include <prometheus/text_serializer.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Settings
{
    int logs = 1000;
    double sizeMb = 10;
    int interval = 30;
    int gainPerSecond = 1024;
    int passes = 12;  // the first and the eleventh read whole
    std::string dir;
    bool mmapBuffers = false;  // the C library's default: each large buffer a mapping of its own
};

class BenchClock final : public ExporterClock
{
public:
    BenchClock() { m_clock.start(); }
    // The cycle's time: moved on by the bench an interval at a time.
    double monotonic() override { return m_base + double(m_clock.nsecsElapsed()) / 1e9; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    void skip(double seconds) { m_base += seconds; }

private:
    QElapsedTimer m_clock;
    double m_base = 0;
};

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--logs")
            s.logs = std::stoi(bench::optionValue(argc, argv, i));
        else if (a == "--size-mb")
            s.sizeMb = std::stod(bench::optionValue(argc, argv, i));
        else if (a == "--interval")
            s.interval = std::stoi(bench::optionValue(argc, argv, i));
        else if (a == "--gain")
            s.gainPerSecond = std::stoi(bench::optionValue(argc, argv, i));
        else if (a == "--passes")
            s.passes = std::stoi(bench::optionValue(argc, argv, i));
        else if (a == "--dir")
            s.dir = bench::optionValue(argc, argv, i);
        else if (a == "--mmap-buffers")
            s.mmapBuffers = true;
        else {
            std::fprintf(stderr,
                "usage: bench_exporter [--logs N] [--size-mb MB] [--interval S] [--gain BYTES/S] "
                "[--passes N] [--dir FOLDER] [--mmap-buffers]\n");
            std::exit(2);
        }
    }
    return s;
}

// A log of the given size: a hole, then about 4 KiB of lines.
void makeLog(const std::string& path, std::uint64_t size)
{
    constexpr std::uint64_t Tail = 4096;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f)
            std::fclose(f);
    }
    std::filesystem::resize_file(path, size > Tail ? size - Tail : 0);
    bench::appendLines(path, Tail);
}

// One GET of /metrics over loopback: milliseconds until the whole answer was read.
double scrapeMs(int port, std::size_t& bytes)
{
    const auto start = bench::Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(2);
    }
    const char request[] = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::write(fd, request, sizeof request - 1) < 0)
        std::exit(2);
    std::vector<char> buffer(1 << 16);
    bytes = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        bytes += static_cast<std::size_t>(n);
    ::close(fd);
    return bench::msSince(start);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Settings s = parse(argc, argv);
    // As the exporter does at its start, unless --mmap-buffers asks for the C library's default.
    if (!s.mmapBuffers)
        rt::keepFreedBlocks(std::size_t {16} << 20);
    const std::filesystem::path dir = s.dir.empty() ? std::filesystem::temp_directory_path()
            / ("vl-bench-exporter-" + std::to_string(::getpid()))
                                                    : std::filesystem::path(s.dir);
    std::filesystem::create_directories(dir);
    const auto size = static_cast<std::uint64_t>(s.sizeMb * 1024 * 1024);
    ExporterOptions options;
    options.intervalSeconds = s.interval;
    for (int i = 0; i < s.logs; ++i) {
        const std::string path = (dir / ("server" + std::to_string(i) + ".log")).string();
        makeLog(path, size);
        options.logs.push_back({QStringLiteral("server%1").arg(i), QString::fromStdString(path)});
    }
    std::printf("%d logs of %.1f MB (sparse), each gaining %d B/s, a pass every %d s\n", s.logs,
        s.sizeMb, s.gainPerSecond, s.interval);

    BenchClock clock;
    ExporterCycle cycle(options, clock);
    auto collector = std::make_shared<LogCollector>();
    prometheus::Exposer exposer("127.0.0.1:0", 2);
    exposer.RegisterCollectable(collector);
    const int port = exposer.GetListeningPorts().at(0);
    bench::resetPeak();

    std::vector<double> resumed;
    double laterWhole = -1;  // a whole pass after the first, which also counts every log's markers
    const auto appended = static_cast<std::size_t>(s.gainPerSecond) * std::size_t(s.interval);
    for (int pass = 0; pass < s.passes; ++pass) {
        if (pass > 0) {
            for (const NamedLog& log : options.logs)
                bench::appendLines(log.path.toStdString(), appended);
            clock.skip(s.interval);
        }
        const double cpu0 = bench::cpuSeconds();
        const auto wall0 = bench::Clock::now();
        cycle.tick();
        collector->publish(cycle.figures());
        const double cpu = bench::cpuSeconds() - cpu0;
        const bool whole = pass % 10 == 0;
        if (!whole)
            resumed.push_back(cpu);
        else if (pass > 0)
            laterWhole = cpu;
        std::printf("pass %2d (%s): cpu %7.3f s = %5.2f %% of a core over %d s, wall %7.1f ms, "
                    "peak RSS %ld KiB\n",
            pass + 1, whole ? "whole " : "resume", cpu, 100.0 * cpu / s.interval, s.interval,
            bench::msSince(wall0), bench::statusKb("VmHWM:"));
    }

    std::vector<double> scrapes;
    std::size_t bytes = 0;
    for (int i = 0; i < 21; ++i)
        scrapes.push_back(scrapeMs(port, bytes));
    std::vector<double> renders;
    for (int i = 0; i < 21; ++i) {
        const auto t = bench::Clock::now();
        const std::string text = prometheus::TextSerializer().Serialize(collector->Collect());
        renders.push_back(bench::msSince(t));
    }
    const double resumeCpu = median(resumed);
    std::printf("\nResumed pass: median cpu %.3f s = %.2f %% of a core\n", resumeCpu,
        100.0 * resumeCpu / s.interval);
    if (laterWhole >= 0)
        std::printf("Whole pass (every tenth): cpu %.3f s; nine resumed and one whole: %.2f %% of "
                    "a core on average\n",
            laterWhole, 100.0 * (resumeCpu * 9 + laterWhole) / (10.0 * s.interval));
    std::printf("Peak RSS: %ld KiB\n", bench::statusKb("VmHWM:"));
    std::printf("Scrape over HTTP: median %.1f ms, slowest %.1f ms, %zu bytes; the families "
                "alone: median %.1f ms\n",
        median(scrapes), *std::max_element(scrapes.begin(), scrapes.end()), bytes, median(renders));
    if (s.dir.empty())
        std::filesystem::remove_all(dir);
    return 0;
}
