#pragma once

#include <QString>

class QWidget;

namespace rt {

// Opens an existing document with the program the desktop has for its type, on behalf of the
// owner's window (or none). The reason it could not, in words for a message; empty when the
// desktop took it (what the program then makes of it is not examined).
QString openWithDesktop(QWidget* owner, const QString& path);

}  // namespace rt
