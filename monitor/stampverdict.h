#pragma once

#include "stamprule.h"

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
        Unreadable,   // the rule's readings (the locale's, ISO 8601's) reject the timestamp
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
    StampRule rule = StampRule::Locale;  // Unreadable: the rule whose readings were tried
};

// Judges a tested line as the freshness test does, against the clock reading now and the limit
// in whole minutes, and says why; isLast tells whether the line was the last one of its log.
// The rule says which stamps are read: the locale's (positions 2 on, up to past the designator's
// "M"), an ISO 8601 one at the line's start or after its first character, or either.
StampVerdict stampVerdict(const QString& line, bool isLast, const QDateTime& now,
    std::int16_t timeoutMinutes, const QLocale& locale = QLocale(),
    StampRule rule = StampRule::Locale);
