// The freshness test on arbitrary lines, clocks, limits and stamp rules. It never fails, gives
// 0, 1 or 2, and behaves as a limit should: whether a line is tested does not depend on the
// limit, a fresh line stays fresh under a longer limit and a stale one stays stale under a
// shorter one. Either rule gives the locale's code wherever the locale's reading gives one.

#include "memoryfile.h"
#include "monitor/freshness.h"
#include "runtime/conversions.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

const std::array<QLocale, 3>& locales()
{
    static const std::array<QLocale, 3> all {QLocale(QStringLiteral("en_US")),
        QLocale(QStringLiteral("en_GB")), QLocale(QStringLiteral("de_DE"))};
    return all;
}

// A line that often holds a real timestamp: the clock's own date and time (moved a little),
// written by the locale, in the layout the test reads.
QString timestampLine(FuzzedDataProvider& in, const QDateTime& now, const QLocale& locale)
{
    const QDateTime stamp = now.addSecs(in.ConsumeIntegralInRange<int>(-2 * 86400, 2 * 86400));
    const QString formats[] = {QStringLiteral("M/d/yy h:mm:ss AP"),
        QStringLiteral("M/d/yyyy h:mm AP"), QStringLiteral("dd/MM/yyyy hh:mm:ss AP"),
        QStringLiteral("dd.MM.yy h:mm:ss AP"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:sst")};
    const QString format = formats[in.ConsumeIntegralInRange<std::size_t>(0, 6)];
    const int firstKind = in.ConsumeIntegralInRange<int>(0, 2);
    const QString first = firstKind == 0 ? QStringLiteral(" ")
        : firstKind == 1                 ? QStringLiteral("*")
                                         : QString();
    return first + locale.toString(stamp, format)
        + QString::fromUtf8(in.ConsumeRemainingBytesAsString());
}

std::int16_t code(const QString& line, const QDateTime& now, std::int16_t limit, const QLocale& l,
    StampRule rule = StampRule::Locale)
{
    const std::int16_t c = freshnessCode(line, now, limit, l, rule);
    FUZZ_CHECK(c == Stale || c == Fresh || c == NotTested);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const QLocale& locale = locales()[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    const QDate day = QDate(2026, 3, 5).addDays(in.ConsumeIntegralInRange<int>(-40000, 40000));
    const QTime time = QTime::fromMSecsSinceStartOfDay(in.ConsumeIntegralInRange<int>(0, 86399999));
    // The clock in local time, or at an offset from UTC that an ISO stamp's zone is moved to.
    const QDateTime now = in.ConsumeBool()
        ? QDateTime(day, time)
        : QDateTime(day, time, QTimeZone(in.ConsumeIntegralInRange<int>(-14, 14) * 3600));
    const auto rule = static_cast<StampRule>(in.ConsumeIntegralInRange<int>(0, 2));
    const std::int16_t limit = in.ConsumeIntegral<std::int16_t>();
    const QString line = in.ConsumeBool() ? timestampLine(in, now, locale)
                                          : QString::fromUtf8(in.ConsumeRemainingBytesAsString());

    const std::int16_t byLocale = code(line, now, limit, locale);
    if (byLocale != NotTested)
        FUZZ_CHECK(code(line, now, limit, locale, StampRule::Any) == byLocale);
    const std::int16_t c = code(line, now, limit, locale, rule);
    if (rt::len(line) < 16 || !rt::isDigit(rt::mid(line, 2, 1)))
        FUZZ_CHECK(c == NotTested);

    constexpr std::int16_t Shortest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int16_t Longest = std::numeric_limits<std::int16_t>::max();
    const std::int16_t never = code(line, now, Shortest, locale, rule);
    const std::int16_t always = code(line, now, Longest, locale, rule);
    FUZZ_CHECK((c == NotTested) == (never == NotTested));
    FUZZ_CHECK((c == NotTested) == (always == NotTested));
    // Minutes are never below 0 and never 1440 or more.
    FUZZ_CHECK(never != Fresh);
    FUZZ_CHECK(always != Stale);
    FUZZ_CHECK(code(line, now, 0, locale, rule) != Fresh);
    FUZZ_CHECK(code(line, now, 1440, locale, rule) != Stale);
    if (c == Fresh && limit < Longest)
        FUZZ_CHECK(code(line, now, static_cast<std::int16_t>(limit + 1), locale, rule) == Fresh);
    if (c == Stale && limit > Shortest)
        FUZZ_CHECK(code(line, now, static_cast<std::int16_t>(limit - 1), locale, rule) == Stale);
    return 0;
}
