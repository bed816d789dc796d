#include "dates.h"

#include "runtime/error.h"
#include "runtime/textscan.h"
#include "services.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cmath>
#include <cstdlib>

namespace rt {

namespace {

constexpr std::int32_t SecondsPerDay = 86400;

QDate epoch() { return QDate(1899, 12, 30); }

using detail::isAsciiDigit;
using detail::isBlank;

// What one reading of "[date] [time]" found; a part that is absent stays zero.
struct Reading
{
    std::int32_t day = 0;
    std::int32_t seconds = 0;
};

// The fields of a short date in the order the locale writes them: 'd', 'M' and 'y', and the
// separator it puts between them.
struct DateOrder
{
    std::array<char, 3> fields {'M', 'd', 'y'};
    QString separator;
};

DateOrder dateOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    DateOrder order;
    int found = 0;
    bool inQuote = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote || (c != u'd' && c != u'M' && c != u'y'))
            continue;
        const char field = static_cast<char>(c.unicode());
        bool seen = false;
        for (int k = 0; k < found; ++k)
            seen = seen || order.fields[static_cast<std::size_t>(k)] == field;
        if (seen)
            continue;
        if (found == 1 && order.separator.isEmpty()) {
            // What stands between the first two fields is the locale's own separator.
            qsizetype back = i;
            while (back > 0 && format[back - 1] != order.fields[0])
                --back;
            order.separator = format.mid(back, i - back).trimmed();
        }
        if (found < 3)
            order.fields[static_cast<std::size_t>(found++)] = field;
    }
    if (found != 3)
        order = DateOrder {};
    return order;
}

// A cursor over the trimmed text; every step either consumes what it reads or nothing.
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    QStringView rest() const { return m_text.mid(m_pos); }
    qsizetype position() const { return m_pos; }
    void reset(qsizetype position) { m_pos = position; }

    // A run of 1 to maxDigits digits; -1 when none stands here or the run is longer.
    int number(int maxDigits, int* digits = nullptr)
    {
        int value = 0;
        int count = 0;
        while (!atEnd() && isAsciiDigit(peek())) {
            if (++count > maxDigits)
                return -1;
            value = value * 10 + (peek().unicode() - u'0');
            ++m_pos;
        }
        if (digits)
            *digits = count;
        return count == 0 ? -1 : value;
    }

    bool skipBlanks()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isBlank(peek()))
            ++m_pos;
        return m_pos > start;
    }

    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool accept(const QString& word)
    {
        if (word.isEmpty() || !rest().startsWith(word))
            return false;
        m_pos += word.size();
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

bool acceptDateSeparator(Scanner& in, const QString& localeSeparator)
{
    return in.accept(localeSeparator) || in.accept(u'/') || in.accept(u'-') || in.accept(u'.');
}

// A year of one or two digits lies in the 100 years that end 19 years after the clock's
// year: the window moves on with the clock, and the "1/1/70" of a server whose clock was
// never set still lies in the past.
int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    const int first = services().now().date().year() - 80;
    return first + ((year - first) % 100 + 100) % 100;
}

// A numeric date; false when the text here is no date of the calendar.
bool readDate(Scanner& in, const QLocale& locale, std::int32_t& day)
{
    const DateOrder order = dateOrder(locale);
    std::array<int, 3> values {};
    std::array<int, 3> digits {};
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0 && !acceptDateSeparator(in, order.separator))
            return false;
        values[k] = in.number(4, &digits[k]);
        if (values[k] < 0)
            return false;
    }
    int y = 0, m = 0, d = 0;
    if (digits[0] == 4) {
        // A four-digit first number can only be a year: year, month, day.
        y = values[0];
        m = values[1];
        d = values[2];
        if (digits[1] > 2 || digits[2] > 2)
            return false;
    } else {
        for (std::size_t k = 0; k < 3; ++k) {
            const char field = order.fields[k];
            if (field != 'y' && digits[k] > 2)
                return false;
            if (field == 'y')
                y = fullYear(values[k], digits[k]);
            else if (field == 'M')
                m = values[k];
            else
                d = values[k];
        }
    }
    if (y < 100 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    day = dayNumber(QDate(y, m, d));
    return true;
}

