// The board's metrics file: its text read back as a Prometheus text-format parser reads it, its
// replacement in one step, and the window's export after a scan.
#include "board/metricsexport.h"
#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "monitor/metricsfile.h"
#include "window/slotboard.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// One sample line taken apart. The labels are held by name with their escapes undone, so their
// order in the line is lost.
struct Sample
{
    QString name;
    QMap<QString, QString> labels;
    double value = 0;
};

// Reads the text format strictly: every sample's family has one HELP and one TYPE line before
// its samples, label values are quoted with \\, \" and \n escaped, every line ends in LF.
// Fails the running test on anything else.
QList<Sample> parse(const QByteArray& text)
{
    QList<Sample> samples;
    // QVERIFY leaves the enclosing function with a bare return, which a function returning a list
    // cannot have; the lambda gives it a void function to leave. After a failure the test is
    // marked failed and parse returns the samples read up to then.
    [&] {
        QVERIFY2(text.endsWith('\n'), "the text must end in a line end");
        // Captures the keyword, the family name and the rest of the line, which must not be empty.
        const QRegularExpression comment(
            QStringLiteral("^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$"));
        // The label part runs to the last closing brace, so braces inside a label value stay
        // within it. Exactly one blank and a value without blanks may follow, so a line with a
        // timestamp after the value is refused.
        const QRegularExpression sample(
            QStringLiteral("^([a-zA-Z_:][a-zA-Z0-9_:]*)(\\{.*\\})? (\\S+)$"));
        // Matches one pair together with the comma or brace that ends it. Inside the quotes a
        // backslash is accepted only before a backslash, a quote or an n, and a bare quote ends
        // the value.
        const QRegularExpression label(QStringLiteral(
            "([a-zA-Z_][a-zA-Z0-9_]*)=\"((?:[^\"\\\\\\n]|\\\\[\\\\\"n])*)\"(,|\\})"));
        QMap<QString, QString> types;
        QStringList helped;
        QStringList sampled;  // families in the order their samples came
        // The last line end is cut off first, or split would return an empty element after it:
        // "a\nb\n" becomes "a" and "b". Any empty line still seen is then a real one.
        for (const QByteArray& raw : text.chopped(1).split('\n')) {
            const QString line = QString::fromUtf8(raw);
            QVERIFY2(!line.isEmpty(), "no empty lines");
            if (line.startsWith(QLatin1Char('#'))) {
                const QRegularExpressionMatch m = comment.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                const QString name = m.captured(2);
                // Checked for both keywords, so neither HELP nor TYPE may turn up once the family
                // has a sample.
                QVERIFY2(!sampled.contains(name), "HELP and TYPE come before the samples");
                if (m.captured(1) == QLatin1String("TYPE")) {
                    QVERIFY2(!types.contains(name), qPrintable(name + " typed twice"));
                    types.insert(name, m.captured(3));
                } else {
                    QVERIFY2(!helped.contains(name), qPrintable(name + " helped twice"));
                    helped << name;
                }
                continue;
            }
            const QRegularExpressionMatch m = sample.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            Sample s;
            s.name = m.captured(1);
            // A family without a TYPE line gives an empty string here and fails as well, so this
            // covers both "typed as something else" and "not typed".
            QVERIFY2(types.value(s.name) == QLatin1String("gauge"), qPrintable(s.name));
            QVERIFY(helped.contains(s.name));
            // The list gets one entry per sample, so its last entry is the family of the line
            // before. On a change of name the new one must be unseen: lamp, watching, lamp fails
            // at the third line.
            if (!sampled.isEmpty() && sampled.last() != s.name)
                QVERIFY2(!sampled.contains(s.name), "a family's samples stay together");
            sampled << s.name;
            bool ok = false;
            s.value = m.captured(3).toDouble(&ok);
            QVERIFY2(ok, qPrintable(line));
            const QString set = m.captured(2);
            // Starts behind the opening brace and moves past one pair at a time. For
            // {a="1",b="2"}, 13 characters long, the position goes 1, 7, 13 and the loop ends. A
            // sample without labels has an empty set and skips the loop.
            qsizetype at = 1;
            while (!set.isEmpty() && at < set.size()) {
                // Anchored at the current position, as a free search would jump over stray text
                // between two pairs and accept the line.
                const QRegularExpressionMatch l = label.match(set, at,
                    QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                QVERIFY2(l.hasMatch(), qPrintable(line));
                QString value = l.captured(2);
                value.replace(QLatin1String("\\n"), QLatin1String("\n"))
                    .replace(QLatin1String("\\\""), QLatin1String("\""))
                    .replace(QLatin1String("\\\\"), QLatin1String("\\"));
                s.labels.insert(l.captured(1), value);
                at = l.capturedEnd();
            }
            samples << s;
        }
    }();
    return samples;
}

// Keeps the order of the file. The result is empty when the family has no sample, so callers that
// use first() rely on the family being there.
QList<Sample> named(const QList<Sample>& samples, const QString& name)
{
    QList<Sample> out;
    for (const Sample& s : samples)
        if (s.name == name)
            out << s;
    return out;
}

// The value of name for slot n; -1 when there is no such sample.
double valueOf(const QList<Sample>& samples, const QString& name, int n)
{
    // Slot numbers are compared as text. A sample without a slot label yields an empty string,
    // matches no number and so counts as absent too.
    for (const Sample& s : named(samples, name))
        if (s.labels.value(QStringLiteral("slot")) == QString::number(n))
            return s.value;
    return -1;
}

// Local times on one fixed day, the same day as the dated line in the log of
// exportFollowsTheScans.
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 3, 5), QTime(h, m, s)); }

}  // namespace

