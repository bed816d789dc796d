// The exporter's cycle on a test clock: its interval, a failing log tried again only at the
// next pass, the server table read again, and the counts a log's scans add up.
#include "exporter/exporterclock.h"
#include "exporter/exportercycle.h"
#include "fixtures.h"
#include "platform/bytetext.h"
#include "platform/closeinturn.h"
#include "platform/inputfile.h"
#include "platform/readservices.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Moves only when a test moves it.
class TestClock final : public ExporterClock
{
public:
    double monotonic() override { return seconds += step; }
    QDateTime now() override { return QDateTime(QDate(2026, 12, 22), QTime(10, 0)); }
    double seconds = 1000;
    double step = 0;  // seconds each reading moves it on by, for a scan that waits
};

// A share that stopped answering: every read of its files blocks until the test lets them go.
// Counts the reads left blocked and the files still open, whichever thread holds them.
struct DeadShare
{
    std::mutex mutex;
    std::condition_variable released;
    bool answering = false;
    int blockedReads = 0;
    int openFiles = 0;
    int mostBlocked = 0;

    void release()
    {
        const std::lock_guard lock(mutex);
        answering = true;
        released.notify_all();
    }
    int blocked()
    {
        const std::lock_guard lock(mutex);
        return blockedReads;
    }
    int open()
    {
        const std::lock_guard lock(mutex);
        return openFiles;
    }
};

class DeadShareFile final : public rt::InputFile
{
public:
    DeadShareFile(const QString& path, std::shared_ptr<DeadShare> share)
        : rt::InputFile(path)
        , m_share(std::move(share))
    {
        const std::lock_guard lock(m_share->mutex);
        ++m_share->openFiles;
    }
    ~DeadShareFile() override
    {
        const std::lock_guard lock(m_share->mutex);
        --m_share->openFiles;
    }
    std::size_t read(char* buffer, std::size_t max) override
    {
        {
            std::unique_lock lock(m_share->mutex);
            ++m_share->blockedReads;
            m_share->mostBlocked = std::max(m_share->mostBlocked, m_share->blockedReads);
            m_share->released.wait(lock, [&] { return m_share->answering; });
            --m_share->blockedReads;
        }
        return rt::InputFile::read(buffer, max);
    }
    std::size_t readReady(char*, std::size_t) override { return NeverReady; }
    std::size_t readyAt(std::uint64_t, char*, std::size_t) override { return NeverReady; }

private:
    std::shared_ptr<DeadShare> m_share;
};

class DeadShareServices final : public rt::ReadServices
{
public:
    explicit DeadShareServices(std::shared_ptr<DeadShare> share)
        : m_share(std::move(share))
    {
    }
    std::function<std::unique_ptr<rt::InputFile>(const QString&)> inputOpener() override
    {
        return [share = m_share](const QString& path) -> std::unique_ptr<rt::InputFile> {
            return std::make_unique<DeadShareFile>(path, share);
        };
    }

private:
    std::shared_ptr<DeadShare> m_share;
};

// Real threads are given real time, a few seconds at most.
bool settled(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Runs the pass that is due, then lets the logs' closes return: they run on real threads, which
// a loaded machine may keep waiting longer than passes on a test clock take, and a log with
// that many closes waiting is not opened.
double tickSettled(ExporterCycle& cycle)
{
    const double left = cycle.tick();
    for (const auto& watch : cycle.watches())
        settled([&] { return rt::unreturnedCloses(watch->log().path) == 0; });
    return left;
}

const LogFigures& figuresOf(const ExporterCycle& cycle, const QString& server)
{
    for (const auto& watch : cycle.watches()) {
        if (watch->log().server == server)
            return watch->figures();
    }
    static const LogFigures none;
    QTest::qFail(qPrintable(QStringLiteral("no log of %1").arg(server)), __FILE__, __LINE__);
    return none;
}

}  // namespace

class TestExporterCycle : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void interval_data();
    void interval();
    void failingLogIsTriedAgainOnlyAtTheNextPass();
    void tableChangeIsReadBeforeTheNextPass();
    void rereadReadsAnUnchangedLookingTable();
    void logsThatStayKeepTheirCounts();
    void markerCounts_data();
    void markerCounts();
    void appendedBytesAreReadAlone();
    void readsThatHangHoldBoundedThreads();
    void markersOfALatin1NameAreCounted();
    void tableInALatin1FolderIsFollowed();
    void stampRuleReadsTheStamp_data();
    void stampRuleReadsTheStamp();
    void markersOfALogReadOnEveryProcessorAreCounted();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    ExporterOptions logOptions(const QString& file, int interval = 30) const
    {
        ExporterOptions o;
        o.logs.push_back({QStringLiteral("web01"), path(file)});
        o.intervalSeconds = interval;
        return o;
    }
    void writeTable(const QStringList& servers)
    {
        table::Texts names, logs;
        for (int i = 0; i < servers.size(); ++i) {
            names(i + 1) = servers[i];
            logs(i + 1) = path(servers[i] + QStringLiteral(".log"));
        }
        table::save(path(QStringLiteral("Setup2.cfg")), names, logs);
    }

    QTemporaryDir m_dir;
    TestClock m_clock;
};

