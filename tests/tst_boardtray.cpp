// The board's tray icon on the offscreen platform: its lamp's colour, its tooltip, its menu, and
// the tray's messages as notices.
#include "desk/boardtray.h"
#include "desk/traynotifier.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

SlotAlertState state(int slot, int status, bool failing = false, bool watched = true)
{
    SlotAlertState s;
    s.slot = slot;
    s.name = QStringLiteral("srv%1").arg(slot);
    s.status = status;
    s.failing = failing;
    s.watched = watched;
    return s;
}

// The colour at the middle of the icon as the tray draws it at size.
QColor lampColour(const QIcon& icon, int size)
{
    const QImage image = icon.pixmap(size, size).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QAction* action(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions()) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

}  // namespace

class TestBoardTray : public QObject
{
    Q_OBJECT

private slots:
    void lampFollowsTheWorstSlot_data();
    void lampFollowsTheWorstSlot();
    void toolTipNamesTheSlots();
    void menuShowsAndQuits();
    void clickOnTheIconShows();
    void trayMessagesAreNotices();
};

void TestBoardTray::lampFollowsTheWorstSlot_data()
{
    QTest::addColumn<QList<int>>("statuses");  // of slots 1, 2, ...; -1 not watched
    QTest::addColumn<QColor>("colour");

    QTest::newRow("no slot yet") << QList<int> {} << QColor(0, 255, 0);
    QTest::newRow("green") << QList<int> {0, 0} << QColor(0, 255, 0);
    QTest::newRow("yellow") << QList<int> {0, 1} << QColor(255, 255, 0);
    QTest::newRow("red") << QList<int> {1, 2, 0} << QColor(255, 0, 0);
    QTest::newRow("unwatched red") << QList<int> {1, -1} << QColor(255, 255, 0);
}

void TestBoardTray::lampFollowsTheWorstSlot()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QColor, colour);
    BoardTray tray([] {});
    for (int i = 0; i < statuses.size(); ++i)
        tray.slotChanged(state(i + 1, statuses[i] < 0 ? 2 : statuses[i], false, statuses[i] >= 0));
    for (const int size : {16, 22, 32})
        QCOMPARE(lampColour(tray.trayIcon().icon(), size), colour);
    // The outline keeps the lamp apart from a tray of the same colour.
    const QImage edge = tray.trayIcon().icon().pixmap(32, 32).toImage();
    QVERIFY(edge.pixelColor(16, 0).value() < 128);
}

void TestBoardTray::toolTipNamesTheSlots()
{
    BoardTray tray([] {});
    tray.slotChanged(state(2, 2));
    tray.slotChanged(state(5, 1));
    tray.slotChanged(state(7, 0, true));
    QCOMPARE(tray.trayIcon().toolTip(),
        "Vessik Lumbra\nRed: srv2 (2)\nYellow: srv5 (5)\nFailing: srv7 (7)");
    // The slot's latest state replaces its last one.
    tray.slotChanged(state(2, 0));
    tray.slotChanged(state(7, 0));
    QCOMPARE(tray.trayIcon().toolTip(), "Vessik Lumbra\nYellow: srv5 (5)");
    QCOMPARE(tray.summary().worstLamp, 1);
}

void TestBoardTray::menuShowsAndQuits()
{
    int quits = 0;
    BoardTray tray([&quits] { ++quits; });
    QSignalSpy shown(&tray, &BoardTray::showRequested);
    QCOMPARE(tray.trayIcon().contextMenu(), &tray.menu());
    QAction* show = action(tray.menu(), "trayShow");
    QAction* quit = action(tray.menu(), "trayQuit");
    QVERIFY(show && quit);
    QCOMPARE(show->text(), "&Show");
    QCOMPARE(quit->text(), "&Quit");

    show->trigger();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(quits, 0);
    // Quit asks the board, which asks the operator: the tray itself ends nothing.
    quit->trigger();
    QCOMPARE(quits, 1);
    QCOMPARE(shown.size(), 1);
}

void TestBoardTray::clickOnTheIconShows()
{
    BoardTray tray([] {});
    QSignalSpy shown(&tray, &BoardTray::showRequested);
    emit tray.trayIcon().activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon().activated(QSystemTrayIcon::Context);
    emit tray.trayIcon().activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(shown.size(), 2);
}

void TestBoardTray::trayMessagesAreNotices()
{
    BoardTray tray([] {});
    // The offscreen desktop has no tray: the icon says so instead of showing.
    QCOMPARE(tray.show(), QSystemTrayIcon::isSystemTrayAvailable());
    TrayNotifier notifier(tray.trayIcon());
    QSignalSpy shown(&notifier, &Notifier::showRequested);
    Notice notice;
    notice.slot = 3;
    notice.summary = QStringLiteral("web01: red");
    notice.body = QStringLiteral("Slot 3 at 10:00:05\n#2 disk full");
    notice.urgent = true;
    notifier.notify(notice);
    emit tray.trayIcon().messageClicked();
    QCOMPARE(shown.size(), 1);
}

QTEST_MAIN(TestBoardTray)
#include "tst_boardtray.moc"