// There are no members and no init here: each test builds the folder, fake services and window it
// needs, so no test depends on what another one left in them.
class TestMetrics : public QObject
{
    Q_OBJECT

private slots:
    void textReadsBack();
    void labelsKeepOddTexts_data();
    void labelsKeepOddTexts();
    void writeReplacesTheFileWhole();
    void failedWriteKeepsTheOldFile();
    void writeFaultKeepsTheOldFile_data();
    void writeFaultKeepsTheOldFile();
    void exportFollowsTheScans();
    void untickedSlotShowsNoLamp();
    void movedSlotKeepsItsOwnFailures();
    void skippedFailingSlotShowsItsFailures();
    void failedWriteIsShownOnTheBoard();
    void everyEndSaysTheBoardIsDown_data();
    void everyEndSaysTheBoardIsDown();
};

void TestMetrics::textReadsBack()
{
    BoardMetrics board;
    // Ends in half a second, and the scan end below in a quarter. Both are exact in binary, and a
    // writer that rounded to whole seconds would be caught.
    board.written = QDateTime::fromMSecsSinceEpoch(1772704800500);
    SlotMetrics red;
    red.slot = 1;
    red.entry = 12;
    red.server = QStringLiteral("web01");
    red.log = QStringLiteral("/var/log/web01.log");
    red.watching = true;
    red.scanned = true;
    red.lamp = 2;
    red.numberBoxRed = true;
    red.scanEnd = QDateTime::fromMSecsSinceEpoch(1772704799250);
    red.failures = 3;
    red.logBytes = 812345;
    red.logLines = 10240;
    red.scanSeconds = 0.003;
    // Only the slot number is set; everything else keeps its default, which makes this the slot
    // that watches nothing.
    SlotMetrics idle;
    idle.slot = 2;
    board.perSlot = {red, idle};

    const QList<Sample> samples = parse(MetricsFile::text(board));

    QCOMPARE(named(samples, QStringLiteral("vessik_lumbra_up")).size(), 1);
    QCOMPARE(named(samples, QStringLiteral("vessik_lumbra_up")).first().value, 1.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_lamp"), 1), 2.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_number_box_red"), 1), 1.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_scan_failures"), 1), 3.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_log_size_bytes"), 1), 812345.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_log_lines"), 1), 10240.0);
    QCOMPARE(
        valueOf(samples, QStringLiteral("vessik_lumbra_slot_last_scan_end_timestamp_seconds"), 1),
        1772704799.25);
    // This time belongs to the board as a whole and must carry no slot label, not even "0", so
    // looking it up by slot finds nothing.
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_metrics_written_timestamp_seconds"), 0),
        -1.0);
    QCOMPARE(named(samples, QStringLiteral("vessik_lumbra_metrics_written_timestamp_seconds"))
                 .first()
                 .value,
        1772704800.5);
    // A slot that watches nothing says so, and has no lamp to query.
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_watching"), 1), 1.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_watching"), 2), 0.0);
    // Goes through all samples instead of asking for known names, so a family added later that
    // also writes idle slots would be noticed.
    for (const Sample& s : samples) {
        if (s.labels.value(QStringLiteral("slot")) == QLatin1String("2"))
            QCOMPARE(s.name, QStringLiteral("vessik_lumbra_slot_watching"));
    }
    const Sample lamp = named(samples, QStringLiteral("vessik_lumbra_slot_lamp")).first();
    QCOMPARE(lamp.labels.value(QStringLiteral("entry")), QStringLiteral("12"));
    QCOMPARE(lamp.labels.value(QStringLiteral("server")), QStringLiteral("web01"));
    QCOMPARE(lamp.labels.value(QStringLiteral("log")), QStringLiteral("/var/log/web01.log"));
}

