// The board's choices for a whole shift, driven without a window on fake services: the evening
// end (--until), failing logs skipped (--skip-failing), the timestamps read (--stamps), the
// first start on a new table, and the slot states the desk's alerts are told. Qt Core only.
#include "board/boardmodel.h"
#include "board/shiftend.h"
#include "fakeservices.h"
#include "fixtures.h"
#include "platform/textfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Puts every time on one date, 5 March 2026, which is also the date in the stamped log lines:
// 3/5/26 and 2026-03-05.
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 3, 5), QTime(h, m, s)); }

// One slot's turn as it began: the slot and the fake's mono reading at that moment. The difference
// between two neighbours' readings is how long the earlier turn lasted.
struct Scan
{
    int slot;
    double at;
};

}  // namespace

class TestShiftOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shiftEndNamed_data();
    void shiftEndNamed();
    void untilSetsTheEveningEnd_data();
    void untilSetsTheEveningEnd();
    void skipFailingGoesOnToTheNextSlot();
    void skipFailingTriesTheLogAgainAtTheNextPass();
    void skipFailingLeavesAReadThatFails();
    void stampsRuleDecidesWhichStampsMark_data();
    void stampsRuleDecidesWhichStampsMark();
    void slotChangedAtTurnEndsAndFailuresOnly();
    void newTableStartsWithEverySlotUnticked();
    void existingTableStartsAsAlways();

private:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    QString logOf(int n) const { return path(QStringLiteral("log%1.txt").arg(n)); }
    // Makes the board on a table of eight logs, each slot n watching entry n.
    void makeBoard();
    // Runs the cycle; the status the program ended with, or none when the cycle returned.
    std::optional<int> run();
    // Stops the cycle once the scan of the given number (1 = the first) began.
    void stopAtScan(int number);

    // The board is declared after the services and the folder, so it is destroyed before them even
    // if cleanup() did not run. cleanup() keeps the same order.
    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BoardModel> m_board;
    QList<Scan> m_scans;
    // The statuses the board's ending signal told. It stays empty as long as no pass ends the
    // program.
    QList<int> m_ended;
    QList<SlotAlertState> m_states;
};

