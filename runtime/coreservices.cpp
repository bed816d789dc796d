/*
 * Requests get fixed answers without waiting for a user; only messages and ending act.
 */
#include "coreservices.h"

#include "textfiles.h"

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

void CoreServices::openDocument(QWidget*, const QString&) { }

void CoreServices::end(int exitStatus)
{
    closeAll();
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers and need not flush streams, so both steps above
    // must come first.
    std::_Exit(exitStatus);
}

}  // namespace rt
