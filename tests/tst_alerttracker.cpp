// What the desk tells of the board's slots: the tracker over sequences of slot states, the
// alerts that hand its notices to a notifier (or not, with notices off), and the tray's summary.
#include "desk/alerttracker.h"
#include "desk/deskalerts.h"
#include "desk/notifier.h"
#include "desk/traysummary.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A slot's state written short: a lamp letter G, Y or R, then "#" for a red number box, "!"
// for failing, and "@name" for the server when it is not web01.
SlotAlertState stateOf(const QString& code, int slot = 3)
{
    SlotAlertState s;
    s.slot = slot;
    // "R#@mail" splits into the flags "R#" and the name "mail"; "R@" leaves the name empty, which
    // is how a row asks for a nameless slot.
    const qsizetype at = code.indexOf(u'@');
    s.name = at < 0 ? QStringLiteral("web01") : code.mid(at + 1);
    const QString flags = at < 0 ? code : code.left(at);
    s.status = flags.startsWith(u'R') ? 2 : flags.startsWith(u'Y') ? 1 : 0;
    s.numberRed = flags.contains(u'#');
    s.failing = flags.contains(u'!');
    // The line, stamp and failure are filled in whatever the flags say, so the body of a notice
    // shows which of them the tracker picked.
    s.line = s.status == 2 ? QStringLiteral("#2 disk full") : QStringLiteral("#1 low disk");
    s.stamp = QStringLiteral(" 12/22/26 9:58:00 AM job 17");
    s.failure = QStringLiteral("Opening Input File  Error /l/web01.log 53 File not found");
    s.at = QDateTime(QDate(2026, 12, 22), QTime(10, 0, 5));
    return s;
}

// Keeps the notices in the order they came, and click() plays the user's click on one of them.
class RecordingNotifier final : public Notifier
{
public:
    void notify(const Notice& notice) override { notices << notice; }
    void click() { emit showRequested(); }
    QList<Notice> notices;
};

}  // namespace

class TestAlertTracker : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void noticeTellsServerLineAndTime_data();
    void noticeTellsServerLineAndTime();
    void slotsAreTrackedApart();
    void resetStartsQuiet();
    void alertsReachTheNotifier();
    void noNotifyTellsNothing();
    void traySummaries_data();
    void traySummaries();
};

void TestAlertTracker::sequences_data()
{
    // States and summaries pair up by position. One tracker lives through a whole row, so each
    // expected notice depends on the states before it.
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("summaries");  // the notice of each state; "-" for none

    // clang-format off
    QTest::newRow("red once, then passes alike")  << QStringList {"G", "R", "R", "R"}          << QStringList {"-", "web01: red", "-", "-"};
    // The first state already counts as a change: a slot that is red when first seen is told.
    QTest::newRow("red at the first pass")        << QStringList {"R", "R"}                     << QStringList {"web01: red", "-"};
    QTest::newRow("yellow is no notice")          << QStringList {"Y", "Y", "G"}                << QStringList {"-", "-", "-"};
    QTest::newRow("yellow then red")              << QStringList {"Y", "R"}                     << QStringList {"-", "web01: red"};
    // Any pass that reads the log and finds the lamp not red makes the next red news again; the
    // row below shows that yellow does it too.
    QTest::newRow("red, green, red again")        << QStringList {"R", "G", "R"}                << QStringList {"web01: red", "-", "web01: red"};
    QTest::newRow("red, yellow, red again")       << QStringList {"R", "Y", "R"}                << QStringList {"web01: red", "-", "web01: red"};
    // The number box has its own memory: it is told when it turns red under a red lamp, and
    // turning white again is no news.
    QTest::newRow("number box turns red later")   << QStringList {"R", "R#", "R#", "R"}         << QStringList {"web01: red", "web01: number box red", "-", "-"};
    // Lamp and number box turning red in one pass share one notice.
    QTest::newRow("red with its number box")      << QStringList {"G", "R#"}                    << QStringList {"-", "web01: red, number box red"};
    QTest::newRow("number box red twice")         << QStringList {"R#", "R", "R#"}              << QStringList {"web01: red, number box red", "-", "web01: number box red"};
    QTest::newRow("starts failing once")          << QStringList {"G", "G!", "G!", "G!"}        << QStringList {"-", "web01: failing", "-", "-"};
    QTest::newRow("failing, read, failing")       << QStringList {"G!", "G", "G!"}              << QStringList {"web01: failing", "-", "web01: failing"};
    QTest::newRow("red then failing")             << QStringList {"R", "G!", "G!"}              << QStringList {"web01: red", "web01: failing", "-"};
    // The failing state in the middle says green and no red number box, yet the same reds after it
    // are not told again: a failing pass leaves the remembered marks alone.
    QTest::newRow("back from failing still red")  << QStringList {"R#", "G!", "R#"}             << QStringList {"web01: red, number box red", "web01: failing", "-"};
    // Here a pass that reads the log as green follows the failure, and that does clear the
    // remembered red.
    QTest::newRow("read again, now green, later red") << QStringList {"R", "G!", "G", "R"}      << QStringList {"web01: red", "web01: failing", "-", "web01: red"};
    // While a slot fails its lamp is not news, so "R!" tells the failure alone.
    QTest::newRow("failing lamp does not turn")   << QStringList {"G", "R!", "G"}               << QStringList {"-", "web01: failing", "-"};
    QTest::newRow("red after failing from start") << QStringList {"G!", "R"}                    << QStringList {"web01: failing", "web01: red"};
    // The memory belongs to the server, not just to the slot: a new name starts afresh although
    // the lamp stayed red.
    QTest::newRow("another server is new")        << QStringList {"R", "R@db02", "R@db02"}      << QStringList {"web01: red", "db02: red", "-"};
    QTest::newRow("nameless slot")                << QStringList {"R@"}                         << QStringList {"Slot 3: red"};
    // clang-format on
}

