#include "freshness.h"

#include "conversions.h"
#include "dates.h"
#include "error.h"

#include <cstdlib>

namespace {

constexpr int ShortestTestedLine = 16;
constexpr int FirstMarkPosition = 18;
constexpr int LastMarkPosition = 22;

}  // namespace

QString timestampText(const QString& line)
{
    // The designator's "M" ends the date and time; the highest position holding one wins, and
    // one character more is taken along, as the reading accepts a blank after the time.
    QString text;
    for (int p = FirstMarkPosition; p <= LastMarkPosition; ++p) {
        if (rt::mid(line, p, 1) == QLatin1String("M"))
            text = rt::mid(line, 2, p);
    }
    return text;
}

std::int16_t freshnessCode(
    const QString& line, const QDateTime& now, std::int16_t timeoutMinutes, const QLocale& locale)
{
    if (rt::len(line) < ShortestTestedLine)
        return NotTested;
    if (!rt::isDigit(rt::mid(line, 2, 1)))
        return NotTested;

    const QString text = timestampText(line);
    // A line the readings reject is left untested: failing here would make the scan retry the
    // same line until its error limit ends the whole program.
    if (text.isEmpty())
        return NotTested;
    rt::OleDate stampTime = 0;
    rt::OleDate stampDate = 0;
    try {
        stampTime = rt::timeFromText(text, locale);
        stampDate = rt::dateFromText(text, locale);
    } catch (const rt::RuntimeError&) {
        return NotTested;
    }

    const std::int32_t dayDifference
        = rt::dayNumber(now.date()) - static_cast<std::int32_t>(stampDate);
    if (dayDifference >= 1)
        return NotTested;

    // Whole seconds on both sides, so the minutes come out exact: 7:00 is 7, 6:59 is 6.
    const std::int32_t nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    const std::int32_t elapsed = nowSeconds - rt::secondsOfDay(stampTime);
    const std::int32_t minutes = std::abs(elapsed) / 60;
    return minutes < timeoutMinutes ? Fresh : Stale;
}
