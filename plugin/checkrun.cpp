/*
 * Carries out one check: finds the log, directly or through the server table, scans it, has the
 * scan judged and saves where it stopped for the next run. Two modes share the first step and then
 * part: one judges the log's whole state, the other only the lines added since the last run, each
 * with its own part of the state file. Along the way the run records the server, the log and the
 * current step under a mutex and calls a change handler, and the time-out text is made from that
 * record. Failures to read the table or the log become UNKNOWN answers rather than exceptions.
 */
#include "checkrun.h"

#include "checkstate.h"
#include "checkverdict.h"
#include "logscan.h"
#include "monitor/logtext.h"
#include "monitor/rescancadence.h"
#include "newlinesscan.h"
#include "newverdict.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

QString failureText(const rt::RuntimeError& error)
{
    return QStringLiteral("%1 (error %2)").arg(error.description()).arg(error.number());
}

CheckResult unknown(const QString& text) { return {CheckStatus::Unknown, text, std::nullopt}; }

QString lineText(const char* what, const FoundLine& line)
{
    return QStringLiteral("%1 at line %2: \"%3\"")
        .arg(QLatin1String(what))
        .arg(line.number)
        .arg(quoteStart(logText(line.bytes, line.utf8)));
}

// The long answer of a whole-lamp run: the lines that raised the lamp and where the scan began.
QStringList scanDetails(const LogScanResult& scan, bool stateKept, bool wholeEvery)
{
    QStringList out;
    // The reasons are tried from the most specific: a scan that did not resume had no state, or
    // was told to read whole, or found that the state did not fit the log.
    if (scan.resumed)
        out += QStringLiteral("rescan: resumed at byte %1 of %2").arg(scan.resumeAt).arg(scan.size);
    else if (!stateKept)
        out += QStringLiteral("rescan: read whole because no state was kept");
    else if (wholeEvery)
        out += QStringLiteral("rescan: read whole because every tenth run reads whole");
    else
        out += QStringLiteral("rescan: read whole because the log is not the one the state "
                              "describes, or not only appended to");
    if (scan.yellow.isSet())
        out += lineText("yellow", scan.yellow);
    if (scan.red.isSet())
        out += lineText("red", scan.red);
    if (scan.tested)
        out += lineText(
            scan.testedIsLast ? "stamp tested, last line," : "stamp tested", *scan.tested);
    return out;
}

}  // namespace

CheckRun::CheckRun(CheckOptions options, QLocale locale)
    : m_options(std::move(options))
    , m_locale(std::move(locale))
{
}

void CheckRun::setTarget(const QString& server, const QString& log)
{
    {
        // The lock ends with this block, before the handler runs: the handler set in
        // runWithinLimit() calls progress(), which takes the same mutex.
        const std::lock_guard lock(m_mutex);
        m_server = server;
        m_log = log;
    }
    if (m_changed)
        m_changed();
}

void CheckRun::setStep(const QString& step)
{
    {
        const std::lock_guard lock(m_mutex);
        m_step = step;
    }
    if (m_changed)
        m_changed();
}

CheckRun::Progress CheckRun::progress() const
{
    const std::lock_guard lock(m_mutex);
    return {m_server, m_log, m_step};
}

void CheckRun::setProgress(const Progress& progress)
{
    // Does not call the change handler: this takes in what another run reported and has nothing to
    // send on.
    const std::lock_guard lock(m_mutex);
    m_server = progress.server;
    m_log = progress.log;
    m_step = progress.step;
}

bool CheckRun::findLog(CheckResult& failed)
{
    if (!m_options.log.isEmpty()) {
        // With --log there is no server name, so the file name stands in for it:
        // /var/log/web01.log answers as "web01.log".
        setTarget(QFileInfo(m_options.log).fileName(), m_options.log);
        return true;
    }
    const QString table = table::fileIn(m_options.dir);
    // Set before the table is loaded, so that a load that hangs is named in the time-out answer.
    setStep(QStringLiteral("server table %1").arg(QDir::toNativeSeparators(table)));
    table::Texts names, logs;
    try {
        table::load(table, names, logs);
    } catch (const rt::RuntimeError& error) {
        failed = unknown(QStringLiteral("server table %1: %2")
                             .arg(QDir::toNativeSeparators(table), failureText(error)));
        return false;
    }
    const int n = m_options.entry;
    // The target is set before the empty path is refused, so the server's name is already on
    // record.
    setTarget(names(n), logs(n));
    if (logs(n).isEmpty()) {
        failed
            = unknown(QStringLiteral("%1: table entry %2 names no log file").arg(names(n)).arg(n));
        return false;
    }
    return true;
}

