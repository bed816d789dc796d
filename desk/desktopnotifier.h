#pragma once

#include "notifier.h"

#include <memory>

class QSystemTrayIcon;

// The notifier of the desktop the program was built for: the freedesktop notification service
// on the session bus (Linux), the tray icon's messages (Windows). The build picks the one.
std::unique_ptr<Notifier> makeDesktopNotifier(QSystemTrayIcon& tray);
