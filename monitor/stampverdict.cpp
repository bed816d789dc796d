#include "stampverdict.h"

#include "runtime/conversions.h"
#include "runtime/dates.h"
#include "runtime/error.h"
#include "stamptext.h"

#include <cstdlib>

namespace {

constexpr int ShortestTestedLine = 16;
// Positions 2 to 22: as far as a timestamp text can reach.
constexpr int LongestStamp = 21;

}  // namespace

StampVerdict stampVerdict(const QString& line, bool isLast, const QDateTime& now,
    std::int16_t timeoutMinutes, const QLocale& locale)
{
    StampVerdict verdict;
    if (rt::len(line) < ShortestTestedLine)
        return verdict;
    if (!rt::isDigit(rt::mid(line, 2, 1))) {
        verdict.kind = StampVerdict::Kind::NoDigit;
        return verdict;
    }

    const QString text = timestampText(line);
    rt::OleDate stampTime = 0;
    rt::OleDate stampDate = 0;
    bool readable = !text.isEmpty();
    if (readable) {
        try {
            stampTime = rt::timeFromText(text, locale);
            stampDate = rt::dateFromText(text, locale);
        } catch (const rt::RuntimeError&) {
            readable = false;
        }
    }
    if (!readable) {
        verdict.kind = StampVerdict::Kind::Unreadable;
        verdict.noDesignator = text.isEmpty();
        verdict.tried = text.isEmpty() ? rt::mid(line, 2, LongestStamp) : text;
        verdict.localeName = locale.name();
        return verdict;
    }

    const std::int32_t days = rt::dayNumber(now.date()) - static_cast<std::int32_t>(stampDate);
    if (days >= 1) {
        verdict.kind = StampVerdict::Kind::BeforeToday;
        verdict.daysBefore = days;
        return verdict;
    }
    const std::int32_t nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    verdict.ageMinutes = std::abs(nowSeconds - rt::secondsOfDay(stampTime)) / 60;
    verdict.withinLimit = verdict.ageMinutes < timeoutMinutes;
    if (!isLast)
        verdict.kind = StampVerdict::Kind::NotLast;
    else
        verdict.kind = verdict.withinLimit ? StampVerdict::Kind::Fresh : StampVerdict::Kind::Stale;
    return verdict;
}
