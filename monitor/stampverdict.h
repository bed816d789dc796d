#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

// Why the freshness test of a timestamp line came out as it did, for the operator to check.
struct StampVerdict
{
    enum class Kind {
        TooShort,     // fewer than 16 characters: no timestamp
        NoDigit,      // position 2 holds no digit: no timestamp
        Unreadable,   // the locale's date and time readings reject the timestamp text
        BeforeToday,  // dated before today
        NotLast,      // stamped today, but lines follow it in the log, and they clear the mark
        Fresh,        // stamped today, fewer than the limit's minutes old: the mark shows
        Stale,        // stamped today, the limit's minutes old or more
    };

    Kind kind = Kind::TooShort;
    int ageMinutes = 0;         // NotLast, Fresh, Stale: whole minutes between the times of day
    bool withinLimit = false;   // NotLast: it would have been fresh as the last line
    int daysBefore = 0;         // BeforeToday: how many days before today
    QString tried;              // Unreadable: the text the readings were given
    bool noDesignator = false;  // Unreadable: no "M" at positions 18 to 22, so nothing was taken
    QString localeName;         // Unreadable: the locale the readings used
};

// Judges a tested line as the freshness test does, against the clock reading now and the limit
// in whole minutes, and says why; isLast tells whether the line was the last one of its log.
StampVerdict stampVerdict(const QString& line, bool isLast, const QDateTime& now,
    std::int16_t timeoutMinutes, const QLocale& locale = QLocale());
