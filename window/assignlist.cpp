/*
 * Splits the text at commas and checks the places from left to right, stopping at the first bad
 * one. The result is either a complete list or one with only the error set.
 */
#include "assignlist.h"

#include <QStringList>

namespace {

// Must not exceed the size of AssignList::entry, which is indexed by place.
constexpr int Slots = 8;
constexpr int Entries = 40;

// Accepts only 0 to 9, so an inner blank, a plus sign or a second minus is refused.
bool allDigits(QStringView text)
{
    // Without this a lone "-" would pass as a number.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

AssignList parseAssignList(const QString& text)
{
    AssignList list;
    // A refused list assigns nothing, not even the places before the fault.
    auto refused = [](const QString& why) {
        AssignList none;
        none.error = why;
        return none;
    };
    if (text.trimmed().isEmpty())
        return list;

    const QStringList places = text.split(QLatin1Char(','));
    // Empty places count too: "1" followed by eight commas makes nine places and is refused.
    if (places.size() > Slots) {
        return refused(QStringLiteral("%1 places given; there are only %2 slots")
                           .arg(places.size())
                           .arg(Slots));
    }
    for (int i = 0; i < places.size(); ++i) {
        const QString place = places[i].trimmed();
        if (place.isEmpty())
            continue;
        // The minus is set aside so that "-5" is reported as out of range, not as no number.
        const bool negative = place.startsWith(QLatin1Char('-'));
        const QStringView digits = QStringView(place).mid(negative ? 1 : 0);
        if (!allDigits(digits)) {
            return refused(QStringLiteral("slot %1: \"%2\" is not a table entry number")
                               .arg(i + 1)
                               .arg(place));
        }
        // Leading zeros are allowed; a number too long for an int is out of range all the same.
        bool fits = false;
        const int number = digits.toInt(&fits);
        // "007" gives 7 and "-0" gives 0, while "41" is refused. A failed toInt returns 0, which
        // would pass as an empty slot if fits were not tested.
        const bool inRange = fits && (negative ? number == 0 : number <= Entries);
        if (!inRange) {
            return refused(
                QStringLiteral("slot %1: entry %2 is outside the table's entries 1 to %3")
                    .arg(i + 1)
                    .arg(place)
                    .arg(Entries));
        }
        list.entry[static_cast<std::size_t>(i)] = number;
    }
    return list;
}