void TestShiftOptions::init()
{
    m_fake = std::make_unique<FakeServices>();
    // Ten in the morning is well before the board's own 20:00 end, so a pass does not end the
    // program unless the test moves the clock. It is also two minutes after the 9:58:00 of the
    // test stamps.
    m_fake->clock = at(10, 0, 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Qt Test keeps one object for the whole run and calls init() before each test and each data
    // row, so the records of the last one must be emptied here.
    m_scans.clear();
    m_ended.clear();
    m_states.clear();
}

void TestShiftOptions::cleanup()
{
    // The board goes first, while the folder with its table and logs and the fake services still
    // exist.
    m_board.reset();
    m_dir.reset();
    m_fake.reset();
}

void TestShiftOptions::makeBoard()
{
    writeFile(path(QStringLiteral("Setup2.cfg")), tableBytes(m_dir->path()));
    m_board = std::make_unique<BoardModel>(path(QStringLiteral("Setup2.cfg")));
    // The table has to be loaded before the loop, because assignSlot takes its entry from it.
    m_board->load();
    for (int n = 1; n <= BoardModel::Slots; ++n) {
        // The line holds no # marker, so a slot whose log a test leaves alone ends its scan with
        // status 0.
        writeFile(logOf(n), QStringLiteral("job %1 ran\r\n").arg(n).toLatin1());
        m_board->assignSlot(n, n);
    }
    // Connected after the loading and assigning, so nothing signalled while the board is set up is
    // recorded. The signal comes at both ends of a turn; the busy check keeps the beginnings,
    // which makes m_scans one entry per turn.
    connect(m_board.get(), &BoardModel::slotBusyChanged, this, [this](int n) {
        if (m_board->slot(n).busy)
            m_scans << Scan {n, m_fake->mono};
    });
    connect(m_board.get(), &BoardModel::ending, this, [this](int status) { m_ended << status; });
    connect(m_board.get(), &BoardModel::slotChanged, this,
        [this](const SlotAlertState& state) { m_states << state; });
}

// start() runs the whole cycle before it returns, so a test must set the clock, the options and
// any stop beforehand. An end of the program arrives here as a ProgramEnded exception, which
// becomes the returned status.
std::optional<int> TestShiftOptions::run()
{
    try {
        m_board->start();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return std::nullopt;
}

void TestShiftOptions::stopAtScan(int number)
{
    // Call this after makeBoard(). Qt runs direct connections in the order they were made, so
    // makeBoard's handler has already added the scan now beginning when the size is compared. With
    // eight slots, number 9 is slot 1 of the second pass; the stop lets that pass finish, which
    // gives 16 scans.
    connect(m_board.get(), &BoardModel::slotBusyChanged, this, [this, number](int n) {
        if (m_board->slot(n).busy && m_scans.size() == number)
            m_board->stop();
    });
}

void TestShiftOptions::shiftEndNamed_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("never");
    // Minutes since midnight: "20:00" is 20 * 60 = 1200 and "7:05" is 7 * 60 + 5 = 425. The value
    // is not compared for "never" or for refused texts, so the 0 in those rows is a filler.
    QTest::addColumn<int>("minute");

    QTest::newRow("the board's own 20:00") << "20:00" << true  << false << 1200;
    QTest::newRow("one-digit hour")        << "7:05"  << true  << false << 425;
    QTest::newRow("midnight")              << "00:00" << true  << false << 0;
    QTest::newRow("last minute")           << "23:59" << true  << false << 1439;
    QTest::newRow("never")                 << "never" << true  << true  << 0;
    QTest::newRow("hour 24")               << "24:00" << false << false << 0;
    QTest::newRow("minute 60")             << "12:60" << false << false << 0;
    // The two fields differ: an hour may have one digit, as in "7:05", but a minute needs two.
    QTest::newRow("one-digit minute")      << "12:5"  << false << false << 0;
    QTest::newRow("hour alone")            << "20"    << false << false << 0;
    QTest::newRow("seconds")               << "20:00:00" << false << false << 0;
    QTest::newRow("a word")                << "noon"  << false << false << 0;
    QTest::newRow("empty")                 << ""      << false << false << 0;
    // clang-format on
}

void TestShiftOptions::shiftEndNamed()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, never);
    QFETCH(int, minute);

    const std::optional<ShiftEnd> end = ShiftEnd::named(text);
    QCOMPARE(end.has_value(), valid);
    // A refused text gives an empty optional, which the checks below must not dereference.
    if (!valid)
        return;
    QCOMPARE(end->never, never);
    if (!never)
        QCOMPARE(end->minuteOfDay, minute);
    // The name need not repeat the text as typed, so the round trip compares name with name:
    // reading a name back must give the same name.
    QCOMPARE(ShiftEnd::named(end->name())->name(), end->name());
    // The board's own end is 20:00.
    QCOMPARE(ShiftEnd().name(), QStringLiteral("20:00"));
}

void TestShiftOptions::untilSetsTheEveningEnd_data()
{
    // clang-format off
    QTest::addColumn<QString>("until");       // empty: the board's own end
    QTest::addColumn<QDateTime>("started");   // a pass lasts some 20 s
    QTest::addColumn<bool>("ends");           // the first pass's end ends the program

    // Ten seconds before the end plus a pass of some 20 s comes to about 20:00:10, past the end.
    // The row below has room for two passes: 19:58:30 plus about 40 s is still only 19:59:10.
    QTest::newRow("own end, pass ends after 20:00")    << QString()   << at(19, 59, 50) << true;
    QTest::newRow("own end, pass ends before 20:00")   << QString()   << at(19, 58, 30) << false;
    QTest::newRow("22:30, pass ends after 20:00")      << "22:30"     << at(19, 59, 50) << false;
    QTest::newRow("22:30, pass ends after 22:30")      << "22:30"     << at(22, 29, 50) << true;
    // An end need not lie in the evening: this pass finishes at about 7:05:10 and is over the
    // limit just the same.
    QTest::newRow("7:05, a morning pass ends after it") << "7:05"     << at(7, 4, 50)   << true;
    QTest::newRow("never, pass ends after 20:00")      << "never"     << at(19, 59, 50) << false;
    // The pass runs into the next day, to about 00:00:10, and the change of date must not count as
    // an end either.
    QTest::newRow("never, pass ends after midnight")   << "never"     << at(23, 59, 50) << false;
    // clang-format on
}

