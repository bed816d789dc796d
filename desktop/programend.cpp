#include "programend.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace rt {

namespace {

// Hides every window, modal boxes too, gives back its resources on the display and has the
// display carry that out now, not at the next turn of an event loop that will not come.
void leaveDisplay()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        w->hide();
    for (QWidget* w : windows)
        if (QWindow* native = w->windowHandle())
            native->destroy();
    QGuiApplication::sync();
}

}  // namespace

void endProgram(int exitStatus, EndSteps& steps)
{
    leaveDisplay();
    steps.closeFiles();
    steps.leave(exitStatus);
    std::abort();  // leave() does not return
}

}  // namespace rt
