// Rescans through the window: a log that only grew is read from its old end, and gives what a
// whole read gives; anything else about the file, and every tenth pass and the first pass after
// Start, reads it whole.

#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "monitor/referencescan.h"
#include "monitor/rescanmemo.h"
#include "platform/inputfile.h"
#include "platform/textfiles.h"
#include "scanrun.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

namespace {

// Fresh for the fake clock's 10:00 on 5 March 2026, with room for the pumps' minutes.
const QByteArray FreshStamp = " 3/5/26 9:59:00 AM job 17 ended";

// True once the reading threads of the scans before have closed their logs, as each soon does
// in its own time; false after some seconds of real time.
bool logsClosed()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rt::testing::openFiles() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rt::testing::openFiles() == 0;
}

// Puts a new file in the log's place, as a rotation or a replacement does. Windows replaces no
// file that is still open, so it waits for the last scan's reading thread to let go of the log.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    writeFile(fresh, bytes);
    QVERIFY(logsClosed());
    // std::rename keeps an existing target on Windows; this replaces it on every system.
    std::error_code error;
    std::filesystem::rename(fresh.toStdWString(), path.toStdWString(), error);
    QVERIFY2(!error, error.message().c_str());
}

QByteArray plainLines(int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "line " + QByteArray::number(i).rightJustified(7, '0') + " nothing to report\n";
    return out;
}

// True when a rewrite of before into after keeps everything a rescan compares: after is no
// shorter, and keeps the first and the last fingerprint window of before and every line of
// before's whole scan that rose or was tested, at its offset with its first bytes.
bool keepsWhatARescanLooksAt(
    const std::string& before, const std::string& after, std::int16_t checkNextIn)
{
    if (after.size() < before.size())
        return false;
    const std::size_t window = LogSearch::FingerprintBytes;
    const std::size_t head = std::min(window, before.size());
    const std::size_t tail = std::min(window, before.size());
    if (after.compare(0, head, before, 0, head) != 0
        || after.compare(before.size() - tail, tail, before, before.size() - tail, tail) != 0)
        return false;
    ReferenceScan reference(checkNextIn, &isShortUtf8);
    reference.feed(before);
    reference.finish();
    for (const ScanEvent& e : reference.events())
        if (after.compare(e.offset, std::min(e.bytes.size(), scanlimits::MarkBytes), e.bytes, 0,
                std::min(e.bytes.size(), scanlimits::MarkBytes))
                != 0
            || (e.offset > 0 && after[e.offset - 1] != '\n' && after[e.offset - 1] != '\r'))
            return false;
    return true;
}

// What a scan showed: everything the operator can see of it, and its facts.
struct Seen
{
    std::int16_t status = 0;
    std::int16_t checkNext = 0;
    std::int16_t dateTest = 0;
    QString box;
    QList<int> paints;  // mode * 10 + dateTest at every beep
    int nameColour = 0;
    int numberColour = 0;
    std::uint64_t lines = 0;
    std::uint64_t yellow = 0;
    std::uint64_t red = 0;
    std::uint64_t tested = 0;
    bool operator==(const Seen&) const = default;
};

QString describe(const Seen& s)
{
    QStringList paints;
    for (int p : s.paints)
        paints << QString::number(p);
    return QStringLiteral("status %1 checkNext %2 dateTest %3 box \"%4\" paints [%5] colours %6 %7 "
                          "lines %8 yellow %9 red %10 tested %11")
        .arg(s.status)
        .arg(s.checkNext)
        .arg(s.dateTest)
        .arg(s.box.left(40), paints.join(QLatin1Char(' ')))
        .arg(s.nameColour, 0, 16)
        .arg(s.numberColour, 0, 16)
        .arg(s.lines)
        .arg(s.yellow)
        .arg(s.red)
        .arg(s.tested);
}

}  // namespace

class TestRescan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void appendedBytesOnly_data();
    void appendedBytesOnly();
    void readWhole_data();
    void readWhole();
    void wholeReadEveryTenthPass();
    void randomHistories_data();
    void randomHistories();
    void wholeScanAgreesWithReadingEveryLine_data();
    void wholeScanAgreesWithReadingEveryLine();

private:
    QString logPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("slot2.log")); }
    // Scans slot 2 of a window with nCheckNext coming in as given; what it showed.
    Seen scan(Vessik_Lumbra_& w, std::int16_t checkNextIn);
    // Bytes the last scan read from the log, counted by the input layer.
    std::uint64_t m_read = 0;

    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
    std::unique_ptr<Vessik_Lumbra_> m_whole;  // reads every log whole
};

