#pragma once

// Character tests shared by the readings of numbers, dates and times. Internal to the
// runtime layer.

#include <QChar>
#include <QStringView>

namespace rt::detail {

// Only blank and tab: the readings must not accept other white space, as QString::trimmed()
// would.
inline bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Only 0 to 9: QChar::isDigit() also takes the digits of other scripts.
inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text without the blanks around it.
inline QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace rt::detail
