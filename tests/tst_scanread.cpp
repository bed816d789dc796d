// The scan's reading off the window's thread: a read that blocks leaves the window served,
// is reported and counted once a second, ends the program at the failure limit, and lets
// Stop and Quit act; once it returns, the scan goes on with its bytes. Also the facts each
// scan records for the board.

#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "platform/closeinturn.h"
#include "platform/inputfile.h"
#include "platform/leftreads.h"
#include "platform/linereader.h"
#include "platform/textfiles.h"
#include "sharefile.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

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
    void timeOutsideTheWaitIsNotCounted_data();
    void timeOutsideTheWaitIsNotCounted();
    void heldOpenIsWaitedFor();
    void failureReportIsShownLast_data();
    void failureReportIsShownLast();
    void slowShareIsReadToItsEnd_data();
    void slowShareIsReadToItsEnd();
    void closeThatHangsLeavesTheScan();
    void closesThatHangTakeTheirTurn();
    void closesLateToReturnAreWaitedFor();
    void readsLeftBehindLateToReturnAreWaitedFor();
    void growthWhileReadingAheadIsRead();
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
        m_w->model().scanSlot(nServr);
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
        m_w->model().setSlotLog(n, logPath(n));
}

void TestScanRead::cleanup()
{
    rt::testing::holdReadAt(0);
    rt::testing::holdOpenAt(0);
    rt::testing::failReadAt(0);
    rt::testing::releaseHeldRead();
    m_fake->onPump = nullptr;
    m_fake->onWait = nullptr;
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
    // The reader's waits on the held read before it returns: the waiting the scan counts.
    QTest::addColumn<int>("heldWaits");
    QTest::addColumn<int>("failures");

    const QByteArray small = "#1 raised\n#2 raised\n" + FreshStamp + "\n";
    // Three of the scan's chunks of 4 MiB.
    const QByteArray large = "#1 raised\n" + longLines(10000) + "#2 raised\n" + FreshStamp + "\n";
    // Every wait moves the fake clock on by a quarter of a second.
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
    QFETCH(int, heldWaits);
    QFETCH(int, failures);

    writeFile(logPath(3), log);
    // Steered by the reader's waits, not by the pumps between them: the reading thread may
    // reach the held read only after the first wait began, and that wait, measured on no fake
    // clock, counts for nothing, while the pump after it is served all the same.
    QStringList reports;
    int waits = 0;
    m_fake->onWait = [&] {
        if (!rt::testing::readHeld())
            return;
        reports << windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text();
        if (++waits == heldWaits)
            rt::testing::releaseHeldRead();
    };
    int waitPumps = 0;
    m_fake->onPump = [&] {
        if (waitingOnHeldRead())
            ++waitPumps;
    };
    rt::testing::holdReadAt(heldRead);

    scan(3);

    QCOMPARE(waits, heldWaits);
    // The window is served after each wait but the last, and at most once before the first.
    QVERIFY2(waitPumps >= heldWaits - 1 && waitPumps <= heldWaits,
        qPrintable(QString::number(waitPumps)));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(failures));
    // Reported like a failed read, on red, at each whole second of the wait.
    const QString report = Waiting.arg(logPath(3));
    QCOMPARE(reports.count(report), failures > 0 ? heldWaits - 4 : 0);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(),
        failures > 0 ? Red : m_w->model().colours().white);
    // The scan went on with the bytes the read returned.
    QCOMPARE(m_w->model().slotStatus(3), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
        QString::fromLatin1(FreshStamp));
    QVERIFY(m_fake->messages.isEmpty());
    QCOMPARE(m_w->model().slotFacts(3).bytesRead, std::uint64_t(log.size()));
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
    QCOMPARE(m_w->model().errorCount(), std::int16_t(301));
    QCOMPARE(m_fake->messages, QStringList {QStringLiteral("File open timeout quitting program")});
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(), Waiting.arg(logPath(2)));
    // Five minutes of waiting, about one failure a second.
    QVERIFY(m_fake->pumps >= 300);
    QVERIFY(rt::testing::readHeld());
}

