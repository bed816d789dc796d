#include "logwatch.h"

#include "exporterclock.h"
#include "monitor/freshness.h"
#include "monitor/scanhost.h"
#include "platform/textfiles.h"
#include "runtime/conversions.h"
#include "runtime/error.h"

#include <QDir>
#include <QLocale>

#include <string_view>
#include <utility>

namespace {

// Leaves a scan that met a failure: the exporter tries the log again at its next interval.
struct GaveUp
{
};

// The scan's host without a window: nothing to show, paint or pump; the first failure that is
// not a wait, or a wait past the limit, ends the scan.
class WatchHost final : public ScanHost
{
public:
    WatchHost(ExporterClock& clock, std::int16_t freshMinutes, StampRule stamps,
        const QString& path, MarkerCount& markers)
        : m_clock(clock)
        , m_freshMinutes(freshMinutes)
        , m_stamps(stamps)
        , m_path(path)
        , m_markers(markers)
    {
    }

    void showLine(const QString&) override { }
    void paintStatus(std::int16_t, std::int16_t) override { }
    std::int16_t testStamp(const QString& line) override
    {
        return freshnessCode(line, m_clock.now(), m_freshMinutes, m_locale, m_stamps);
    }
    // The board's report promises a failure limit the exporter does not have: it says what
    // failed in its own words.
    void reportFailure(const QString&) override { }
    void reportError(const rt::RuntimeError& error) override
    {
        m_report = QStringLiteral("cannot read %1: %2 %3")
                       .arg(QDir::toNativeSeparators(m_path), rt::plainNumber(error.number()),
                           error.description());
    }
    [[noreturn]] void failureLimitPassed() override { throw GaveUp {}; }
    // Reached after every reported failure but a wait's.
    void pauseAfterFailure() override { throw GaveUp {}; }
    void factsChanged(const ScanFacts&) override { }
    // The markers are counted from the bytes the scan reads, not from another read of the log.
    void bytesSearched(const FileFacts& file, std::uint64_t offset, std::string_view bytes) override
    {
        m_markers.searched(file, offset, bytes);
    }
    void pumpEvents() override { }
    double monotonic() override { return m_clock.monotonic(); }
    QDateTime now() override { return m_clock.now(); }

    const QString& report() const { return m_report; }

private:
    ExporterClock& m_clock;
    std::int16_t m_freshMinutes;
    StampRule m_stamps;
    const QLocale m_locale;  // the process's, as the board reads stamps
    const QString& m_path;
    MarkerCount& m_markers;
    QString m_report;
};

}  // namespace

LogWatch::LogWatch(WatchedLog log) { m_figures.log = std::move(log); }

void LogWatch::scan(ExporterClock& clock, int freshMinutes, StampRule stamps, bool wholeRead)
{
    // Each scan starts as a slot's first: nothing comes in from a log scanned before.
    std::int16_t status = 0, fileNo = 0, checkNext = 0, dateTest = 0, errCount = 0;
    const std::int16_t maxErrors = WaitLimitSeconds;
    const std::int16_t limit = freshLimit(freshMinutes);
    WatchHost host(clock, limit, stamps, m_figures.log.path, m_markers);
    LogFigures& f = m_figures;
    ++f.scans;
    f.scanned = true;
    try {
        m_scan.run(host,
            ScanFields {
                status, fileNo, checkNext, dateTest, errCount, maxErrors, f.log.path, limit},
            wholeRead);
    } catch (const GaveUp&) {
        // The lines searched before the failure were in the log: they count too.
        f.markerLines1 = m_markers.level1();
        f.markerLines2 = m_markers.level2();
        rt::discard(fileNo);
        ++f.failures;
        f.failing = true;
        f.failure = host.report();
        f.lamp = status;
        f.numberBoxRed = false;
        return;
    }
    const ScanFacts& facts = m_scan.facts();
    f.failing = false;
    f.failure.clear();
    f.lamp = status;
    f.numberBoxRed = facts.numberRed;
    f.scanEnd = facts.endedAt;
    f.size = facts.fileSize;
    f.lines = facts.lineCount;
    f.scanSeconds = facts.seconds;
    f.bytesRead += facts.bytesRead;
    f.markerLines1 = m_markers.level1();
    f.markerLines2 = m_markers.level2();
}
