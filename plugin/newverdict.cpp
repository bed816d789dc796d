/*
 * Turns a finished scan into the check's answer: a state, one line of text, performance data and,
 * when verbose, detail lines. judgeNewLines fills them in, and a baseline scan leaves early with
 * OK before a threshold is asked. Otherwise the thresholds pick the state, and the text joins the
 * counts, the last marker in the scan's toSave and what startText tells of a rotation, truncation
 * or rewrite.
 */
#include "newverdict.h"

#include "monitor/logtext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString quote(const MarkerLine& line)
{
    return QLatin1Char('"') + quoteStart(logText(line.bytes, line.utf8)) + QLatin1Char('"');
}

QString count(std::uint64_t n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString when(std::int64_t msecs)
{
    // The state keeps UTC milliseconds, but the text shows them in the machine's local time zone.
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString baselineText(const NewLinesScan& scan, const QString& stateFile)
{
    const QString lines = count(scan.lines, "line", "lines");
    switch (scan.start) {
    case NewLinesStart::StateUnusable:
        return QStringLiteral("state file %1 not usable (damaged, of another version or no "
                              "state), %2 "
                              "read, baseline set")
            .arg(shown(stateFile), lines);
    case NewLinesStart::OtherLog:
        return QStringLiteral("state file kept for another log, %1 read, baseline set").arg(lines);
    default:
        break;
    }
    return QStringLiteral("first run, %1 read, baseline set").arg(lines);
}

// " of FILE" when the last marker stood in another file than the log's (its rotated copy).
QString inOtherFile(const QString& log, const NewLinesState& state)
{
    // lastMarkerFile holds a bare file name, so the log's path is cut down to its name as well: a
    // marker from app.log.1 gives " of app.log.1", one from app.log itself gives nothing.
    const QString file = QString::fromStdString(state.lastMarkerFile);
    return file == QFileInfo(log).fileName() ? QString() : QStringLiteral(" of ") + file;
}

// The last marker any run saw, and when, for an answer with nothing new.
QString lastSeenText(const NewLinesState& state)
{
    // Level 0 means that no run found a marker, the baseline run included; baselineSet is carried
    // from state to state, so the date stays that of the baseline.
    if (state.lastMarker.level == 0)
        return QStringLiteral("no marker seen since %1").arg(when(state.baselineSet));
    return QStringLiteral("last marker %1 at line %2 of %3, seen %4")
        .arg(quote(state.lastMarker))
        .arg(state.lastMarker.number)
        .arg(QString::fromStdString(state.lastMarkerFile), when(state.lastMarkerSeen));
}

// What a rotation, a truncation or a rewrite did to the count; empty when it went on.
QString startText(const QString& log, const NewLinesScan& scan)
{
    const QString name = QFileInfo(log).fileName();
    // Built for every start but used for two: only a rotation or truncation makes the scan look
    // for an old file, so otherwise oldFile is empty and this text is dropped.
    const QString oldRest = scan.oldFile.isEmpty()
        ? QStringLiteral("the rest of the old file not found%1")
              .arg(scan.compressedArchives > 0 ? QStringLiteral(" (compressed copies are not read)")
                                               : QString())
        : QStringLiteral("the rest of the old file read first from %1 (%2)")
              .arg(QFileInfo(scan.oldFile).fileName(), count(scan.oldLines, "line", "lines"));
    switch (scan.start) {
    case NewLinesStart::Rotated:
        return QStringLiteral("%1 rotated: %2, then the new file whole").arg(name, oldRest);
    case NewLinesStart::Truncated:
        return QStringLiteral("%1 truncated: %2, then the file whole").arg(name, oldRest);
    case NewLinesStart::Rewritten:
        return QStringLiteral("%1 rewritten: read whole").arg(name);
    case NewLinesStart::UnknownFile:
        return QStringLiteral("%1 of unknown identity: read whole").arg(name);
    // Resumed ends here with an empty text, which tells judgeNewLines to add nothing.
    default:
        break;
    }
    return {};
}

QString decisionText(const NewLinesScan& scan)
{
    switch (scan.start) {
    case NewLinesStart::Resumed:
        return QStringLiteral("resumed at byte %1 of %2").arg(scan.resumedAt).arg(scan.size);
    case NewLinesStart::FirstRun:
        return QStringLiteral("read whole because no state was kept (first run)");
    case NewLinesStart::StateUnusable:
        return QStringLiteral("read whole because the state file could not be used");
    case NewLinesStart::OtherLog:
        return QStringLiteral("read whole because the state was kept for another log");
    case NewLinesStart::Rotated:
        return QStringLiteral("read whole because another file is under the path (rotated)");
    case NewLinesStart::Truncated:
        return QStringLiteral("read whole because the log is shorter than where the last run "
                              "stopped (truncated)");
    case NewLinesStart::Rewritten:
        return QStringLiteral("read whole because the bytes the last run read changed "
                              "(rewritten)");
    case NewLinesStart::UnknownFile:
        break;
    }
    return QStringLiteral("read whole because the file's identity could not be told");
}

QStringList details(const QString& log, const NewLinesScan& scan)
{
    QStringList out {QStringLiteral("rescan: ") + decisionText(scan)};
    if (scan.start == NewLinesStart::Rotated || scan.start == NewLinesStart::Truncated) {
        if (!scan.oldFile.isEmpty())
            out += QStringLiteral("old file %1: read from byte %2, %3")
                       .arg(shown(scan.oldFile))
                       .arg(scan.oldFrom)
                       .arg(count(scan.oldLines, "line", "lines"));
        else
            out += QStringLiteral("old file not found among %1.1, %1-*%2")
                       .arg(shown(log),
                           scan.compressedArchives > 0
                               ? QStringLiteral("; %1 not read")
                                     .arg(count(std::uint64_t(scan.compressedArchives),
                                         "compressed copy", "compressed copies"))
                               : QString());
    }
    // A baseline's markers are counted but leave the state alone; this line is the one place in
    // the answer where their numbers show.
    if (scan.baseline())
        out += QStringLiteral("not judged: %1 and %2 in the lines before the baseline")
                   .arg(count(scan.ones, "\"#1\" line", "\"#1\" lines"),
                       count(scan.twos, "\"#2\" line", "\"#2\" lines"));
    const auto list = [&](const std::vector<MarkerLine>& lines, const QString& file) {
        for (const MarkerLine& line : lines)
            out += QStringLiteral("%1line %2: %3").arg(file).arg(line.number).arg(quote(line));
    };
    if (!scan.baseline()) {
        list(scan.oldKept, QFileInfo(scan.oldFile).fileName() + QLatin1Char(' '));
        list(scan.kept, {});
        // A count keeps at most KeptLines markers, while ones and twos cover both files: 30 in the
        // old rest and 5 in the log list 20 + 5, leaving 10 more. Compare before subtracting,
        // since the unsigned difference would wrap below zero.
        const std::uint64_t listed = scan.oldKept.size() + scan.kept.size();
        if (scan.ones + scan.twos > listed)
            out += QStringLiteral("and %1 more marker %2")
                       .arg(scan.ones + scan.twos - listed)
                       .arg(QLatin1String(scan.ones + scan.twos - listed == 1 ? "line" : "lines"));
    }
    return out;
}

QString perf(const char* label, std::uint64_t value, const QString& warn, const QString& crit)
{
    // A range that does not apply is passed empty but keeps its semicolon, so the closing 0, the
    // minimum, stays in its place: new_1=3;0;;0 for three lines under the default warning range.
    return QStringLiteral("%1=%2;%3;%4;0").arg(QLatin1String(label)).arg(value).arg(warn, crit);
}

}  // namespace

CheckResult judgeNewLines(const QString& server, const QString& log, const NewLinesScan& scan,
    const NewThresholds& thresholds, bool verbose, const QString& stateFile)
{
    CheckResult result;
    const bool judged = !scan.baseline();
    // A baseline reads the log's whole past, so its counts go out as 0 in the performance data
    // rather than as a burst of new markers.
    const std::uint64_t ones = judged ? scan.ones : 0, twos = judged ? scan.twos : 0;
    result.figures = CheckFigures {scan.lines, scan.size, 0, scan.bytesRead};
    result.perfData = QStringList {perf("new_1", ones, thresholds.warning.text, {}),
        perf("new_2", twos, {}, thresholds.critical.text),
        QStringLiteral("new_lines=%1").arg(judged ? scan.newLines : 0)};
    // Filled before the baseline returns, so a verbose first run still tells why the log was read
    // whole.
    if (verbose)
        result.details = details(log, scan);
    if (!judged) {
        result.status = CheckStatus::Ok;
        result.text = server + QStringLiteral(": ") + baselineText(scan, stateFile);
        return result;
    }
    // The critical range is asked first, so it wins when both alert: with the default "0" ranges,
    // one "#2" and five "#1" give CRITICAL.
    if (thresholds.critical.alerts(double(twos)))
        result.status = CheckStatus::Critical;
    else if (thresholds.warning.alerts(double(ones)))
        result.status = CheckStatus::Warning;
    else
        result.status = CheckStatus::Ok;

    const QString newLines = count(scan.newLines, "new line", "new lines");
    // The counts choose the wording, not the state: with a warning range of 10, three new "#1" are
    // OK and still named. With no new marker, lastMarker is the one carried over from an earlier
    // run, if any; otherwise this scan set it, the log's own taking the place of the old file's.
    if (ones + twos == 0)
        result.text = QStringLiteral("%1: no new \"#1\" or \"#2\" in %2; %3")
                          .arg(server, newLines, lastSeenText(scan.toSave));
    else
        result.text = QStringLiteral("%1: %2 new \"#2\", %3 new \"#1\" in %4; last %5 at line %6%7")
                          .arg(server)
                          .arg(twos)
                          .arg(ones)
                          .arg(newLines, quote(scan.toSave.lastMarker))
                          .arg(scan.toSave.lastMarker.number)
                          .arg(inOtherFile(log, scan.toSave));
    if (const QString start = startText(log, scan); !start.isEmpty())
        result.text += QStringLiteral("; ") + start;
    return result;
}
