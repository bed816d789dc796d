#include "logscan.h"

#include "monitor/freshness.h"
#include "monitor/scanhost.h"
#include "monitor/slotscan.h"
#include "runtime/error.h"
#include "runtime/textfiles.h"

#include <QElapsedTimer>

#include <limits>

namespace {

// A failure of the scan that is not a wait: the check answers with it at once instead of
// retrying it for five minutes, as a board at a desk would.
struct Abandoned
{
    QString report;
};

// The scan's host without a window: no display, no pump, no pause; the first failure that is
// not a wait ends the scan.
class CheckHost final : public ScanHost
{
public:
    explicit CheckHost(const LogScanRequest& request)
        : m_request(request)
    {
        m_clock.start();
    }

    void showLine(const QString&) override { }
    void paintStatus(std::int16_t, std::int16_t) override { }
    std::int16_t testStamp(const QString& line) override
    {
        return freshnessCode(line, m_request.now, freshLimit(m_request.freshMinutes),
            m_request.locale, m_request.stamps);
    }
    void reportFailure(const QString& report) override { m_report = report; }
    [[noreturn]] void failureLimitPassed() override { throw Abandoned {m_report}; }
    // Reached after every reported failure but a wait's.
    void pauseAfterFailure() override { throw Abandoned {m_report}; }
    void factsChanged(const ScanFacts&) override { }
    void pumpEvents() override { }
    double monotonic() override { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    const LogScanRequest& m_request;
    QElapsedTimer m_clock;
    QString m_report;
};

// The runtime's failure that a report of the scan of path tells: the report is a fixed start,
// the path, " ", the number, " ", the description and a fixed end.
rt::RuntimeError failureOf(const QString& report, const QString& path)
{
    const QString empty = SlotScan::failureReport(path, 0, QString());
    const qsizetype afterPath = empty.indexOf(path) + path.size() + 1;
    const QString start = empty.left(afterPath);
    const QString end = empty.mid(afterPath + 2);  // past the "0" and its blank
    QString rest = report;
    if (rest.startsWith(start))
        rest.remove(0, start.size());
    if (rest.endsWith(end))
        rest.chop(end.size());
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    bool ok = false;
    const std::int32_t number = rest.left(blank).toInt(&ok);
    if (!ok || blank < 0)
        return rt::RuntimeError(0, report, path);
    return rt::RuntimeError(number, rest.mid(blank + 1), path);
}

FoundLine found(const LineMark& mark) { return {mark.number, mark.start, mark.utf8}; }

}  // namespace

LogScanResult scanLog(const LogScanRequest& request)
{
    // A program of its own: nothing comes in from a slot scanned before.
    std::int16_t status = 0, fileNo = 0, checkNext = 0, dateTest = 0, errCount = 0;
    const std::int16_t maxErrors = std::numeric_limits<std::int16_t>::max();
    const std::int16_t limit = freshLimit(request.freshMinutes);
    SlotScan scan;
    if (request.resumeFrom) {
        RescanMemo memo;
        const SavedScan& saved = *request.resumeFrom;
        memo.remember(saved.path, saved.identity, saved.state, saved.modified, saved.changed);
        scan.resumeFrom(memo);
    }
    CheckHost host(request);
    try {
        scan.run(host,
            ScanFields {
                status, fileNo, checkNext, dateTest, errCount, maxErrors, request.path, limit},
            request.wholeRead);
    } catch (const Abandoned& abandoned) {
        rt::discard(fileNo);
        throw failureOf(abandoned.report, request.path);
    }

    const ScanFacts& facts = scan.facts();
    LogScanResult result;
    result.status = status;
    result.yellow = found(facts.yellow);
    result.red = found(facts.red);
    if (facts.tested) {
        result.tested = found(facts.testedLine);
        result.testedIsLast = facts.testedIsLast;
    }
    result.lines = facts.lineCount;
    result.size = facts.fileSize;
    result.bytesRead = facts.bytesRead;
    result.resumed = facts.resumed;
    const RescanMemo& memo = scan.memo();
    if (memo.holds())
        result.toSave = SavedScan {
            memo.path(), memo.identity(), memo.state(), memo.modified(), memo.changed()};
    return result;
}
