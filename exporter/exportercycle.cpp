/*
 * Paces the scans on the monotonic clock. A due pass first brings the watches in line with the
 * list, then scans them in order and leaves its count and duration for figures() to copy. The
 * caller does the waiting, for the seconds that tick() returns.
 */
#include "exportercycle.h"

#include "exporterclock.h"

#include <algorithm>
#include <utility>

ExporterCycle::ExporterCycle(const ExporterOptions& options, ExporterClock& clock)
    : m_options(options)
    , m_clock(clock)
    , m_list(options)
{
}

ExporterCycle::~ExporterCycle() = default;

double ExporterCycle::tick()
{
    const double now = m_clock.monotonic();
    if (!m_started) {
        m_started = true;
        m_nextDue = now;
    }
    if (now >= m_nextDue) {
        runPass();
        // The next pass keeps the pace of the first; one that ran long is not made up for.
        m_nextDue += m_options.intervalSeconds;
        const double after = m_clock.monotonic();
        // With an interval of 30 and a pass due at 0, an end at 12 leaves the next due at 30, 18
        // seconds away. An end at 70 moves it to 100, so the passes of 30 and 60 do not follow in
        // a burst.
        if (m_nextDue <= after)
            m_nextDue = after + m_options.intervalSeconds;
    }
    return std::max(0.0, m_nextDue - m_clock.monotonic());
}

void ExporterCycle::refreshList()
{
    const bool force = std::exchange(m_rereadAsked, false);
    if (!m_list.refresh(force))
        return;
    std::vector<std::unique_ptr<LogWatch>> kept;
    for (const WatchedLog& log : m_list.logs()) {
        // Moving a watch into kept leaves a null pointer behind, so w is tested before its log is
        // read; a second equal entry in the list gets a new watch.
        const auto same = std::find_if(m_watches.begin(), m_watches.end(),
            [&](const std::unique_ptr<LogWatch>& w) { return w && w->log() == log; });
        kept.push_back(
            same != m_watches.end() ? std::move(*same) : std::make_unique<LogWatch>(log));
    }
    m_watches = std::move(kept);
}

void ExporterCycle::runPass()
{
    const double began = m_clock.monotonic();
    refreshList();
    const bool whole = m_cadence.beginPass();
    for (const std::unique_ptr<LogWatch>& watch : m_watches)
        watch->scan(m_clock, m_options.freshMinutes, m_options.stamps, whole);
    ++m_passes;
    m_lastPassSeconds = m_clock.monotonic() - began;
}

PassFigures ExporterCycle::figures() const
{
    PassFigures out;
    out.logs.reserve(m_watches.size());
    for (const std::unique_ptr<LogWatch>& watch : m_watches)
        out.logs.push_back(watch->figures());
    out.tableFailure = m_list.failure();
    out.passes = m_passes;
    out.lastPassSeconds = m_lastPassSeconds;
    return out;
}