void TestMetrics::labelsKeepOddTexts_data()
{
    // clang-format off
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("log");

    // Each row puts characters with a meaning in the format into a label value. The doubled
    // backslashes are C++ escapes: the path itself has single ones, which the file must double
    // again.
    QTest::newRow("Windows path")     << "web01"                     << "c:\\Davovi\\logs\\web01.log";
    QTest::newRow("quotes")           << "the \"big\" one"           << "/logs/\"q\".log";
    QTest::newRow("line feed")        << "two\nlines"                << "/logs/a\nb.log";
    QTest::newRow("non-ASCII")        << QString::fromUtf8("Zürich ☃") << QString::fromUtf8("/logs/Zürich.log");
    // The log text looks like the end of one label and the start of the next; it must still come
    // back as a single value.
    QTest::newRow("braces and comma") << "a,b}c{d"                   << "/logs/x=\"1\",y.log";
    QTest::newRow("empty")            << ""                          << "";
    // clang-format on
}

void TestMetrics::labelsKeepOddTexts()
{
    QFETCH(QString, server);
    QFETCH(QString, log);
    BoardMetrics board;
    board.written = at(10, 0, 0);
    SlotMetrics s;
    s.slot = 4;
    s.server = server;
    s.log = log;
    // Both flags are set so that the slot has a lamp sample to carry the labels; a slot that is
    // not watching has none.
    s.watching = true;
    s.scanned = true;
    s.lamp = 1;
    board.perSlot = {s};

    const QList<Sample> lamps
        = named(parse(MetricsFile::text(board)), QStringLiteral("vessik_lumbra_slot_lamp"));

    QCOMPARE(lamps.size(), 1);
    // A missing label reads as a null QString, which Qt treats as equal to an empty one, so the
    // "empty" row holds whether the label is written empty or left out.
    QCOMPARE(lamps.first().labels.value(QStringLiteral("server")), server);
    QCOMPARE(lamps.first().labels.value(QStringLiteral("log")), log);
    QCOMPARE(lamps.first().labels.value(QStringLiteral("slot")), QStringLiteral("4"));
    QCOMPARE(lamps.first().value, 1.0);
}

void TestMetrics::writeReplacesTheFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("board.prom"));
    // The first write meets a file with foreign text, the second one the exporter's own; both must
    // leave exactly the new text, with nothing of the old behind it.
    writeFile(path, "old text that is longer than nothing\n");
    MetricsFile file(path);
    BoardMetrics board;
    board.written = at(10, 0, 0);
    SlotMetrics s;
    s.slot = 1;
    board.perSlot = {s};

    QVERIFY2(file.write(board), qPrintable(file.lastError()));
    QCOMPARE(readFile(path), MetricsFile::text(board));
    // Changes the text, so that a second write that did nothing would leave the old content and
    // fail the comparison.
    board.perSlot[0].watching = true;
    QVERIFY2(file.write(board), qPrintable(file.lastError()));
    QCOMPARE(readFile(path), MetricsFile::text(board));

    // No temporary file stays behind, and the collector, which reads only *.prom, never sees one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"board.prom"});
