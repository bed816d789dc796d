#pragma once

#include <QString>

namespace rt {

// True when standard error goes to a terminal, where someone reads what the program writes.
bool standardErrorIsTerminal();
// True when the program's windows and boxes reach a screen: a window platform other than the
// offscreen and minimal ones. Asked after the application object exists.
bool displayPresent();

// Tells why the program will not start: on standard error, and also in a message box when
// nobody reads standard error (it is no terminal) but a display is there, as a program started
// from a desktop entry is. Windows programs have no standard error: there the box alone.
void tellRefusal(const QString& message, bool toTerminal, bool display);
// The same, for this process's standard error and display.
void tellRefusal(const QString& message);

}  // namespace rt
