#include "dbusnotifier.h"
#include "desktopnotifier.h"

std::unique_ptr<Notifier> makeDesktopNotifier(QSystemTrayIcon& tray)
{
    // The notification service shows its own notices; the tray icon only lamps and menus.
    Q_UNUSED(tray);
    return std::make_unique<DBusNotifier>();
}