#ifndef Q_OS_WIN
    // The exporter runs as a user of its own.
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);
#endif
}

void TestMetrics::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // None of the folders on this path exist. The write must report failure with a reason;
    // creating the folders and succeeding would fail the test.
    MetricsFile missing(QDir(dir.path()).filePath(QStringLiteral("no/such/folder/board.prom")));
    BoardMetrics board;
    board.written = at(10, 0, 0);

    QVERIFY(!missing.write(board));
    QVERIFY(!missing.lastError().isEmpty());
}

void TestMetrics::writeFaultKeepsTheOldFile_data()
{
    // A full disk fails a write at any line, the first included; the file must then stay as
    // it was, never emptied nor cut.
    QTest::addColumn<int>("failingLine");
    QTest::newRow("first line") << 1;
    QTest::newRow("a middle line") << 9;
    QTest::newRow("the last line") << -1;
}

void TestMetrics::writeFaultKeepsTheOldFile()
{
    QFETCH(int, failingLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("board.prom"));
    MetricsFile file(path);
    BoardMetrics board;
    board.written = at(10, 0, 0);
    SlotMetrics s;
    s.slot = 1;
    s.watching = true;
    s.scanned = true;
    board.perSlot = {s};
    QVERIFY2(file.write(board), qPrintable(file.lastError()));
    // Taken after a good write, so the comparison further down is with a complete earlier export.
    const QByteArray old = readFile(path);
    // Every line ends in LF, so the number of line feeds is the number of lines.
    const auto lines = static_cast<int>(MetricsFile::text(board).count('\n'));

    // Five seconds later than the file on disk, so even a single new line getting through would
    // differ from the old content.
    board.written = at(10, 0, 5);
    rt::testing::failWriteAfter(failingLine > 0 ? failingLine : lines);
    const bool written = file.write(board);
    // Switched off before the checks: a failing QVERIFY leaves the function at once, and the fault
    // would stay on for the tests that follow.
    rt::testing::failWriteAfter(0);

    QVERIFY(!written);
    QVERIFY2(file.lastError().contains(QStringLiteral("Device I/O error")),
        qPrintable(file.lastError()));
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"board.prom"});
    // The next write that works clears the failure.
    QVERIFY2(file.write(board), qPrintable(file.lastError()));
    QVERIFY(file.lastError().isEmpty());
    QCOMPARE(readFile(path), MetricsFile::text(board));
}

