// The scan of one slot on logs that begin with a byte order mark, driven by a fake host: what
// the host is shown, asked to test and told in the facts, and the rescan of appended bytes,
// against the reference scan of the same file. Links Qt Core alone.
#include "encodedlog.h"
#include "fakescanhost.h"
#include "monitor/logencoding.h"
#include "monitor/logtext.h"
#include "monitor/referencescan.h"
#include "monitor/rescanmemo.h"
#include "monitor/scanfacts.h"
#include "monitor/scanhost.h"
#include "monitor/slotscan.h"
#include "platform/textfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

Q_DECLARE_METATYPE(LogEncoding)

namespace {

// Every stamp it tests is fresh (stampCode 1).
using FakeHost = FakeScanHost;
using Fields = SlotFields;

const QString Stamp = QStringLiteral(" 3/5/26 9:58:00 AM job 17 ended");

ScanOutcome reference(const QByteArray& file)
{
    ReferenceScan scan(0);
    scan.feed(std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
    scan.finish();
    return scan.outcome();
}

// The fingerprint windows a rescan reads before it goes on from offset.
std::uint64_t probeBytes(std::uint64_t offset)
{
    const std::uint64_t window = LogSearch::FingerprintBytes;
    return std::min(offset, window) + (offset > window ? window : 0);
}

}  // namespace

class TestEncodedScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markedLogScansAsText_data();
    void markedLogScansAsText();
    void rescanReadsOnlyTheAppendedBytes_data();
    void rescanReadsOnlyTheAppendedBytes();
    void rescanAfterAMarkerWasRewrittenReadsWhole_data();
    void rescanAfterAMarkerWasRewrittenReadsWhole();

private:
    void write(const QByteArray& bytes, QIODevice::OpenMode mode = {});
    // One scan by scan, from nCheckNext 0 as a slot before this one left it.
    FakeHost scanOnce(SlotScan& scan, bool wholeRead);

    QTemporaryDir m_dir;
    int m_logs = 0;
    Fields m_fields;
};

void TestEncodedScan::init()
{
    QVERIFY(m_dir.isValid());
    m_fields = Fields();
    // A log of its own for each test: the last test's reading thread lets go of its log in its
    // own time, and on Windows a log removed while still open goes only then. Written anew under
    // that name meanwhile, it may be refused (Windows) or be that same file and go too (Wine).
    m_fields.path = m_dir.filePath(QStringLiteral("server-%1.log").arg(++m_logs));
}

void TestEncodedScan::cleanup()
{
    rt::closeAll();
    QFile::remove(m_fields.path);
}

