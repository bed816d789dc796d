#include "logscan.h"

#include "monitor/freshness.h"
#include "monitor/scanhost.h"
#include "monitor/slotscan.h"
#include "platform/textfiles.h"
#include "runtime/error.h"

#include <QElapsedTimer>

#include <limits>

namespace {

// A failure of the scan that is not a wait: the check answers with it at once instead of
// retrying it for five minutes, as a board at a desk would.
struct Abandoned
{
    rt::RuntimeError error;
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
    void reportFailure(const QString&) override { }
    void reportError(const rt::RuntimeError& error) override { m_error = error; }
    [[noreturn]] void failureLimitPassed() override { throw Abandoned {m_error}; }
    // Reached after every reported failure but a wait's.
    void pauseAfterFailure() override { throw Abandoned {m_error}; }
    void factsChanged(const ScanFacts&) override { }
    void pumpEvents() override { }
    double monotonic() override { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    const LogScanRequest& m_request;
    QElapsedTimer m_clock;
    rt::RuntimeError m_error {0};
};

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
        throw abandoned.error;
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
    result.resumeAt = facts.resumedAt;
    const RescanMemo& memo = scan.memo();
    if (memo.holds())
        result.toSave = SavedScan {
            memo.path(), memo.identity(), memo.state(), memo.modified(), memo.changed()};
    return result;
}
