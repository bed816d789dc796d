// The board's scan cycle driven without a window: the board on fake services, linked with Qt
// Core alone (the link check beside this test shows it).
#include "board/boardmodel.h"
#include "fakeservices.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 3, 5), QTime(h, m, s)); }

// One scan as the board's signals showed it: the slot and the monotonic clock at its start.
struct Scan
{
    int slot;
    double at;
};

}  // namespace

class TestBoardCycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void passesScanTickedSlotsInOrderAndPauseEveryTurn();
    void stopEndsTheCycleAtTheEndOfThePass_data();
    void stopEndsTheCycleAtTheEndOfThePass();
    void startAfterStopRunsAnotherPass();
    void passEndingAtEightPmEndsTheProgram();
    void failureLimitEndsTheProgram();
    void markerAtTheEndOfOneSlotArmsTheTestOfTheNext();

private:
    QString logOf(int n) const
    {
        return QDir(m_dir->path()).filePath(QStringLiteral("log%1.txt").arg(n));
    }
    // Runs the cycle; the status the program ended with, or none when the cycle returned.
    std::optional<int> run();

    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BoardModel> m_board;
    QList<Scan> m_scans;
    QList<int> m_ended;  // statuses ending() was told
};

void TestBoardCycle::init()
{
    m_fake = std::make_unique<FakeServices>();
    m_fake->clock = at(10, 0, 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(
        QDir(m_dir->path()).filePath(QStringLiteral("Setup2.cfg")), tableBytes(m_dir->path()));
    m_board = std::make_unique<BoardModel>(QDir(m_dir->path()).filePath("Setup2.cfg"));
    m_board->load();
    for (int n = 1; n <= BoardModel::Slots; ++n) {
        writeFile(logOf(n), QStringLiteral("job %1 ran\r\n").arg(n).toLatin1());
        m_board->assignSlot(n, n);
        QCOMPARE(m_board->slotLog(n), logOf(n));
    }
    m_scans.clear();
    m_ended.clear();
    connect(m_board.get(), &BoardModel::slotBusyChanged, this, [this](int n) {
        if (m_board->slot(n).busy)
            m_scans << Scan {n, m_fake->mono};
    });
    connect(m_board.get(), &BoardModel::ending, this, [this](int status) { m_ended << status; });
}

void TestBoardCycle::cleanup()
{
    m_board.reset();
    m_dir.reset();
    m_fake.reset();
}

std::optional<int> TestBoardCycle::run()
{
    try {
        m_board->start();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return std::nullopt;
}

void TestBoardCycle::passesScanTickedSlotsInOrderAndPauseEveryTurn()
{
    for (const int n : {2, 5, 6})
        m_board->setSlotTicked(n, false);
    // Two passes: Continious is unticked while the second runs.
    int passesSeen = 0;
    connect(m_board.get(), &BoardModel::slotBusyChanged, this, [&](int n) {
        if (n == 1 && m_board->slot(n).busy && ++passesSeen == 2)
            m_board->setContinuous(false);
    });
    QVERIFY(m_board->continuous());
    const double started = m_fake->mono;
    QList<bool> running;
    connect(m_board.get(), &BoardModel::cycleRunningChanged, this,
        [&] { running << m_board->cycleRunning(); });

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(running, (QList<bool> {true, false}));
    QList<int> order;
    for (const Scan& s : m_scans)
        order << s.slot;
    QCOMPARE(order, (QList<int> {1, 3, 4, 7, 8, 1, 3, 4, 7, 8}));
    // Every turn ends with two seconds, scanned or not: slot 3 begins at least two turns after
    // slot 1, slot 7 three turns after slot 4, and a pass takes eight pauses.
    QVERIFY(m_scans[1].at - m_scans[0].at >= 4.0);
    QVERIFY(m_scans[3].at - m_scans[2].at >= 6.0);
    QVERIFY(m_scans[5].at - m_scans[0].at >= 16.0);
    QVERIFY(m_fake->mono - started >= 32.0);
    // The single-pass exit: Start and Modify again, Stop not, the slot bars still locked.
    const BoardCommands& c = m_board->commands();
    QVERIFY(c.start && c.modify && !c.stop && !c.slotBars);
    QVERIFY(!m_board->cycleRunning());
    QVERIFY(m_ended.isEmpty());
}

void TestBoardCycle::stopEndsTheCycleAtTheEndOfThePass_data()
{
    QTest::addColumn<bool>("continious");
    QTest::newRow("Continious ticked: the stop exit") << true;
    QTest::newRow("Continious unticked: the single-pass exit") << false;
}

void TestBoardCycle::stopEndsTheCycleAtTheEndOfThePass()
{
    QFETCH(bool, continious);
    m_board->setContinuous(continious);
    bool stopped = false;
    m_fake->onPump = [&] {
        if (!stopped && m_board->slot(3).busy) {
            stopped = true;
            QVERIFY(m_board->cycleRunning());
            QVERIFY(!m_board->commands().start && m_board->commands().stop);
            m_board->stop();
            QVERIFY(m_board->commands().start && m_board->commands().modify);
            QVERIFY(!m_board->commands().stop);
        }
    };

    QCOMPARE(run(), std::nullopt);

    // The pass runs to its end: slots 4 to 8 are scanned after Stop, and no pass follows.
    QCOMPARE(m_scans.size(), 8);
    QCOMPARE(m_scans.last().slot, 8);
    QVERIFY(!m_board->cycleRunning());
    QCOMPARE(m_board->commands().slotBars, continious);
    QCOMPARE(m_board->stopRequest(), std::int16_t(continious ? 0 : 1));
}

void TestBoardCycle::startAfterStopRunsAnotherPass()
{
    int stops = 0;
    m_fake->onPump = [&] {
        if (m_board->slot(2).busy && stops++ == 0) {
            m_board->stop();
            // Start while the stopped pass still runs: no second cycle, another pass instead.
            m_board->start();
            QVERIFY(!m_board->commands().start && m_board->commands().stop);
            QCOMPARE(m_board->stopRequest(), std::int16_t(0));
        }
        // The second pass is the last.
        if (m_scans.size() == 9)
            m_board->setContinuous(false);
    };

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(m_scans.size(), 16);
    for (int i = 0; i < m_scans.size(); ++i)
        QCOMPARE(m_scans[i].slot, i % 8 + 1);
    QVERIFY(!m_board->cycleRunning());
}

void TestBoardCycle::passEndingAtEightPmEndsTheProgram()
{
    // The pass starts before eight and ends after it; Continious stays ticked.
    m_fake->clock = at(19, 59, 50);

    QCOMPARE(run(), std::optional<int>(0));

    QCOMPARE(m_scans.size(), 8);
    QCOMPARE(m_ended, QList<int> {0});
    QVERIFY(!m_board->continuous());
}

void TestBoardCycle::failureLimitEndsTheProgram()
{
    QVERIFY(QFile::remove(logOf(2)));
    int failures = 0;
    connect(m_board.get(), &BoardModel::statusLineChanged, this, [&] {
        if (m_board->statusText().startsWith(QLatin1String("Opening Input File")))
            ++failures;
    });

    QCOMPARE(run(), std::optional<int>(1));

    QCOMPARE(failures, 301);
    QCOMPARE(m_board->statusColour(), std::optional<rt::Colour>(m_board->colours().red));
    QCOMPARE(m_fake->messages, QStringList {QStringLiteral("File open timeout quitting program")});
    QCOMPARE(m_ended, QList<int> {1});
    QCOMPARE(m_scans.size(), 2);
}

void TestBoardCycle::markerAtTheEndOfOneSlotArmsTheTestOfTheNext()
{
    // Slot 1's log ends in a "#2" after a "#1"; slot 2's first line is a fresh timestamp.
    writeFile(logOf(1), "#1 low disk\r\n#2 disk full\r\n");
    writeFile(logOf(2), " 3/5/26 9:58:00 AM all well again\r\n");
    for (int n = 3; n <= BoardModel::Slots; ++n)
        m_board->setSlotTicked(n, false);
    m_board->setContinuous(false);

    QCOMPARE(run(), std::nullopt);

    QCOMPARE(m_board->slotStatus(1), std::int16_t(2));
    QCOMPARE(m_board->slotStatus(2), std::int16_t(0));
    QVERIFY(!m_board->slotMarked(1));
    // The test the "#2" of slot 1 armed is made on slot 2's line, and marks slot 2.
    QVERIFY(m_board->slotFacts(2).armedByPrevious);
    QVERIFY(m_board->slotMarked(2));
    QCOMPARE(m_board->slotLamp(2), BoardModel::Lamp::Green);
    QCOMPARE(m_board->dateTest(), std::int16_t(1));
}

QTEST_GUILESS_MAIN(TestBoardCycle)
#include "tst_boardcycle.moc"
