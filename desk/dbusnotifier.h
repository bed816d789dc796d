#pragma once

#include "notifier.h"

#include <QDBusConnection>
#include <QList>
#include <QSet>

#include <optional>

class QDBusPendingCallWatcher;

// Notices through the freedesktop notification service (org.freedesktop.Notifications) on a
// D-Bus connection: each one a Notify call with a "Show the window" default action, whose
// ActionInvoked signal asks for the window. Every call is asynchronous, so a slow or missing
// service never holds the board.
class DBusNotifier final : public Notifier
{
    Q_OBJECT

public:
    explicit DBusNotifier(
        const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void notify(const Notice& notice) override;

    // The ids the service gave the notices that are still shown.
    QSet<uint> shownIds() const { return m_shown; }

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void capabilitiesRead(QDBusPendingCallWatcher* call);
    void send(const Notice& notice);

    QDBusConnection m_bus;
    // Whether the service reads markup in a body, so that a log line's "<" must be escaped;
    // unknown until it answers, and the notices wait for that answer.
    std::optional<bool> m_bodyMarkup;
    QList<Notice> m_waiting;
    QSet<uint> m_shown;
};