void TestRescan::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRescan::init()
{
    m_fake = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    m_whole = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    for (Vessik_Lumbra_* w : {m_w.get(), m_whole.get()}) {
        w->model().setSlotLog(2, logPath());
        windowControl<rt::CheckBox>(*w, "Sound")->setValue(1);
    }
}

void TestRescan::cleanup()
{
    m_fake->onBeep = nullptr;
    m_w.reset();
    m_whole.reset();
    rt::closeAll();
    m_dir.reset();
    m_fake.reset();
}

Seen TestRescan::scan(Vessik_Lumbra_& w, std::int16_t checkNextIn)
{
    Seen seen;
    // The same clock for both windows, so the freshness tests agree.
    m_fake->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    m_fake->onBeep = [&] { seen.paints << w.model().paintedMode() * 10 + w.model().dateTest(); };
    w.model().setCheckNext(checkNextIn);
    const std::uint64_t before = rt::testing::bytesRead();
    std::int16_t slot = 2;
    w.model().scanSlot(slot);
    m_read = rt::testing::bytesRead() - before;
    m_fake->onBeep = nullptr;
    seen.status = w.model().slotStatus(2);
    seen.checkNext = w.model().checkNext();
    seen.dateTest = w.model().dateTest();
    seen.box = windowControl<rt::MultiLineTextBox>(w, "Text19")->text();
    seen.nameColour = windowControl<rt::TextBox>(w, "Text2")->backColour();
    seen.numberColour = windowControl<rt::TextBox>(w, "Text10")->backColour();
    const ScanFacts& f = w.model().slotFacts(2);
    seen.lines = f.lineCount;
    seen.yellow = f.yellow.number;
    seen.red = f.red.number;
    seen.tested = f.testedLine.number;
    return seen;
}

// ---- a log that only grew ------------------------------------------------------------------

void TestRescan::appendedBytesOnly_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("appended");

    const QByteArray big = "#1 raised\n" + plainLines(70000);
    QTest::newRow("nothing appended") << big << QByteArray();
    QTest::newRow("lines appended") << big << "more\n#2 raised\n" + FreshStamp + "\n";
    QTest::newRow("the last line grows") << big + "job 9 runn" << QByteArray("ing still\n");
    QTest::newRow("a CR LF split by the old end") << big + "half\r" << QByteArray("\n#2 red\n");
    QTest::newRow("an armed test meets its stamp") << big + "#2 raised\n" << FreshStamp;
    QTest::newRow("the tested stamp stays the last line") << "#1\n#2\n" + FreshStamp << QByteArray();
    QTest::newRow("a small log") << QByteArray("#1 raised\n") << QByteArray("#2 raised\n");
    // The kept state is the one before the end's handling, which took the "#" for a line.
    QTest::newRow("a marker split by the old end") << QByteArray("#1\n#") << QByteArray("2 fail\n");
    // clang-format on
}

void TestRescan::appendedBytesOnly()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, appended);

    writeFile(logPath(), log);
    scan(*m_w, 0);
    QCOMPARE(m_read, std::uint64_t(log.size()));

    appendFile(logPath(), appended);
    const Seen resumed = scan(*m_w, 0);
    QVERIFY2(m_read <= std::uint64_t(appended.size()) + RescanMemo::MaxProbeBytes,
        qPrintable(QString::number(m_read)));
    QCOMPARE(m_w->model().slotFacts(2).bytesRead, m_read);
    QVERIFY(m_w->model().slotFacts(2).resumed);
    QCOMPARE(m_w->model().slotFacts(2).resumedAt, std::uint64_t(log.size()));
    m_whole->model().readWholeNext();
    const Seen whole = scan(*m_whole, 0);
    QVERIFY2(resumed == whole, qPrintable(describe(resumed) + " / " + describe(whole)));
}

// ---- what reads a log whole ----------------------------------------------------------------

void TestRescan::readWhole_data()
{
    // clang-format off
    QTest::addColumn<QString>("change");

    QTest::newRow("rotated") << "rotated";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("rewritten at its start") << "head";
    QTest::newRow("rewritten before its old end") << "tail";
    QTest::newRow("another path") << "path";
    QTest::newRow("another nCheckNext coming in") << "checkNext";
    QTest::newRow("Start pressed") << "start";
    QTest::newRow("rewritten in place, same length") << "same length";
    QTest::newRow("rewritten in place, same length and time") << "same length, same time";
    // clang-format on
}

