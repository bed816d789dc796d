/*
 * Turns the raw bytes of a log line into text and cuts long text down to a quotable start.
 */
#include "logtext.h"

#include "platform/textfiles.h"

QString logText(std::string_view bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return rt::fromLocal8Bit(bytes);
}

QString markText(const LineMark& mark) { return logText(mark.start, mark.utf8); }

QString quoteStart(const QString& text)
{
    qsizetype units = 0;
    int characters = 0;
    while (units < text.size() && characters < QuoteCharacters) {
        // A high surrogate that ends the text counts as one unit, so units never passes
        // text.size().
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
        ++characters;
    }
    return units < text.size() ? text.left(units) + QChar(0x2026) : text;
}