void TestExporterCycle::interval_data()
{
    QTest::addColumn<QList<double>>("ticks");  // seconds after the first tick
    QTest::addColumn<int>("passes");
    QTest::addColumn<double>("untilNext");  // what the last tick says

    QTest::newRow("first pass at once") << QList<double> {0} << 1 << 30.0;
    QTest::newRow("none before the interval") << QList<double> {0, 29.5} << 1 << 0.5;
    QTest::newRow("one at the interval") << QList<double> {0, 30} << 2 << 30.0;
    QTest::newRow("ticks between add none") << QList<double> {0, 1, 2, 15, 29, 30, 31} << 2 << 29.0;
    QTest::newRow("a late tick makes up no pass") << QList<double> {0, 100, 101, 129} << 2 << 1.0;
    QTest::newRow("the pace of the first pass") << QList<double> {0, 30.2, 60} << 3 << 30.0;
}

void TestExporterCycle::interval()
{
    QFETCH(QList<double>, ticks);
    QFETCH(int, passes);
    QFETCH(double, untilNext);
    writeFile(path(QStringLiteral("web01.log")), "started\n");
    ExporterCycle cycle(logOptions(QStringLiteral("web01.log")), m_clock);
    const double start = m_clock.seconds;
    double left = -1;
    for (const double t : ticks) {
        m_clock.seconds = start + t;
        left = tickSettled(cycle);
    }
    QCOMPARE(cycle.passes(), std::uint64_t(passes));
    QCOMPARE(figuresOf(cycle, QStringLiteral("web01")).scans, std::uint64_t(passes));
    QCOMPARE(left, untilNext);
}

void TestExporterCycle::failingLogIsTriedAgainOnlyAtTheNextPass()
{
    ExporterCycle cycle(logOptions(QStringLiteral("missing.log")), m_clock);
    tickSettled(cycle);
    {
        const LogFigures& f = figuresOf(cycle, QStringLiteral("web01"));
        QVERIFY(f.failing);
        // No failure limit to speak of: what failed, as the exporter says it.
        QCOMPARE(f.failure,
            QStringLiteral("cannot read %1: 53 File not found")
                .arg(QDir::toNativeSeparators(path(QStringLiteral("missing.log")))));
        // One failure for the pass: no retry within it, no pause on the clock.
        QCOMPARE(f.failures, std::uint64_t(1));
        QCOMPARE(f.scans, std::uint64_t(1));
        QVERIFY(!f.scanEnd.isValid());
    }
    writeFile(path(QStringLiteral("missing.log")), "#1 back\n");
    m_clock.seconds += 10;
    tickSettled(cycle);
    QCOMPARE(figuresOf(cycle, QStringLiteral("web01")).scans, std::uint64_t(1));
    m_clock.seconds += 20;
    tickSettled(cycle);
    const LogFigures& f = figuresOf(cycle, QStringLiteral("web01"));
    QVERIFY(!f.failing);
    QVERIFY(f.failure.isEmpty());
    QCOMPARE(f.scans, std::uint64_t(2));
    QCOMPARE(f.failures, std::uint64_t(1));
    QCOMPARE(f.lamp, std::int16_t(1));
    QVERIFY(f.scanEnd.isValid());
}

