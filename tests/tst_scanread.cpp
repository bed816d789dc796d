// The scan's reading off the window's thread: a read that blocks leaves the window served,
// is reported and counted once a second, ends the program at the failure limit, and lets
// Stop and Quit act; once it returns, the scan goes on with its bytes. Also the facts each
// scan records for the board.

#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "runtime/error.h"
#include "runtime/inputfile.h"
#include "runtime/linereader.h"
#include "runtime/textfiles.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr int Red = 0xFF0000;
const QString Waiting
    = QStringLiteral("Opening Input File  Error %1 24 Device timeout Program will timeout in 5 "
                     "minutes");
// Fresh for the first minutes of the fake clock's 10:00 on 5 March 2026, which every pump
// moves on.
const QByteArray FreshStamp = " 3/5/26 10:03:00 AM job 17 ended";

// Ordinary lines of about a kilobyte, so that a log fills the reader's chunks several times
// with few lines, and few pumps move the fake clock.
QByteArray longLines(int count)
{
    QByteArray out;
    const QByteArray text(1000, 'x');
    for (int i = 1; i <= count; ++i)
        out += "line " + QByteArray::number(i).rightJustified(7, '0') + ' ' + text + '\n';
    return out;
}

// The scan waits for the read a test holds (not for a slow one of its own).
bool waitingOnHeldRead() { return rt::testing::readHeld() && rt::testing::waitingReaders() > 0; }

}  // namespace

class TestScanRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void heldReadIsServedAndCounted_data();
    void heldReadIsServedAndCounted();
    void heldReadEndsAtTheFailureLimit();
    void heldOpenIsWaitedFor();
    void heldLookOfARescan();
    void quitEndsWhileReadIsHeld();
    void stopActsWhileReadIsHeld();

    void factsOfAScan_data();
    void factsOfAScan();
    void factsKeepTheLastFailure();

private:
    QString logPath(int slot) const
    {
        return QDir(m_dir->path()).filePath(QStringLiteral("slot%1.log").arg(slot));
    }
    void scan(int slot)
    {
        std::int16_t nServr = static_cast<std::int16_t>(slot);
        m_w->ScanLog(nServr);
    }

    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestScanRead::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestScanRead::init()
{
    m_fake = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    for (int n = 1; n <= 8; ++n)
        m_w->sSlotLog(n) = logPath(n);
}

void TestScanRead::cleanup()
{
    rt::testing::holdReadAt(0);
    rt::testing::holdOpenAt(0);
    rt::testing::releaseHeldRead();
    m_fake->onPump = nullptr;
    m_w.reset();
    rt::closeAll();
    m_dir.reset();
    m_fake.reset();
}

// ---- a read that blocks --------------------------------------------------------------------

void TestScanRead::heldReadIsServedAndCounted_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("heldRead");    // which read of the log is held
    QTest::addColumn<int>("heldPumps");   // pumps of the wait before the read returns
    QTest::addColumn<int>("failures");

    const QByteArray small = "#1 raised\n#2 raised\n" + FreshStamp + "\n";
    // Three of the scan's chunks of 4 MiB.
    const QByteArray large = "#1 raised\n" + longLines(10000) + "#2 raised\n" + FreshStamp + "\n";
    // Every pump moves the fake clock on by a quarter of a second.
    QTest::newRow("first read, under a second") << small << 1 << 3 << 0;
    QTest::newRow("first read, three seconds") << small << 1 << 13 << 3;
    QTest::newRow("a later read, under a second") << large << 2 << 3 << 0;
    QTest::newRow("a later read, a second") << large << 2 << 4 << 1;
    QTest::newRow("a later read, ten seconds") << large << 3 << 41 << 10;
    // clang-format on
}

void TestScanRead::heldReadIsServedAndCounted()
{
    QFETCH(QByteArray, log);
    QFETCH(int, heldRead);
    QFETCH(int, heldPumps);
    QFETCH(int, failures);

    writeFile(logPath(3), log);
    QStringList reports;
    int waitPumps = 0;
    m_fake->onPump = [&] {
        if (!waitingOnHeldRead())
            return;
        // Once released, the read may take a pump or two to come.
        if (++waitPumps > heldPumps)
            return;
        reports << m_w->Text19->text();
        if (waitPumps == heldPumps)
            rt::testing::releaseHeldRead();
    };
    rt::testing::holdReadAt(heldRead);

    scan(3);

    QVERIFY2(waitPumps >= heldPumps && waitPumps <= heldPumps + 3,
        qPrintable(QString::number(waitPumps)));
    QCOMPARE(m_w->nErrCount, std::int16_t(failures));
    // Reported like a failed read, on red, at each whole second of the wait.
    const QString report = Waiting.arg(logPath(3));
    QCOMPARE(reports.count(report), failures > 0 ? heldPumps - 4 : 0);
    QCOMPARE(m_w->Text19->backColour(), failures > 0 ? Red : m_w->lWhite);
    // The scan went on with the bytes the read returned.
    QCOMPARE(m_w->nStatus(3), std::int16_t(2));
    QCOMPARE(m_w->nDateTest, std::int16_t(1));
    QCOMPARE(m_w->Text19->text(), QString::fromLatin1(FreshStamp));
    QVERIFY(m_fake->messages.isEmpty());
    QCOMPARE(m_w->scanFacts[3].bytesRead, std::uint64_t(log.size()));
}

