#include "traynotifier.h"

#include <QSystemTrayIcon>

namespace {

constexpr int MessageMilliseconds = 15000;

}  // namespace

TrayNotifier::TrayNotifier(QSystemTrayIcon& tray, QObject* parent)
    : Notifier(parent)
    , m_tray(tray)
{
    connect(&m_tray, &QSystemTrayIcon::messageClicked, this, &Notifier::showRequested);
}

void TrayNotifier::notify(const Notice& notice)
{
    // With the tray's own lamp, not a system icon: the message shows the board's colour.
    m_tray.showMessage(notice.summary, notice.body, m_tray.icon(), MessageMilliseconds);
}
