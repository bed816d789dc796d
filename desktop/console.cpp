/*
 * Judges the display by Qt's platform name and passes that, with the terminal test, to the
 * three-argument tellRefusal().
 */
#include "console.h"

#include <QGuiApplication>

namespace rt {

bool displayPresent()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

void tellRefusal(const QString& message)
{
    tellRefusal(message, standardErrorIsTerminal(), displayPresent());
}

}  // namespace rt
