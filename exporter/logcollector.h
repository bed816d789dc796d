#pragma once

#include "exportercycle.h"

#include <memory>
#include <mutex>
#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>
#include <vector>

// The figures of the last pass as Prometheus metric families, for the exposer's scrapes:
// per log (labels entry, server, log) the lamp, the number box, whether it fails, the last scan's
// end, size, lines and duration, and the counts since the exporter began watching it
// (marker lines by level, scans, failures, bytes read); and the exporter's own passes. The
// families are made once per pass; a scrape, on the exposer's thread, takes a copy.
class LogCollector final : public prometheus::Collectable
{
public:
    // Takes the figures of a pass; called on the cycle's thread.
    void publish(const PassFigures& figures);
    std::vector<prometheus::MetricFamily> Collect() const override;

    static std::vector<prometheus::MetricFamily> families(const PassFigures& figures);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const std::vector<prometheus::MetricFamily>> m_families;
};
