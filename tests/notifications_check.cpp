// Drives the desk's alerts through a few changes of two slots on the session bus's notification
// service, prints the ids the service gave, then waits for a click on one of them.
//   notifications_check [--no-notify] [--click-wait SECONDS]
// Exit 0 when every notice was shown (and, with --click-wait, one was clicked in time); with
// --no-notify none is sent.
#include "desk/dbusnotifier.h"
#include "desk/deskalerts.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

SlotAlertState slotState(int slot, const QString& name, int status, bool numberRed, bool failing)
{
    SlotAlertState s;
    s.slot = slot;
    s.name = name;
    s.status = status;
    s.numberRed = numberRed;
    s.failing = failing;
    s.line = status == 2 ? QStringLiteral("#2 disk full on <sda1> & <sdb1>")
                         : QStringLiteral("#1 low disk");
    s.stamp = QStringLiteral(" 12/22/26 9:58:00 AM job 17");
    s.failure = QStringLiteral("Opening Input File  Error /srv/db02.log 53 File not found");
    s.at = QDateTime(QDate(2026, 12, 22), QTime(10, 0, 5));
    return s;
}

void say(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype waitAt = args.indexOf(QStringLiteral("--click-wait"));
    const int clickWait = waitAt > 0 && waitAt + 1 < args.size() ? args[waitAt + 1].toInt() : 0;

    const bool notify = !args.contains(QStringLiteral("--no-notify"));
    DBusNotifier notifier;
    DeskAlerts alerts(&notifier, notify);
    // Two passes alike after each change: only the changes are told.
    const QList<SlotAlertState> passes {
        slotState(1, QStringLiteral("web01"), 0, false, false),
        slotState(2, QStringLiteral("db02"), 1, false, false),
        slotState(1, QStringLiteral("web01"), 2, false, false),  // web01 turns red
        slotState(1, QStringLiteral("web01"), 2, false, false),
        slotState(2, QStringLiteral("db02"), 1, false, true),  // db02 starts failing
        slotState(2, QStringLiteral("db02"), 1, false, true),
        slotState(1, QStringLiteral("web01"), 2, true, false),  // its number box turns red
        slotState(1, QStringLiteral("web01"), 2, true, false),
    };
    const int expected = notify ? 3 : 0;
    for (const SlotAlertState& pass : passes)
        alerts.slotChanged(pass);

    int status = 1;
    QTimer poll;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &app, [&] {
        say(QStringLiteral("TIMEOUT with %1 of %2 shown")
                .arg(notifier.shownIds().size())
                .arg(expected));
        app.exit(1);
    });
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (notifier.shownIds().size() < expected)
            return;
        poll.stop();
        QStringList ids;
        for (const uint id : notifier.shownIds())
            ids << QString::number(id);
        say(QStringLiteral("SHOWN %1").arg(ids.join(QLatin1Char(' '))));
        if (clickWait <= 0)
            app.exit(0);
        else
            giveUp.start(clickWait * 1000);
    });
    QObject::connect(&alerts, &DeskAlerts::showRequested, &app, [&] {
        say(QStringLiteral("CLICKED"));
        status = 0;
        app.exit(0);
    });
    poll.start(50);
    giveUp.start(20000);
    const int code = app.exec();
    return clickWait > 0 ? (code == 0 ? status : code) : code;
}