void TestShiftOptions::untilSetsTheEveningEnd()
{
    QFETCH(QString, until);
    QFETCH(QDateTime, started);
    QFETCH(bool, ends);
    makeBoard();
    // With no text the setter is not called at all, so those rows test the end the board is built
    // with.
    if (!until.isEmpty())
        m_board->setShiftEnd(*ShiftEnd::named(until));
    m_fake->clock = started;
    // Continious stays ticked; Stop in the second pass ends the cycle after it.
    stopAtScan(9);

    const std::optional<int> status = run();

    // A pass that ends the program leaves 8 scans and status 0. Otherwise the stop at scan 9 lets
    // the second pass finish, and run() returns no status after 16 scans.
    QCOMPARE(status, ends ? std::optional<int>(0) : std::nullopt);
    QCOMPARE(m_scans.size(), ends ? 8 : 16);
    QCOMPARE(m_ended, ends ? QList<int> {0} : QList<int> {});
}

void TestShiftOptions::skipFailingGoesOnToTheNextSlot()
{
    makeBoard();
    m_board->setSkipFailing(true);
    // Removed after makeBoard(), which has just written all eight logs.
    QVERIFY(QFile::remove(logOf(2)));
    QStringList reports;
    // The status line also changes for other reasons, so the prefix picks out the failures to
    // open.
    connect(m_board.get(), &BoardModel::statusLineChanged, this, [&] {
        if (m_board->statusText().startsWith(QLatin1String("Opening Input File  Error ")))
            reports << m_board->statusText();
    });
    stopAtScan(9);

    QCOMPARE(run(), std::nullopt);

    // Every slot in both passes; slot 2's turn is its one failure and the pause.
    QCOMPARE(m_scans.size(), 16);
    // Eight slots to a pass: index 0 is slot 1, index 7 is slot 8, and index 8 is slot 1 again.
    for (int i = 0; i < m_scans.size(); ++i)
        QCOMPARE(m_scans[i].slot, i % 8 + 1);
    // Index 1 is slot 2's beginning and index 2 slot 3's, so the gap is slot 2's whole turn.
    // Retrying the missing log within the turn would stretch it.
    QVERIFY2(m_scans[2].at - m_scans[1].at < 3.0, "slot 2's turn held the pass");
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports.first().contains(logOf(2)));
    QCOMPARE(m_board->statusColour(), std::optional<rt::Colour>(m_board->colours().red));
    QVERIFY(m_board->slotFacts(2).failing);
    QCOMPARE(m_board->slotFacts(2).failure, reports.last());
    // Two passes failed and gave two reports, yet the count is 1: it covers the latest turn and
    // does not add up over passes.
    QCOMPARE(m_board->slotFailures(2), 1);
    QVERIFY(m_ended.isEmpty());
    QVERIFY(m_fake->messages.isEmpty());
    // No file stays open: every number is free again.
    QCOMPARE(rt::freeFile(), std::int16_t(1));
}

