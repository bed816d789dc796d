#include "console.h"

#include "services/services.h"

#include <QGuiApplication>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rt {

bool standardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

bool displayPresent()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

void tellRefusal(const QString& message, bool toTerminal, bool display)
{
#ifdef _WIN32
    Q_UNUSED(toTerminal);
    Q_UNUSED(display);
    services().messageBox(message, QString());
#else
    std::fprintf(stderr, "vessik-lumbra: %s\n", qPrintable(message));
    std::fflush(stderr);
    if (!toTerminal && display)
        services().messageBox(message, QString());
#endif
}

void tellRefusal(const QString& message)
{
    tellRefusal(message, standardErrorIsTerminal(), displayPresent());
}

}  // namespace rt