void TestMetrics::exportFollowsTheScans()
{
    FakeServices fake;
    fake.clock = at(10, 0, 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    const QString red = d.filePath(QStringLiteral("log1.txt"));
    const QString yellow = d.filePath(QStringLiteral("log2.txt"));
    writeFile(
        red, "job started\r\n#1 low disk\r\n#2 disk full\r\n 3/5/26 9:58:00 AM job ended\r\n");
    writeFile(yellow, "#1 low disk\r\nok\r\n");
    const std::unique_ptr<Vessik_Lumbra_> w = loadedWindow(dir.path(), tableBytes(dir.path()));
    const QString path = d.filePath(QStringLiteral("board.prom"));
    auto* exporter = new MetricsExport(w->model(), path);
    // No scan has run yet, so the exporter must write the file as soon as it is created.
    QVERIFY(QFile::exists(path));
    // Ticks slots 1 to 3 and unticks 4 to 8.
    for (int n = 1; n <= 8; ++n)
        slotControls(*w, n).check->setValue(n <= 3 ? 1 : 0);
    // Slot 3 watches a log that appears only after two failed opens.
    const QString late = d.filePath(QStringLiteral("log3.txt"));
    // Counts the pumps that find an open attempt announced in Text19. The text is tested first, so
    // other pumps do not count, and the log is written just once, when the count reaches 2. Slot 3
    // must then report 2 failures and lamp 0.
    int failures = 0;
    fake.onPump = [&] {
        if (windowControl<rt::MultiLineTextBox>(*w, "Text19")
                ->text()
                .startsWith(QLatin1String("Opening Input File"))
            && ++failures == 2)
            writeFile(late, "all well\r\n");
    };
    // The bars keep their values; the signal alone is sent, so that the slots take up their
    // entries.
    for (rt::VScrollBar* bar : slotBars(*w))
        emit bar->change();
    // With this box off startClicked makes one pass and returns, which lets the test go on to read
    // the file.
    windowControl<rt::CheckBox>(*w, "Continious")->setValue(0);

    w->startClicked();

    const QList<Sample> samples = parse(readFile(path));
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_lamp"), 1), 2.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_number_box_red"), 1), 1.0);
    // The four lines written to the red log above. The size in the next check counts bytes, so it
    // includes the CR and LF of each line.
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_log_lines"), 1), 4.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_log_size_bytes"), 1),
        double(QFileInfo(red).size()));
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_scan_failures"), 1), 0.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_lamp"), 2), 1.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_number_box_red"), 2), 0.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_lamp"), 3), 0.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_scan_failures"), 3), 2.0);
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_watching"), 4), 0.0);
    // Slot 4 is not ticked; -1 says that it has no lamp sample, which is different from a lamp of
    // 0 as in slot 3.
    QCOMPARE(valueOf(samples, QStringLiteral("vessik_lumbra_slot_lamp"), 4), -1.0);
    // The expected time comes from the model, turned from milliseconds into seconds with the
    // fraction kept.
    QCOMPARE(
        valueOf(samples, QStringLiteral("vessik_lumbra_slot_last_scan_end_timestamp_seconds"), 1),
        double(w->model().slotFacts(1).endedAt.toMSecsSinceEpoch()) / 1000.0);
    const Sample lamp = named(samples, QStringLiteral("vessik_lumbra_slot_lamp")).first();
    QCOMPARE(lamp.labels.value(QStringLiteral("entry")), QStringLiteral("1"));
    QCOMPARE(lamp.labels.value(QStringLiteral("server")), QStringLiteral("Server1"));
    QCOMPARE(lamp.labels.value(QStringLiteral("log")), red);
    QVERIFY(exporter->lastError().isEmpty());

    // Given another entry, a slot shows no lamp until that entry's log was scanned: the lamp it
    // has is the old log's.
    slotControls(*w, 1).bar->setValue(5);
    // No scan ran since the move, so moving the bar must itself have rewritten the file. Slot 2
    // was not touched and keeps its lamp.
    const QList<Sample> moved = parse(readFile(path));
    QCOMPARE(valueOf(moved, QStringLiteral("vessik_lumbra_slot_watching"), 1), 1.0);
    QCOMPARE(valueOf(moved, QStringLiteral("vessik_lumbra_slot_lamp"), 1), -1.0);
    QCOMPARE(valueOf(moved, QStringLiteral("vessik_lumbra_slot_lamp"), 2), 1.0);
}

namespace {

// A window on a table whose entry 1 watches a red log, entry 2 a log that cannot be opened and
// entry 3 a green one, its slots 1 to 3 assigned and ticked, the rest unticked.
struct ExportedBoard
{
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the folder and the services it uses.
    FakeServices fake;
    QTemporaryDir dir;
    std::unique_ptr<Vessik_Lumbra_> w;
    MetricsExport* exporter = nullptr;
    QString path;

