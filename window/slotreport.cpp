/*
 * Turns the state of one slot into the plain text of its tooltips and two flags, failing and
 * stampUnreadable, which switch the signs beside the number box. slotReport gathers lines in a
 * fixed order: assignment, tick, present failure, last scan with its lamp and number box, then a
 * failure already over. The helpers above it word the single parts and keep no state between
 * calls. The number box is explained by judging the tested line again with the scan's own limit,
 * not by reading a stored verdict.
 */
#include "slotreport.h"

#include "monitor/logtext.h"
#include "monitor/stampverdict.h"

#include <QStringList>

namespace {

// The date appears only when it differs from that of now: at 00:10, a scan that ended at 23:58 is
// shown with its date, one that ended at 00:05 as the time alone.
QString timeText(const QDateTime& at, const QDateTime& now)
{
    return at.date() == now.date() ? at.toString(QStringLiteral("HH:mm:ss"))
                                   : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 minutes".
QString plural(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString minutesText(int minutes) { return plural(minutes, "minute", "minutes"); }

QString lampName(SlotView::Lamp lamp)
{
    switch (lamp) {
    case SlotView::Lamp::Green:
        return QStringLiteral("green");
    case SlotView::Lamp::Yellow:
        return QStringLiteral("yellow");
    case SlotView::Lamp::Red:
        return QStringLiteral("red");
    case SlotView::Lamp::Dark:
        break;
    }
    // Reached for Dark, and for a value outside the enumeration, as the switch has no default.
    return QStringLiteral("dark");
}

// lead names the lamp as the scan left it: "Lamp", or "It left the lamp" when the lamps now
// show something else.
QString lampLines(const ScanFacts& facts, const QString& lead)
{
    QStringList lines;
    if (facts.red.isSet())
        lines << lead + QStringLiteral(" red.");
    else if (facts.yellow.isSet())
        lines << lead + QStringLiteral(" yellow.");
    else
        lines << lead + QStringLiteral(" green: no line begins with \"#1\" or \"#2\".");
    if (facts.yellow.isSet())
        lines << QStringLiteral("Line %1 raised it to yellow: \"%2\"")
                     .arg(facts.yellow.number)
                     .arg(quoteLine(facts.yellow));
    if (facts.red.isSet())
        lines << QStringLiteral("Line %1 raised it to red: \"%2\"")
                     .arg(facts.red.number)
                     .arg(quoteLine(facts.red));
    return lines.join(QLatin1Char('\n'));
}

// Which readings rejected an unreadable timestamp.
QString unreadableAs(const StampVerdict& v)
{
    // The wording has to complete "Timestamp not readable ..." in verdictText, which is why the
    // Any case joins its two readings with "nor".
    const QString iso = QStringLiteral("as ISO 8601 (YYYY-MM-DD hh:mm[:ss], zone optional)");
    const QString locale = QStringLiteral("in the scanner's locale ") + v.localeName;
    switch (v.rule) {
    case StampRule::Iso:
        return iso;
    case StampRule::Any:
        return locale + QStringLiteral(" nor ") + iso;
    case StampRule::Locale:
        break;
    }
    return locale;
}

QString verdictText(const StampVerdict& v, std::int16_t timeout)
{
    using Kind = StampVerdict::Kind;
    switch (v.kind) {
    case Kind::TooShort:
        return QStringLiteral("No timestamp: the line has fewer than 16 characters.");
    case Kind::NoDigit:
        return QStringLiteral("No timestamp: position 2 of the line holds no digit.");
    case Kind::Unreadable:
        // One arg() call with all three texts replaces the markers together, so a "%3" within the
        // tried text is not filled in. The remark on the designator is left out under the Iso
        // rule.
        return QStringLiteral("Timestamp not readable %1: tried \"%2\"%3.")
            .arg(unreadableAs(v), v.tried,
                v.noDesignator && v.rule != StampRule::Iso
                    ? QStringLiteral(" (no \"M\" of an AM/PM designator at positions 18 to 22)")
                    : QString());
    case Kind::BeforeToday:
        return QStringLiteral("Dated before today (%1 before).")
            .arg(plural(v.daysBefore, "day", "days"));
    case Kind::NotLast:
        return QStringLiteral("Not the last line of the log: the lines after it clear the mark "
                              "(stamped %1 before the scan, limit %2).")
            .arg(minutesText(v.ageMinutes))
            .arg(timeout);
    case Kind::Fresh:
        // The age carries its unit and the limit is a bare number: an age of 1 with a limit of 5
        // reads "1 minute old, under the limit of 5".
        return QStringLiteral("Fresh: %1 old, under the limit of %2; the number box is red.")
            .arg(minutesText(v.ageMinutes))
            .arg(timeout);
    case Kind::Stale:
        return QStringLiteral("Stale: %1 old, the limit is %2.")
            .arg(minutesText(v.ageMinutes))
            .arg(timeout);
    }
    return QString();
}

// While a slot's log cannot be read: what failed and when, and what its lamps show meanwhile.
// A scan paints its slot green before it opens the log, so that green says nothing of the log.
QString failingText(const SlotView& view)
{
    const ScanFacts& facts = view.facts;
    QString text
        = QStringLiteral("Failing: at %1 the log could not be read: %2\nThe scan tries "
                         "again about once a second. Until it reads the log, the lamps "
                         "show only what it read before the failure (the lamp is %3), "
                         "not what the log holds.")
              .arg(timeText(facts.failureAt, view.now), facts.failure, lampName(view.lamp));
    if (view.numberRed)
        text += QStringLiteral(" The number box is red with the mark the scan before left.");
    return text;
}

// Why the last scan left the number box red or white. Notes an unreadable timestamp in report.
QStringList numberBoxLines(const SlotView& view, SlotReport& report)
{
    const ScanFacts& facts = view.facts;
    // This case must come before the plain untested one, which would otherwise hide why the box is
    // red. Both return before a verdict is made and so leave stampUnreadable untouched.
    if (!facts.tested && facts.redCarried)
        return {QStringLiteral("Number box red, carried over: no timestamp of this log was "
                               "tested; the slot scanned before ended on a fresh timestamp, and "
                               "this log has no line to clear that mark (one mark serves all "
                               "slots).")};
    if (!facts.tested)
        return {QStringLiteral("Number box: no timestamp tested (a \"#2\" after a \"#1\" sends "
                               "the next line to the test).")};

    QStringList lines;
    const QString line = markText(facts.testedLine);
    // The age is measured at the scan's end, so the report agrees with the paint however late it
    // is rendered: a stamp 4 minutes old then, with a limit of 5, still reads as fresh ten minutes
    // later. The present time serves only when no valid end is known.
    const QDateTime at = facts.endedAt.isValid() ? facts.endedAt : view.now;
    // Judged with the limit the scan's own test used, as its paint of the number box was.
    const StampVerdict verdict
        = stampVerdict(line, facts.testedIsLast, at, facts.timeout, view.locale, facts.stampRule);
    report.stampUnreadable = verdict.kind == StampVerdict::Kind::Unreadable;
    lines << QStringLiteral("Number box: line %1 was tested: \"%2\"")
                 .arg(facts.testedLine.number)
                 .arg(quoteLine(facts.testedLine));
    lines << verdictText(verdict, facts.timeout);
    // If the limit went from 5 to 10 since the scan, the verdict above still speaks of 5 and this
    // line announces 10.
    if (facts.timeout != view.timeout)
        lines << QStringLiteral("The limit is %1 now; the next scan tests with it.")
                     .arg(minutesText(view.timeout));
    if (facts.armedByPrevious)
        lines << QStringLiteral("The test was armed by the \"#2\" at the end of the slot "
                                "scanned before.");
    return lines;
}

}  // namespace

// Shortening is for display only; numberBoxLines gives the verdict the markText result without it.
QString quoteLine(const LineMark& mark) { return quoteStart(markText(mark)); }

SlotReport slotReport(const SlotView& view)
{
    const ScanFacts& facts = view.facts;
    SlotReport report;
    QStringList lines;

    // Only the heading depends on the assignment. The tick, failure and scan parts below are added
    // for an unassigned slot too.
    if (!view.assigned) {
        lines << QStringLiteral("Slot %1 watches nothing yet: move its scroll bar to pick a "
                                "table entry.")
                     .arg(view.slot);
    } else {
        lines << QStringLiteral("Slot %1: table entry %2, server \"%3\".")
                     .arg(view.slot)
                     .arg(view.entry)
                     .arg(view.name);
        lines << (view.log.isEmpty() ? QStringLiteral("Log: none; the entry names no log file.")
                                     : QStringLiteral("Log: %1").arg(view.log));
    }
    if (!view.ticked) {
        lines << (view.lamp == SlotView::Lamp::Dark
                ? QStringLiteral("Unticked: the slot is not scanned and its lamps stay dark.")
                : QStringLiteral("Unticked: the slot is not scanned; its lamps keep what its "
                                 "last scan showed."));
    }

    report.failing = facts.failing;
    if (facts.failing)
        lines << failingText(view);

    if (!facts.scanned) {
        lines << QStringLiteral("Last scan: none yet.");
    } else {
        // A rescan reads on from where the last scan stopped, and looks again at a little of
        // what it read before: its count may pass the log's size, so it says where it went on.
        const QString bytesRead = plural(static_cast<qint64>(facts.bytesRead), "byte", "bytes");
        // For example, a log of 5200 bytes resumed at 5000 with 450 bytes read gives "went on from
        // byte 5000 of 5200 (read 450 bytes, ...)".
        const QString read = facts.resumed
            ? QStringLiteral("went on from byte %1 of %2 (read %3, with those that tell it is the "
                             "log read before)")
                  .arg(QString::number(facts.resumedAt), QString::number(facts.fileSize), bytesRead)
            : QStringLiteral("read %1 of %2").arg(bytesRead, QString::number(facts.fileSize));
        QString scan = QStringLiteral("Last scan: ended %1, %2, %3, in %4 s.")
                           .arg(timeText(facts.endedAt, view.now), read,
                               plural(static_cast<qint64>(facts.lineCount), "line", "lines"),
                               QString::number(facts.seconds, 'f', 2));
        // The facts outlive a new assignment, so a scan of the former log is named as such.
        if (facts.logPath != view.log)
            scan += QStringLiteral(" It read %1.").arg(facts.logPath);
        // A failing slot is kept out of this case because it has its own lead, and failingText has
        // already named the lamp.
        const bool dark = view.lamp == SlotView::Lamp::Dark && !facts.failing;
        lines << scan
              << lampLines(facts,
                     facts.failing ? QStringLiteral("It left the lamp")
                         : dark    ? QStringLiteral("Its log would light the lamp")
                                   : QStringLiteral("Lamp"));
        if (dark)
            lines << QStringLiteral("Lamps dark: the slot was unticked when that scan painted "
                                    "it.");

        // Also sets report.stampUnreadable, so a slot without a finished scan never gets that flag
        // here.
        lines << numberBoxLines(view, report);
    }

    // A failure stays on record after the log is readable again. One at 10:00:05 with a scan ended
    // at 10:00:09 gets the added sentence; one later than the last scan's end does not. The +
    // binds tighter than <<, so both sentences form a single entry.
    if (!facts.failure.isEmpty() && !facts.failing)
        lines << QStringLiteral("Last failure, %1: %2")
                     .arg(timeText(facts.failureAt, view.now), facts.failure)
                + (facts.scanned && facts.failureAt <= facts.endedAt
                        ? QStringLiteral("\nThe scan then read the log.")
                        : QString());

    report.text = lines.join(QLatin1Char('\n'));
    return report;
}
