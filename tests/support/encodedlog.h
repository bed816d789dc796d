#pragma once

// Logs written as a tool writes text with a mark, for the tests of encoded logs.

#include "monitor/logencoding.h"

#include <QByteArray>
#include <QString>

// The file a tool writes for text: its mark, then its code units as they are (a lone surrogate
// too), then an odd byte if asked.
inline QByteArray encoded(const QString& text, LogEncoding encoding, bool oddByte = false)
{
    if (encoding == LogEncoding::Utf8Bom)
        return "\xEF\xBB\xBF" + text.toUtf8();
    const bool big = encoding == LogEncoding::Utf16Be;
    QByteArray bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(big ? high : low).append(big ? low : high);
    }
    if (oddByte)
        bytes.append('A');
    return bytes;
}

// A short name of a marked form, for row names.
inline const char* formName(LogEncoding encoding)
{
    return encoding == LogEncoding::Utf8Bom ? "UTF-8 mark"
        : encoding == LogEncoding::Utf16Le  ? "UTF-16 LE"
                                            : "UTF-16 BE";
}
