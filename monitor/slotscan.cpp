#include "slotscan.h"

#include "conversions.h"

QString SlotScan::failureReport(
    const QString& path, std::int32_t number, const QString& description)
{
    return QStringLiteral("Opening Input File  Error ") + path + QLatin1Char(' ')
        + rt::plainNumber(number) + QLatin1Char(' ') + description
        + QStringLiteral(" Program will timeout in 5 minutes");
}