void TestScanRead::heldReadEndsAtTheFailureLimit()
{
    writeFile(logPath(2), "#1 raised\n");
    m_fake->pumpStep = 1.0;
    rt::testing::holdReadAt(1);
    std::optional<int> ended;
    try {
        scan(2);
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }
    QCOMPARE(ended, std::optional<int>(1));
    QCOMPARE(m_w->nErrCount, std::int16_t(301));
    QCOMPARE(m_fake->messages, QStringList {QStringLiteral("File open timeout quitting program")});
    QCOMPARE(m_w->Text19->text(), Waiting.arg(logPath(2)));
    // Five minutes of waiting, about one failure a second.
    QVERIFY(m_fake->pumps >= 300);
    QVERIFY(rt::testing::readHeld());
}

void TestScanRead::heldOpenIsWaitedFor()
{
    // Opening a log on a share that stopped answering may hang as a read does.
    writeFile(logPath(6), "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    int waitPumps = 0;
    m_fake->onPump = [&] {
        if (waitingOnHeldRead() && ++waitPumps == 9)
            rt::testing::releaseHeldRead();
    };
    rt::testing::holdOpenAt(1);
    scan(6);
    rt::testing::holdOpenAt(0);
    QVERIFY(waitPumps >= 9);
    QCOMPARE(m_w->nErrCount, std::int16_t(2));
    QCOMPARE(m_w->Text19->backColour(), Red);
    QCOMPARE(m_w->nStatus(6), std::int16_t(2));
    QCOMPARE(m_w->Text19->text(), QString::fromLatin1(FreshStamp));
}

void TestScanRead::heldLookOfARescan()
{
    // A rescan first reads the log's first bytes to tell that it only grew: that read may
    // hang too, and is waited for in the same way.
    writeFile(logPath(3), "#1 raised\n");
    scan(3);
    {
        QFile f(logPath(3));
        QVERIFY(f.open(QIODevice::Append));
        f.write("#2 raised\n" + FreshStamp + "\n");
    }
    int waitPumps = 0;
    m_fake->onPump = [&] {
        if (waitingOnHeldRead() && ++waitPumps == 6)
            rt::testing::releaseHeldRead();
    };
    rt::testing::holdReadAt(1);
    scan(3);
    QVERIFY(waitPumps >= 6);
    QCOMPARE(m_w->nErrCount, std::int16_t(1));
    QVERIFY(m_w->scanFacts[3].resumed);
    QCOMPARE(m_w->nStatus(3), std::int16_t(2));
    QCOMPARE(m_w->nDateTest, std::int16_t(1));
}

void TestScanRead::quitEndsWhileReadIsHeld()
{
    writeFile(logPath(1), "#1 raised\n");
    rt::testing::holdReadAt(1);
    m_fake->onPump = [&] {
        if (waitingOnHeldRead() && m_fake->pumps == 6) {
            m_fake->answer(QStringLiteral("yes"));
            m_w->Quit_Click();
        }
    };
    std::optional<int> ended;
    try {
        scan(1);
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }
    QCOMPARE(ended, std::optional<int>(0));
    QCOMPARE(m_fake->asked.size(), 1);
    // The read is still held: nothing waited for it.
    QVERIFY(rt::testing::readHeld());
}

void TestScanRead::stopActsWhileReadIsHeld()
{
    writeFile(logPath(1), "#1 raised\n");
    m_w->StopProg->setEnabled(true);
    rt::testing::holdReadAt(1);
    m_fake->onPump = [&] {
        if (!waitingOnHeldRead())
            return;
        if (m_w->nStop == 0)
            m_w->StopProg_Click();
        else
            rt::testing::releaseHeldRead();
    };
    scan(1);
    QCOMPARE(m_w->nStop, std::int16_t(1));
    QVERIFY(!m_w->StopProg->isEnabled());
    // A scan that has started runs to the end of its log.
    QCOMPARE(m_w->nStatus(1), std::int16_t(1));
    QCOMPARE(m_w->nErrCount, std::int16_t(0));
}

// ---- scan facts ----------------------------------------------------------------------------

void TestScanRead::factsOfAScan_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("armedBefore");  // the slot scanned before left the test armed
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("yellowLine");    // 0: none
    QTest::addColumn<int>("redLine");
    QTest::addColumn<int>("testedLine");
    QTest::addColumn<bool>("testedIsLast");
    QTest::addColumn<int>("dateTest");

    QTest::newRow("no marker") << QByteArray("a\nb\n") << false << 2 << 0 << 0 << 0 << false << 2;
    QTest::newRow("yellow, red, stamp last")
        << "start\n#1 yellow\n#2 red\nx\n" + FreshStamp + "\n" << false << 5 << 2 << 3 << 5 << true << 1;
    QTest::newRow("stamp, then more")
        << "#1 yellow\n#2 red\n" + FreshStamp + "\nmore\n" << false << 4 << 1 << 2 << 3 << false << 1;
    QTest::newRow("red at once") << QByteArray("x\n#2 red\n#1 no\n") << false << 3 << 0 << 2 << 0 << false << 2;
    QTest::newRow("armed by the slot before") << "\n" + FreshStamp << true << 2 << 0 << 0 << 2 << true << 1;
    QTest::newRow("no line end at the end") << QByteArray("#1 y\r\nlast") << false << 2 << 1 << 0 << 0 << false << 2;
    // clang-format on
}