    ExportedBoard()
    {
        fake.clock = at(10, 0, 0);
        const QDir d(dir.path());
        // The file log2.txt is left out on purpose; scanOnce creates it when the wanted number of
        // opens has failed.
        writeFile(d.filePath(QStringLiteral("log1.txt")), "#1 low disk\r\n#2 disk full\r\n");
        writeFile(d.filePath(QStringLiteral("log3.txt")), "all well\r\n");
        w = loadedWindow(dir.path(), tableBytes(dir.path()));
        path = d.filePath(QStringLiteral("board.prom"));
        exporter = new MetricsExport(w->model(), path);
        for (int n = 1; n <= 8; ++n)
            slotControls(*w, n).check->setValue(n <= 3 ? 1 : 0);
        for (rt::VScrollBar* bar : slotBars(*w))
            emit bar->change();
        windowControl<rt::CheckBox>(*w, "Continious")->setValue(0);
    }
    // Runs one pass; the log of slot 2 fails this many times before it is there.
    void scanOnce(int failuresOfSlot2)
    {
        const QString late = QDir(dir.path()).filePath(QStringLiteral("log2.txt"));
        // Raised before it is compared, so the first failure is 1 and an argument of 0 never
        // matches: the log then stays missing for the whole pass. With 2, the log appears at the
        // second failure and a later attempt can open it.
        int failures = 0;
        fake.onPump = [&] {
            if (windowControl<rt::MultiLineTextBox>(*w, "Text19")
                    ->text()
                    .startsWith(QLatin1String("Opening Input File"))
                && ++failures == failuresOfSlot2)
                writeFile(late, "ok\r\n");
        };
        w->startClicked();
        // The hook refers to local variables of this call, so it must not stay installed after the
        // return.
        fake.onPump = {};
    }
    // Reads the file anew at each call. Keep the result in a variable when several checks must see
    // the same state.
    QList<Sample> samples() const { return parse(readFile(path)); }
};

}  // namespace

void TestMetrics::untickedSlotShowsNoLamp()
{
    ExportedBoard board;
    // One failure is enough here: slot 2 only has to get its log so that the pass can finish.
    board.scanOnce(1);
    QCOMPARE(valueOf(board.samples(), QStringLiteral("vessik_lumbra_slot_lamp"), 1), 2.0);

    slotControls(*board.w, 1).check->setValue(0);

    // Unticking must rewrite the file by itself, with no scan in between. Slot 3 shows that the
    // other lamps are left alone.
    const QList<Sample> after = board.samples();
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_watching"), 1), 0.0);
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_lamp"), 1), -1.0);
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_lamp"), 3), 0.0);
}

void TestMetrics::movedSlotKeepsItsOwnFailures()
{
    ExportedBoard board;
    // Gives slot 2 two failures and slot 3 none, so counts that were swapped or lost would show.
    board.scanOnce(2);
    QCOMPARE(valueOf(board.samples(), QStringLiteral("vessik_lumbra_slot_scan_failures"), 2), 2.0);
    QCOMPARE(valueOf(board.samples(), QStringLiteral("vessik_lumbra_slot_scan_failures"), 3), 0.0);

    // Moved away and back outside a cycle: the same log, the failures of its own last scan.
    for (const int entry : {5, 3}) {
        // The first round moves slot 3 to entry 5 and slot 2 to entry 6, the second brings them
        // back to entries 3 and 2. No scan runs between, so the counts can only come from what was
        // kept.
        slotControls(*board.w, 3).bar->setValue(entry);
        slotControls(*board.w, 2).bar->setValue(entry == 5 ? 6 : 2);
    }

    const QList<Sample> after = board.samples();
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_scan_failures"), 2), 2.0);
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_scan_failures"), 3), 0.0);
}

// A slot whose log is never read (skipped when it fails) still tells its failures, the one
// sign of it the file carries; its lamp stays out, as no scan read the log.
void TestMetrics::skippedFailingSlotShowsItsFailures()
{
    ExportedBoard board;
    // Set before the pass, because the log of slot 2 never appears in it; the slot is given up
    // after one failure, and the 1 expected below is that failure.
    board.w->model().setSkipFailing(true);
    board.scanOnce(0);

    const QList<Sample> after = board.samples();
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_scan_failures"), 2), 1.0);
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_lamp"), 2), -1.0);
    QCOMPARE(valueOf(after, QStringLiteral("vessik_lumbra_slot_scan_failures"), 3), 0.0);
}