void TestExporterCycle::tableChangeIsReadBeforeTheNextPass()
{
    writeTable({QStringLiteral("alpha"), QStringLiteral("bravo")});
    writeFile(path(QStringLiteral("alpha.log")), "ok\n");
    writeFile(path(QStringLiteral("bravo.log")), "#2 down\n");
    writeFile(path(QStringLiteral("charlie.log")), "#1 slow\n");
    ExporterOptions o;
    o.dir = m_dir.path();
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    QCOMPARE(cycle.watches().size(), std::size_t(2));
    QCOMPARE(cycle.watches()[0]->log().entry, 1);
    QCOMPARE(figuresOf(cycle, QStringLiteral("bravo")).lamp, std::int16_t(2));

    writeTable({QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("bravo")});
    m_clock.seconds += 29;
    tickSettled(cycle);
    QCOMPARE(cycle.watches().size(), std::size_t(2));  // not before the pass
    m_clock.seconds += 1;
    tickSettled(cycle);
    QCOMPARE(cycle.watches().size(), std::size_t(3));
    QCOMPARE(figuresOf(cycle, QStringLiteral("charlie")).lamp, std::int16_t(1));
    QCOMPARE(figuresOf(cycle, QStringLiteral("charlie")).log.entry, 2);
    QCOMPARE(figuresOf(cycle, QStringLiteral("bravo")).log.entry, 3);
}

void TestExporterCycle::rereadReadsAnUnchangedLookingTable()
{
    writeTable({QStringLiteral("alpha")});
    writeFile(path(QStringLiteral("alpha.log")), "ok\n");
    writeFile(path(QStringLiteral("bravo.log")), "ok\n");
    // The same size and time of writing, another name: only a re-read on request sees it.
    const QDateTime written = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    const QString cfg = path(QStringLiteral("Setup2.cfg"));
    QFile file(cfg);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    ExporterOptions o;
    o.dir = m_dir.path();
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.replace("alpha", "bravo");
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    cycle.refreshList();
    QCOMPARE(cycle.watches()[0]->log().server, QStringLiteral("alpha"));
    cycle.rereadTable();
    cycle.refreshList();
    QCOMPARE(cycle.watches()[0]->log().server, QStringLiteral("bravo"));
}

void TestExporterCycle::logsThatStayKeepTheirCounts()
{
    writeTable({QStringLiteral("alpha")});
    writeFile(path(QStringLiteral("alpha.log")), "#1 a\n");
    ExporterOptions o;
    o.dir = m_dir.path();
    o.logs.push_back({QStringLiteral("given"), path(QStringLiteral("alpha.log"))});
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    m_clock.seconds += 30;
    tickSettled(cycle);
    writeTable({QStringLiteral("alpha"), QStringLiteral("bravo")});
    writeFile(path(QStringLiteral("bravo.log")), "ok\n");
    m_clock.seconds += 30;
    tickSettled(cycle);
    QCOMPARE(cycle.watches().size(), std::size_t(3));
    QCOMPARE(figuresOf(cycle, QStringLiteral("alpha")).scans, std::uint64_t(3));
    QCOMPARE(figuresOf(cycle, QStringLiteral("alpha")).markerLines1, std::uint64_t(1));
    QCOMPARE(figuresOf(cycle, QStringLiteral("given")).scans, std::uint64_t(3));
    QCOMPARE(figuresOf(cycle, QStringLiteral("given")).log.entry, 0);
    QCOMPARE(figuresOf(cycle, QStringLiteral("bravo")).scans, std::uint64_t(1));
}

void TestExporterCycle::markerCounts_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("appended");  // after the first pass
    QTest::addColumn<bool>("rotate");          // appended goes to a new file under the path
    QTest::addColumn<int>("level1");
    QTest::addColumn<int>("level2");
    QTest::addColumn<int>("lamp");

    QTest::newRow("whole log, then nothing")
        << QByteArray("#1 a\nx\n#2 b\n#2 c\n") << QByteArray() << false << 1 << 2 << 2;
    QTest::newRow("appended markers count once")
        << QByteArray("#1 a\n") << QByteArray("#2 b\n#1 c\n") << false << 2 << 1 << 2;
    QTest::newRow("a marker split by the last pass's end")
        << QByteArray("ok\n#") << QByteArray("1 late\n") << false << 1 << 0 << 1;
    QTest::newRow("a marker across the count's read size")
        << QByteArray(65534, 'x') + "\n#2 late\n#1\n"
        << QByteArray() << false << 1 << 1 << 2;
    QTest::newRow("not at a line's start")
        << QByteArray("x #1\r\n") << QByteArray(" #2\r#2\r") << false << 0 << 1 << 2;
    QTest::newRow("a rotated log counts from its start")
        << QByteArray("#1 a\n") << QByteArray("#2 new\n#2 two\n") << true << 1 << 2 << 2;
}

