/*
 * Sends notices to the desktop's notification service by asynchronous D-Bus calls. The constructor
 * asks what the service can do; until capabilitiesRead() has the answer, notify() queues, and then
 * the queue goes out in order through send(). The id returned for each notice is kept in m_shown
 * until the notice closes, so that a click on it can be told from a click on another program's.
 */
#include "dbusnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notice itself invokes.
const QString DefaultAction = QStringLiteral("default");

constexpr uchar NormalUrgency = 1;
constexpr uchar CriticalUrgency = 2;
constexpr int ServerDefaultTimeout = -1;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

}  // namespace

DBusNotifier::DBusNotifier(const QDBusConnection& bus, QObject* parent)
    : Notifier(parent)
    , m_bus(bus)
{
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
        SLOT(actionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
        SLOT(notificationClosed(uint, uint)));
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusNotifier::capabilitiesRead);
}

void DBusNotifier::capabilitiesRead(QDBusPendingCallWatcher* watcher)
{
    const QDBusPendingReply<QStringList> reply = *watcher;
    // The watcher is still emitting its signal, so its deletion is left to the event loop.
    watcher->deleteLater();
    // No answer: the notices go out as plain text, which every service shows.
    m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
    const QList<Notice> waiting = std::exchange(m_waiting, {});
    for (const Notice& notice : waiting)
        send(notice);
}

void DBusNotifier::notify(const Notice& notice)
{
    // Asks whether the answer is in, not what it was: once false is stored, notices go straight
    // out as plain text.
    if (!m_bodyMarkup) {
        m_waiting << notice;
        return;
    }
    send(notice);
}

void DBusNotifier::send(const Notice& notice)
{
    QDBusMessage message = call(QStringLiteral("Notify"));
    // The urgency has to travel as a D-Bus byte, which a uchar in the variant becomes and an int
    // would not.
    const QVariantMap hints {
        {QStringLiteral("urgency"),
            QVariant::fromValue(notice.urgent ? CriticalUrgency : NormalUrgency)},
        {QStringLiteral("desktop-entry"), QStringLiteral("vessik-lumbra")},
    };
    // The id 0 asks for a new notice instead of replacing one. Where the service reads markup, a
    // less-than sign or ampersand in a log line would be taken as part of it, so the body is
    // escaped.
    message << QStringLiteral("Vessik Lumbra") << uint(0) << QStringLiteral("vessik-lumbra")
            << notice.summary << (*m_bodyMarkup ? notice.body.toHtmlEscaped() : notice.body)
            << QStringList {DefaultAction, QStringLiteral("Show the window")} << hints
            << ServerDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            const QDBusPendingReply<uint> reply = *done;
            done->deleteLater();
            // An error reply carries no id to remember.
            if (!reply.isError())
                m_shown.insert(reply.value());
        });
}

void DBusNotifier::actionInvoked(uint id, const QString& actionKey)
{
    Q_UNUSED(actionKey);
    // Another program's notices raise the same signal on the bus.
    if (m_shown.contains(id))
        emit showRequested();
}

void DBusNotifier::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Without this the set would keep growing for as long as the program runs.
    m_shown.remove(id);
}
