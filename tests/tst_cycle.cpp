/*
 * Drives the window's scan cycle from the inside. startClicked runs its passes before it returns,
 * so the tests click and check from a hook that the fake services call at each pump, and they
 * measure durations on the fake's own time. init builds a new fake, folder, window and set of
 * logs, and ties the busy marks to a shared list of scanned slots. A cycle test then sets its
 * ticks, installs its hook with watch, calls start, and afterwards checks that list, the buttons
 * and the bars. The tests at the end call the model's pause and hour check directly, without a
 * cycle.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The back colours a busy mark may have: green during its slot's scan, black otherwise. busySlot
// treats any third colour as an error.
constexpr int Green = 0x00FF00;
constexpr int Black = 0x000000;

// The date is fixed because the tests vary the time of day alone; a run that crosses midnight
// moves on to 6 March.
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 3, 5), QTime(h, m, s)); }

}  // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so no row
// inherits the clock, ticks or scan list of another. A function whose name ends in _data fills the
// table that its namesake reads with QFETCH.
class TestCycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noSlotTickedPassIsEightPauses();
    void stopDuringSlotThreeScan_data();
    void stopDuringSlotThreeScan();
    void continiousUntickedRunsOnePass();
    void stopButtonHeldDownEndsThePassAtSlotEight();
    void passEndingAtEightPmEndsTheProgram_data();
    void passEndingAtEightPmEndsTheProgram();
    void passEndingBeforeEightPmIsFollowedByAnother();
    void tickChangedInAnEarlierPause_data();
    void tickChangedInAnEarlierPause();
    void startAfterStopGivesAWholePass_data();
    void startAfterStopGivesAWholePass();
    void waitPumpsUntilTheTimeHasPassed_data();
    void waitPumpsUntilTheTimeHasPassed();
    void nExpire_data();
    void nExpire();

private:
    Vessik_Lumbra_& w() { return *m_w; }
    void tickOnly(const QList<int>& ticked);
    // The slot whose busy mark is green, 0 when none; fails the test when more than one is.
    int busySlot();
    // Records at every pump which slot is being scanned, then runs the test's own action.
    void watch(std::function<void()> action = {});
    // Runs startClicked; returns the status the program ended with, or -1 when it returned.
    int start();
    QList<bool> barsEnabled();

    // Declared before the folder and the window, so it is destroyed after them, which is the order
    // cleanup follows too.
    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
    QList<int> m_scanned;  // slots in the order their scans were seen, one entry per scan
    // Sticky: busySlot sets it and init clears it. Tests read it after the cycle has returned, so
    // a clash that lasted for a single pump still counts.
    bool m_twoBusy = false;
};

void TestCycle::init()
{
    // The fake is what rt::services() returns from its construction on, so it has to exist before
    // the window is loaded.
    m_fake = std::make_unique<FakeServices>();
    m_fake->clock = at(10, 0, 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    for (int n = 1; n <= 8; ++n) {
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("slot%1.log").arg(n));
        // arg fills both places, so slot 3's log reads "job 3 started" and "job 3 ended", with
        // CRLF line ends.
        writeFile(path, QStringLiteral("job %1 started\r\njob %1 ended\r\n").arg(n).toLocal8Bit());
        m_w->model().setSlotLog(n, path);
        // A scan is seen when its busy mark turns green; a rescan that finds nothing new
        // need not pump at all.
        connect(slotControls(*m_w, n).busy, &rt::Shape::backColourChanged, this, [this, n] {
            // The signal also fires when the mark goes back to black, and that change must not
            // count as a second scan.
            if (slotControls(w(), n).busy->backColour() == Green) {
                // Called for its side effect: it looks for a second busy mark at the very moment
                // this one turns green, which may fall between two pumps.
                busySlot();
                m_scanned << n;
            }
        });
    }
    // Anything recorded during the setup above is dropped, so the list holds the scans of the
    // test's own cycles.
    m_scanned.clear();
    m_twoBusy = false;
}

void TestCycle::cleanup()
{
    // The hook may refer to local variables of the test function, which has returned by now, so it
    // is removed before the window is torn down.
    m_fake->onPump = nullptr;
    m_w.reset();
    m_dir.reset();
    m_fake.reset();
}

// Sets all eight boxes, so a slot that is missing from the list is unticked whatever it was
// before.
void TestCycle::tickOnly(const QList<int>& ticked)
{
    for (int n = 1; n <= 8; ++n)
        slotControls(w(), n).check->setValue(ticked.contains(n) ? 1 : 0);
}

int TestCycle::busySlot()
{
    // The loop goes on after a first hit, since a second green mark can be noticed in no other
    // way. With slots 3 and 5 both green it returns 5 and sets m_twoBusy.
    int busy = 0;
    for (int n = 1; n <= 8; ++n) {
        if (slotControls(w(), n).busy->backColour() == Green) {
            if (busy != 0)
                m_twoBusy = true;
            busy = n;
        } else if (slotControls(w(), n).busy->backColour() != Black) {
            m_twoBusy = true;
        }
    }
    return busy;
}

void TestCycle::watch(std::function<void()> action)
{
    // The limit counts from this call on the fake's monotonic time. A pass takes a little over 16
    // seconds, so 600 seconds leave room for dozens of passes before the guard unticks Continious.
    const double began = m_fake->mono;
    // Replaces any earlier hook. The action is copied, but what it captures by reference is not,
    // so those variables must outlive the call to start.
    m_fake->onPump = [this, action, began] {
        // A cycle that fails to end would hang the test: after many passes, untick.
        if (m_fake->mono - began > 600.0)
            windowControl<rt::CheckBox>(w(), "Continious")->setValue(0);
        busySlot();
        if (action)
            action();
    };
}

int TestCycle::start()
{
    // The end of the program arrives as an exception that unwinds out of startClicked, so the test
    // can go on to inspect the window as it was at that moment.
    try {
        w().startClicked();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return -1;
}

// Entry 0 belongs to slot 1. Comparing the whole list with AllEnabled or AllDisabled also catches
// a state where just some of the bars are locked.
QList<bool> TestCycle::barsEnabled()
{
    QList<bool> out;
    for (int n = 1; n <= 8; ++n)
        out << slotControls(w(), n).bar->isEnabled();
    return out;
}

// The round brackets matter: they ask for eight equal entries, whereas braces, as used for
// OnePass, would list the entries themselves.
const QList<bool> AllEnabled(8, true);
const QList<bool> AllDisabled(8, false);
const QList<int> OnePass {1, 2, 3, 4, 5, 6, 7, 8};

// ---- passes and exits ----------------------------------------------------------------------

void TestCycle::noSlotTickedPassIsEightPauses()
{
    tickOnly({});
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("untouched"));
    const double started = m_fake->mono;
    bool stopped = false;
    watch([&] {
        // Stop early in the second pass, which still runs to its end.
        if (!stopped && m_fake->mono - started > 20.0) {
            // The first pass takes a little over 16 seconds, so at 20 seconds the second is under
            // way. The flag keeps later pumps from clicking again.
            w().stopClicked();
            stopped = true;
        }
    });

    QCOMPARE(start(), -1);

    // Each pass is eight turns, each a pump and a two-second pause.
    const double turn = 2.0 + m_fake->pumpStep;
    // With a pump step of 0.05, for example, this would be 16 turns of 2.05, or 32.8 seconds.
    // QCOMPARE compares doubles with a tolerance, so the rounding errors of many added steps do no
    // harm.
    QCOMPARE(m_fake->mono - started, 2 * 8 * turn);
    // An unticked slot keeps its turn and its pause but is not scanned, so its mark never turns
    // green.
    QVERIFY(m_scanned.isEmpty());
    QVERIFY(!m_twoBusy);
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(slotControls(w(), n).busy->backColour(), Black);
    QCOMPARE(
        windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), QStringLiteral("untouched"));
    // Stop exit.
    QCOMPARE(barsEnabled(), AllEnabled);
    QCOMPARE(w().model().stopRequest(), std::int16_t(0));
}

void TestCycle::stopDuringSlotThreeScan_data()
{
    // clang-format off
    QTest::addColumn<bool>("continious");
    // Two exits are told apart by what they leave behind. The stop exit unlocks the bars and
    // clears the stop request; the single-pass exit leaves the bars locked and a request made
    // during the pass still at 1.
    QTest::addColumn<QList<bool>>("barsAfter");
    QTest::addColumn<int>("nStopAfter");

    QTest::newRow("Continious ticked: stop exit") << true << AllEnabled << 0;
    QTest::newRow("Continious unticked: single-pass exit") << false << AllDisabled << 1;
    // clang-format on
}

void TestCycle::stopDuringSlotThreeScan()
{
    QFETCH(bool, continious);
    QFETCH(QList<bool>, barsAfter);
    QFETCH(int, nStopAfter);

    windowControl<rt::CheckBox>(w(), "Continious")->setValue(continious ? 1 : 0);
    bool stopped = false;
    bool stoppingSeen = false;
    watch([&] {
        // At a pump, a green mark on slot 3 means that its scan is in progress, so the click lands
        // inside the scan and not in the pause after it.
        if (!stopped && busySlot() == 3) {
            w().stopClicked();
            stopped = true;
        } else if (stopped && busySlot() == 4 && !stoppingSeen) {
            stoppingSeen = true;
            // Stopping: the pass goes on, Start and Modify usable, the bars still locked.
            QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
            // A failed check returns from this lambda alone: the failure is recorded while the
            // cycle runs on to its end.
            QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
            QVERIFY(windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
            QCOMPARE(barsEnabled(), AllDisabled);
        }
    });

    QCOMPARE(start(), -1);

    // Without this the test could pass although the checks made in slot 4's scan had never run.
    QVERIFY(stoppingSeen);
    QCOMPARE(m_scanned, OnePass);
    QVERIFY(!m_twoBusy);
    QCOMPARE(barsEnabled(), barsAfter);
    QCOMPARE(w().model().stopRequest(), std::int16_t(nStopAfter));
    QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
    QVERIFY(!w().model().cycleRunning());
}

void TestCycle::continiousUntickedRunsOnePass()
{
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(0);
    bool runningSeen = false;
    watch([&] {
        // The first pump alone is checked, because the buttons, bars and model must already be in
        // their running state when the cycle first serves events.
        if (runningSeen)
            return;
        runningSeen = true;
        QVERIFY(!windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
        QVERIFY(windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
        QVERIFY(!windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
        QCOMPARE(barsEnabled(), AllDisabled);
        QCOMPARE(w().model().stopRequest(), std::int16_t(0));
        QVERIFY(w().model().cycleRunning());
    });
    const double started = m_fake->mono;

    QCOMPARE(start(), -1);

    QVERIFY(runningSeen);
    QCOMPARE(m_scanned, OnePass);
    // Eight pauses of two seconds make 16; pumps and scans can only add to that.
    QVERIFY(m_fake->mono - started >= 16.0);
    QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
    QCOMPARE(barsEnabled(), AllDisabled);
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(slotControls(w(), n).busy->backColour(), Black);
    QVERIFY(!w().model().cycleRunning());

    // A later cycle that ends through Stop unlocks the bars.
    m_scanned.clear();
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(1);
    watch([&] {
        // Both conditions hold from the first pump until the click, which disables the button and
        // leaves a request pending, so later pumps do not click again.
        if (w().model().stopRequest() == 0
            && windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled())
            w().stopClicked();
    });
    QCOMPARE(start(), -1);
    QCOMPARE(m_scanned, OnePass);
    QCOMPARE(barsEnabled(), AllEnabled);
}

void TestCycle::stopButtonHeldDownEndsThePassAtSlotEight()
{
    bool pressed = false;
    watch([&] {
        // Held down from the pause after slot 2 on.
        if (!pressed && m_scanned == QList<int> {1, 2} && busySlot() == 0) {
            // Sets the down state without a click, so the cycle has to notice the button itself.
            windowControl<rt::CommandButton>(w(), "StopProg")->setDown(true);
            pressed = true;
        }
    });

    QCOMPARE(start(), -1);

    // Slots 3 to 7 are passed over, yet slot 8 is still scanned before the pass ends.
    QCOMPARE(m_scanned, (QList<int> {1, 2, 8}));
    QCOMPARE(windowControl<rt::CheckBox>(w(), "Continious")->value(), 0);
    // Single-pass exit.
    QCOMPARE(barsEnabled(), AllDisabled);
    QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
}

void TestCycle::passEndingAtEightPmEndsTheProgram_data()
{
    // clang-format off
    QTest::addColumn<QDateTime>("startAt");
    QTest::addColumn<bool>("continious");
    QTest::addColumn<bool>("stop");

    // A pass lasts at least 16 seconds, so one begun at 19:59:55 ends at 20:00:11 or later. The
    // rows that start at or after 20:00 show that the hour is acted on after a pass, not before
    // it.
    QTest::newRow("pass crosses 20:00, Continious ticked") << at(19, 59, 55) << true << false;
    QTest::newRow("pass crosses 20:00, Continious unticked") << at(19, 59, 55) << false << false;
    QTest::newRow("pass crosses 20:00, Stop pressed") << at(19, 59, 55) << true << true;
    QTest::newRow("Start at 20:00") << at(20, 0, 0) << true << false;
    QTest::newRow("Start late at night") << at(23, 0, 0) << true << false;
    // clang-format on
}

void TestCycle::passEndingAtEightPmEndsTheProgram()
{
    QFETCH(QDateTime, startAt);
    QFETCH(bool, continious);
    QFETCH(bool, stop);

    m_fake->clock = startAt;
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(continious ? 1 : 0);
    watch([&] {
        if (stop && w().model().stopRequest() == 0
            && windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled())
            w().stopClicked();
    });

    // Status 0 means that the program ended; had startClicked simply returned, this would be -1.
    QCOMPARE(start(), 0);

    // One whole pass ran, and the program ended on the single-pass exit.
    QCOMPARE(m_scanned, OnePass);
    QCOMPARE(windowControl<rt::CheckBox>(w(), "Continious")->value(), 0);
    QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
    // Command1 must still be disabled unless Stop was pressed. A Stop click enables it during the
    // pass, so in that row either state is accepted.
    QVERIFY(!windowControl<rt::CommandButton>(w(), "Command1")->isEnabled() || stop);
    QVERIFY(m_fake->messages.isEmpty());
}

void TestCycle::passEndingBeforeEightPmIsFollowedByAnother()
{
    // Measure one pass, then start so that the first pass ends at 19:59:59.
    tickOnly({});
    // With no slot ticked there is no scan to vary the length, so the measured pass holds for the
    // passes that follow.
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(0);
    double started = m_fake->mono;
    QCOMPARE(start(), -1);
    const double pass = m_fake->mono - started;
    QVERIFY(pass >= 16.0);

    // A pass of 16.4 seconds, for example, would start at 19:59:42.6. It ends one second short of
    // 20:00, so a second pass has to follow, and that one ends past the hour.
    m_fake->clock = at(19, 59, 59).addMSecs(-qint64(pass * 1000));
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(1);
    // No action is needed, but this run is continuous, so the guard in watch is wanted in case the
    // program fails to end.
    watch();
    started = m_fake->mono;
    QCOMPARE(start(), 0);

    QCOMPARE(m_fake->mono - started, 2 * pass);
    QVERIFY(m_fake->clock >= at(20, 0, 0));
}

void TestCycle::tickChangedInAnEarlierPause_data()
{
    // clang-format off
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QList<int>>("scanned");

    // The three rows together show that a tick is read when the slot's own turn comes: a change
    // counts for a slot further on and even for slot 3, the very next one.
    QTest::newRow("slot 5 unticked in slot 2's pause is skipped")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 5 << QList<int>{1, 2, 3, 4, 6, 7, 8};
    QTest::newRow("slot 6 ticked in slot 2's pause is scanned")
        << QList<int>{1, 2, 7} << 6 << QList<int>{1, 2, 6, 7};
    QTest::newRow("slot 3 unticked in slot 2's pause is skipped")
        << QList<int>{1, 2, 3, 4} << 3 << QList<int>{1, 2, 4};
    // clang-format on
}

void TestCycle::tickChangedInAnEarlierPause()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, changed);
    QFETCH(QList<int>, scanned);

    tickOnly(ticked);
    windowControl<rt::CheckBox>(w(), "Continious")->setValue(0);
    bool done = false;
    watch([&] {
        // This can match only if slots 1 and 2 are the first two scanned, so any new row must tick
        // both; otherwise the change is never made and the check of done fails.
        if (!done && m_scanned == QList<int> {1, 2} && busySlot() == 0) {
            rt::CheckBox* box = slotControls(w(), changed).check;
            box->setValue(box->value() == 1 ? 0 : 1);
            done = true;
        }
    });

    QCOMPARE(start(), -1);

    QVERIFY(done);
    QCOMPARE(m_scanned, scanned);
    QCOMPARE(slotControls(w(), changed).busy->backColour(), Black);
}

void TestCycle::startAfterStopGivesAWholePass_data()
{
    // clang-format off
    QTest::addColumn<bool>("continious");
    QTest::addColumn<int>("slot");       // Stop, then Start, in this slot's turn
    QTest::addColumn<bool>("inPause");   // in the pause after its scan, not during it
    QTest::addColumn<QList<bool>>("barsAfter");

    QTest::newRow("Continious ticked, in slot 3's scan: the cycle goes on")
        << true << 3 << false << AllEnabled;
    QTest::newRow("Continious unticked, in slot 3's scan: a whole pass follows")
        << false << 3 << false << AllDisabled;
    QTest::newRow("Continious unticked, in slot 8's pause: a whole pass follows")
        << false << 8 << true << AllDisabled;
    // clang-format on
}

void TestCycle::startAfterStopGivesAWholePass()
{
    QFETCH(bool, continious);
    QFETCH(int, slot);
    QFETCH(bool, inPause);
    QFETCH(QList<bool>, barsAfter);

    windowControl<rt::CheckBox>(w(), "Continious")->setValue(continious ? 1 : 0);
    QList<bool> resumed;  // per scan, in order
    connect(&m_w->model(), &BoardModel::slotFactsChanged, this,
        [&](int scanned) { resumed << w().model().slotFacts(scanned).resumed; });
    int restarts = 0;
    double nestedStartTook = -1;
    watch([&] {
        // The last scanned slot gives the turn, and the marks tell scan from pause: the slot's own
        // mark is green during its scan, and none is green in the pause.
        if (restarts == 0 && !m_scanned.isEmpty() && m_scanned.last() == slot
            && busySlot() == (inPause ? 0 : slot)) {
            ++restarts;
            w().stopClicked();
            // The calls below are nested in the outer startClicked, which is waiting in this pump.
            // Unchanged fake time and an unchanged pump count show that the inner call ran no
            // cycle of its own.
            const double before = m_fake->mono;
            const int pumpsBefore = m_fake->pumps;
            w().startClicked();  // returns at once: no second cycle
            nestedStartTook = m_fake->mono - before;
            QCOMPARE(m_fake->pumps, pumpsBefore);
            // Start has withdrawn the request that the Stop click just made.
            QCOMPARE(w().model().stopRequest(), std::int16_t(0));
            QVERIFY(windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
            QVERIFY(!windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
            QVERIFY(!windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
            QCOMPARE(barsEnabled(), AllDisabled);
            // Ten scans are the eight of the first pass and two of the next. The list stays at ten
            // for several pumps, and the test of the request prevents a second click.
            QVERIFY(w().model().cycleRunning());
        } else if (restarts == 1 && m_scanned.size() == 10 && w().model().stopRequest() == 0) {
            // In the next pass: stop for good; that pass still runs to its end.
            w().stopClicked();
        }
    });

    QCOMPARE(start(), -1);

    QCOMPARE(nestedStartTook, 0.0);
    // The running pass ended, then a whole pass from slot 1 ran; no slot is scanned inside
    // another's scan.
    QCOMPARE(m_scanned, OnePass + OnePass);
    QVERIFY(!m_twoBusy);
    // The Start made that whole pass a whole read of every log, as any Start does.
    QCOMPARE(resumed.mid(OnePass.size()), QList<bool>(OnePass.size(), false));
    QCOMPARE(barsEnabled(), barsAfter);
    QVERIFY(windowControl<rt::CommandButton>(w(), "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w(), "StopProg")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(w(), "Command1")->isEnabled());
    QVERIFY(!w().model().cycleRunning());
}

// ---- wait and nExpire ----------------------------------------------------------------------

void TestCycle::waitPumpsUntilTheTimeHasPassed_data()
{
    // clang-format off
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QDateTime>("clock");

    QTest::newRow("two seconds") << 2 << at(10, 0, 0);
    QTest::newRow("no time") << 0 << at(10, 0, 0);
    QTest::newRow("negative time") << -3 << at(10, 0, 0);
    // The time of day falls back to 0:00:00 during this wait, so a pause reckoned from the time of
    // day alone would go wrong here.
    QTest::newRow("two seconds across midnight") << 2 << at(23, 59, 59);
    QTest::newRow("five seconds") << 5 << at(12, 0, 0);
    // clang-format on
}

void TestCycle::waitPumpsUntilTheTimeHasPassed()
{
    QFETCH(int, seconds);
    QFETCH(QDateTime, clock);

    m_fake->clock = clock;
    const double started = m_fake->mono;
    double lastPumpAt = started;
    m_fake->onPump = [&] { lastPumpAt = m_fake->mono; };

    w().model().pause(std::int16_t(seconds));

    const double waited = m_fake->mono - started;
    if (seconds <= 0) {
        // The count is not reset in this test, so the check also relies on init having pumped
        // nothing.
        QCOMPARE(m_fake->pumps, 0);
        QCOMPARE(waited, 0.0);
    } else {
        // For two seconds the wait must lie from 2.0 up to, but not including, 2.5.
        QVERIFY(waited >= seconds);
        QVERIFY(waited < seconds + 0.5);
        // Events were served all the while, up to the end.
        QVERIFY(m_fake->pumps >= seconds);
        // The last pump must lie close to the return, so that the pause does not end in a long
        // stretch without events.
        QVERIFY(m_fake->mono - lastPumpAt < 0.5);
    }
}

void TestCycle::nExpire_data()
{
    // clang-format off
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("expired");

    // The hour of the clock is compared with the limit: 19 is below 20 and gives 0, while 20 and
    // 23 give 1. At midnight the hour is 0 again, so the limit is no longer passed. An hour never
    // exceeds 23, so 24 is never reached.
    QTest::newRow("19:59:59") << at(19, 59, 59) << 20 << 0;
    QTest::newRow("20:00:00") << at(20, 0, 0) << 20 << 1;
    QTest::newRow("23:59:59") << at(23, 59, 59) << 20 << 1;
    QTest::newRow("0:00:00") << at(0, 0, 0) << 20 << 0;
    QTest::newRow("10:30 against hour 10") << at(10, 30, 0) << 10 << 1;
    QTest::newRow("hour 0 always") << at(0, 0, 0) << 0 << 1;
    QTest::newRow("hour 24 never") << at(23, 59, 59) << 24 << 0;
    // clang-format on
}

void TestCycle::nExpire()
{
    QFETCH(QDateTime, clock);
    QFETCH(int, hours);
    QFETCH(int, expired);

    m_fake->clock = clock;
    QCOMPARE(w().model().pastHour(std::int16_t(hours)), std::int16_t(expired));
}

QTEST_MAIN(TestCycle)
#include "tst_cycle.moc"
