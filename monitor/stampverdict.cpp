#include "stampverdict.h"

#include "runtime/conversions.h"
#include "runtime/error.h"
#include "services/dates.h"
#include "services/isodates.h"
#include "stamptext.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr int ShortestTestedLine = 16;
// Positions 2 to 22: as far as a timestamp text can reach.
constexpr int LongestStamp = 21;
// "2026-12-22T10:00:00.123456789+01:00"
constexpr int LongestIsoStamp = 35;

// A stamp's day number and its time of day in whole seconds.
struct StampReading
{
    std::int32_t day = 0;
    std::int32_t seconds = 0;
};

// The locale's reading of the timestamp text that the designator's "M" ends.
std::optional<StampReading> localeReading(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        const rt::OleDate time = rt::timeFromText(text, locale);
        const rt::OleDate date = rt::dateFromText(text, locale);
        return StampReading {static_cast<std::int32_t>(date), rt::secondsOfDay(time)};
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

// Where an ISO 8601 stamp starts: at the line's start when it begins with a digit, as most
// programs write it, otherwise after the one character the locale's layout leaves unread.
qsizetype isoStart(const QString& line) { return rt::isDigit(rt::mid(line, 1, 1)) ? 0 : 1; }

std::optional<StampReading> isoReading(const QString& line, const QDateTime& now)
{
    const std::optional<rt::IsoStamp> stamp
        = rt::isoStampAt(QStringView(line).mid(isoStart(line)), now);
    if (!stamp)
        return std::nullopt;
    return StampReading {rt::dayNumber(stamp->date), stamp->time.msecsSinceStartOfDay() / 1000};
}

void markUnreadable(StampVerdict& verdict, const QString& line, const QString& localeText,
    const QLocale& locale, StampRule rule)
{
    verdict.kind = StampVerdict::Kind::Unreadable;
    verdict.rule = rule;
    verdict.localeName = locale.name();
    if (rule == StampRule::Iso) {
        verdict.tried = line.mid(isoStart(line), LongestIsoStamp);
        return;
    }
    verdict.noDesignator = localeText.isEmpty();
    verdict.tried = localeText.isEmpty() ? rt::mid(line, 2, LongestStamp) : localeText;
}

}  // namespace

StampVerdict stampVerdict(const QString& line, bool isLast, const QDateTime& now,
    std::int16_t timeoutMinutes, const QLocale& locale, StampRule rule)
{
    StampVerdict verdict;
    if (rt::len(line) < ShortestTestedLine)
        return verdict;
    if (!rt::isDigit(rt::mid(line, 2, 1))) {
        verdict.kind = StampVerdict::Kind::NoDigit;
        return verdict;
    }

    const QString localeText = rule == StampRule::Iso ? QString() : timestampText(line);
    std::optional<StampReading> stamp;
    if (rule != StampRule::Iso)
        stamp = localeReading(localeText, locale);
    if (!stamp && rule != StampRule::Locale)
        stamp = isoReading(line, now);
    if (!stamp) {
        markUnreadable(verdict, line, localeText, locale, rule);
        return verdict;
    }

    const std::int32_t days = rt::dayNumber(now.date()) - stamp->day;
    if (days >= 1) {
        verdict.kind = StampVerdict::Kind::BeforeToday;
        verdict.daysBefore = days;
        return verdict;
    }
    const std::int32_t nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    verdict.ageMinutes = std::abs(nowSeconds - stamp->seconds) / 60;
    verdict.withinLimit = verdict.ageMinutes < timeoutMinutes;
    if (!isLast)
        verdict.kind = StampVerdict::Kind::NotLast;
    else
        verdict.kind = verdict.withinLimit ? StampVerdict::Kind::Fresh : StampVerdict::Kind::Stale;
    return verdict;
}