void TestAlertTracker::sequences()
{
    QFETCH(QStringList, states);
    QFETCH(QStringList, summaries);
    // Checked first because the loop indexes both lists with one counter.
    QCOMPARE(states.size(), summaries.size());

    AlertTracker tracker;
    for (qsizetype i = 0; i < states.size(); ++i) {
        const QList<Notice> notices = tracker.update(stateOf(states[i]));
        const QString told = notices.isEmpty() ? QStringLiteral("-") : notices.front().summary;
        // However much changes in one state, it may bring one notice at most.
        QVERIFY2(notices.size() <= 1, qPrintable(states[i]));
        QCOMPARE(told, summaries[i]);
    }
}

void TestAlertTracker::noticeTellsServerLineAndTime_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("urgent");

    QTest::newRow("red") << "R"
                         << "Slot 3 at 10:00:05\n#2 disk full" << true;
    // With the number box red the stamp follows the log line, its leading space kept.
    QTest::newRow("red and number box")
        << "R#"
        << "Slot 3 at 10:00:05\n#2 disk full\n 12/22/26 9:58:00 AM job 17" << true;
    // A failure takes the place of the log line, and the notice is not urgent.
    QTest::newRow("failing")
        << "G!"
        << "Slot 3 at 10:00:05\nOpening Input File  Error /l/web01.log 53 File not found" << false;
}

void TestAlertTracker::noticeTellsServerLineAndTime()
{
    QFETCH(QString, state);
    QFETCH(QString, body);
    QFETCH(bool, urgent);
    AlertTracker tracker;
    const QList<Notice> notices = tracker.update(stateOf(state));
    // A failed QCOMPARE leaves the test function, so front() below is not reached on an empty
    // list.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.front().slot, 3);
    QCOMPARE(notices.front().body, body);
    QCOMPARE(notices.front().urgent, urgent);
}

void TestAlertTracker::slotsAreTrackedApart()
{
    AlertTracker tracker;
    // Slot 2's red is news though slot 1 is red already, and slot 2 passing through green later
    // makes only its own red news again.
    QCOMPARE(tracker.update(stateOf("R", 1)).size(), 1);
    QCOMPARE(tracker.update(stateOf("R", 2)).size(), 1);
    QCOMPARE(tracker.update(stateOf("R", 1)).size(), 0);
    QCOMPARE(tracker.update(stateOf("G", 2)).size(), 0);
    QCOMPARE(tracker.update(stateOf("R", 2)).size(), 1);
    // A slot outside the board's eight is told nothing.
    QCOMPARE(tracker.update(stateOf("R", 0)).size(), 0);
    QCOMPARE(tracker.update(stateOf("R", 9)).size(), 0);
}

