/*
 * Turns the command line's texts for a shift into typed values and hands them to the board.
 */
#include "shiftchoices.h"

#include "boardmodel.h"
#include "monitor/stamprule.h"
#include "shiftend.h"

QString takeShiftChoices(
    BoardModel& board, const QString& until, const QString& stamps, bool skipFailing)
{
    const std::optional<ShiftEnd> end = ShiftEnd::named(until);
    if (!end)
        return QStringLiteral("--until %1: give a time as HH:MM (00:00 to 23:59) or never")
            .arg(until);
    const std::optional<StampRule> rule = stampRuleNamed(stamps);
    if (!rule)
        return QStringLiteral("--stamps %1: give one of %2")
            .arg(stamps, stampRuleNames().join(QStringLiteral(", ")));
    // Both texts are parsed before the first setter runs; a setter called earlier would leave the
    // board half changed when the other text is refused.
    board.setShiftEnd(*end);
    board.setStampRule(*rule);
    board.setSkipFailing(skipFailing);
    return {};
}
