/*
 * Turns a finished scan into the status and one line of text. The scan's status picks the branch:
 * green and yellow return at once, while red goes on to add what the freshness test says, if the
 * scan ran it. The helpers above judgeScan() only word the parts.
 */
#include "checkverdict.h"

#include "monitor/freshness.h"
#include "monitor/logtext.h"
#include "monitor/stampverdict.h"

namespace {

// The start of a line as the answer quotes it, as the board does.
QString quote(const FoundLine& line)
{
    return QLatin1Char('"') + quoteStart(logText(line.bytes, line.utf8)) + QLatin1Char('"');
}

// Only 1 takes the singular, so an empty log reads "0 lines".
QString count(std::uint64_t n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString stampText(const StampVerdict& v)
{
    using Kind = StampVerdict::Kind;
    // No default here, so a compiler that checks enum switches can warn when a kind is added. The
    // last two kinds leave the switch and share the answer below it.
    switch (v.kind) {
    case Kind::Fresh:
        return QStringLiteral("fresh failure %1 min ago").arg(v.ageMinutes);
    case Kind::Stale:
        return QStringLiteral("stale failure %1 min ago").arg(v.ageMinutes);
    case Kind::NotLast:
        return QStringLiteral("failure stamped %1 min ago, lines follow it").arg(v.ageMinutes);
    case Kind::BeforeToday:
        // The cast needs daysBefore to be zero or more; 1 gives "failure stamped 1 day before
        // today".
        return QStringLiteral("failure stamped %1 before today")
            .arg(count(static_cast<std::uint64_t>(v.daysBefore), "day", "days"));
    case Kind::Unreadable:
        return QStringLiteral("failure stamp \"%1\" not readable").arg(v.tried.trimmed());
    case Kind::TooShort:
    case Kind::NoDigit:
        break;
    }
    return QStringLiteral("no stamp on the line after it");
}

}  // namespace

CheckResult judgeScan(const QString& server, const LogScanResult& scan, const QDateTime& now,
    int freshMinutes, const QLocale& locale, StampRule stamps)
{
    CheckResult result;
    // Set before the switch, so the figures go with every status.
    result.figures = CheckFigures {scan.lines, scan.size, 0, scan.bytesRead};
    switch (scan.status) {
    case 0:
        result.status = CheckStatus::Ok;
        result.text = QStringLiteral("%1: no \"#1\" or \"#2\" in %2")
                          .arg(server, count(scan.lines, "line", "lines"));
        return result;
    case 1:
        result.status = CheckStatus::Warning;
        result.text = QStringLiteral("%1: %2 at line %3")
                          .arg(server, quote(scan.yellow))
                          .arg(scan.yellow.number);
        return result;
    // Any status but 0 and 1 is answered as critical.
    default:
        break;
    }
    result.status = CheckStatus::Critical;
    result.text
        = QStringLiteral("%1: %2 at line %3").arg(server, quote(scan.red)).arg(scan.red.number);
    // Without a tested line the text ends at the line number; with one it goes on, as in "; fresh
    // failure 3 min ago".
    if (scan.tested) {
        const StampVerdict v = stampVerdict(logText(scan.tested->bytes, scan.tested->utf8),
            scan.testedIsLast, now, freshLimit(freshMinutes), locale, stamps);
        result.text += QStringLiteral("; ") + stampText(v);
    }
    return result;
}
