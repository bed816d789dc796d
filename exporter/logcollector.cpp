/*
 * Turns the figures of a pass into metric families and hands them from the cycle's thread to the
 * scrapes. The families are built before the lock is taken and copied after it is released, so the
 * mutex guards only the shared pointer and a long scrape does not hold up the scans. Most per-log
 * families come from a table of rows; the marker lines, with their extra label, and the exporter's
 * own figures are added after it. Until the first publish() a scrape gets an empty list.
 */
#include "logcollector.h"

#include <functional>
#include <string>
#include <utility>

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// These labels tell one log's series from another's. A log from the command line has entry 0 and
// gets an empty label, which Prometheus treats as no label at all; entry 3 gives "3".
std::vector<ClientMetric::Label> labelsOf(const WatchedLog& log)
{
    return {{"entry", log.entry > 0 ? std::to_string(log.entry) : std::string()},
        {"server", log.server.toStdString()}, {"log", log.path.toStdString()}};
}

// A ClientMetric has a separate place for each kind of value, and the family's type decides which
// one is written out. The type given here must therefore be the family's own, or the sample shows
// as 0. Types other than Counter end up in the gauge.
ClientMetric valued(MetricType type, double value, std::vector<ClientMetric::Label> labels)
{
    ClientMetric m;
    m.label = std::move(labels);
    if (type == MetricType::Counter)
        m.counter.value = value;
    else
        m.gauge.value = value;
    return m;
}

// One row makes one family with one sample for each log that qualifies; value is called only after
// families() has made its checks.
struct PerLog
{
    const char* name;
    MetricType type;
    const char* help;
    bool needsRead;  // only once a scan read the log to its end
    std::function<double(const LogFigures&)> value;
};

const std::vector<PerLog>& perLogFamilies()
{
    using F = const LogFigures&;
    // Built at the first call and kept; the order of the rows is the order in the output. Sample
    // values are doubles, so counts are exact up to 2^53, and 1500 milliseconds become 1.5
    // seconds.
    static const std::vector<PerLog> families = {
        {"vessik_lumbra_log_lamp", MetricType::Gauge,
            "The lamp of the log's last scan: 0 green, 1 yellow, 2 red.", false,
            [](F f) { return double(f.lamp); }},
        {"vessik_lumbra_log_number_box_red", MetricType::Gauge,
            "1 when the number box is red: the log ends in a fresh timestamp after a \"#2\".",
            false, [](F f) { return f.numberBoxRed ? 1.0 : 0.0; }},
        {"vessik_lumbra_log_failing", MetricType::Gauge,
            "1 when the last scan could not open or read the log.", false,
            [](F f) { return f.failing ? 1.0 : 0.0; }},
        {"vessik_lumbra_log_last_scan_end_timestamp_seconds", MetricType::Gauge,
            "When the last scan that read the log to its end ended, in seconds since 1970.", true,
            [](F f) { return double(f.scanEnd.toMSecsSinceEpoch()) / 1000.0; }},
        {"vessik_lumbra_log_size_bytes", MetricType::Gauge,
            "Size of the log at the end of its last scan.", true,
            [](F f) { return double(f.size); }},
        {"vessik_lumbra_log_lines", MetricType::Gauge,
            "Lines of the log at the end of its last scan.", true,
            [](F f) { return double(f.lines); }},
        {"vessik_lumbra_log_scan_duration_seconds", MetricType::Gauge,
            "How long the log's last scan that read it to its end took.", true,
            [](F f) { return f.scanSeconds; }},
        {"vessik_lumbra_log_scans_total", MetricType::Counter,
            "Scans of the log since the exporter began watching it.", false,
            [](F f) { return double(f.scans); }},
        {"vessik_lumbra_log_scan_failures_total", MetricType::Counter,
            "Scans of the log that could not open or read it.", false,
            [](F f) { return double(f.failures); }},
        {"vessik_lumbra_log_read_bytes_total", MetricType::Counter,
            "Bytes the scans read from the log.", false, [](F f) { return double(f.bytesRead); }},
    };
    return families;
}

// Stands outside the table because each log gives two samples, told apart by the level label:
// three scanned logs make six samples.
MetricFamily markerLines(const PassFigures& figures)
{
    MetricFamily family {"vessik_lumbra_log_marker_lines_total",
        "Lines beginning with \"#1\" (level 1) or \"#2\" (level 2) written to the log since the "
        "exporter began watching it; the first scan counts the whole log.",
        MetricType::Counter, {}};
    for (const LogFigures& f : figures.logs) {
        if (!f.scanned)
            continue;
        // The first pair names the element type; the braces of the second are read by it.
        for (const auto& [level, count] :
            {std::pair {"1", f.markerLines1}, {"2", f.markerLines2}}) {
            auto labels = labelsOf(f.log);
            labels.push_back({"level", level});
            family.metric.push_back(valued(MetricType::Counter, double(count), std::move(labels)));
        }
    }
    return family;
}

MetricFamily single(const char* name, MetricType type, const char* help, double value)
{
    return {name, help, type, {valued(type, value, {})}};
}

}  // namespace

std::vector<MetricFamily> LogCollector::families(const PassFigures& figures)
{
    std::vector<MetricFamily> out;
    for (const PerLog& p : perLogFamilies()) {
        MetricFamily family {p.name, p.help, p.type, {}};
        family.metric.reserve(figures.logs.size());
        for (const LogFigures& f : figures.logs) {
            // A log added by a re-read of the table is published before its first scan, and is
            // left out here because its zeros would pass for a green lamp. A log that has failed
            // since the start shows its lamp and failures but no size or lines. One that fails
            // after a good read goes on showing the figures of that read.
            if (!f.scanned || (p.needsRead && !f.scanEnd.isValid()))
                continue;
            family.metric.push_back(valued(p.type, p.value(f), labelsOf(f.log)));
        }
        out.push_back(std::move(family));
    }
    out.push_back(markerLines(figures));
    out.push_back(single("vessik_lumbra_exporter_logs", MetricType::Gauge,
        "Logs the exporter watches.", double(figures.logs.size())));
    out.push_back(single("vessik_lumbra_exporter_table_failing", MetricType::Gauge,
        "1 when the server table could not be read the last time; the logs read from it before "
        "are still watched.",
        figures.tableFailure.isEmpty() ? 0.0 : 1.0));
    out.push_back(single("vessik_lumbra_exporter_passes_total", MetricType::Counter,
        "Passes over the logs since the exporter started.", double(figures.passes)));
    out.push_back(single("vessik_lumbra_exporter_last_pass_duration_seconds", MetricType::Gauge,
        "How long the last pass over every log took.", figures.lastPassSeconds));
    return out;
}

void LogCollector::publish(const PassFigures& figures)
{
    // A new list is made for each pass instead of changing the old one, which a scrape may still
    // be copying.
    auto made = std::make_shared<const std::vector<MetricFamily>>(families(figures));
    const std::lock_guard lock(m_mutex);
    m_families = std::move(made);
}

std::vector<MetricFamily> LogCollector::Collect() const
{
    std::shared_ptr<const std::vector<MetricFamily>> families;
    {
        const std::lock_guard lock(m_mutex);
        families = m_families;
    }
    // The local pointer keeps this list alive even if publish() replaces it during the copy, and
    // since the list is const it can be read without the lock.
    return families ? *families : std::vector<MetricFamily> {};
}
