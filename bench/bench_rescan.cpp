// Rescans through the window, with the real desktop services on the offscreen platform: a
// 2 GiB log rescanned after 1 KiB was appended (time and bytes read), and the CPU seconds of
// ten Continious passes of the real scan cycle (Start, with its two-second pauses) over eight
// 500 MB logs that grow by 1 KiB a pass, with the rescan memory and with every log read whole
// on every pass. --direct calls ScanLog slot by slot instead, without the pauses.
//
//   bench_rescan [--dir FOLDER] [--big-lines N] [--cycle-lines N] [--repeat R] [--no-cycle]
//                [--direct]

#include "benchlogs.h"
#include "benchwindow.h"
#include "desktop/desktopservices.h"
#include "window/vessik_lumbra.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using bench::Clock;
using bench::msSince;

constexpr std::size_t Appended = 1024;

// The sizes are given in lines, not bytes: at about 50 bytes a line, 10,000,000 lines make the 500
// MB.
struct Options
{
    std::uint64_t bigLines = 42'000'000;    // about 2 GiB
    std::uint64_t cycleLines = 10'000'000;  // about 500 MB
    int repeat = 5;
    bool cycle = true;
    bool direct = false;
    QString dir;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&] { return bench::optionValue(argc, argv, i); };
        // Line counts go through a double, so that 1e6 can be typed for 1000000; whole numbers
        // stay exact up to 2^53. --repeat is raised to at least 1, since with no round the best
        // time would stay at its starting 1e300.
        if (a == "--big-lines")
            o.bigLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--cycle-lines")
            o.cycleLines = static_cast<std::uint64_t>(std::stod(value()));
        else if (a == "--repeat")
            o.repeat = std::max(1, std::stoi(value()));
        else if (a == "--dir")
            o.dir = QString::fromStdString(value());
        else if (a == "--no-cycle")
            o.cycle = false;
        else if (a == "--direct")
            o.direct = true;
        else if (a != "-platform" && a != "offscreen") {
            std::fprintf(stderr,
                "usage: %s [--dir FOLDER] [--big-lines N] [--cycle-lines N] [--repeat R] "
                "[--no-cycle] [--direct]\n",
                argv[0]);
            std::exit(2);
        }
    }
    return o;
}

double scanMs(Vessik_Lumbra_& w, int n)
{
    std::int16_t slot = static_cast<std::int16_t>(n);
    const Clock::time_point t = Clock::now();
    w.model().scanSlot(slot);
    return msSince(t);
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
    const QString folder = temp.path();
    const std::unique_ptr<Vessik_Lumbra_> window = bench::shownWindow(folder);
    Vessik_Lumbra_& w = *window;
    bool allRight = true;
    const auto logPath = [&](int n) {
        return QDir(folder).filePath(QStringLiteral("scan%1.log").arg(n)).toStdString();
    };

    // ---- one big log, rescanned after an append ----------------------------------------
    {
        const std::string path = logPath(1);
        const std::uint64_t bytes = bench::writeLog(path, options.bigLines, false);
        bench::countLines(path);
        w.model().setSlotLog(1, QString::fromStdString(path));
        w.model().setCheckNext(0);
        w.model().readWholeNext();
        const double whole = scanMs(w, 1);
        double best = 1e300;
        std::uint64_t mostRead = 0;
        bench::resetPeak();
        for (int r = 0; r < options.repeat; ++r) {
            bench::appendLines(path, Appended);
            best = std::min(best, scanMs(w, 1));
            mostRead = std::max(mostRead, w.model().slotFacts(1).bytesRead);
            allRight = allRight && w.model().slotFacts(1).resumed;
        }
        std::printf("Rescan of one log after %zu bytes were appended, best of %d\n", Appended,
            options.repeat);
        std::printf("%12s %14s %11s %15s %9s\n", "log bytes", "whole scan ms", "rescan ms",
            "bytes read", "peak KiB");
        std::printf("%12llu %14.1f %11.3f %15llu %9ld\n", static_cast<unsigned long long>(bytes),
            whole, best, static_cast<unsigned long long>(mostRead), bench::statusKb("VmHWM:"));
        std::fflush(stdout);
        std::remove(path.c_str());
    }

    // ---- ten passes over eight growing logs ----------------------------------------------
    if (options.cycle) {
        std::uint64_t total = 0;
        for (int n = 1; n <= 8; ++n) {
            total += bench::writeLog(logPath(n), options.cycleLines, false);
            w.model().setSlotLog(n, QString::fromStdString(logPath(n)));
        }
        std::printf("Ten %s over eight logs of %llu bytes in all, each growing by %zu bytes "
                    "a pass\n",
            options.direct ? "passes of ScanLog calls" : "Continious passes of the scan cycle",
            static_cast<unsigned long long>(total), Appended);
        std::printf("%-28s %9s %9s %15s %9s\n", "", "CPU s", "wall s", "bytes read", "peak KiB");
        w.model().setSound(false);
        for (const bool memo : {true, false}) {
            for (int n = 1; n <= 8; ++n)
                bench::countLines(logPath(n));
            bench::resetPeak();
            std::uint64_t read = 0;
            const auto grow = [&] {
                for (int n = 1; n <= 8; ++n)
                    bench::appendLines(logPath(n), Appended);
            };
            const double cpu = bench::cpuSeconds();
            const Clock::time_point t = Clock::now();
            if (options.direct) {
                for (int pass = 0; pass < 10; ++pass) {
                    grow();
                    // The first pass after Start reads whole; without the memory, every pass
                    // does.
                    if (pass == 0 || !memo)
                        w.model().readWholeNext();
                    for (int n = 1; n <= 8; ++n) {
                        scanMs(w, n);
                        read += w.model().slotFacts(n).bytesRead;
                    }
                }
            } else {
                int passes = 0;
                const QMetaObject::Connection watch
                    = QObject::connect(&w.model(), &BoardModel::slotFactsChanged, [&](int n) {
                          read += w.model().slotFacts(n).bytesRead;
                          if (n != 8)
                              return;
                          if (++passes == 10) {
                              w.stopClicked();
                              return;
                          }
                          grow();
                          if (!memo)
                              w.model().readWholeNext();
                      });
                grow();
                w.model().setContinuous(true);
                w.startClicked();
                QObject::disconnect(watch);
            }
            std::printf("%-28s %9.2f %9.2f %15llu %9ld\n",
                memo ? "with the rescan memory" : "whole read every pass",
                bench::cpuSeconds() - cpu, msSince(t) / 1000, static_cast<unsigned long long>(read),
                bench::statusKb("VmHWM:"));
            std::fflush(stdout);
        }
        for (int n = 1; n <= 8; ++n)
            std::remove(logPath(n).c_str());
    }
    if (!allRight)
        std::fprintf(stderr, "a rescan read the log whole\n");
    return allRight ? 0 : 1;
}
