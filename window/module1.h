#pragma once

#include <QString>

class QWidget;

namespace Module1 {

// Asks the desktop shell to open a document with the program associated with it, on behalf
// of a window. What the shell makes of it is not examined.
void ShellOpen(QWidget& frmOwner, QString sDocument);

}  // namespace Module1
