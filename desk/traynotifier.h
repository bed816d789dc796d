#pragma once

#include "notifier.h"

class QSystemTrayIcon;

// Notices as the tray icon's balloon messages, where the desktop has no notification service
// of its own (Windows); a click on the message asks for the window.
class TrayNotifier final : public Notifier
{
    Q_OBJECT

public:
    explicit TrayNotifier(QSystemTrayIcon& tray, QObject* parent = nullptr);

    void notify(const Notice& notice) override;

private:
    QSystemTrayIcon& m_tray;
};
