#include "freshness.h"

#include "stampverdict.h"

std::int16_t freshLimit(int minutes)
{
    return static_cast<std::int16_t>(qBound(0, minutes, 32767));
}

std::int16_t freshnessCode(const QString& line, const QDateTime& now, std::int16_t timeoutMinutes,
    const QLocale& locale, StampRule rule)
{
    // The freshness mark shows only for the last line of a log, so the test judges a line as
    // the last one; every verdict but fresh and stale leaves it untested.
    switch (stampVerdict(line, true, now, timeoutMinutes, locale, rule).kind) {
    case StampVerdict::Kind::Fresh:
        return Fresh;
    case StampVerdict::Kind::Stale:
        return Stale;
    case StampVerdict::Kind::TooShort:
    case StampVerdict::Kind::NoDigit:
    case StampVerdict::Kind::Unreadable:
    case StampVerdict::Kind::BeforeToday:
    case StampVerdict::Kind::NotLast:
        break;
    }
    return NotTested;
}
