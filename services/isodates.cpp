#include "isodates.h"

#include "runtime/textscan.h"

#include <QTimeZone>

namespace rt {

namespace {

using detail::isAsciiDigit;
using detail::isBlank;

// A cursor that reads fixed-width numbers and single characters.
class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {
    }

    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }

    // Exactly width digits; -1 when they are not all there.
    int digits(int width)
    {
        int value = 0;
        for (int k = 0; k < width; ++k) {
            if (!isAsciiDigit(peek(k)))
                return -1;
            value = value * 10 + (peek(k).unicode() - u'0');
        }
        m_pos += width;
        return value;
    }

    bool accept(QChar c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void skipDigits()
    {
        while (isAsciiDigit(peek()))
            ++m_pos;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> readDate(Cursor& in)
{
    const int y = in.digits(4);
    if (y < 0 || !in.accept(u'-'))
        return std::nullopt;
    const int m = in.digits(2);
    if (m < 0 || !in.accept(u'-'))
        return std::nullopt;
    const int d = in.digits(2);
    if (d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QTime> readTime(Cursor& in)
{
    const int h = in.digits(2);
    if (h < 0 || h > 23 || !in.accept(u':'))
        return std::nullopt;
    const int m = in.digits(2);
    if (m < 0 || m > 59)
        return std::nullopt;
    int s = 0;
    if (in.peek() == u':' && isAsciiDigit(in.peek(1))) {
        in.accept(u':');
        s = in.digits(2);
        if (s < 0 || s > 59)
            return std::nullopt;
        // A fraction of a second: read, then dropped, as the test counts whole seconds.
        if ((in.peek() == u'.' || in.peek() == u',') && isAsciiDigit(in.peek(1))) {
            in.accept(in.peek());
            in.skipDigits();
        }
    }
    return QTime(h, m, s);
}

// The zone's offset from UTC in seconds; nothing read when none stands here, and false when a
// zone starts here but is not a sound one.
bool readZone(Cursor& in, std::optional<int>& offset)
{
    if (in.accept(u'Z') || in.accept(u'z')) {
        offset = 0;
        return true;
    }
    const QChar sign = in.peek();
    if (sign != u'+' && sign != u'-')
        return true;
    in.accept(sign);
    const int h = in.digits(2);
    if (h < 0 || h > 23)
        return false;
    int m = 0;
    if (in.peek() == u':' && isAsciiDigit(in.peek(1)))
        in.accept(u':');
    if (isAsciiDigit(in.peek())) {
        m = in.digits(2);
        if (m < 0 || m > 59)
            return false;
    }
    offset = (sign == u'-' ? -1 : 1) * (h * 3600 + m * 60);
    return true;
}

// The stamp ends where a blank, a bracket or the like, or the text's end follows.
bool endsCleanly(QStringView rest)
{
    if (rest.isEmpty())
        return true;
    if (rest.front().isLetterOrNumber())
        return false;
    qsizetype k = 0;
    while (k < rest.size() && isBlank(rest[k]))
        ++k;
    const QStringView word = rest.mid(k, 2);
    const bool designator = word.compare(u"AM", Qt::CaseInsensitive) == 0
        || word.compare(u"PM", Qt::CaseInsensitive) == 0;
    return !designator || (k + 2 < rest.size() && rest[k + 2].isLetterOrNumber());
}

// The date-time of the stamp in the zone of the clock reading now.
QDateTime inClockZone(const QDateTime& stamp, const QDateTime& now)
{
    switch (now.timeSpec()) {
    case Qt::UTC:
        return stamp.toUTC();
    case Qt::OffsetFromUTC:
        return stamp.toOffsetFromUtc(now.offsetFromUtc());
    case Qt::TimeZone:
        return stamp.toTimeZone(now.timeZone());
    case Qt::LocalTime:
        break;
    }
    return stamp.toLocalTime();
}

}  // namespace

std::optional<IsoStamp> isoStampAt(QStringView text, const QDateTime& now)
{
    Cursor in(text);
    const std::optional<QDate> date = readDate(in);
    if (!date || !(in.accept(u'T') || in.accept(u't') || in.accept(u' ')))
        return std::nullopt;
    const std::optional<QTime> time = readTime(in);
    std::optional<int> offset;
    if (!time || !readZone(in, offset) || !endsCleanly(text.mid(in.position())))
        return std::nullopt;

    IsoStamp stamp {*date, *time, in.position()};
    if (offset) {
        const QDateTime moved = inClockZone(QDateTime(*date, *time, QTimeZone(*offset)), now);
        stamp.date = moved.date();
        stamp.time = moved.time();
        stamp.zoned = true;
    }
    return stamp;
}

}  // namespace rt
