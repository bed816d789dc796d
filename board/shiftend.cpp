/*
 * Parses and prints the time a shift ends, held as minutes since midnight.
 */
#include "shiftend.h"

#include <QRegularExpression>

std::optional<ShiftEnd> ShiftEnd::named(const QString& text)
{
    if (text == QLatin1String("never"))
        return ShiftEnd {true, 0};
    static const QRegularExpression clock(QStringLiteral(R"(^([0-9]{1,2}):([0-9]{2})$)"));
    const QRegularExpressionMatch m = clock.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern lets 24:00 and 7:60 through, so the ranges are tested here. 9:05 passes as 9 *
    // 60 + 5 = 545, which name() prints as 09:05.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return ShiftEnd {false, hour * 60 + minute};
}

QString ShiftEnd::name() const
{
    if (never)
        return QStringLiteral("never");
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}
