#include "boardmodel.h"
#include "monitor/freshness.h"
#include "monitor/logtext.h"
#include "platform/textfiles.h"
#include "services/dates.h"
#include "services/services.h"

#include <QScopedValueRollback>

#include <cstdlib>
#include <utility>

namespace {

// Leaves a scan at its first failure when failing logs are skipped.
struct TurnSkipped
{
};

}  // namespace

void BoardModel::scanSlot(int n)
{
    BoardSlot& s = slotAt(n);
    if (n == 1)
        setStatusLine(QString(35, QLatin1Char(' ')), m_colours.white);
    m_errorCount = 0;
    // Skipping, the first failure passes the limit, and the limit leaves the scan.
    static constexpr std::int16_t NoFailure = 0;
    const ScanFields fields {s.status, s.fileNo, m_checkNext, m_dateTest, m_errorCount,
        m_skipFailing ? NoFailure : m_failureLimit, s.log, m_limit};
    const QScopedValueRollback scanning(m_scanSlot, static_cast<std::int16_t>(n));
    try {
        m_scans[static_cast<std::size_t>(n)].run(
            *this, fields, m_passes.wholeRead(static_cast<std::int16_t>(n)));
    } catch (const TurnSkipped&) {
        // A log that was opened stays open when a read fails; the next pass opens it anew.
        rt::discard(s.fileNo);
    }
}

void BoardModel::start()
{
    BoardCommands c = m_commands;
    c.stop = true;
    c.modify = false;
    m_stopRequest = 0;
    c.start = false;
    using W = BoardCommands::Which;
    if (m_cycleRunning) {
        setCommands(c, W::Stop | W::Modify | W::Start);
        // Start after Stop while the stopped pass still runs: one cycle at a time, so this
        // withdraws the stop request and asks the running cycle for a whole pass after this one.
        m_passAsked = true;
        m_wholeAsked = true;
        return;
    }
    readWholeNext();
    m_wholeAsked = false;
    // Running until this returns, by whatever way it leaves.
    struct Running
    {
        BoardModel& board;
        explicit Running(BoardModel& b)
            : board(b)
        {
            board.m_cycleRunning = true;
            emit board.cycleRunningChanged();
        }
        ~Running()
        {
            board.m_cycleRunning = false;
            emit board.cycleRunningChanged();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(*this);
    c.slotBars = false;
    setCommands(c, W::Stop | W::Modify | W::Start | W::SlotBars);

    for (;;) {
        if (m_stopRequest == 1) {
            // The stop exit: Stop and Modify stay as Stop left them.
            c = m_commands;
            c.start = true;
            c.slotBars = true;
            setCommands(c, W::Start | W::SlotBars);
            m_stopRequest = 0;
            return;
        }
        m_passAsked = false;
        // Every Start counts: the pass after it reads whole, not the rest of the running one.
        if (std::exchange(m_wholeAsked, false))
            readWholeNext();
        runPass();

        // The end hour ends the program even when another pass was asked for.
        if (pastShiftEnd()) {
            setContinuous(false);
            m_passAsked = false;
        }
        if (!m_continuous && !m_passAsked) {
            // The single-pass exit: the slot bars stay locked.
            c = m_commands;
            c.start = true;
            c.stop = false;
            setCommands(c, W::Start | W::Stop);
            if (pastShiftEnd())
                end(0);
            c.modify = true;
            setCommands(c, W::Modify);
            return;
        }
    }
}

void BoardModel::runPass()
{
    for (int turn = 1; turn <= Slots; ++turn) {
        // Stop held down at the start of a turn makes this turn slot 8's, the pass's last.
        if (stopHeld()) {
            turn = Slots;
            setContinuous(false);
        }
        rt::services().pumpEvents();
        BoardSlot& s = slotAt(turn);
        if (s.ticked) {
            s.busy = true;
            emit slotBusyChanged(turn);
            scanSlot(turn);
            s.busy = false;
            emit slotBusyChanged(turn);
        }
        emit slotChanged(alertState(turn));
        pause(PauseSeconds);
    }
}

void BoardModel::stop()
{
    m_stopRequest = 1;
    m_passAsked = false;
    BoardCommands c = m_commands;
    c.stop = false;
    c.start = true;
    c.modify = true;
    using W = BoardCommands::Which;
    setCommands(c, W::Stop | W::Start | W::Modify);
}

void BoardModel::pause(std::int16_t seconds)
{
    // Measured on the monotonic clock, so a pause lasts as long across midnight.
    rt::Services& s = rt::services();
    const double until = s.monotonic() + seconds;
    for (double now = s.monotonic(); now < until; now = s.monotonic())
        s.pumpEventsFor(until - now);
}

std::int16_t BoardModel::pastHour(std::int16_t hours)
{
    return rt::hourOf(rt::timeNow()) >= hours ? 1 : 0;
}

bool BoardModel::pastShiftEnd() const
{
    const rt::OleDate now = rt::timeNow();
    return m_shiftEnd.reached(rt::hourOf(now) * 60 + rt::minuteOf(now));
}

std::int16_t BoardModel::testDate(const QString& line)
{
    return freshnessCode(line, rt::services().now(), m_limit, QLocale(), m_stampRule);
}

SlotAlertState BoardModel::alertState(int n) const
{
    const BoardSlot& s = slot(n);
    const ScanFacts& facts = s.facts;
    SlotAlertState state;
    state.slot = n;
    state.name = s.name;
    state.watched = s.ticked && !s.log.isEmpty();
    state.status = s.status;
    state.numberRed = facts.numberRed;
    state.failing = facts.failing;
    state.line = markText(s.status == 2 ? facts.red : facts.yellow);
    state.stamp = markText(facts.testedLine);
    state.failure = facts.failure;
    state.at = facts.failing ? facts.failureAt : facts.endedAt;
    return state;
}

// ---- the scan's host side ----------------------------------------------------------------

void BoardModel::showLine(const QString& text) { setStatusLine(text, std::nullopt); }

void BoardModel::paintStatus(std::int16_t status, std::int16_t)
{
    // The paint reads the freshness code itself, which the scan keeps current.
    paint(m_scanSlot, status);
}

std::int16_t BoardModel::testStamp(const QString& line) { return testDate(line); }

void BoardModel::reportFailure(const QString& report) { setStatusLine(report, m_colours.red); }

void BoardModel::failureLimitPassed()
{
    if (m_skipFailing)
        throw TurnSkipped {};
    rt::services().messageBox(QStringLiteral("File open timeout quitting program"), QString());
    end(1);
}

void BoardModel::pauseAfterFailure()
{
    rt::Services& services = rt::services();
    const double t = services.monotonic();
    services.pumpEvents();
    for (double now = services.monotonic(); t + 1 > now; now = services.monotonic())
        services.sleep(t + 1 - now);
}

void BoardModel::factsChanged(const ScanFacts& facts)
{
    if (m_scanSlot < 1 || m_scanSlot > Slots)
        return;
    BoardSlot& s = slotAt(m_scanSlot);
    s.facts = facts;
    s.facts.stampRule = m_stampRule;
    // The count belongs to the slot whose scan made it.
    s.failures = m_errorCount;
    emit slotFactsChanged(m_scanSlot);
    // A failure is told at once; the end of a scan with the end of its turn.
    if (facts.failing)
        emit slotChanged(alertState(m_scanSlot));
}

void BoardModel::pumpEvents() { rt::services().pumpEvents(); }

double BoardModel::monotonic() { return rt::services().monotonic(); }

QDateTime BoardModel::now() { return rt::services().now(); }
