#pragma once

#include <QString>

#include <optional>

// When a pass that ends closes the program: at or after a time of day, or never. The board's
// own end is 20:00, a pass that ends at 20:00 or later.
struct ShiftEnd
{
    bool never = false;
    int minuteOfDay = 20 * 60;  // 0 to 1439

    // "HH:MM" (00:00 to 23:59, one or two digits for the hour) or "never"; nothing for any
    // other text.
    static std::optional<ShiftEnd> named(const QString& text);
    // The text named() reads back: "never" or "HH:MM".
    QString name() const;
    // Whether a pass that ends at this time of day, in whole minutes since midnight, ends the
    // program.
    bool reached(int minuteNow) const { return !never && minuteNow >= minuteOfDay; }
};
