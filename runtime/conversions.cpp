#include "conversions.h"

#include "error.h"
#include "textscan.h"

#include <QLocale>

#include <cmath>

namespace rt {

namespace {

using detail::isAsciiDigit;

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

// Whether the magnitude of a normalised number is below one, read from its digits alone, so
// that it also holds where the value is out of double's range. Zero is below one.
bool belowOne(QStringView number)
{
    qsizetype i = 0;
    const qsizetype n = number.size();
    if (i < n && (number[i] == u'+' || number[i] == u'-'))
        ++i;
    // The power of ten of the first non-zero digit, before the exponent is added.
    std::int64_t power = 0;
    bool found = false;
    bool afterPoint = false;
    for (; i < n && number[i] != u'e'; ++i) {
        if (number[i] == u'.') {
            afterPoint = true;
        } else if (!found) {
            if (afterPoint)
                --power;
            if (number[i] != u'0')
                found = true;
        } else if (!afterPoint) {
            ++power;
        }
    }
    if (!found)
        return true;
    // Beyond any double's range either way, so the exponent may be cut there.
    constexpr std::int64_t Limit = 1'000'000'000;
    std::int64_t exponent = 0;
    bool negative = false;
    if (i < n) {
        ++i;
        if (i < n && (number[i] == u'+' || number[i] == u'-'))
            negative = number[i++] == u'-';
        for (; i < n && exponent < Limit; ++i)
            exponent = exponent * 10 + (number[i].unicode() - u'0');
    }
    return power + (negative ? -exponent : exponent) < 0;
}

// The UTF-16 index just past the given number of characters (code points) counted from the
// index `from`, or the text's size when it ends sooner. A surrogate pair is one character; a
// lone surrogate counts as one too.
qsizetype unitAfter(QStringView text, qsizetype from, qsizetype characters)
{
    qsizetype i = from;
    const qsizetype n = text.size();
    for (; characters > 0 && i < n; --characters)
        i += (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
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
    const QString number = normalisedNumber(detail::trimBlanks(text), QLocale().decimalPoint());
    if (number.isEmpty())
        raise(TypeMismatch);
    bool ok = false;
    double value = number.toDouble(&ok);
    // The shape is right, so a reading that fails can only be one out of double's range: too
    // small a number is as good as zero, too large a one overflows.
    if (!ok || !std::isfinite(value)) {
        if (!belowOne(number))
            raise(Overflow);
        value = 0.0;
    }
    const double rounded = roundHalfEven(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        raise(Overflow);
    return static_cast<std::int16_t>(rounded);
}

int len(const QString& text)
{
    int characters = 0;
    for (qsizetype i = 0; i < text.size(); ++characters)
        i = unitAfter(text, i, 1);
    return characters;
}

QString mid(const QString& text, int start, int length)
{
    if (start < 1)
        invalidArgument();
    const qsizetype begin = unitAfter(text, 0, start - 1);
    if (length < 0)
        return text.mid(begin);
    return text.mid(begin, unitAfter(text, begin, length) - begin);
}

QString left(const QString& text, int length)
{
    if (length < 0)
        invalidArgument();
    return text.left(unitAfter(text, 0, length));
}

QString ucase(const QString& text) { return text.toUpper(); }

bool isDigit(const QString& oneCharacter)
{
    return oneCharacter.size() == 1 && isAsciiDigit(oneCharacter[0]);
}

}  // namespace rt