void TestExporterCycle::markerCounts()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, appended);
    QFETCH(bool, rotate);
    QFETCH(int, level1);
    QFETCH(int, level2);
    QFETCH(int, lamp);
    const QString log = path(QStringLiteral("counted.log"));
    writeFile(log, first);
    ExporterCycle cycle(logOptions(QStringLiteral("counted.log")), m_clock);
    tickSettled(cycle);
    if (rotate) {
        QVERIFY(QFile::rename(log, log + QStringLiteral(".1")));
        writeFile(log, appended);
    } else if (!appended.isEmpty()) {
        appendFile(log, appended);
    }
    // Enough passes for the cadence's next whole read: it counts nothing twice.
    for (int pass = 0; pass < 11; ++pass) {
        m_clock.seconds += 30;
        tickSettled(cycle);
    }
    const LogFigures& f = figuresOf(cycle, QStringLiteral("web01"));
    QVERIFY2(!f.failing, qPrintable(f.failure));
    QCOMPARE(f.markerLines1, std::uint64_t(level1));
    QCOMPARE(f.markerLines2, std::uint64_t(level2));
    QCOMPARE(f.lamp, std::int16_t(lamp));
}

void TestExporterCycle::appendedBytesAreReadAlone()
{
    const QString log = path(QStringLiteral("grown.log"));
    writeFile(log, QByteArray(200 * 1024, 'x') + "\n");
    ExporterCycle cycle(logOptions(QStringLiteral("grown.log")), m_clock);
    tickSettled(cycle);
    const std::uint64_t afterFirst = figuresOf(cycle, QStringLiteral("web01")).bytesRead;
    QVERIFY(afterFirst >= 200 * 1024);
    appendFile(log, "#1 grown\n");
    m_clock.seconds += 30;
    tickSettled(cycle);
    const LogFigures& f = figuresOf(cycle, QStringLiteral("web01"));
    QCOMPARE(f.lamp, std::int16_t(1));
    QCOMPARE(f.size, std::uint64_t(200 * 1024 + 1 + 9));
    QCOMPARE(f.lines, std::uint64_t(2));
    // The appended line and the few bytes that tell the log is the same one, not the log again.
    QVERIFY2(f.bytesRead - afterFirst < 32 * 1024,
        qPrintable(QString::number(f.bytesRead - afterFirst)));
    QVERIFY(f.bytesRead - afterFirst >= 9);
}

void TestExporterCycle::readsThatHangHoldBoundedThreads()
{
    // Interval after interval on a share whose reads never return: each scan gives up after
    // its wait limit and leaves its reading thread blocked with the file open. Only a few are
    // left so; the log is shown failing meanwhile, and read again once the share answers.
    const QString log = path(QStringLiteral("dead.log"));
    writeFile(log, "#1 raised\n");
    const auto share = std::make_shared<DeadShare>();
    DeadShareServices services(share);
    rt::setReadServices(&services);
    m_clock.step = 1;
    ExporterCycle cycle(logOptions(QStringLiteral("dead.log")), m_clock);
    const int passes = 3 * rt::MaxUnreturnedCloses;
    for (int pass = 0; pass < passes; ++pass) {
        cycle.tick();
        m_clock.seconds += 30;
    }
    const LogFigures failing = figuresOf(cycle, QStringLiteral("web01"));
    const int mostBlocked = share->mostBlocked;
    const int openWhileDead = share->open();
    share->release();
    const bool letGo = settled([&] { return share->open() == 0 && share->blocked() == 0; });
    m_clock.step = 0;
    cycle.tick();
    const LogFigures back = figuresOf(cycle, QStringLiteral("web01"));
    rt::setReadServices(nullptr);

    QCOMPARE(failing.scans, std::uint64_t(passes));
    QCOMPARE(failing.failures, std::uint64_t(passes));
    QVERIFY(failing.failing);
    QVERIFY2(
        failing.failure.contains(QStringLiteral("Device timeout")), qPrintable(failing.failure));
    QVERIFY2(mostBlocked <= rt::MaxUnreturnedCloses, qPrintable(QString::number(mostBlocked)));
    QVERIFY2(openWhileDead <= rt::MaxUnreturnedCloses, qPrintable(QString::number(openWhileDead)));
    QVERIFY(letGo);
    QVERIFY(settled([&] { return share->open() == 0; }));
    QVERIFY(!back.failing);
    QCOMPARE(back.lamp, std::int16_t(1));
}

