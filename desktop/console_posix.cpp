/*
 * Writes a refusal to standard error in every case, and before any box, so the text is out while
 * the box waits.
 */
#include "console.h"
#include "services/services.h"

#include <cstdio>
#include <unistd.h>

namespace rt {

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void tellRefusal(const QString& message, bool toTerminal, bool display)
{
    std::fprintf(stderr, "vessik-lumbra: %s\n", qPrintable(message));
    std::fflush(stderr);
    if (!toTerminal && display)
        services().messageBox(message, QString());
}

}  // namespace rt
