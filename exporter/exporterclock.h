#pragma once

#include <QDateTime>

// The exporter's two clocks, so that its cycle runs on a test's clock as well as the system's.
class ExporterClock
{
public:
    virtual ~ExporterClock() = default;
    // Seconds on a clock that never jumps: the interval and the scans' pace.
    virtual double monotonic() = 0;
    // Local wall-clock time: the freshness test and the scans' end times.
    virtual QDateTime now() = 0;
};
