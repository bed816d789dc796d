// The scan of one slot driven by a fake host, with no window: the program links Qt Core alone.
#include "fakescanhost.h"
#include "monitor/slotscan.h"
#include "monitor/splitread.h"
#include "platform/inputfile.h"
#include "platform/platform.h"
#include "platform/textfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using FakeHost = FakeScanHost;
using Fields = SlotFields;

void write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestSlotScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markersPaintAndTest_data();
    void markersPaintAndTest();
    void missingLogIsRetriedUntilItAppears();
    void failurePastTheLimitEndsTheScan();
    void rescanOfAGrownMarkerRisesRed_data();
    void rescanOfAGrownMarkerRisesRed();
    void largeLogReadOnEveryProcessor_data();
    void largeLogReadOnEveryProcessor();
    void onlyCachedBytesAreReadSplit_data();
    void onlyCachedBytesAreReadSplit();

private:
    QTemporaryDir m_dir;
    int m_logs = 0;
    Fields m_fields;
    FakeHost m_host;
};

void TestSlotScan::init()
{
    QVERIFY(m_dir.isValid());
    m_fields = Fields();
    // A log of its own for each test: the last test's reading thread lets go of its log in its
    // own time, and on Windows a log removed while still open goes only then. Written anew under
    // that name meanwhile, it may be refused (Windows) or be that same file and go too (Wine).
    m_fields.path = m_dir.filePath(QStringLiteral("server-%1.log").arg(++m_logs));
    m_host = FakeHost();
}

void TestSlotScan::cleanup()
{
    rt::closeAll();
    QFile::remove(m_fields.path);
}

void TestSlotScan::markersPaintAndTest_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<std::vector<std::int16_t>>("paints");
    QTest::addColumn<int>("tests");
    QTest::addColumn<std::int16_t>("dateTest");

    const QByteArray stamp = " 3/5/26 9:58:00 AM job 17 ended";
    QTest::newRow("no marker") << QByteArray("a\nb") << std::vector<std::int16_t> {0, 0} << 0
                               << std::int16_t(0);
    QTest::newRow("yellow then red, the stamp last")
        << QByteArray("#1\n#2\n" + stamp) << std::vector<std::int16_t> {0, 1, 2, 2} << 1
        << std::int16_t(1);
    QTest::newRow("a line after the stamp clears it")
        << QByteArray("#1\n#2\n" + stamp + "\nx") << std::vector<std::int16_t> {0, 1, 2, 2} << 1
        << std::int16_t(0);
    QTest::newRow("red first arms nothing")
        << QByteArray("#2\n" + stamp) << std::vector<std::int16_t> {0, 2, 2} << 0
        << std::int16_t(0);
}

void TestSlotScan::markersPaintAndTest()
{
    QFETCH(QByteArray, log);
    QFETCH(std::vector<std::int16_t>, paints);
    QFETCH(int, tests);
    QFETCH(std::int16_t, dateTest);

    write(m_fields.path, log);
    SlotScan scan;
    scan.run(m_host, m_fields.view(), true);

    QCOMPARE(m_host.paints, paints);
    QCOMPARE(int(m_host.tested.size()), tests);
    QCOMPARE(m_host.paintedDateTest, dateTest);
    QCOMPARE(m_fields.status, paints.back());
    QCOMPARE(m_fields.errCount, std::int16_t(0));
    QVERIFY(m_host.reports.empty());
    QVERIFY(scan.facts().scanned);
    QCOMPARE(scan.facts().fileSize, std::uint64_t(log.size()));
    // The last line is shown at the end, and nothing is left open.
    QCOMPARE(m_host.shown.back(), QString::fromLatin1(log.split('\n').back()));
    QCOMPARE(rt::freeFile(), std::int16_t(1));
}

