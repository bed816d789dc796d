#pragma once

#include "exporteroptions.h"
#include "logwatch.h"
#include "monitor/rescancadence.h"
#include "watchlist.h"

#include <memory>
#include <vector>

class ExporterClock;

// What one pass left, for the metrics.
struct PassFigures
{
    std::vector<LogFigures> logs;
    QString tableFailure;  // why the server table could not be read; empty when it was
    std::uint64_t passes = 0;
    double lastPassSeconds = 0;
};

// The exporter's cycle: one pass over the watched logs every interval, the first at once. Each
// pass scans every log once, in the list's order, reading whole on the passes the rescan
// cadence picks; before it the table is read again when it changed or a re-read was asked.
// A log that fails is tried again at the next pass only. Keeps no state of a log that left
// the list; a log that stays keeps its memory and its counts.
class ExporterCycle
{
public:
    ExporterCycle(const ExporterOptions& options, ExporterClock& clock);
    ~ExporterCycle();

    // Runs the pass that is due, if one is; returns the seconds until the next is due.
    double tick();
    // The table is read again before the next pass, changed or not (SIGHUP).
    void rereadTable() { m_rereadAsked = true; }
    // Reads the table now if asked or changed, and updates the list of logs.
    void refreshList();

    PassFigures figures() const;
    const std::vector<std::unique_ptr<LogWatch>>& watches() const { return m_watches; }
    std::uint64_t passes() const { return m_passes; }

private:
    void runPass();

    ExporterOptions m_options;
    ExporterClock& m_clock;
    WatchList m_list;
    RescanCadence m_cadence;
    std::vector<std::unique_ptr<LogWatch>> m_watches;
    bool m_rereadAsked = false;
    bool m_started = false;
    double m_nextDue = 0;
    std::uint64_t m_passes = 0;
    double m_lastPassSeconds = 0;
};