void TestShiftOptions::skipFailingTriesTheLogAgainAtTheNextPass()
{
    makeBoard();
    m_board->setSkipFailing(true);
    QVERIFY(QFile::remove(logOf(2)));
    // The log is back before the second pass reaches slot 2.
    connect(m_board.get(), &BoardModel::slotBusyChanged, this, [this](int n) {
        // Slot 8 going idle marks the end of a pass. It happens after the second pass too, but by
        // then slot 2 has read the log, so writing it again does no harm.
        if (n == 8 && !m_board->slot(n).busy)
            writeFile(logOf(2), "#1 back again\r\n");
    });
    stopAtScan(9);

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(m_scans.size(), 16);
    // One good read clears the failing state left by the first pass. The "#1" line then gives
    // status 1 and the yellow lamp.
    QVERIFY(!m_board->slotFacts(2).failing);
    QVERIFY(m_board->slotFacts(2).scanned);
    QCOMPARE(m_board->slotStatus(2), std::int16_t(1));
    QCOMPARE(m_board->slotLamp(2), BoardModel::Lamp::Yellow);
}

void TestShiftOptions::skipFailingLeavesAReadThatFails()
{
    // A log name that is a folder opens on some systems and fails at its first read.
    makeBoard();
    m_board->setSkipFailing(true);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.log"))));
    m_board->setSlotLog(3, path(QStringLiteral("folder.log")));
    // Without the continuous cycle start() returns after one pass, so no stop has to be arranged.
    m_board->setContinuous(false);

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(m_scans.size(), 8);
    QVERIFY(m_board->slotFacts(3).failing);
    // Slot 4 being scanned shows that the pass went on past the failing slot 3.
    QVERIFY(m_board->slotFacts(4).scanned);
    QVERIFY(m_ended.isEmpty());
    // Where the folder did open, the failure came with a file number in use; it must have been
    // given back as well.
    QCOMPARE(rt::freeFile(), std::int16_t(1));
}

void TestShiftOptions::stampsRuleDecidesWhichStampsMark_data()
{
    // clang-format off
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<bool>("marked");

    const QByteArray local = " 3/5/26 9:58:00 AM all well";
    const QByteArray iso = "2026-03-05 09:58:00 all well";
    const QByteArray isoT = "2026-03-05T09:58:00.250 all well";
    QTest::newRow("locale reads the locale's stamp")    << "locale" << local << true;
    QTest::newRow("locale does not read ISO 8601")      << "locale" << iso   << false;
    QTest::newRow("iso reads ISO 8601")                 << "iso"    << iso   << true;
    QTest::newRow("iso reads a T and a fraction")     << "iso"    << isoT  << true;
    QTest::newRow("iso does not read the locale's")     << "iso"    << local << false;
    QTest::newRow("any reads the locale's")             << "any"    << local << true;
    QTest::newRow("any reads ISO 8601")                 << "any"    << iso   << true;
    // clang-format on
}

void TestShiftOptions::stampsRuleDecidesWhichStampsMark()
{
    QFETCH(QString, rule);
    QFETCH(QByteArray, stamp);
    QFETCH(bool, marked);
    makeBoard();
    m_board->setStampRule(*stampRuleNamed(rule));
    // The order matters: a stamp is tested when a red line follows a yellow one, so "#1" must
    // stand before "#2" and the stamp after both.
    writeFile(logOf(1), "#1 low disk\r\n#2 disk full\r\n" + stamp + "\r\n");
    // Slot 1 is left as the one ticked slot, so the result rests on the stamped log alone.
    for (int n = 2; n <= BoardModel::Slots; ++n)
        m_board->setSlotTicked(n, false);
    m_board->setContinuous(false);

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(m_board->slotStatus(1), std::int16_t(2));
    QCOMPARE(m_board->slotMarked(1), marked);
    // Tested holds in every row, also where no mark is expected. A missing mark therefore comes
    // from the rule not reading the stamp, not from a test that never took place.
    QVERIFY(m_board->slotFacts(1).tested);
    QCOMPARE(m_board->slotFacts(1).stampRule, *stampRuleNamed(rule));
}

