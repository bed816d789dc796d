#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace rt {

// A date-time as days since 30 December 1899, the time of day as the fraction.
using OleDate = double;

OleDate toOleDate(const QDateTime& dateTime);
// The day number of a date (30 December 1899 is 0).
std::int32_t dayNumber(const QDate& date);

// Today's date (whole days) and the time of day now (whole seconds, as a fraction of a day),
// from the clock of the services in force.
OleDate today();
OleDate timeNow();

// Seconds of the time part, rounded to whole seconds; of a negative value, of its magnitude.
std::int32_t secondsOfDay(OleDate value);
int hourOf(OleDate value);
int minuteOf(OleDate value);

// Date and time readings under the locale's day-month-year order and AM/PM texts: numeric
// dates with "/", "-", "." or the locale's separator (a four-digit first number means
// year-month-day; a two-digit year lies in the 100 years that end 19 years after the year of
// the services' clock, in 2026 from 1946 to 2045), 12-hour times with a designator and
// 24-hour times, seconds optional, blanks around allowed. A text may hold a date, a time or
// both. Anything else fails with "Type mismatch".
OleDate dateFromText(const QString& text, const QLocale& locale = QLocale());  // the date part
OleDate timeFromText(const QString& text, const QLocale& locale = QLocale());  // the time part

}  // namespace rt
