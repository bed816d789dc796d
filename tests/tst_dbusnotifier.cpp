// The D-Bus notifier where no notification service answers: the board goes on, nothing is
// shown and nothing asks for the window. (scripts/check-notifications runs it against a real
// service.)
#include "desk/dbusnotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestDBusNotifier : public QObject
{
    Q_OBJECT

private slots:
    void noBusShowsNothing()
    {
        const QTemporaryDir dir;
        const QDBusConnection bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=%1/no-bus").arg(dir.path()), QStringLiteral("vl-no-bus"));
        QVERIFY(!bus.isConnected());
        DBusNotifier notifier(bus);
        QSignalSpy shown(&notifier, &Notifier::showRequested);
        Notice notice;
        notice.summary = QStringLiteral("web01: red");
        notice.body = QStringLiteral("Slot 1 at 10:00:05\n#2 disk full");
        notifier.notify(notice);
        notifier.notify(notice);
        // The calls fail at once on a connection that is not there: their answers are posted
        // events, and nothing waits for them.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(notifier.shownIds().isEmpty());
        QCOMPARE(shown.size(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("vl-no-bus"));
    }
};

QTEST_GUILESS_MAIN(TestDBusNotifier)
#include "tst_dbusnotifier.moc"
