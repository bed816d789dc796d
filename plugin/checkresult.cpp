/*
 * Renders a check's answer as the text a monitoring engine reads, and its status as the exit
 * number. The first line holds status, text and performance data; detail lines follow it. The text
 * and the details are stripped of characters that would break this layout, while the performance
 * data is joined as it stands.
 */
#include "checkresult.h"

#include <cmath>

int exitStatus(CheckStatus status) { return static_cast<int>(status); }

QString statusWord(CheckStatus status)
{
    switch (status) {
    case CheckStatus::Ok:
        return QStringLiteral("OK");
    case CheckStatus::Warning:
        return QStringLiteral("WARNING");
    case CheckStatus::Critical:
        return QStringLiteral("CRITICAL");
    // Leaves the switch so that Unknown and a value outside the enum share the return below.
    case CheckStatus::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

namespace {

// Control characters would break the line or the engine's display; "|" starts the data.
QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('|'))
            c = QChar(0x00a6);
    }
    return out;
}

}  // namespace

QString outputLine(const CheckResult& result)
{
    QString line = QStringLiteral("VESSIK_LUMBRA ") + statusWord(result.status)
        + QStringLiteral(" - ") + oneLine(result.text);
    QStringList data = result.perfData;
    if (const auto& f = result.figures) {
        // Rounds to the nearest millisecond: 0.0126 s gives 13.
        const auto ms = static_cast<qint64>(std::llround(f->scanSeconds * 1000.0));
        data += QStringLiteral("lines=%1 bytes=%2B scan=%3ms read=%4B")
                    .arg(f->lines)
                    .arg(f->bytes)
                    .arg(ms)
                    .arg(f->bytesRead);
    }
    // Without data the "|" is left out too.
    if (!data.isEmpty())
        line += QStringLiteral(" | ") + data.join(QLatin1Char(' '));
    line += QLatin1Char('\n');
    for (const QString& detail : result.details)
        line += oneLine(detail) + QLatin1Char('\n');
    return line;
}