void TestRescan::readWhole()
{
    QFETCH(QString, change);

    const QByteArray log = "#1 raised\n" + plainLines(20000) + "#2 raised\n";
    writeFile(logPath(), log);
    const QDateTime writtenAt(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc());
    setWrittenAt(logPath(), writtenAt);
    scan(*m_w, 0);
    QByteArray now = log + "#1 again\n";
    std::int16_t checkNext = 0;
    if (change == QLatin1String("rotated")) {
        replaceFile(logPath(), now);
    } else if (change == QLatin1String("truncated")) {
        now = log.left(log.size() / 2);
        QVERIFY(QFile::resize(logPath(), now.size()));
    } else if (change == QLatin1String("head")) {
        now[0] = 'x';
        writeFile(logPath(), now);
    } else if (change == QLatin1String("tail")) {
        now[log.size() - 4] = 'X';
        writeFile(logPath(), now);
    } else if (change == QLatin1String("path")) {
        const QString other = logPath() + QStringLiteral(".other");
        writeFile(other, now);
        m_w->model().setSlotLog(2, other);
        m_whole->model().setSlotLog(2, other);
    } else if (change == QLatin1String("checkNext")) {
        appendFile(logPath(), "#1 again\n");
        checkNext = 1;
    } else if (change == QLatin1String("start")) {
        appendFile(logPath(), "#1 again\n");
        m_w->model().readWholeNext();
    } else if (change == QLatin1String("same length, same time")) {
        // The same, and the old time of writing put back, as `touch -d` does.
        now = log;
        now.replace(now.indexOf("line 0010000"), 8, "#2 later");
        if (!rewriteKeepingTime(logPath(), now, writtenAt))
            QSKIP("this file system keeps no change time that a rewrite moves");
    } else if (change == QLatin1String("same length")) {
        // A "#2" written over a line in the middle, far from both fingerprint windows.
        now = log;
        const qsizetype at = now.indexOf("line 0010000");
        now.replace(at, 8, "#2 later");
        writeFile(logPath(), now);
        // Later by a second, whatever the file system's clock resolution.
        QFile f(logPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(1),
            QFileDevice::FileModificationTime));
    }

    const Seen rescanned = scan(*m_w, checkNext);
    QVERIFY2(m_read >= std::uint64_t(now.size()), qPrintable(QString::number(m_read)));
    QVERIFY(!m_w->model().slotFacts(2).resumed);
    m_whole->model().readWholeNext();
    const Seen whole = scan(*m_whole, checkNext);
    QVERIFY2(rescanned == whole, qPrintable(describe(rescanned) + " / " + describe(whole)));
}

void TestRescan::wholeReadEveryTenthPass()
{
    const QByteArray log = plainLines(2000);
    writeFile(logPath(), log);
    QList<bool> whole;
    for (int pass = 1; pass <= 21; ++pass) {
        appendFile(logPath(), "one more line\n");
        scan(*m_w, 0);
        whole << !m_w->model().slotFacts(2).resumed;
        QCOMPARE(m_read > std::uint64_t(log.size()), whole.last());
    }
    // The first pass after Start, then every tenth.
    for (int pass = 1; pass <= 21; ++pass)
        QCOMPARE(whole[pass - 1], pass % 10 == 1);
}

// ---- random histories ----------------------------------------------------------------------