void TestScanRead::timeOutsideTheWaitIsNotCounted_data()
{
    QTest::addColumn<double>("inPump");  // seconds a pump of the wait takes
    QTest::addColumn<double>("inWait");  // seconds the clock leaps in one wait of the reader
    // A modal box (About, the Quit question, Modify's boxes) opened inside the wait's pump
    // keeps it that long; the read itself came long before.
    QTest::newRow("About open 5 s") << 5.0 << 0.0;
    QTest::newRow("About open 6 minutes") << 360.0 << 0.0;
    // Stopped (SIGSTOP) or suspended while the reader waited.
    QTest::newRow("stopped 305 s in a wait") << 0.0 << 305.0;
}

void TestScanRead::timeOutsideTheWaitIsNotCounted()
{
    QFETCH(double, inPump);
    QFETCH(double, inWait);

    writeFile(logPath(3), "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    int waitPumps = 0;
    m_fake->onPump = [&] {
        if (!waitingOnHeldRead())
            return;
        ++waitPumps;
        if (waitPumps == 1)
            m_fake->advance(inPump);
        if (waitPumps == 2)
            rt::testing::releaseHeldRead();
    };
    bool leapt = false;
    m_fake->onWait = [&] {
        if (!std::exchange(leapt, true))
            m_fake->advance(inWait);
    };
    rt::testing::holdReadAt(1);
    std::optional<int> ended;
    try {
        scan(3);
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }
    QCOMPARE(ended, std::optional<int>());
    QVERIFY(waitPumps >= 2);
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(),
        m_w->model().colours().white);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
        QString::fromLatin1(FreshStamp));
    QCOMPARE(m_w->model().slotStatus(3), std::int16_t(2));
    QVERIFY(m_fake->messages.isEmpty());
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
    QCOMPARE(m_w->model().errorCount(), std::int16_t(2));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(), Red);
    QCOMPARE(m_w->model().slotStatus(6), std::int16_t(2));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
        QString::fromLatin1(FreshStamp));
}

void TestScanRead::failureReportIsShownLast_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("failingRead");
    QTest::addColumn<bool>("reportLast");  // else the last line, read after the report

    const QByteArray small = "first line\n#1 raised\nthe last line\n";
    const QByteArray large = longLines(20) + "the last line\n";
    // The first read finds every byte, the second the end, the third confirms it.
    QTest::newRow("after the last line") << small << 3 << true;
    QTest::newRow("before the first line") << small << 1 << false;
    QTest::newRow("between two lines") << large << 2 << false;
}

void TestScanRead::failureReportIsShownLast()
{
    // As when every line is shown as it is read: a report stays until a later line is read.
    QFETCH(QByteArray, log);
    QFETCH(int, failingRead);
    QFETCH(bool, reportLast);
    writeFile(logPath(5), log);
    // Quick pumps: the window is not served between the reads of a small log.
    m_fake->pumpStep = 0;
    rt::testing::failReadAt(failingRead);
    scan(5);
    rt::testing::failReadAt(0);

    QCOMPARE(m_w->model().errorCount(), std::int16_t(1));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(), Red);
    const QString shown = windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text();
    if (reportLast) {
        QVERIFY2(shown.startsWith(QStringLiteral("Opening Input File  Error ") + logPath(5)),
            qPrintable(shown));
        QCOMPARE(shown, m_w->model().slotFacts(5).failure);
    } else {
        QCOMPARE(shown, QStringLiteral("the last line"));
    }
    QCOMPARE(m_w->model().slotFacts(5).bytesRead, std::uint64_t(log.size()));
}

void TestScanRead::slowShareIsReadToItsEnd_data()
{
    QTest::addColumn<double>("bytesPerSecond");
    QTest::newRow("32 KiB/s") << 32.0 * 1024;
    QTest::newRow("6 KiB/s") << 6.0 * 1024;
}

void TestScanRead::slowShareIsReadToItsEnd()
{
    // Slow but working: every read delivers, so no second passes without a byte.
    QFETCH(double, bytesPerSecond);
    const QByteArray log = "#1 raised\n" + longLines(250) + "#2 raised\n" + FreshStamp + "\n";
    writeFile(logPath(3), log);
    const auto share = std::make_shared<Share>();
    share->bytesPerSecond = bytesPerSecond;
    share->install(*m_fake);
    const double started = m_fake->mono;

    scan(3);

    QVERIFY(!share->starved());
    // The share's own pace: the whole log took its time on the fake clock.
    QVERIFY(m_fake->mono - started >= log.size() / bytesPerSecond);
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(),
        m_w->model().colours().white);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
        QString::fromLatin1(FreshStamp));
    QCOMPARE(m_w->model().slotStatus(3), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QCOMPARE(m_w->model().slotFacts(3).bytesRead, std::uint64_t(log.size()));
    QVERIFY(m_fake->messages.isEmpty());
}