void TestAlertTracker::resetStartsQuiet()
{
    AlertTracker tracker;
    QCOMPARE(tracker.update(stateOf("R#")).size(), 1);
    QCOMPARE(tracker.update(stateOf("R#")).size(), 0);
    tracker.reset();
    QCOMPARE(tracker.update(stateOf("R#")).size(), 1);
}

void TestAlertTracker::alertsReachTheNotifier()
{
    RecordingNotifier notifier;
    DeskAlerts alerts(&notifier, true);
    QSignalSpy shown(&alerts, &DeskAlerts::showRequested);
    QVERIFY(alerts.notifying());
    // Six states, three notices: the first green and the two repeats tell nothing.
    for (const char* code : {"G", "R", "R", "R#", "G!", "G!"})
        alerts.slotChanged(stateOf(code));
    QCOMPARE(notifier.notices.size(), 3);
    QCOMPARE(notifier.notices[0].summary, "web01: red");
    QCOMPARE(notifier.notices[1].summary, "web01: number box red");
    QCOMPARE(notifier.notices[2].summary, "web01: failing");
    // A click reaches the notifier's signal, and DeskAlerts has to pass it on as its own
    // showRequested.
    notifier.click();
    QCOMPARE(shown.size(), 1);
}

void TestAlertTracker::noNotifyTellsNothing()
{
    RecordingNotifier notifier;
    DeskAlerts off(&notifier, false);
    QVERIFY(!off.notifying());
    // Both states would bring a notice if notices were on, so the empty list is down to the
    // switch.
    off.slotChanged(stateOf("R#"));
    off.slotChanged(stateOf("G!"));
    QVERIFY(notifier.notices.isEmpty());

    // No desktop to tell: nothing to call.
    DeskAlerts none(nullptr, true);
    QVERIFY(!none.notifying());
    none.slotChanged(stateOf("R"));
}

void TestAlertTracker::traySummaries_data()
{
    QTest::addColumn<QStringList>("states");  // slot n takes the n-th code; "-" not watched
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("nothing watched")
        << QStringList {} << 0 << "Vessik Lumbra\nNo slot is watching a log";
    QTest::newRow("all green") << QStringList {"G", "G", "-"} << 0
                               << "Vessik Lumbra\nAll green (2 of 8 slots watched)";
    QTest::newRow("yellow") << QStringList {"G", "Y@db02"} << 1
                            << "Vessik Lumbra\nYellow: db02 (2)";
    // Slots 2, 3 and 5 are red, and "fresh" stands for the red number box of slot 3. Slot 5 is
    // listed twice, as red and as failing.
    QTest::newRow("red beats yellow")
        << QStringList {"Y@db02", "R", "R#@mail", "-", "R!@ftp"} << 2
        << "Vessik Lumbra\nRed: web01 (2); mail (3), fresh; ftp (5)\nYellow: db02 (1)\n"
           "Failing: ftp (5)";
    // The lamp value stays 0, but one failing slot is enough to keep "All green" out of the text.
    QTest::newRow("failing green") << QStringList {"G!@"} << 0 << "Vessik Lumbra\nFailing: slot 1";
    QTest::newRow("unwatched red counts not")
        << QStringList {"G", "-"} << 0 << "Vessik Lumbra\nAll green (1 of 8 slots watched)";
}

void TestAlertTracker::traySummaries()
{
    QFETCH(QStringList, states);
    QFETCH(int, lamp);
    QFETCH(QString, toolTip);
    QList<SlotAlertState> list;
    for (int i = 0; i < states.size(); ++i) {
        // A "-" becomes a red state that is not watched, so counting it by mistake would show in
        // the lamp value as well as in the text.
        SlotAlertState s
            = stateOf(states[i] == QLatin1String("-") ? QStringLiteral("R") : states[i], i + 1);
        s.watched = states[i] != QLatin1String("-");
        list.prepend(s);  // in any order
    }
    const TraySummary summary = traySummary(list);
    QCOMPARE(summary.worstLamp, lamp);
    QCOMPARE(summary.toolTip, toolTip);
}

QTEST_GUILESS_MAIN(TestAlertTracker)
#include "tst_alerttracker.moc"
