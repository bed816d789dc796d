// Date and time readings under the three locales the program is tested in. Any text either
// reads or fails with "Type mismatch"; a date and time written the way the locale orders it
// read back as that date and time.

#include "memoryfile.h"
#include "runtime/error.h"
#include "services/dates.h"
#include "services/services.h"

#include <QDate>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Locale
{
    QLocale locale;
    std::array<char, 3> order;  // the fields of its short date
    QString separator;          // its own date separator
};

const std::array<Locale, 3>& locales()
{
    static const std::array<Locale, 3> all {{
        {QLocale(QStringLiteral("en_US")), {'M', 'd', 'y'}, QStringLiteral("/")},
        {QLocale(QStringLiteral("en_GB")), {'d', 'M', 'y'}, QStringLiteral("/")},
        {QLocale(QStringLiteral("de_DE")), {'d', 'M', 'y'}, QStringLiteral(".")},
    }};
    return all;
}

struct Result
{
    bool ok = false;
    double date = 0;
    double time = 0;
};

// Both readings; a failure other than "Type mismatch" escapes and ends the run.
Result readBoth(const QString& text, const QLocale& locale)
{
    Result r;
    bool dateOk = true;
    bool timeOk = true;
    try {
        r.date = rt::dateFromText(text, locale);
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == rt::TypeMismatch);
        dateOk = false;
    }
    try {
        r.time = rt::timeFromText(text, locale);
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == rt::TypeMismatch);
        timeOk = false;
    }
    // One reading lies behind both: a text is either read or rejected as a whole.
    FUZZ_CHECK(dateOk == timeOk);
    r.ok = dateOk;
    if (r.ok) {
        FUZZ_CHECK(std::isfinite(r.date) && r.date == std::trunc(r.date));
        FUZZ_CHECK(r.time >= 0 && r.time < 1);
        FUZZ_CHECK(rt::secondsOfDay(r.time) == std::lround(r.time * 86400));
    }
    return r;
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Writes a date and a time the way an operator's log might, then reads them back.
void roundTrip(FuzzedDataProvider& in)
{
    const Locale& l = locales()[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    const bool twoDigitYear = in.ConsumeBool();
    const bool isoOrder = in.ConsumeBool();
    // A two-digit year stands for one of the 100 years that end 19 years after this one.
    const int firstYear = rt::services().now().date().year() - 80;
    const int year = twoDigitYear ? firstYear + in.ConsumeIntegralInRange<int>(0, 99)
                                  : in.ConsumeIntegralInRange<int>(1000, 9999);
    const int month = in.ConsumeIntegralInRange<int>(1, 12);
    const int day = in.ConsumeIntegralInRange<int>(1, QDate(year, month, 1).daysInMonth());
    const int hour = in.ConsumeIntegralInRange<int>(0, 23);
    const int minute = in.ConsumeIntegralInRange<int>(0, 59);
    const int second = in.ConsumeIntegralInRange<int>(0, 59);
    const bool withSeconds = in.ConsumeBool();
    const bool twelveHour = in.ConsumeBool();
    const bool withDate = in.ConsumeBool();
    const bool padFields = in.ConsumeBool();
    const QString separators[]
        = {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."), l.separator};
    const QString sep = separators[in.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const QString blanks(in.ConsumeIntegralInRange<int>(0, 2), QLatin1Char(' '));

    QString text = blanks;
    if (withDate) {
        if (isoOrder && !twoDigitYear) {
            text += padded(year, 4) + sep + padded(month, 2) + sep + padded(day, 2);
        } else {
            const QString y = twoDigitYear ? padded(year % 100, 2) : padded(year, 4);
            const QString m = padded(month, padFields ? 2 : 1);
            const QString d = padded(day, padFields ? 2 : 1);
            for (std::size_t k = 0; k < 3; ++k) {
                if (k > 0)
                    text += sep;
                text += l.order[k] == 'y' ? y : l.order[k] == 'M' ? m : d;
            }
        }
        text += QLatin1Char(' ');
    }
    if (twelveHour) {
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        text += QString::number(h12) + QLatin1Char(':') + padded(minute, 2);
        if (withSeconds)
            text += QLatin1Char(':') + padded(second, 2);
        text += QLatin1Char(' ') + (hour < 12 ? l.locale.amText() : l.locale.pmText());
    } else {
        text += padded(hour, padFields ? 2 : 1) + QLatin1Char(':') + padded(minute, 2);
        if (withSeconds)
            text += QLatin1Char(':') + padded(second, 2);
    }
    text += blanks;

    const Result r = readBoth(text, l.locale);
    FUZZ_CHECK(r.ok);
    const double expectedDate
        = withDate ? QDate(1899, 12, 30).daysTo(QDate(year, month, day)) : 0.0;
    FUZZ_CHECK(r.date == expectedDate);
    FUZZ_CHECK(rt::secondsOfDay(r.time) == hour * 3600 + minute * 60 + (withSeconds ? second : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0) {
        FuzzedDataProvider in(data + 1, size - 1);
        roundTrip(in);
        return 0;
    }
    // Any other text, read as UTF-8 and as Latin-1 so that every code unit can turn up.
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = static_cast<qsizetype>(size - 1);
    const QString texts[] = {QString::fromUtf8(bytes, length), QString::fromLatin1(bytes, length)};
    for (const QString& text : texts)
        for (const Locale& l : locales())
            readBoth(text, l.locale);
    return 0;
}
