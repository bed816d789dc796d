#include "console.h"
#include "services/services.h"

#include <cstdio>
#include <io.h>

namespace rt {

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// A window program has no standard error to write to: the box alone.
void tellRefusal(const QString& message, bool, bool) { services().messageBox(message, QString()); }

}  // namespace rt