void TestMetrics::failedWriteIsShownOnTheBoard()
{
    FakeServices fake;
    fake.clock = at(10, 0, 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<Vessik_Lumbra_> w = loadedWindow(dir.path(), tableBytes(dir.path()));
    // The folder is not created yet, which makes the exporter's very first write fail.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("later"));
    const QString path = QDir(folder).filePath(QStringLiteral("board.prom"));
    // The board is looked up among the window's children and must be there, as the pointer is used
    // without a check.
    const SlotBoard& board = *w->findChild<SlotBoard*>();
    const QString sign = QStringLiteral("Metrics file not written: ");

    auto* exporter = new MetricsExport(w->model(), path);

    QVERIFY(!exporter->lastError().isEmpty());
    // The failure concerns the whole file and not one slot, so all eight slots must show it, in
    // the board's text and in the tooltip of the name.
    for (int n = 1; n <= 8; ++n) {
        QVERIFY2(board.text(n).contains(sign + QDir::toNativeSeparators(path)),
            qPrintable(board.text(n)));
        QVERIFY(slotControls(*w, n).name->toolTip().contains(sign));
    }
    // Once the file can be written the sign goes.
    QVERIFY(QDir().mkpath(folder));
    // Any change to the board would do; unticking a slot makes the exporter write again, now into
    // a folder that exists.
    slotControls(*w, 1).check->setValue(0);
    QVERIFY(QFile::exists(path));
    for (int n = 1; n <= 8; ++n)
        QVERIFY2(!board.text(n).contains(sign), qPrintable(board.text(n)));
}

void TestMetrics::everyEndSaysTheBoardIsDown_data()
{
    QTest::addColumn<QString>("end");
    // The text is both the row's name and the value the test branches on. A new way to end needs
    // its own branch there, since a text that matches none is handled as "window closed".
    for (const char* end :
        {"Quit", "evening", "failure limit", "end request", "unhandled failure", "window closed"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

void TestMetrics::everyEndSaysTheBoardIsDown()
{
    QFETCH(QString, end);
    ExportedBoard board;
    // Reads the file at each call. For an empty list value(0) returns a default Sample, whose
    // value is 0, so there is no index to check.
    const auto up
        = [&] { return named(board.samples(), QStringLiteral("vessik_lumbra_up")).value(0).value; };
    // Shows that the board was reported as up before the end, so the 0 at the bottom is a real
    // change.
    QCOMPARE(up(), 1.0);
    Vessik_Lumbra_& w = *board.w;
    std::optional<int> status;
    try {
        if (end == QLatin1String("Quit")) {
            board.fake.answer(QStringLiteral("yes"));
            w.quitClicked();
        } else if (end == QLatin1String("evening")) {
            // The pass starts one second before 20:00, and the program is expected to end before
            // startClicked returns.
            board.fake.clock = at(19, 59, 59);
            w.startClicked();
        } else if (end == QLatin1String("failure limit")) {
            // The log of slot 2 was never created, as scanOnce is not used here, so its opens keep
            // failing until the limit ends the program.
            slotControls(w, 2).check->setValue(1);
            w.startClicked();
        } else if (end == QLatin1String("end request")) {
            // Gives 143, the status a shell reports for a process ended by signal 15.
            w.model().end(128 + 15);
        } else if (end == QLatin1String("unhandled failure")) {
            // The browser reads the table at its bar's value; past entry 40 there is none.
            windowControl<rt::VScrollBar>(w, "VScroll9")->setMaximum(41);
            // The maximum was raised first so that 41 lies within the bar's range.
            windowControl<rt::VScrollBar>(w, "VScroll9")->setValue(41);
        } else {
            w.show();
            w.close();
            // The quit is queued because no event loop runs yet to be left. exec then starts,
            // handles it and returns, and Qt emits aboutToQuit on the way out.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            QCoreApplication::exec();
        }
    } catch (const ProgramEnded& ended) {
        status = ended.status;
    }
    // Closing the window leaves through the event loop and throws nothing; every other row must
    // have thrown ProgramEnded.
    if (end != QLatin1String("window closed"))
        QVERIFY2(status.has_value(), "the program must have ended");
    // The window and its exporter are still alive at this point, so the 0 must have been written
    // by the end itself and not by their destruction.
    QCOMPARE(up(), 0.0);
}

// Supplies main with the application object, which the "window closed" row needs for qApp and its
// event loop.
QTEST_MAIN(TestMetrics)
#include "tst_metrics.moc"
