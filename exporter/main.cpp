// vessik-lumbra-exporter: logs scanned as board slots would scan them, every interval, served
// for Prometheus over HTTP; a service with no window that runs until it is asked to end.
#include "exporterclock.h"
#include "exportercycle.h"
#include "exporteroptions.h"
#include "logcollector.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "services/coreservices.h"
#include "services/endsignals.h"
#include "services/termination.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <prometheus/exposer.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <set>
#include <vector>

namespace {

// More than the read buffers one scan takes at a time.
constexpr std::size_t ScanBufferBytes = std::size_t {16} << 20;

class SystemClock final : public ExporterClock
{
public:
    SystemClock() { m_clock.start(); }
    double monotonic() override { return double(m_clock.nsecsElapsed()) / 1e9; }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_clock;
};

void print(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

// Tells the journal when a log begins or stops failing and when the table does.
class ChangeReport
{
public:
    void afterPass(const PassFigures& figures)
    {
        if (figures.tableFailure != m_tableFailure) {
            m_tableFailure = figures.tableFailure;
            print(stderr,
                m_tableFailure.isEmpty() ? QStringLiteral("server table read\n")
                                         : m_tableFailure + QLatin1Char('\n'));
        }
        std::set<QString> failing;
        for (const LogFigures& f : figures.logs) {
            if (!f.failing)
                continue;
            failing.insert(f.log.path);
            if (!m_failing.count(f.log.path))
                print(stderr,
                    QStringLiteral("%1: %2; tried again at the next interval\n")
                        .arg(f.log.server, f.failure));
        }
        for (const QString& path : m_failing) {
            if (!failing.count(path))
                print(stderr, QStringLiteral("%1: read again\n").arg(path));
        }
        m_failing = std::move(failing);
    }

private:
    QString m_tableFailure;
    std::set<QString> m_failing;
};

// The exporter's version, in a registry of its own.
std::shared_ptr<prometheus::Registry> buildInfo()
{
    auto registry = std::make_shared<prometheus::Registry>();
    prometheus::BuildGauge()
        .Name("vessik_lumbra_build_info")
        .Help("The exporter's version; always 1.")
        .Register(*registry)
        .Add({{"version", VL_VERSION}})
        .Set(1);
    return registry;
}

// Serves the collectables at http://listen/metrics; none, with the reason on standard error,
// when it cannot listen there.
std::unique_ptr<prometheus::Exposer> serve(
    const QString& listen, const std::vector<std::shared_ptr<prometheus::Collectable>>& served)
{
    std::unique_ptr<prometheus::Exposer> exposer;
    try {
        exposer = std::make_unique<prometheus::Exposer>(listen.toStdString(), 2);
    } catch (const std::exception& e) {
        print(stderr,
            QStringLiteral("vessik-lumbra-exporter: cannot listen at %1: %2\n")
                .arg(listen, QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
    for (const auto& collectable : served)
        exposer->RegisterCollectable(collectable);
    return exposer;
}

// The address it serves, with the port the system chose for port 0.
QString servedAddress(const QString& listen, const prometheus::Exposer& exposer)
{
    const std::vector<int> ports = exposer.GetListeningPorts();
    if (ports.empty())
        return listen;
    return listen.left(listen.lastIndexOf(QLatin1Char(':')) + 1) + QString::number(ports.front());
}

}  // namespace

int main(int argc, char* argv[])
{
    // Each scan takes and frees read buffers of a few MiB: kept in the heap, a pass over a
    // thousand logs takes no fresh pages for them.
    rt::keepFreedBlocks(ScanBufferBytes);
    // Nobody answers a box: the window-less services decline them.
    static rt::CoreServices own;
    rt::setProgramServices(own);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vessik-lumbra-exporter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VL_VERSION));

    // The arguments as given: a file name that is not UTF-8 keeps its bytes.
    const ParsedExporterOptions parsed = parseExporterOptions(rt::programArguments(argc, argv));
    if (!parsed.ok()) {
        print(stderr, QStringLiteral("vessik-lumbra-exporter: %1; see --help\n").arg(parsed.error));
        return 2;
    }
    if (parsed.options.help) {
        print(stdout, exporterHelpText());
        return EXIT_SUCCESS;
    }
    if (parsed.options.version) {
        print(stdout, QStringLiteral("vessik-lumbra-exporter " VL_VERSION "\n"));
        return EXIT_SUCCESS;
    }

    auto collector = std::make_shared<LogCollector>();
    const auto registry = buildInfo();
    const std::unique_ptr<prometheus::Exposer> exposer
        = serve(parsed.options.listen, {registry, collector});
    if (!exposer)
        return 1;

    SystemClock clock;
    ExporterCycle cycle(parsed.options, clock);
    ChangeReport report;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double wait = cycle.tick();
        const PassFigures figures = cycle.figures();
        collector->publish(figures);
        report.afterPass(figures);
        timer.start(static_cast<int>(std::ceil(wait * 1000.0)));
    });
    // SIGTERM and SIGINT end the exporter between two scans; SIGHUP reads the table again.
    const rt::EndOnSignals endRequests([&](int status) {
        if (status != rt::endsignals::HangUpStatus) {
            QCoreApplication::quit();
            return;
        }
        cycle.rereadTable();
        cycle.refreshList();
        collector->publish(cycle.figures());
    });
    print(stderr,
        QStringLiteral("vessik-lumbra-exporter " VL_VERSION ": serving http://%1/metrics, "
                       "scanning every %2 s\n")
            .arg(servedAddress(parsed.options.listen, *exposer))
            .arg(parsed.options.intervalSeconds));
    timer.start(0);
    return QCoreApplication::exec();
}
