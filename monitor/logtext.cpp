/*
 * Turns raw log bytes into display text; an invalid UTF-8 sequence becomes a replacement
 * character, not an error.
 */
#include "logtext.h"

#include "runtime/textfiles.h"

QString logText(std::string_view bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return rt::fromLocal8Bit(bytes);
}

QString markText(const LineMark& mark) { return logText(mark.start, mark.utf8); }
