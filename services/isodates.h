#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <optional>

namespace rt {

// An ISO 8601 date and time as the clock that reads it would show it.
struct IsoStamp
{
    QDate date;
    QTime time;          // whole seconds; a fraction is read and dropped
    qsizetype length;    // characters of the text the stamp took
    bool zoned = false;  // it named its zone and was moved into the clock's
};

// Reads an ISO 8601 date with a 24-hour time at the start of text: "YYYY-MM-DD", a "T" or one
// blank, "hh:mm" or "hh:mm:ss" with an optional fraction after "." or ",", then an optional zone
// "Z", "+hh:mm", "+hhmm" or "+hh" (or "-"). A zoned stamp is moved into the zone that the clock
// reading now carries, so that it compares with the clock's date and time of day; one without a
// zone is taken as the clock's own. The stamp must end the text or be followed by a character
// that is neither a letter nor a digit, and by no 12-hour designator ("AM", "PM"). Nothing when
// the text does not start with such a stamp or it names no day of the calendar.
std::optional<IsoStamp> isoStampAt(QStringView text, const QDateTime& now);

}  // namespace rt