void TestSlotScan::missingLogIsRetriedUntilItAppears()
{
    m_host.onPause = [&](int pauses) {
        // Until the log is read to its end, the facts say the slot is failing.
        QVERIFY(m_host.lastFacts.failing);
        if (pauses == 3)
            write(m_fields.path, "#1\n");
    };
    SlotScan scan;
    scan.run(m_host, m_fields.view(), true);

    QCOMPARE(m_fields.errCount, std::int16_t(3));
    QCOMPARE(m_host.pauses, 3);
    QCOMPARE(int(m_host.reports.size()), 3);
    QVERIFY(m_host.reports.front().startsWith(
        QStringLiteral("Opening Input File  Error ") + m_fields.path + QLatin1Char(' ')));
    QVERIFY(m_host.reports.front().endsWith(QStringLiteral(" Program will timeout in 5 minutes")));
    QCOMPARE(m_fields.status, std::int16_t(1));
    // The report outlives the scan in the facts; the slot no longer fails.
    QCOMPARE(scan.facts().failure, m_host.reports.back());
    QVERIFY(!scan.facts().failing);
    QCOMPARE(m_host.lastFacts.failure, m_host.reports.back());
}

void TestSlotScan::failurePastTheLimitEndsTheScan()
{
    m_fields.maxErrors = 3;
    SlotScan scan;
    QVERIFY_THROWS_EXCEPTION(FakeHost::LimitPassed, scan.run(m_host, m_fields.view(), true));
    QCOMPARE(m_fields.errCount, std::int16_t(4));
    QCOMPARE(int(m_host.reports.size()), 4);
    // No pause after the failure that ends it.
    QCOMPARE(m_host.pauses, 3);
}

void TestSlotScan::rescanOfAGrownMarkerRisesRed_data()
{
    QTest::addColumn<bool>("wholeRead");
    QTest::newRow("resumed") << false;
    QTest::newRow("read whole") << true;
}

void TestSlotScan::rescanOfAGrownMarkerRisesRed()
{
    QFETCH(bool, wholeRead);
    // The log ends in a line that is only "#" so far; the server then ends it as "#2 fail".
    write(m_fields.path, "#1\n#");
    SlotScan scan;
    scan.run(m_host, m_fields.view(), true);
    QCOMPARE(m_fields.status, std::int16_t(1));

    write(m_fields.path, "2 fail\n", QIODevice::Append);
    m_host = FakeHost();
    scan.run(m_host, m_fields.view(), wholeRead);

    QCOMPARE(scan.facts().resumed, !wholeRead);
    QCOMPARE(m_fields.status, std::int16_t(2));
    QCOMPARE(m_host.paints, (std::vector<std::int16_t> {0, 1, 2, 2}));
    QCOMPARE(m_fields.checkNext, std::int16_t(1));
}

namespace {

// A log just large enough to be read split over the processors: numbered lines of varying
// length, with the given lines put in at the given line numbers.
QByteArray largeLog(const std::vector<std::pair<int, QByteArray>>& put, bool crlf)
{
    QByteArray log;
    const qsizetype size = static_cast<qsizetype>(SplitRead::SmallestSplit) + (3 << 20);
    log.reserve(size + 200);
    std::size_t next = 0;
    for (int n = 1; log.size() < size; ++n) {
        if (next < put.size() && put[next].first == n)
            log += put[next++].second;
        else
            log += "line " + QByteArray::number(n) + QByteArray(n % 97, 'x');
        log += crlf ? "\r\n" : "\n";
    }
    return log;
}

}  // namespace

