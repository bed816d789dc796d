// Text to 16-bit integer. Any text either converts or fails with "Type mismatch" or
// "Overflow"; plain whole numbers convert to their value or overflow exactly outside the
// 16-bit range, and every number's own text converts back to it.

#include "memoryfile.h"
#include "runtime/conversions.h"
#include "runtime/error.h"

#include <QLocale>

#include <cstdint>
#include <optional>

namespace {

// The conversion, or the error number it failed with.
struct Outcome
{
    std::optional<std::int16_t> value;
    std::int32_t error = 0;
};

Outcome convert(const QString& text)
{
    Outcome o;
    try {
        o.value = rt::cint(text);
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == rt::TypeMismatch || e.number() == rt::Overflow);
        o.error = e.number();
    }
    return o;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks, an optional sign, ASCII digits, blanks: the value, saturated far outside 16 bits.
std::optional<long long> plainWholeNumber(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t digitsFrom = i;
    long long value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        value = value > 1000000 ? value : value * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digitsFrom)
        return std::nullopt;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i != s.size())
        return std::nullopt;
    return negative ? -value : value;
}

void checkRoundTrip(std::int16_t n)
{
    for (const QString& text : {rt::str(n), rt::plainNumber(n)}) {
        const Outcome back = convert(text);
        FUZZ_CHECK(back.value && *back.value == n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The decimal point comes from the default locale; try one with "." and one with ",".
    static const QLocale pointLocale(QStringLiteral("en_US"));
    static const QLocale commaLocale(QStringLiteral("de_DE"));
    QLocale::setDefault((data[0] & 1) ? commaLocale : pointLocale);

    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome o
        = convert(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    convert(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));

    if (const std::optional<long long> whole = plainWholeNumber(bytes)) {
        if (*whole >= -32768 && *whole <= 32767)
            FUZZ_CHECK(o.value && *o.value == *whole);
        else
            FUZZ_CHECK(o.error == rt::Overflow);
    }
    if (o.value)
        checkRoundTrip(*o.value);
    return 0;
}