void TestScanRead::closeThatHangsLeavesTheScan()
{
    // Every close of a network or FUSE file flushes, and may wait on a share that stopped
    // answering: the scan, and the window, must not wait with it.
    writeFile(logPath(2), "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    const auto share = std::make_shared<Share>();
    share->holdClose = true;
    share->install(*m_fake);

    scan(2);

    QVERIFY(!share->closed());
    QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QTRY_VERIFY(share->closeStarted());
    QVERIFY(share->closedOn() != std::this_thread::get_id());
    share->releaseClose();
    QTRY_VERIFY(share->closed());
}

void TestScanRead::closesThatHangTakeTheirTurn()
{
    // A share whose closes stop returning, pass after pass: the closes of one log wait on one
    // closing thread, in turn, so threads and open files stay bounded however many passes run;
    // the log is still read while a few closes wait, and shown failing once more wait.
    const QString path = logPath(2);
    writeFile(path, "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    const auto share = std::make_shared<Share>();
    share->holdClose = true;
    share->install(*m_fake);
    const auto settled = [](const std::function<bool()>& done) {
        // The closing threads are real ones; they are given real time, and no test waits long.
        for (int i = 0; i < 3000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };

    for (int pass = 1; pass <= rt::MaxUnreturnedCloses; ++pass) {
        scan(2);
        QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
        QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
        QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
        QVERIFY(settled([&] { return rt::unreturnedCloses(path) == pass; }));
    }
    QVERIFY(settled([&] { return share->closesStarted() > 0; }));
    QCOMPARE(share->closesStarted(), 1);
    QCOMPARE(rt::testing::openFiles(), rt::MaxUnreturnedCloses);

    // One more pass: no file is opened while that many closes wait; once they return, it is.
    bool released = false;
    QString shown;
    m_fake->onPump = [&] {
        if (m_w->model().errorCount() == 0 || released)
            return;
        released = true;
        shown = windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text();
        share->releaseClose();
        settled([&] { return rt::unreturnedCloses(path) < rt::MaxUnreturnedCloses; });
    };
    scan(2);

    QVERIFY(released);
    QCOMPARE(m_w->model().errorCount(), std::int16_t(1));
    QVERIFY2(shown.startsWith(
                 QStringLiteral("Opening Input File  Error %1 24 Device timeout").arg(path)),
        qPrintable(shown));
    QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QVERIFY(settled([&] { return share->closesReturned() == rt::MaxUnreturnedCloses + 1; }));
    QCOMPARE(share->mostClosingAtOnce(), 1);
    // The share counts a close as returned inside it: the closing thread takes a moment more.
    QVERIFY(settled([&] { return rt::unreturnedCloses(path) == 0; }));
    QVERIFY(settled([&] { return rt::testing::openFiles() == 0; }));
}

void TestScanRead::closesLateToReturnAreWaitedFor()
{
    // On a busy machine the closing thread may not have run yet when the next pass opens the
    // log: closes that return a moment later are waited for, not shown as a share that hangs.
    const QString path = logPath(2);
    writeFile(path, "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    const auto share = std::make_shared<Share>();
    share->holdClose = true;
    share->install(*m_fake);
    for (int pass = 1; pass <= rt::MaxUnreturnedCloses; ++pass)
        scan(2);
    QTRY_COMPARE(rt::unreturnedCloses(path), rt::MaxUnreturnedCloses);

    // The closes return a moment after the next pass opens the log: the closing thread is real,
    // and so is the moment.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        share->releaseClose();
    });
    scan(2);
    late.join();

    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QTRY_COMPARE(rt::unreturnedCloses(path), 0);
}

void TestScanRead::readsLeftBehindLateToReturnAreWaitedFor()
{
    // Earlier readers gave up on reads of the log that had not returned; one returns a moment
    // after the next pass opens it: the open goes ahead then, as it does for a late close.
    const QString path = logPath(2);
    writeFile(path, "#1 raised\n#2 raised\n" + FreshStamp + "\n");
    std::vector<std::unique_ptr<rt::ReadCalls>> left;
    for (int i = 0; i < rt::MaxUnreturnedCloses; ++i) {
        left.push_back(std::make_unique<rt::ReadCalls>(path));
        left.back()->begin();
        left.back()->drop();
    }
    QCOMPARE(rt::readsLeftBehind(path), rt::MaxUnreturnedCloses);

    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left.front()->end();
    });
    scan(2);
    late.join();
    for (std::size_t i = 1; i < left.size(); ++i)
        left[i]->end();

    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
    QCOMPARE(rt::readsLeftBehind(path), 0);
}