void TestEncodedScan::write(const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(m_fields.path);
    QVERIFY(file.open(QIODevice::WriteOnly | mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

FakeHost TestEncodedScan::scanOnce(SlotScan& scan, bool wholeRead)
{
    FakeHost host;
    m_fields.checkNext = 0;
    scan.run(host, m_fields.view(), wholeRead);
    return host;
}

void TestEncodedScan::markedLogScansAsText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<std::vector<std::int16_t>>("paints");
    QTest::addColumn<QString>("yellow");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("tested");
    QTest::addColumn<std::int16_t>("dateTest");
    QTest::addColumn<QString>("last");

    const QString yellow = QStringLiteral("#1 \u00dcberlauf auf \u65e5\u672c");
    const QString red = QStringLiteral("#2 job failed");
    const LogEncoding forms[] = {LogEncoding::Utf8Bom, LogEncoding::Utf16Le, LogEncoding::Utf16Be};
    for (const LogEncoding form : forms) {
        for (const bool crlf : {true, false}) {
            const QString end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            const char* ends = crlf ? "CR LF" : "LF";
            QTest::addRow("%s, %s: a fresh stamp last", formName(form), ends)
                << encoded(yellow + end + red + end + Stamp, form)
                << std::vector<std::int16_t> {0, 1, 2, 2} << yellow << red << Stamp
                << std::int16_t(1) << Stamp;
            QTest::addRow("%s, %s: a line after the stamp", formName(form), ends)
                << encoded(
                       "boot" + end + yellow + end + red + end + Stamp + end + "done" + end, form)
                << std::vector<std::int16_t> {0, 1, 2, 2} << yellow << red << Stamp
                << std::int16_t(0) << QStringLiteral("done");
            QTest::addRow("%s, %s: the mark before the first line's #1", formName(form), ends)
                << encoded(yellow + end + "ok", form) << std::vector<std::int16_t> {0, 1, 1}
                << yellow << QString() << QString() << std::int16_t(0) << QStringLiteral("ok");
        }
    }
    QByteArray odd
        = encoded("#1" + QStringLiteral("\r\n") + red + "\r\n" + Stamp, LogEncoding::Utf16Le);
    odd.append('A');
    QTest::newRow("UTF-16 LE: an odd byte after the stamp")
        << odd << std::vector<std::int16_t> {0, 1, 2, 2} << QStringLiteral("#1") << red
        << Stamp + QChar(QChar::ReplacementCharacter) << std::int16_t(1)
        << Stamp + QChar(QChar::ReplacementCharacter);
}

void TestEncodedScan::markedLogScansAsText()
{
    QFETCH(QByteArray, file);
    QFETCH(std::vector<std::int16_t>, paints);
    QFETCH(QString, tested);

    write(file);
    SlotScan scan;
    const FakeHost host = scanOnce(scan, true);

    QCOMPARE(host.paints, paints);
    QTEST(host.paintedDateTest, "dateTest");
    QCOMPARE(host.tested, tested.isEmpty() ? std::vector<QString>() : std::vector {tested});
    QTEST(host.shown.back(), "last");
    QVERIFY(host.reports.empty());
    const ScanFacts& facts = scan.facts();
    QTEST(markText(facts.yellow), "yellow");
    QTEST(markText(facts.red), "red");
    QCOMPARE(markText(facts.testedLine), tested);

    const ScanOutcome expected = reference(file);
    QCOMPARE(m_fields.status, expected.status);
    QCOMPARE(facts.lineCount, expected.lineCount);
    QCOMPARE(facts.fileSize, std::uint64_t(file.size()));
    QCOMPARE(facts.bytesRead, std::uint64_t(file.size()));
    QCOMPARE(facts.testedIsLast, expected.lastTestedIsLast);
}

void TestEncodedScan::rescanReadsOnlyTheAppendedBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("cut");  // the bytes there at the first scan

    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QString filler = QStringLiteral("line of text\r\n").repeated(700);
    for (const LogEncoding form : {LogEncoding::Utf16Le, LogEncoding::Utf16Be}) {
        for (const bool crlf : {true, false}) {
            const QString end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            const char* name = formName(form);
            const char* ends = crlf ? "CR LF" : "LF";
            const QByteArray head = encoded("#1 warn" + end, form);
            const QByteArray markers = encoded("#1 warn" + end + "#2 fail" + end + Stamp, form);
            QTest::addRow("%s, %s: appended after a line end", name, ends)
                << markers << int(head.size());
            QTest::addRow("%s, %s: appended inside a line", name, ends)
                << markers << int(head.size()) + 4;
            QTest::addRow("%s, %s: the first scan ends in half a code unit", name, ends)
                << markers << int(head.size()) + 3;
            const QByteArray pair
                = encoded("#1" + end + "x" + high + low + end + "#2 fail" + end + Stamp, form);
            const int afterHigh = int(encoded("#1" + end + "x", form).size()) + 2;
            QTest::addRow("%s, %s: a surrogate pair cut after its high half", name, ends)
                << pair << afterHigh;
            QTest::addRow("%s, %s: cut inside the high half", name, ends) << pair << afterHigh - 1;
            QTest::addRow("%s, %s: cut inside the low half", name, ends) << pair << afterHigh + 1;
            const QByteArray longLog
                = encoded(filler + "#1 warn" + end + "#2 fail" + end + Stamp, form);
            QTest::addRow("%s, %s: a long log", name, ends)
                << longLog << int(encoded(filler + "#1 warn" + end, form).size());
        }
    }
    QTest::newRow("UTF-8 mark") << encoded("#1 warn\n#2 fail\n" + Stamp, LogEncoding::Utf8Bom)
                                << 11;
}

void TestEncodedScan::rescanReadsOnlyTheAppendedBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, cut);

    write(file.left(cut));
    SlotScan scan;
    scanOnce(scan, true);
    const std::uint64_t resumeAt = std::uint64_t(cut);
    QCOMPARE(scan.memo().state().offset, resumeAt);

    write(file.mid(cut), QIODevice::Append);
    const FakeHost rescan = scanOnce(scan, false);
    const ScanFacts facts = scan.facts();
    QVERIFY(facts.resumed);
    QCOMPARE(facts.resumedAt, resumeAt);
    // The appended bytes, and what the memo reads to tell that the rest stands.
    const std::uint64_t appended = std::uint64_t(file.size()) - resumeAt;
    QVERIFY2(facts.bytesRead >= appended + probeBytes(resumeAt)
            && facts.bytesRead <= appended + RescanMemo::MaxProbeBytes,
        qPrintable(QString::number(facts.bytesRead)));

    // Just as a whole scan of the grown log, and as the reference reads it.
    const std::int16_t status = m_fields.status;
    SlotScan fresh;
    const FakeHost whole = scanOnce(fresh, true);
    QCOMPARE(rescan.paints, whole.paints);
    QCOMPARE(rescan.tested, whole.tested);
    QCOMPARE(rescan.shown.back(), whole.shown.back());
    QCOMPARE(rescan.paintedDateTest, whole.paintedDateTest);
    const ScanOutcome expected = reference(file);
    QCOMPARE(status, expected.status);
    QCOMPARE(facts.lineCount, expected.lineCount);
    QCOMPARE(facts.fileSize, std::uint64_t(file.size()));
    QCOMPARE(rescan.shown.back(), logText(expected.lastLine.bytes, true));
    QCOMPARE(markText(facts.red), QStringLiteral("#2 fail"));
}

void TestEncodedScan::rescanAfterAMarkerWasRewrittenReadsWhole_data()
{
    QTest::addColumn<LogEncoding>("form");
    QTest::newRow("UTF-16 LE") << LogEncoding::Utf16Le;
    QTest::newRow("UTF-16 BE") << LogEncoding::Utf16Be;
    QTest::newRow("UTF-8 mark") << LogEncoding::Utf8Bom;
}

void TestEncodedScan::rescanAfterAMarkerWasRewrittenReadsWhole()
{
    QFETCH(LogEncoding, form);
    // The "#1" lies beyond the first bytes and before the last ones that the memo fingerprints.
    const QString filler = QStringLiteral("line of text\r\n").repeated(700);
    write(encoded(filler + "#1 warn\r\n" + filler, form));
    SlotScan scan;
    scanOnce(scan, true);
    QCOMPARE(m_fields.status, std::int16_t(1));

    // Rewritten in place: the marker is gone, the size and the fingerprinted bytes are the same.
    write(encoded(filler + "#3 warn\r\n" + filler + "ok\r\n", form));
    scanOnce(scan, false);
    QVERIFY(!scan.facts().resumed);
    QCOMPARE(m_fields.status, std::int16_t(0));
}

QTEST_GUILESS_MAIN(TestEncodedScan)
#include "tst_encodedscan.moc"
