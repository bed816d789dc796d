#include "coreservices.h"

#include "platform/textfiles.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

InputAnswer CoreServices::inputBox(const QString&, const QString&, const QString&)
{
    return {QString(), true};
}

void CoreServices::messageBox(const QString& text, const QString&)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

bool CoreServices::question(const QString&, const QString&) { return false; }

void CoreServices::beep() { }

QString CoreServices::openDocument(QWidget*, const QString&) { return {}; }

void CoreServices::end(int exitStatus)
{
    closeAll();
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

}  // namespace rt
