/*
 * Compares each new state of a slot with the one stored before it and words what turned bad as a
 * notice. update() picks the state to measure against, stores the new one, and passes the three
 * changes it looks for to noticeOf(), which joins them into one summary and a body of lines. What
 * is stored decides what the next call can report, so a failing state is stored with its lamp
 * fields held back.
 */
#include "alerttracker.h"

#include <QStringList>

namespace {

constexpr int Red = 2;

// The server as a notice names it.
QString serverOf(const SlotAlertState& state)
{
    const QString name = state.name.trimmed();
    return name.isEmpty() ? QStringLiteral("Slot %1").arg(state.slot) : name;
}

Notice noticeOf(
    const SlotAlertState& state, bool turnedRed, bool numberTurnedRed, bool startedFailing)
{
    QStringList what;
    QStringList lines;
    const QString time
        = state.at.isValid() ? state.at.toString(QStringLiteral("HH:mm:ss")) : QString();
    lines << (time.isEmpty() ? QStringLiteral("Slot %1").arg(state.slot)
                             : QStringLiteral("Slot %1 at %2").arg(state.slot).arg(time));
    if (turnedRed)
        what << QStringLiteral("red");
    if (numberTurnedRed)
        what << QStringLiteral("number box red");
    // Lamp and number box share this line, so it is added once even when both turn together.
    if ((turnedRed || numberTurnedRed) && !state.line.isEmpty())
        lines << state.line;
    if (numberTurnedRed && !state.stamp.isEmpty())
        lines << state.stamp;
    if (startedFailing) {
        what << QStringLiteral("failing");
        if (!state.failure.isEmpty())
            lines << state.failure;
    }

    Notice notice;
    notice.slot = state.slot;
    notice.summary = serverOf(state) + QStringLiteral(": ") + what.join(QStringLiteral(", "));
    notice.body = lines.join(QLatin1Char('\n'));
    notice.urgent = turnedRed || numberTurnedRed;
    return notice;
}

}  // namespace

QList<Notice> AlertTracker::update(const SlotAlertState& state)
{
    if (state.slot < 1 || state.slot > Slots)
        return {};
    std::optional<SlotAlertState>& last = m_last[static_cast<std::size_t>(state.slot - 1)];
    SlotAlertState before;
    // Copied before the new state overwrites it below; under another name the default state stays
    // in its place.
    if (last && last->name == state.name)
        before = *last;
    last = state;
    if (state.failing) {
        // A scan that cannot read its log paints what it read before the failure, not the
        // log: its lamp and number box neither turn nor count as having turned back.
        last->status = before.status;
        // With status 2 kept through a failure, red, failing, red again gives no second notice for
        // red.
        last->numberRed = before.numberRed;
        last->line = before.line;
        last->stamp = before.stamp;
    }

    const bool turnedRed = !state.failing && state.status == Red && before.status != Red;
    const bool numberTurnedRed = !state.failing && state.numberRed && !before.numberRed;
    const bool startedFailing = state.failing && !before.failing;
    if (!turnedRed && !numberTurnedRed && !startedFailing)
        return {};
    return {noticeOf(state, turnedRed, numberTurnedRed, startedFailing)};
}

void AlertTracker::reset() { m_last.fill(std::nullopt); }