void TestScanRead::growthWhileReadingAheadIsRead()
{
    // The reading thread reaches the end before the scan does, and the log grows meanwhile:
    // the end holds only once a read made after the scan got there finds it too.
    const QString path = logPath(4);
    writeFile(path, "#1 raised\n");
    const QByteArray more = "#2 raised\n" + FreshStamp + "\n";
    const auto share = std::make_shared<Share>();
    share->afterRead = [path, more, grown = false](std::size_t got) mutable {
        if (got != 0 || std::exchange(grown, true))
            return;
        QFile f(path);
        if (f.open(QIODevice::Append))
            f.write(more);
    };
    share->install(*m_fake);

    scan(4);

    QCOMPARE(m_w->model().slotStatus(4), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
    QCOMPARE(m_w->model().slotFacts(4).bytesRead, std::uint64_t(10 + more.size()));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
        QString::fromLatin1(FreshStamp));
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
    QCOMPARE(m_w->model().errorCount(), std::int16_t(1));
    QVERIFY(m_w->model().slotFacts(3).resumed);
    QCOMPARE(m_w->model().slotStatus(3), std::int16_t(2));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(1));
}

void TestScanRead::quitEndsWhileReadIsHeld()
{
    writeFile(logPath(1), "#1 raised\n");
    rt::testing::holdReadAt(1);
    m_fake->onPump = [&] {
        if (waitingOnHeldRead() && m_fake->pumps == 6) {
            m_fake->answer(QStringLiteral("yes"));
            m_w->quitClicked();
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
    windowControl<rt::CommandButton>(*m_w, "StopProg")->setEnabled(true);
    rt::testing::holdReadAt(1);
    m_fake->onPump = [&] {
        if (!waitingOnHeldRead())
            return;
        if (m_w->model().stopRequest() == 0)
            m_w->stopClicked();
        else
            rt::testing::releaseHeldRead();
    };
    scan(1);
    QCOMPARE(m_w->model().stopRequest(), std::int16_t(1));
    QVERIFY(!windowControl<rt::CommandButton>(*m_w, "StopProg")->isEnabled());
    // A scan that has started runs to the end of its log.
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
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
    m_w->model().setCheckNext(armedBefore ? 1 : 0);
    const QSignalSpy changed(&m_w->model(), &BoardModel::slotFactsChanged);
    const double started = m_fake->mono;

    scan(4);

    const ScanFacts& f = m_w->model().slotFacts(4);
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
        if (m_w->model().errorCount() > failures && ++failures == 2)
            writeFile(logPath(5), "#1 raised\n");
    };
    const QSignalSpy changed(&m_w->model(), &BoardModel::slotFactsChanged);
    scan(5);
    QCOMPARE(changed.count(), 3);
    const ScanFacts& f = m_w->model().slotFacts(5);
    QCOMPARE(f.failure,
        QStringLiteral("Opening Input File  Error %1 53 File not found Program will "
                       "timeout in 5 minutes")
            .arg(logPath(5)));
    QVERIFY(f.failureAt.isValid());
    QCOMPARE(f.yellow.number, std::uint64_t(1));

    // A scan without a failure clears it.
    m_fake->onPump = nullptr;
    scan(5);
    QVERIFY(m_w->model().slotFacts(5).failure.isEmpty());
    QVERIFY(!m_w->model().slotFacts(5).failureAt.isValid());
}

QTEST_MAIN(TestScanRead)
#include "tst_scanread.moc"
