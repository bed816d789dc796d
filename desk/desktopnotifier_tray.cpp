/*
 * Builds the notifier on the caller's tray icon, which must outlive it.
 */
#include "desktopnotifier.h"
#include "traynotifier.h"

std::unique_ptr<Notifier> makeDesktopNotifier(QSystemTrayIcon& tray)
{
    return std::make_unique<TrayNotifier>(tray);
}