void TestExporterCycle::markersOfALatin1NameAreCounted()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    // The name as the arguments carry it: its bytes, one of them not UTF-8. The markers are
    // counted from what the scan read, under the same name.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xe9.log";
    FILE* f = std::fopen(name.constData(), "wb");
    QVERIFY(f);
    std::fputs("#1 low disk\n#2 down\n", f);
    std::fclose(f);
    ExporterOptions o;
    o.logs.push_back({QStringLiteral("cafe"), rt::fromBytes(name)});
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    f = std::fopen(name.constData(), "ab");
    QVERIFY(f);
    std::fputs("#1 again\n", f);
    std::fclose(f);
    m_clock.seconds += 30;
    tickSettled(cycle);
    const LogFigures figures = figuresOf(cycle, QStringLiteral("cafe"));
    ::unlink(name.constData());
    QVERIFY(!figures.failing);
    QCOMPARE(figures.lamp, std::int16_t(2));
    QCOMPARE(figures.markerLines1, std::uint64_t(2));
    QCOMPARE(figures.markerLines2, std::uint64_t(1));
#endif
}

void TestExporterCycle::tableInALatin1FolderIsFollowed()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    // A --dir whose name is not UTF-8, as the arguments carry it: a changed table there is
    // read at the next pass, as anywhere else.
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/caf\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    ExporterOptions o;
    o.dir = rt::fromBytes(folder);
    table::Texts names, logs;
    names(1) = QStringLiteral("alpha");
    logs(1) = path(QStringLiteral("alpha.log"));
    table::save(table::fileIn(o.dir), names, logs);
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    QCOMPARE(cycle.watches()[0]->log().server, QStringLiteral("alpha"));
    names(1) = QStringLiteral("bravo-web");
    table::save(table::fileIn(o.dir), names, logs);
    cycle.refreshList();
    const QString server = cycle.watches()[0]->log().server;
    // Qt's own removal of the temporary folder would not find these names.
    ::unlink((folder + "/Setup2.cfg").constData());
    ::rmdir(folder.constData());
    QCOMPARE(server, QStringLiteral("bravo-web"));
#endif
}

void TestExporterCycle::markersOfALogReadOnEveryProcessorAreCounted()
{
    // Large enough for a whole read to be split over the processors (where there are several):
    // the stretches' markers are counted as the plain reader's are, and a later whole read of
    // the same log counts none twice.
    const QString log = path(QStringLiteral("large.log"));
    QByteArray text;
    const QByteArray filler(1023, 'x');
    const int lines = 72 * 1024;  // 72 MiB
    text.reserve(lines * 1024);
    for (int n = 0; n < lines; ++n) {
        if (n % 4096 == 100)
            text += (n % 8192 == 100 ? "#2" : "#1") + filler.left(1021) + '\n';
        else
            text += filler + '\n';
    }
    writeFile(log, text);
    ExporterCycle cycle(logOptions(QStringLiteral("large.log")), m_clock);
    tickSettled(cycle);
    const LogFigures first = figuresOf(cycle, QStringLiteral("web01"));
    for (int pass = 0; pass < 11; ++pass) {
        m_clock.seconds += 30;
        tickSettled(cycle);
    }
    const LogFigures later = figuresOf(cycle, QStringLiteral("web01"));
    QFile::remove(log);
    QCOMPARE(first.lines, std::uint64_t(lines));
    QCOMPARE(first.markerLines2, std::uint64_t(9));
    QCOMPARE(first.markerLines1, std::uint64_t(9));
    QCOMPARE(later.markerLines2, std::uint64_t(9));
    QCOMPARE(later.markerLines1, std::uint64_t(9));
}

void TestExporterCycle::stampRuleReadsTheStamp_data()
{
    QTest::addColumn<int>("rule");  // a StampRule
    QTest::addColumn<bool>("numberBoxRed");
    // The clock reads 2026-12-22 10:00; the stamp is two minutes old.
    QTest::newRow("locale: not readable") << int(StampRule::Locale) << false;
    QTest::newRow("iso: fresh") << int(StampRule::Iso) << true;
    QTest::newRow("any: fresh") << int(StampRule::Any) << true;
}

void TestExporterCycle::stampRuleReadsTheStamp()
{
    QFETCH(int, rule);
    QFETCH(bool, numberBoxRed);
    writeFile(path(QStringLiteral("stamped.log")),
        "#1 disk low\n#2 disk full\n2026-12-22 09:58:00 job ran\n");
    ExporterOptions o = logOptions(QStringLiteral("stamped.log"));
    o.stamps = StampRule(rule);
    ExporterCycle cycle(o, m_clock);
    tickSettled(cycle);
    const LogFigures& f = figuresOf(cycle, QStringLiteral("web01"));
    QVERIFY(!f.failing);
    QCOMPARE(f.lamp, std::int16_t(2));
    QCOMPARE(f.numberBoxRed, numberBoxRed);
}

QTEST_GUILESS_MAIN(TestExporterCycle)
#include "tst_exportercycle.moc"