void TestSlotScan::largeLogReadOnEveryProcessor_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<std::vector<std::int16_t>>("paints");
    QTest::addColumn<int>("tests");
    QTest::addColumn<QByteArray>("last");

    const QByteArray stamp = " 3/5/26 9:58:00 AM job 17 ended";
    // Near 2 MiB, 4 MiB, ...: around the edges of the stretches the threads read.
    QTest::newRow("no marker") << largeLog({}, false) << std::vector<std::int16_t> {0, 0} << 0
                               << QByteArray();
    QTest::newRow("markers far apart")
        << largeLog({{40'000, "#1 a"}, {300'000, "#2 b"}, {300'001, stamp}}, false)
        << std::vector<std::int16_t> {0, 1, 2, 2} << 1 << QByteArray();
    QTest::newRow("markers in the first bytes, CR LF")
        << largeLog({{2, "#1"}, {3, "#2"}, {4, "x"}, {5, stamp}}, true)
        << std::vector<std::int16_t> {0, 1, 2, 2} << 1 << QByteArray();
    QTest::newRow("the stamp on the last line")
        << largeLog({{10, "#1"}}, false) + "#2\n" + stamp << std::vector<std::int16_t> {0, 1, 2, 2}
        << 1 << stamp;
}

// A log large enough to be read on every processor ends as one read line by line: the paints,
// the tested line, the line count, the lines shown, and the rescan that follows an append.
void TestSlotScan::largeLogReadOnEveryProcessor()
{
    QFETCH(QByteArray, log);
    QFETCH(std::vector<std::int16_t>, paints);
    QFETCH(int, tests);
    QFETCH(QByteArray, last);

    write(m_fields.path, log);
    SlotScan scan;
    scan.run(m_host, m_fields.view(), true);

    QCOMPARE(m_host.paints, paints);
    QCOMPARE(int(m_host.tested.size()), tests);
    if (tests > 0)
        QCOMPARE(m_host.tested.front(),
            QString::fromLatin1(QByteArray(" 3/5/26 9:58:00 AM job 17 ended")));
    QCOMPARE(m_fields.dateTest, std::int16_t(last.isEmpty() ? 0 : 1));
    QCOMPARE(scan.facts().fileSize, std::uint64_t(log.size()));
    QCOMPARE(scan.facts().lineCount, std::uint64_t(log.count('\n') + (log.endsWith('\n') ? 0 : 1)));
    QCOMPARE(scan.facts().bytesRead, std::uint64_t(log.size()));
    // The status box ends at the log's last line, and every line it showed is a line of the log.
    QVERIFY(!m_host.shown.empty());
    const QList<QByteArray> lines = log.split('\n');
    QByteArray lastLine = lines.back().isEmpty() ? lines.at(lines.size() - 2) : lines.back();
    QCOMPARE(m_host.shown.back().toLatin1(), lastLine.replace('\r', ""));
    for (const QString& shown : m_host.shown) {
        const QByteArray line = shown.toLatin1();
        QVERIFY2(log.startsWith(line + '\n') || log.startsWith(line + "\r\n")
                || log.contains('\n' + line + '\n') || log.contains('\n' + line + "\r\n")
                || log.endsWith('\n' + line),
            line.constData());
    }
    QCOMPARE(rt::freeFile(), std::int16_t(1));

    // The memo a rescan resumes from is that of a plain read.
    write(m_fields.path, "#2 later\n", QIODevice::Append);
    m_host = FakeHost();
    scan.run(m_host, m_fields.view(), false);
    QVERIFY(scan.facts().resumed);
    QCOMPARE(m_fields.status, std::int16_t(2));
    // One line more: the appended one, or the last line it ends.
    QCOMPARE(scan.facts().lineCount, std::uint64_t(log.count('\n') + 1));
}

namespace {

// A file whose reads that must not wait all answer as told.
class ToldFile final : public rt::InputFile
{
public:
    ToldFile(const QString& path, std::size_t answer)
        : rt::InputFile(path)
        , m_answer(answer)
    {
    }
    std::size_t readyAt(std::uint64_t, char*, std::size_t) override { return m_answer; }

private:
    std::size_t m_answer;
};

}  // namespace

void TestSlotScan::onlyCachedBytesAreReadSplit_data()
{
    QTest::addColumn<qulonglong>("answer");
    QTest::addColumn<bool>("split");
    QTest::newRow("held in the cache") << qulonglong(1) << true;
    QTest::newRow("a read would wait") << qulonglong(rt::InputFile::NotReady) << false;
    QTest::newRow("the system cannot tell") << qulonglong(rt::InputFile::NeverReady) << false;
}

// Several threads read a file at once only where no read waits for the device: a disk read
// out of order, or a share's slow reads, are left to the plain reader.
void TestSlotScan::onlyCachedBytesAreReadSplit()
{
    QFETCH(qulonglong, answer);
    write(m_fields.path, QByteArray(10'000, 'x'));
    ToldFile file(m_fields.path, static_cast<std::size_t>(answer));
    QTEST(SplitRead::looksCached(file, 0, 10'000), "split");
    // A file just written is in the cache.
    rt::InputFile real(m_fields.path);
    QVERIFY(SplitRead::looksCached(real, 0, 10'000) || rt::WindowsDesktop);
}

QTEST_GUILESS_MAIN(TestSlotScan)
#include "tst_slotscan.moc"
