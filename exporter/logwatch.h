#pragma once

#include "markercount.h"
#include "monitor/slotscan.h"
#include "monitor/stamprule.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class ExporterClock;

// Which log a watch follows: a table entry's, or one given on the command line (entry 0).
struct WatchedLog
{
    int entry = 0;   // 1 to 40; 0: given as --log NAME=PATH
    QString server;  // the entry's server name, or NAME
    QString path;
    bool operator==(const WatchedLog&) const = default;
};

// What the exporter shows of one log: the last scan's outcome and the counts since it began
// watching.
struct LogFigures
{
    WatchedLog log;
    // The last scan; known once a scan was made.
    bool scanned = false;
    std::int16_t lamp = 0;  // 0 green, 1 yellow, 2 red
    bool numberBoxRed = false;
    bool failing = false;  // the last scan could not read the log
    QString failure;       // its report
    QDateTime scanEnd;     // the last scan that read the log to its end
    std::uint64_t size = 0;
    std::uint64_t lines = 0;
    double scanSeconds = 0;
    // Since the watch began.
    std::uint64_t scans = 0;
    std::uint64_t failures = 0;
    std::uint64_t bytesRead = 0;
    std::uint64_t markerLines1 = 0;
    std::uint64_t markerLines2 = 0;
};

// One log watched as a slot of its own watches it: the board's scan with its rescan memory,
// nothing carried in from another log. A scan that cannot open or read the log gives up at
// once (the next interval tries again); a read that waits is given up after WaitLimitSeconds.
class LogWatch
{
public:
    // A read that waits this long counts as a failure of the scan.
    static constexpr std::int16_t WaitLimitSeconds = 10;

    explicit LogWatch(WatchedLog log);

    // Scans the log once, reading stamps by the rule given; wholeRead: read it whole even when
    // it only grew.
    void scan(ExporterClock& clock, int freshMinutes, StampRule stamps, bool wholeRead);

    const LogFigures& figures() const { return m_figures; }
    const WatchedLog& log() const { return m_figures.log; }

private:
    SlotScan m_scan;
    MarkerCount m_markers;
    LogFigures m_figures;
};
