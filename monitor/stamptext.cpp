#include "stamptext.h"

#include "runtime/conversions.h"

namespace {

constexpr int FirstMarkPosition = 18;
constexpr int LastMarkPosition = 22;

}  // namespace

QString timestampText(const QString& line)
{
    // The designator's "M" ends the date and time; the highest position holding one wins, and
    // one character more is taken along, as the reading accepts a blank after the time.
    QString text;
    for (int p = FirstMarkPosition; p <= LastMarkPosition; ++p) {
        if (rt::mid(line, p, 1) == QLatin1String("M"))
            text = rt::mid(line, 2, p);
    }
    return text;
}
