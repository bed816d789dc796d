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
    m_tray.showMessage(notice.summary, notice.body,
        notice.urgent ? QSystemTrayIcon::Critical : QSystemTrayIcon::Warning, MessageMilliseconds);
}
