// The command line's --start: Start pressed as soon as the event loop runs.
#include "fakeservices.h"
#include "fixtures.h"
#include "window/startatshow.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test follows one order: load a window, prepare its slots, ask for the start, then run the
// event loop by hand and look at the result.
class TestStartAtShow : public QObject
{
    Q_OBJECT

private slots:
    void startRunsOnceTheEventLoopRuns_data();
    void startRunsOnceTheEventLoopRuns();
    void slotsWithoutALogAreUntickedFirst();
};

void TestStartAtShow::startRunsOnceTheEventLoopRuns_data()
{
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("cycleRuns");

    QTest::newRow("idle window") << true << true;
    // The button is looked at when the start is due, not when it is asked for: disabled, it lets
    // no cycle run.
    QTest::newRow("Start disabled by then") << false << false;
}

void TestStartAtShow::startRunsOnceTheEventLoopRuns()
{
    QFETCH(bool, startEnabled);
    QFETCH(bool, cycleRuns);
    FakeServices fake;
    fake.clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<Vessik_Lumbra_> w = loadedWindow(dir.path(), tableBytes(dir.path()));
    writeFile(dir.path() + QStringLiteral("/log1.txt"), "#1 low disk\r\n");
    // Slot 1 stays the one ticked slot, so its log alone decides the outcome.
    for (int n = 2; n <= 8; ++n)
        slotControls(*w, n).check->setValue(0);
    // The bar already stands at 1, so setting it to 1 would change nothing. Emitting the signal by
    // hand gives slot 1 the log of entry 1.
    emit windowControl<rt::VScrollBar>(*w, "VScroll1")->change();
    // One pass, then the cycle returns.
    windowControl<rt::CheckBox>(*w, "Continious")->setValue(0);
    windowControl<rt::CommandButton>(*w, "Start")->setEnabled(startEnabled);
    int pumpsInCycle = 0;
    // The cycle starts and ends inside one processEvents() call, so counting the pumps made while
    // it runs is how the test sees that it ran.
    fake.onPump = [&] {
        if (w->model().cycleRunning())
            ++pumpsInCycle;
    };

    // The call must only arrange the start. No cycle and no pump may happen before the event loop
    // gets its turn below.
    startWhenShown(*w);
    QVERIFY(!w->model().cycleRunning());
    QCOMPARE(fake.pumps, 0);
    QCoreApplication::processEvents();

    QCOMPARE(pumpsInCycle > 0, cycleRuns);
    QCOMPARE(w->model().slotFacts(1).scanned, cycleRuns);
    // The "#1" line in the log gives slot 1 status 1; without a cycle it keeps the 0 from
    // start-up.
    QCOMPARE(w->model().slotStatus(1), std::int16_t(cycleRuns ? 1 : 0));
    QVERIFY(!w->model().cycleRunning());
}

void TestStartAtShow::slotsWithoutALogAreUntickedFirst()
{
    FakeServices fake;
    fake.clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Entry 3 names no log; slots 4 to 8 keep their start-up state, ticked with no log.
    QStringList paths;
    // Builds the 40 log paths with an empty one in third place, so that entry 3 can be picked but
    // has nothing to open.
    for (int i = 1; i <= 40; ++i)
        paths << (i == 3 ? QString() : dir.path() + QStringLiteral("/log%1.txt").arg(i));
    const std::unique_ptr<Vessik_Lumbra_> w
        = loadedWindow(dir.path(), tableBytes(dir.path(), {}, paths));
    writeFile(dir.path() + QStringLiteral("/log1.txt"), "#1 low disk\r\n");
    writeFile(dir.path() + QStringLiteral("/log2.txt"), "all well\r\n");
    emit windowControl<rt::VScrollBar>(*w, "VScroll1")->change();
    emit windowControl<rt::VScrollBar>(*w, "VScroll2")->change();
    // Slot 3 now has an entry but still no log. It must be unticked just like slots 4 to 8, which
    // were never given an entry.
    emit windowControl<rt::VScrollBar>(*w, "VScroll3")->change();
    windowControl<rt::CheckBox>(*w, "Continious")->setValue(0);

    startWhenShown(*w);
    QCoreApplication::processEvents();

    // Without a log a ticked slot would fail until its limit ends the program.
    QVERIFY(fake.messages.isEmpty());
    // Slots 1 and 2 have logs and keep their ticks; the other six are cleared before the cycle,
    // which is why no message appears.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(slotControls(*w, n).check->value(), n <= 2 ? 1 : 0);
    QVERIFY(w->model().slotFacts(1).scanned);
    QVERIFY(w->model().slotFacts(2).scanned);
    QCOMPARE(w->model().slotStatus(1), std::int16_t(1));
}

QTEST_MAIN(TestStartAtShow)
#include "tst_startatshow.moc"