void TestScanRead::factsOfAScan()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, armedBefore);
    QFETCH(int, lines);
    QFETCH(int, yellowLine);
    QFETCH(int, redLine);
    QFETCH(int, testedLine);
    QFETCH(bool, testedIsLast);
    QFETCH(int, dateTest);

    writeFile(logPath(4), log);
    m_w->nCheckNext = armedBefore ? 1 : 0;
    const QSignalSpy changed(m_w.get(), &Vessik_Lumbra_::scanFactsChanged);
    const double started = m_fake->mono;

    scan(4);

    const ScanFacts& f = m_w->scanFacts[4];
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 4);
    QVERIFY(f.scanned);
    QCOMPARE(f.logPath, logPath(4));
    QCOMPARE(f.bytesRead, std::uint64_t(log.size()));
    QCOMPARE(f.fileSize, std::uint64_t(log.size()));
    QCOMPARE(f.lineCount, std::uint64_t(lines));
    QCOMPARE(f.seconds, m_fake->mono - started);
    QCOMPARE(f.endedAt, m_fake->clock);
    const QList<QByteArray> split = log.split('\n');
    const auto lineAt
        = [&](int n) { return std::string(split[n - 1].chopped(split[n - 1].endsWith('\r'))); };
    QCOMPARE(f.yellow.number, std::uint64_t(yellowLine));
    if (yellowLine > 0)
        QCOMPARE(f.yellow.start, lineAt(yellowLine));
    QCOMPARE(f.red.number, std::uint64_t(redLine));
    if (redLine > 0)
        QCOMPARE(f.red.start, lineAt(redLine));
    QCOMPARE(f.tested, testedLine > 0);
    QCOMPARE(f.testedLine.number, std::uint64_t(testedLine));
    if (testedLine > 0) {
        QCOMPARE(f.testedLine.start, lineAt(testedLine));
        QCOMPARE(f.armedByPrevious, armedBefore);
        QCOMPARE(f.dateTest, std::int16_t(dateTest));
    }
    QCOMPARE(f.testedIsLast, testedIsLast);
    QVERIFY(f.failure.isEmpty());
}

void TestScanRead::factsKeepTheLastFailure()
{
    // Two failed opens, then the log is there: the facts keep the last report.
    int failures = 0;
    m_fake->onPump = [&] {
        if (m_w->nErrCount > failures && ++failures == 2)
            writeFile(logPath(5), "#1 raised\n");
    };
    const QSignalSpy changed(m_w.get(), &Vessik_Lumbra_::scanFactsChanged);
    scan(5);
    QCOMPARE(changed.count(), 3);
    const ScanFacts& f = m_w->scanFacts[5];
    QCOMPARE(f.failure,
        QStringLiteral("Opening Input File  Error %1 53 File not found Program will "
                       "timeout in 5 minutes")
            .arg(logPath(5)));
    QVERIFY(f.failureAt.isValid());
    QCOMPARE(f.yellow.number, std::uint64_t(1));

    // A scan without a failure clears it.
    m_fake->onPump = nullptr;
    scan(5);
    QVERIFY(m_w->scanFacts[5].failure.isEmpty());
    QVERIFY(!m_w->scanFacts[5].failureAt.isValid());
}

QTEST_MAIN(TestScanRead)
#include "tst_scanread.moc"
