/*
 * Reads threshold ranges from text and tells whether a value raises their alert. parse sets the
 * flags that alerts reads, and the number of an open end is ignored there.
 */
#include "thresholdrange.h"

namespace {

// A plain decimal number; none for anything else (no blanks, no exponent, no "inf").
std::optional<double> number(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

}  // namespace

bool ThresholdRange::alerts(double value) const
{
    const bool within = (startless || value >= start) && (endless || value <= end);
    return inside ? within : !within;
}

std::optional<ThresholdRange> ThresholdRange::parse(const QString& text)
{
    ThresholdRange range;
    range.text = text;
    QString rest = text;
    if (rest.startsWith(QLatin1Char('@'))) {
        range.inside = true;
        rest.remove(0, 1);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        // Without a colon the number is the upper end and start stays 0, so "10" alerts below 0 or
        // above 10, and a negative end is refused.
        const auto end = number(rest);
        if (!end || *end < 0)
            return std::nullopt;
        range.end = *end;
        return range;
    }
    const QString low = rest.left(colon);
    const QString high = rest.mid(colon + 1);
    if (low == QLatin1String("~"))
        range.startless = true;
    else if (const auto start = number(low))
        range.start = *start;
    else
        return std::nullopt;
    if (high.isEmpty())
        range.endless = true;
    else if (const auto end = number(high))
        range.end = *end;
    else
        return std::nullopt;
    // Only two given ends can be out of order: "20:10" is refused, "10:10" holds one value.
    if (!range.startless && !range.endless && range.start > range.end)
        return std::nullopt;
    return range;
}
