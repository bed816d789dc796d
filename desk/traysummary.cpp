/*
 * Boils the slots' states down to one lamp and one tooltip. Watched slots are copied out and
 * sorted, then a single pass feeds the worst lamp and the red, yellow and failing lists. Lamp and
 * failure are judged apart, so a red slot that also fails is named in both lists.
 */
#include "traysummary.h"

#include <QStringList>

#include <algorithm>

namespace {

QString slotName(const SlotAlertState& state)
{
    const QString name = state.name.trimmed();
    // Slot 3 named "web" gives "web (3)"; a blank name gives "slot 3".
    return name.isEmpty() ? QStringLiteral("slot %1").arg(state.slot)
                          : QStringLiteral("%1 (%2)").arg(name).arg(state.slot);
}

}  // namespace

TraySummary traySummary(const QList<SlotAlertState>& states)
{
    QList<SlotAlertState> watched;
    for (const SlotAlertState& state : states) {
        if (state.watched)
            watched << state;
    }
    // The tooltip names slots in slot order, whatever order the caller's list has.
    std::sort(watched.begin(), watched.end(),
        [](const SlotAlertState& a, const SlotAlertState& b) { return a.slot < b.slot; });

    TraySummary summary;
    QStringList red, yellow, failing;
    for (const SlotAlertState& state : watched) {
        // Clamping keeps the lamp within 0 to 2: a status of 5 counts as 2, one of -1 as 0.
        summary.worstLamp = std::max(summary.worstLamp, std::clamp(state.status, 0, 2));
        summary.anyFailing = summary.anyFailing || state.failing;
        if (state.status >= 2)
            red << slotName(state) + (state.numberRed ? QStringLiteral(", fresh") : QString());
        else if (state.status == 1)
            yellow << slotName(state);
        if (state.failing)
            failing << slotName(state);
    }

    QStringList lines {QStringLiteral("Vessik Lumbra")};
    if (watched.isEmpty())
        lines << QStringLiteral("No slot is watching a log");
    if (!red.isEmpty())
        lines << QStringLiteral("Red: ") + red.join(QStringLiteral("; "));
    if (!yellow.isEmpty())
        lines << QStringLiteral("Yellow: ") + yellow.join(QStringLiteral("; "));
    if (!failing.isEmpty())
        lines << QStringLiteral("Failing: ") + failing.join(QStringLiteral("; "));
    // A green slot that fails is in the failing list, so it too holds this line back.
    if (!watched.isEmpty() && red.isEmpty() && yellow.isEmpty() && failing.isEmpty())
        lines << QStringLiteral("All green (%1 of 8 slots watched)").arg(watched.size());
    summary.toolTip = lines.join(QLatin1Char('\n'));
    return summary;
}