void TestShiftOptions::slotChangedAtTurnEndsAndFailuresOnly()
{
    makeBoard();
    m_board->setSkipFailing(true);
    writeFile(logOf(1), "#1 low disk\r\n#2 disk full\r\n 3/5/26 9:58:00 AM job 17\r\n");
    QVERIFY(QFile::remove(logOf(2)));
    // Slot 5 is unticked to show that its turn is still told, as not watched.
    m_board->setSlotTicked(5, false);
    m_board->setContinuous(false);
    int paints = 0;
    connect(m_board.get(), &BoardModel::slotPainted, this, [&] { ++paints; });

    QCOMPARE(run(), std::nullopt);

    // Slot 2 is told at its failure and at its turn's end; every other slot at its turn's end.
    QList<int> order;
    for (const SlotAlertState& s : m_states)
        order << s.slot;
    QCOMPARE(order, (QList<int> {1, 2, 2, 3, 4, 5, 6, 7, 8}));
    // Slots are painted more often than they are told, so the alerts cannot hang on the paint
    // signal.
    QVERIFY(paints > m_states.size());

    // Because slot 2 is told twice, indices and slots drift apart: 0 is slot 1, 1 and 2 are slot
    // 2, 3 is slot 3, 4 is slot 4 and 5 is slot 5.
    const SlotAlertState& red = m_states[0];
    QCOMPARE(red.name, m_board->slotName(1));
    QVERIFY(red.watched);
    QCOMPARE(red.status, 2);
    QVERIFY(red.numberRed);
    QVERIFY(!red.failing);
    QCOMPARE(red.line, QStringLiteral("#2 disk full"));
    QCOMPARE(red.stamp, QStringLiteral(" 3/5/26 9:58:00 AM job 17"));
    QCOMPARE(red.at, m_board->slotFacts(1).endedAt);

    const SlotAlertState& failing = m_states[1];
    QVERIFY(failing.failing);
    QVERIFY(failing.failure.startsWith(QLatin1String("Opening Input File  Error ")));
    // A state told at a failure carries the time of the failure, while the one told at a turn's
    // end, as for slot 1 above, carries the time the scan ended.
    QCOMPARE(failing.at, m_board->slotFacts(2).failureAt);
    QVERIFY(m_states[2].failing);

    QCOMPARE(m_states[4].status, 0);
    QCOMPARE(m_states[4].line, QString());
    QVERIFY(m_states[4].watched);
    // An unticked slot does not count.
    QVERIFY(!m_states[5].watched);
}

void TestShiftOptions::newTableStartsWithEverySlotUnticked()
{
    // No table: the board offers a new one, and Yes makes it.
    m_fake->reply(true);
    m_board = std::make_unique<BoardModel>(path(QStringLiteral("Setup2.cfg")));
    m_board->load();

    QVERIFY(m_board->madeNewTable());
    QCOMPARE(m_fake->questions.size(), 1);
    for (int n = 1; n <= BoardModel::Slots; ++n)
        QVERIFY2(!m_board->slotTicked(n), qPrintable(QString::number(n)));
    QCOMPARE(m_board->statusText(), BoardModel::NewTableHint);
    QVERIFY(m_board->statusText().contains(QLatin1String("Modify")));

    // Start then runs a quiet pass that ends nothing.
    m_board->setContinuous(false);
    // With no slot ticked the pass has no log to open, so it neither reports a failure nor shows a
    // message.
    QCOMPARE(run(), std::nullopt);
    QVERIFY(m_fake->messages.isEmpty());
    QVERIFY(m_board->slotFacts(1).failure.isEmpty());
}

void TestShiftOptions::existingTableStartsAsAlways()
{
    makeBoard();

    QVERIFY(!m_board->madeNewTable());
    QVERIFY(m_fake->questions.isEmpty());
    for (int n = 1; n <= BoardModel::Slots; ++n)
        QVERIFY(m_board->slotTicked(n));
    QCOMPARE(m_board->statusText(), QString());
    // The Part's choices by default.
    QCOMPARE(m_board->shiftEnd().name(), QStringLiteral("20:00"));
    QVERIFY(!m_board->skipFailing());
    QCOMPARE(m_board->stampRule(), StampRule::Locale);
}

// The guiless main creates a QCoreApplication, so the program needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestShiftOptions)
#include "tst_shiftoptions.moc"