void TestRescan::randomHistories_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestRescan::randomHistories()
{
    QFETCH(quint64, seed);

    std::mt19937_64 rng(seed);
    std::string log = randomLog(rng, 40);
    writeFile(logPath(), QByteArray::fromStdString(log));
    int resumed = 0;
    std::string before;  // the log as the last scan read it
    std::int16_t checkNextBefore = 0;
    bool missable = false;  // a rewrite since the last whole read may still be missed
    for (int step = 0; step < 25; ++step) {
        const std::uint64_t r = rng();
        QString what;
        switch (r % 8) {
        case 0:
        case 1:
        case 2: {
            // Appends, often inside the last line.
            const std::string more = randomLog(rng, 1 + r / 8 % 12);
            appendFile(logPath(), QByteArray::fromStdString(more));
            log += more;
            what = QStringLiteral("append %1").arg(more.size());
            break;
        }
        case 3:
            what = QStringLiteral("nothing");
            break;
        case 4:
            log.resize(log.empty() ? 0 : static_cast<std::size_t>(r / 8 % log.size()));
            QVERIFY(QFile::resize(logPath(), static_cast<qint64>(log.size())));
            what = QStringLiteral("truncate to %1").arg(log.size());
            break;
        case 5:
            log = randomLog(rng, 10 + r / 8 % 40);
            replaceFile(logPath(), QByteArray::fromStdString(log));
            what = QStringLiteral("rotate");
            break;
        case 6: {
            // Rewritten in place from some point on, longer than before.
            const std::size_t from = log.empty() ? 0 : static_cast<std::size_t>(r / 8 % log.size());
            log = log.substr(0, from) + randomLog(rng, 20);
            writeFile(logPath(), QByteArray::fromStdString(log));
            what = QStringLiteral("rewrite from %1").arg(from);
            break;
        }
        default:
            log = randomLog(rng, 5 + r / 8 % 30);
            writeFile(logPath(), QByteArray::fromStdString(log));
            what = QStringLiteral("write anew");
            break;
        }
        const std::int16_t checkNext = (r >> 40) % 4 == 0 ? 1 : 0;
        // A rewrite in place a rescan may miss until the next whole read: one that keeps the
        // old part's first and last 4 KiB and every line that made the kept state, where they
        // stood, and does not shorten the log. Anything else must be seen at once.
        if (what.startsWith(QLatin1String("rewrite")) || what.startsWith(QLatin1String("write")))
            missable = missable || keepsWhatARescanLooksAt(before, log, checkNextBefore);
        const Seen rescanned = scan(*m_w, checkNext);
        const bool wasResumed = m_w->model().slotFacts(2).resumed;
        resumed += wasResumed ? 1 : 0;
        if (!wasResumed)
            missable = false;
        m_whole->model().readWholeNext();
        const Seen whole = scan(*m_whole, checkNext);
        before = log;
        checkNextBefore = checkNext;
        if (missable)
            continue;
        QVERIFY2(rescanned == whole,
            qPrintable(QStringLiteral("step %1 (%2): %3 / whole %4")
                           .arg(step)
                           .arg(what, describe(rescanned), describe(whole))));
    }
    QVERIFY(resumed > 0);
}

// ---- a whole scan against the plain line-by-line scan ---------------------------------------

namespace {

// Fewer than two characters of the system code page, as the scan counts them.
bool decodesShort(std::string_view line)
{
    const QString text = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    qsizetype n = 0;
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n < 2;
}

}  // namespace

void TestRescan::wholeScanAgreesWithReadingEveryLine_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed = 1; seed <= 40; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestRescan::wholeScanAgreesWithReadingEveryLine()
{
    QFETCH(quint64, seed);

    std::mt19937_64 rng(seed * 7919);
    const std::string log = randomLog(rng, 5 + rng() % 300);
    const std::int16_t checkNextIn = rng() % 3 == 0 ? 1 : 0;
    const std::int16_t dateTestBefore = static_cast<std::int16_t>(rng() % 3);
    writeFile(logPath(), QByteArray::fromStdString(log));

    // Every line split off and taken in order.
    ReferenceScan reference(checkNextIn, &decodesShort);
    reference.feed(log);
    reference.finish();
    const ScanOutcome& o = reference.outcome();
    QList<int> paints;
    std::int16_t dateTest = dateTestBefore;
    for (const ScanEvent& e : reference.events()) {
        dateTest = e.test ? m_w->model().testDate(
                       QString::fromLocal8Bit(e.bytes.data(), qsizetype(e.bytes.size())))
                          : std::int16_t(0);
        if (e.rise != 0)
            paints << e.rise * 10 + dateTest;
    }
    if (o.dateTest == DateTestEnd::Zero)
        dateTest = 0;
    if (o.status > 0)
        paints << o.status * 10 + dateTest;

    m_w->model().setDateTest(dateTestBefore);
    windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->setText(QStringLiteral("before"));
    m_w->model().readWholeNext();
    const Seen seen = scan(*m_w, checkNextIn);
    const QString what = QStringLiteral("%1 bytes, checkNext %2: %3")
                             .arg(log.size())
                             .arg(checkNextIn)
                             .arg(describe(seen));
    QVERIFY2(seen.status == o.status, qPrintable(what));
    QVERIFY2(seen.checkNext == o.checkNext, qPrintable(what));
    QVERIFY2(seen.dateTest == dateTest, qPrintable(what));
    QVERIFY2(seen.paints == paints, qPrintable(what));
    QVERIFY2(seen.lines == o.lineCount, qPrintable(what));
    const std::string& last = o.lastLine.bytes;
    const QString shown = o.lastLine.isSet()
        ? QString::fromLocal8Bit(last.data(), qsizetype(std::min<std::size_t>(last.size(), 4096)))
        : QStringLiteral("before");
    QVERIFY2(seen.box == shown, qPrintable(what));
}

QTEST_MAIN(TestRescan)
#include "tst_rescan.moc"
