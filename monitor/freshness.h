#pragma once

#include "stamprule.h"
#include "stamptext.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

// Freshness codes of a timestamp line.
enum FreshnessCode : std::int16_t {
    Stale = 0,      // dated today (or later), timeout minutes or more old
    Fresh = 1,      // dated today (or later), fewer than timeout minutes old
    NotTested = 2,  // too short, no digit at position 2, no readable timestamp, or before today
};

// A limit in whole minutes from any number of them: below 0 counts as 0, above 32767 as 32767.
std::int16_t freshLimit(int minutes);

// Tests whether the timestamp at the start of a line is recent, against the clock reading now
// and a limit in whole minutes. A timestamp the rule's readings reject counts as not tested, so
// one odd line never stops the scan. The code of the verdict that stampVerdict() gives the line
// as the last of its log.
std::int16_t freshnessCode(const QString& line, const QDateTime& now, std::int16_t timeoutMinutes,
    const QLocale& locale = QLocale(), StampRule rule = StampRule::Locale);
