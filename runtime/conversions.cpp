#include "conversions.h"

#include "error.h"

#include <QLocale>

#include <cmath>

namespace rt {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

[[noreturn]] void invalidArgument()
{
    throw RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
}

// Rounds to the nearest whole number, a half to the even one, whatever the floating-point
// rounding mode happens to be.
double roundHalfEven(double value)
{
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return down + 1.0;
    if (rest < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// Checks the shape "[sign] digits [separator digits] [e [sign] digits]" and rewrites it with a
// "." separator, so the value can be read without any locale. Empty when the shape is wrong.
QString normalisedNumber(QStringView text, const QString& decimalPoint)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        out += text[i++];
    int mantissaDigits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        out += text[i++];
        ++mantissaDigits;
    }
    qsizetype separator = 0;
    if (i < n && text[i] == u'.')
        separator = 1;
    else if (!decimalPoint.isEmpty() && text.mid(i).startsWith(decimalPoint))
        separator = decimalPoint.size();
    if (separator > 0) {
        i += separator;
        out += u'.';
        while (i < n && isAsciiDigit(text[i])) {
            out += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return {};
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        out += u'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            out += text[i++];
        int exponentDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            out += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return {};
    }
    return i == n ? out : QString();
}

}  // namespace

QString str(std::int32_t number)
{
    // Non-negative numbers keep a blank where the minus sign would stand.
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

QString plainNumber(std::int32_t number) { return QString::number(number); }

std::int16_t cint(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QString number
        = normalisedNumber(QStringView(text).mid(begin, end - begin), QLocale().decimalPoint());
    if (number.isEmpty())
        raise(TypeMismatch);
    bool ok = false;
    const double value = number.toDouble(&ok);
    // The shape is right, so a reading that fails can only be one out of double's range.
    if (!ok || !std::isfinite(value))
        raise(Overflow);
    const double rounded = roundHalfEven(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        raise(Overflow);
    return static_cast<std::int16_t>(rounded);
}

int len(const QString& text) { return static_cast<int>(text.size()); }

QString mid(const QString& text, int start, int length)
{
    if (start < 1)
        invalidArgument();
    if (start > text.size())
        return {};
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

QString left(const QString& text, int length)
{
    if (length < 0)
        invalidArgument();
    return text.left(length);
}

QString ucase(const QString& text) { return text.toUpper(); }

bool isDigit(const QString& oneCharacter)
{
    return oneCharacter.size() == 1 && isAsciiDigit(oneCharacter[0]);
}

}  // namespace rt
