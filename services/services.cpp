#include "services.h"

#include "coreservices.h"

namespace rt {

namespace {

// Both are set before other threads start: the program's at its start, a test's around its
// steps.
Services* g_program = nullptr;
Services* g_installed = nullptr;

}  // namespace

Services& services()
{
    if (g_installed)
        return *g_installed;
    if (g_program)
        return *g_program;
    static CoreServices core;
    return core;
}

void setServices(Services* replacement)
{
    g_installed = replacement;
    setReadServices(replacement);
}

void setProgramServices(Services& own) { g_program = &own; }

QString programTitle() { return QStringLiteral("Vessik Lumbra"); }

}  // namespace rt
