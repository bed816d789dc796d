#include "boarddesk.h"

#include "desk/desktopnotifier.h"
#include "vessik_lumbra.h"

#include <QAction>

namespace {

// File, Quit of the window: the same question, run as the window runs its handlers.
void quitAsTheMenuDoes(Vessik_Lumbra_& window)
{
    if (auto* quit = window.findChild<QAction*>(QStringLiteral("Filemnuqt")))
        quit->trigger();
}

void bringToFront(Vessik_Lumbra_& window)
{
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

BoardDesk::BoardDesk(Vessik_Lumbra_& window, bool notify)
    : m_tray([&window] { quitAsTheMenuDoes(window); })
    , m_notifier(makeDesktopNotifier(m_tray.trayIcon()))
    , m_alerts(m_notifier.get(), notify)
{
    m_tray.show();
    const BoardModel& board = window.model();
    // The icon tells the slots as they stand from the start, not only after their first turn.
    for (int n = 1; n <= BoardModel::Slots; ++n)
        m_tray.slotChanged(board.alertState(n));
    QObject::connect(&board, &BoardModel::slotChanged, &m_alerts, &DeskAlerts::slotChanged);
    QObject::connect(&board, &BoardModel::slotChanged, &m_tray, &BoardTray::slotChanged);
    const auto front = [&window] { bringToFront(window); };
    QObject::connect(&m_alerts, &DeskAlerts::showRequested, &window, front);
    QObject::connect(&m_tray, &BoardTray::showRequested, &window, front);
}

BoardDesk::~BoardDesk() = default;