CheckResult CheckRun::run(const QDateTime& now)
{
    QElapsedTimer clock;
    // Started before the log is looked up, so the reported scan time includes loading the server
    // table.
    clock.start();
    CheckResult failed;
    if (!findLog(failed))
        return failed;
    // Clears the table step; from here on timedOut() names the log itself.
    setStep({});

    if (m_options.newOnly)
        return runNew(now, clock);
    const CheckStateFile stateFile(m_options.stateFile);
    std::optional<CheckState> saved;
    // Without a state file saved stays empty, and the scan below gets nothing to resume from.
    if (!m_options.stateFile.isEmpty())
        saved = stateFile.read();
    LogScanRequest request;
    request.path = m_log;
    request.now = now;
    request.freshMinutes = m_options.freshMinutes;
    request.locale = m_locale;
    request.stamps = m_options.stamps;
    if (saved) {
        request.resumeFrom = saved->scan;
        // Every tenth run reads whole, as every tenth pass of the board does.
        request.wholeRead = saved->resumedRuns + 1 >= RescanCadence::WholeEvery;
    }

    LogScanResult scan;
    try {
        // The request resumes only if a state was read; the result tells whether the scan really
        // did.
        scan = scanLog(request);
    } catch (const rt::RuntimeError& error) {
        return unknown(QStringLiteral("%1: cannot read %2: %3")
                           .arg(m_server, QDir::toNativeSeparators(m_log), failureText(error)));
    }

    CheckResult result
        = judgeScan(m_server, scan, now, m_options.freshMinutes, m_locale, m_options.stamps);
    // The count of resumed runs goes up only when this scan resumed and falls back to 0 after a
    // whole read. With WholeEvery at 10, a saved count of 8 still resumes and saves 9; the next
    // run finds 9 + 1 = 10 and reads whole.
    if (!m_options.stateFile.isEmpty() && scan.toSave) {
        const CheckState next {
            *scan.toSave, scan.resumed && saved ? saved->resumedRuns + 1 : 0, std::nullopt};
        QString why;
        // The answer stands; the next run just reads whole.
        if (!stateFile.write(next, &why))
            result.text += QStringLiteral("; state file not written: %1").arg(why);
    }
    if (m_options.verbosity > 0)
        result.details = scanDetails(scan, saved.has_value(), request.wholeRead);
    // Replaces the scan's own time with that of the run so far. It relies on judgeScan() having
    // set the figures, as an empty optional must not be dereferenced.
    result.figures->scanSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return result;
}

CheckResult CheckRun::runNew(const QDateTime& now, const QElapsedTimer& clock)
{
    const CheckStateFile stateFile(m_options.stateFile);
    // Read without testing for an empty name, because parseCheckOptions() refuses --new without a
    // state file.
    std::optional<CheckState> saved = stateFile.read();
    NewLinesRequest request;
    request.path = m_log;
    request.archiveGlob = m_options.archiveGlob;
    if (saved)
        request.saved = saved->newLines;
    // A state of the whole-read mode holds no count: a first run for this one, not a fault.
    request.stateUnusable = !saved && stateFile.present();
    request.now = now.toMSecsSinceEpoch();

    NewLinesScan scan;
    try {
        // Nothing is saved when this fails, so the next run starts from the same old state and
        // still sees the lines this one missed.
        scan = scanNewLines(request);
    } catch (const rt::RuntimeError& error) {
        return unknown(QStringLiteral("%1: cannot read %2: %3")
                           .arg(m_server, QDir::toNativeSeparators(m_log), failureText(error)));
    }
    CheckResult result = judgeNewLines(
        m_server, m_log, scan, m_options.thresholds, m_options.verbosity > 0, m_options.stateFile);
    // Only the new-lines part is filled in, so a state written here carries no resume point of the
    // other mode.
    CheckState next;
    next.newLines = scan.toSave;
    QString why;
    if (!stateFile.write(next, &why)) {
        // Without its state every later run is a first run that judges nothing: never an OK.
        result.text += QStringLiteral("; state file not written: %1; the next run cannot tell "
                                      "what is new")
                           .arg(why);
        // OK and WARNING both turn into UNKNOWN, while a CRITICAL already found is kept so that it
        // is not hidden.
        if (result.status != CheckStatus::Critical)
            result.status = CheckStatus::Unknown;
    }
    result.figures->scanSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return result;
}

CheckResult CheckRun::timedOut() const
{
    // Reads the members directly under the lock, in place of a call to progress().
    const std::lock_guard lock(m_mutex);
    // A step under way is more telling than the log's path, so it comes first. With no step,
    // server web01 and a limit of 10 the text reads "web01: no answer from /var/log/web01.log
    // within 10 s".
    const QString what = !m_step.isEmpty() ? m_step : QDir::toNativeSeparators(m_log);
    const QString who = m_server.isEmpty() ? QString() : m_server + QStringLiteral(": ");
    return unknown(QStringLiteral("%1no answer from %2 within %3 s")
                       .arg(who, what)
                       .arg(m_options.timeoutSeconds));
}