bool isDesignator(QStringView text, const QString& designator)
{
    return !designator.isEmpty() && text.compare(designator, Qt::CaseInsensitive) == 0;
}

// A time "h:mm" or "h:mm:ss", 24-hour or 12-hour with a designator; the designator must end
// the text.
bool readTime(Scanner& in, const QLocale& locale, std::int32_t& seconds)
{
    const int h = in.number(2);
    if (h < 0 || !in.accept(u':'))
        return false;
    int digits = 0;
    const int m = in.number(2, &digits);
    if (m < 0 || digits != 2 || m > 59)
        return false;
    int s = 0;
    if (in.accept(u':')) {
        s = in.number(2, &digits);
        if (s < 0 || digits != 2 || s > 59)
            return false;
    }
    const qsizetype afterTime = in.position();
    in.skipBlanks();
    const QStringView designator = in.rest();
    int hour = h;
    if (designator.isEmpty()) {
        // Blanks alone after the time: it is a 24-hour time.
        if (h > 23)
            return false;
        in.reset(afterTime);
    } else {
        const bool am = isDesignator(designator, QStringLiteral("AM"))
            || isDesignator(designator, locale.amText());
        const bool pm = !am
            && (isDesignator(designator, QStringLiteral("PM"))
                || isDesignator(designator, locale.pmText()));
        if ((!am && !pm) || h < 1 || h > 12)
            return false;
        hour = h % 12 + (pm ? 12 : 0);
        in.reset(in.position() + designator.size());
    }
    seconds = hour * 3600 + m * 60 + s;
    return true;
}

// The one reading behind both dateFromText() and timeFromText().
Reading readDateTime(const QString& text, const QLocale& locale)
{
    Scanner in(detail::trimBlanks(text));
    if (in.atEnd())
        raise(TypeMismatch);

    // A time starts with its hour and a colon; anything else must be a date.
    Reading reading;
    const qsizetype start = in.position();
    const bool startsWithTime = in.number(2) >= 0 && in.peek() == u':';
    in.reset(start);
    if (!startsWithTime) {
        if (!readDate(in, locale, reading.day))
            raise(TypeMismatch);
        if (in.atEnd())
            return reading;
        if (!in.skipBlanks())
            raise(TypeMismatch);
    }
    if (!readTime(in, locale, reading.seconds) || !in.atEnd())
        raise(TypeMismatch);
    return reading;
}

}  // namespace

OleDate toOleDate(const QDateTime& dateTime)
{
    const std::int32_t day = dayNumber(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
    // Before the epoch the whole part counts back but the time still counts forward.
    return day < 0 ? day - fraction : day + fraction;
}

std::int32_t dayNumber(const QDate& date)
{
    return static_cast<std::int32_t>(epoch().daysTo(date));
}

OleDate today() { return dayNumber(services().now().date()); }

OleDate timeNow()
{
    return (services().now().time().msecsSinceStartOfDay() / 1000)
        / static_cast<double>(SecondsPerDay);
}

std::int32_t secondsOfDay(OleDate value)
{
    const double magnitude = std::fabs(value);
    const double fraction = magnitude - std::floor(magnitude);
    // A time that rounds up to midnight is the start of the next day.
    return static_cast<std::int32_t>(std::llround(fraction * SecondsPerDay) % SecondsPerDay);
}

int hourOf(OleDate value) { return secondsOfDay(value) / 3600; }

int minuteOf(OleDate value) { return secondsOfDay(value) % 3600 / 60; }

OleDate dateFromText(const QString& text, const QLocale& locale)
{
    return readDateTime(text, locale).day;
}

OleDate timeFromText(const QString& text, const QLocale& locale)
{
    return readDateTime(text, locale).seconds / static_cast<double>(SecondsPerDay);
}

}  // namespace rt
