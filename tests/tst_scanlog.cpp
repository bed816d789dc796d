/*
 * Runs the log scan of a loaded window against small files in a temporary folder and checks what
 * it leaves behind: slot status, lamp and number colours, beeps, the text box "Text19" and the
 * error count. A test writes a slot's log, calls the scan, then compares controls and model.
 * Clock, beeps, messages and the pump come from a fake, whose pump hook lets a test look at the
 * window, or create the missing log, in the middle of a scan. Fixtures are rebuilt around each
 * test row, so state carries over only between scans made within one row.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int Red = 0xFF0000;
constexpr int Green = 0x00FF00;
constexpr int Yellow = 0xFFFF00;
constexpr int White = 0xFFFFFF;
// A colour no paint uses, so that a control left alone is told from one painted.
constexpr int Untouched = 0x123456;

// The fake clock stands at 10:00 on 5 March 2026; en_US writes that day as 3/5/26.
const QDateTime Now(QDate(2026, 3, 5), QTime(10, 0, 0));
// Two minutes before Now, while the stale stamp below is ten minutes before it. The tests fix only
// that the first counts as fresh and the second does not; the limit itself lies somewhere between
// and is not pinned here.
const QString FreshStamp = QStringLiteral(" 3/5/26 9:58:00 AM job 17 ended");
const QString StaleStamp = QStringLiteral(" 3/5/26 9:50:00 AM job 17 ended");
// A digit at position 2 but no "M" where the time's designator belongs: no readable stamp.
const QString UnreadableStamp = QStringLiteral(" 3/5/26 10:00:00 job 17 ended");

// Filled with the two-argument form of arg(), which replaces both places in one pass, so a "%2"
// inside the path would not be taken for the place of the failure text.
const QString Report
    = QStringLiteral("Opening Input File  Error %1 %2 Program will timeout in 5 minutes");

}  // namespace

class TestScanLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finalPaint_data();
    void finalPaint();
    void emptyLogShowsTheFreshnessLeftBefore_data();
    void emptyLogShowsTheFreshnessLeftBefore();
    void emptyLogPaintsAtStartAndAtEnd();
    void yellowIsShownBeforeRed();
    void statusIsRebuiltByEveryScan();
    void armedTestCarriesIntoNextSlot_data();
    void armedTestCarriesIntoNextSlot();
    void lineEndsGiveTheSameResult_data();
    void lineEndsGiveTheSameResult();

    void statusBoxShowsLastLineAtEnd_data();
    void statusBoxShowsLastLineAtEnd();
    void statusBoxCutsWholeCharacters_data();
    void statusBoxCutsWholeCharacters();
    void longLineIsServedInside_data();
    void longLineIsServedInside();
    void slotOneClearsStatusBoxWhenItsScanStarts();
    void otherSlotsLeaveStatusBoxColour();
    void statusBoxFollowsTheLinesAtEveryPump();

    void unopenableLogIsReportedAndRetried_data();
    void unopenableLogIsReportedAndRetried();
    void failureLimit_data();
    void failureLimit();
    void failureCountRestartsWithEachScan();

private:
    Vessik_Lumbra_& w() { return *m_w; }
    QString logPath(int slot) const;
    void writeLog(
        int slot, const QStringList& lines, const QByteArray& eol = "\r\n", bool lastEnded = true);
    void scan(int slot);
    // Makes the log of a slot appear once the scan has failed to open it the given number of
    // times; every failure pumps once.
    void createLogAfterFailures(int slot, int failures, const QStringList& lines);

    // The window is declared last, so even without cleanup() it would be destroyed first, before
    // the folder and the fake services.
    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
    // Pumps counted by the hook of createLogAfterFailures() while the log is still missing. It is
    // not the model's own error count, and a test that installs the hook twice has to set it back
    // to 0 itself.
    int m_failures = 0;
};

void TestScanLog::initTestCase()
{
    // The stamps are written month first with AM or PM. Fixing the default locale keeps the
    // results from depending on the settings of the machine that runs the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestScanLog::init()
{
    m_fake = std::make_unique<FakeServices>();
    // Set before the window is loaded, so that loading and scanning both see the fixed time.
    m_fake->clock = Now;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    // Points the eight slots at paths in the new folder without creating files. A test must write
    // the log of the slot it scans, or arrange for it to appear, as otherwise the open fails again
    // and again.
    for (int n = 1; n <= 8; ++n)
        m_w->model().setSlotLog(n, logPath(n));
    m_failures = 0;
}

void TestScanLog::cleanup()
{
    // The hooks capture locals of the test function by reference, and those are gone by now.
    // Dropping the hook first means that a pump during teardown cannot reach them.
    m_fake->onPump = nullptr;
    // The window goes before the folder that holds its files and before the fake services.
    m_w.reset();
    m_dir.reset();
    m_fake.reset();
}

QString TestScanLog::logPath(int slot) const
{
    return QDir(m_dir->path()).filePath(QStringLiteral("slot%1.log").arg(slot));
}

// Joins the lines with the given line end and replaces the slot's file. With lastEnded false,
// {"a", "b"} becomes "a\r\nb"; with true, {"x", ""} becomes "x\r\n\r\n", so the empty last line is
// a line of its own. An empty list gives a file of zero bytes.
void TestScanLog::writeLog(
    int slot, const QStringList& lines, const QByteArray& eol, bool lastEnded)
{
    QByteArray bytes;
    for (int i = 0; i < lines.size(); ++i) {
        // Encoded in the system code page, so the same text can take a different number of bytes
        // on different machines. Tests with non-ASCII text check first that it survives the round
        // trip.
        bytes += lines[i].toLocal8Bit();
        if (lastEnded || i + 1 < lines.size())
            bytes += eol;
    }
    writeFile(logPath(slot), bytes);
}

// Also checks that the scan leaves the variable passed to it unchanged. A failed comparison here
// is recorded but returns only from this helper, so the calling test goes on.
void TestScanLog::scan(int slot)
{
    std::int16_t nServr = static_cast<std::int16_t>(slot);
    w().model().scanSlot(nServr);
    QCOMPARE(nServr, std::int16_t(slot));
}

void TestScanLog::createLogAfterFailures(int slot, int failures, const QStringList& lines)
{
    // Captured by value because the hook runs after this helper has returned. Once the file exists
    // the hook stops counting, so pumps made while reading do not add to the failures. With
    // failures at 3, the first two pumps only count and the third writes the log; with 0 the
    // equality never holds, as the count is raised before it is compared, and only the guard at
    // 400 would write it.
    m_fake->onPump = [this, slot, failures, lines] {
        if (QFile::exists(logPath(slot)))
            return;
        // A scan that fails to end at its limit gets its log at last, so the test ends.
        if (++m_failures == failures || m_failures == 400)
            writeLog(slot, lines);
    };
}

// ---- markers, the timestamp test and the paints --------------------------------------------

void TestScanLog::finalPaint_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    // 0 is green, 1 yellow and 2 red; finalPaint() uses the value as an index into its colour
    // array.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("numberColour");
    // What is left of the stamp test: 1 for a fresh stamp, 0 for a stale one or when another line
    // followed the tested one, 2 when the tested line could not be read as a stamp. Only 1 goes
    // with a red number.
    QTest::addColumn<int>("dateTest");
    // 1 while the test is armed, that is, while it still waits for a line of more than one
    // character.
    QTest::addColumn<int>("checkNext");
    // The first marker that takes the slot out of green costs two beeps and the step from yellow
    // to red one more: "#1" then "#2" gives 3, "#1" alone 2, and "#2" straight from green also 2.
    QTest::addColumn<int>("beeps");

    QTest::newRow("no marker") << QStringList{"job 1 started", "job 1 ended"} << 0 << White << 0 << 0 << 0;
    QTest::newRow("#1, #2, fresh stamp as the last line")
        << QStringList{"start", "#1", "#2", FreshStamp} << 2 << Red << 1 << 0 << 3;
    QTest::newRow("#1, #2, stale stamp as the last line")
        << QStringList{"#1", "#2", StaleStamp} << 2 << White << 0 << 0 << 3;
    // A fresh result lasts only while its line is the last one. In this row and the next two the
    // following line, even an empty one, puts the result back to 0 and the number to white.
    QTest::newRow("fresh stamp, then one more line")
        << QStringList{"#1", "#2", FreshStamp, "job 18 started"} << 2 << White << 0 << 0 << 3;
    QTest::newRow("fresh stamp, then one empty line")
        << QStringList{"#1", "#2", FreshStamp, ""} << 2 << White << 0 << 0 << 3;
    QTest::newRow("fresh stamp, then a one-character line")
        << QStringList{"#1", "#2", FreshStamp, "x"} << 2 << White << 0 << 0 << 3;
    // The test is armed by the step from yellow to red, not by "#2" as such. A slot that goes from
    // green straight to red never arms it, and in the next row a later "#1" and "#2" cannot make
    // up for that, as the slot is red already.
    QTest::newRow("#2 first arms no test")
        << QStringList{"#2", FreshStamp} << 2 << White << 0 << 0 << 2;
    QTest::newRow("#2 first, then #1 and #2")
        << QStringList{"#2", "#1", "#2", FreshStamp} << 2 << White << 0 << 0 << 2;
    QTest::newRow("#1 only") << QStringList{"#1", "job ended"} << 1 << White << 0 << 0 << 2;
    QTest::newRow("second #1 changes nothing")
        << QStringList{"#1", "#1 again"} << 1 << White << 0 << 0 << 2;
    QTest::newRow("markers with text after them")
        << QStringList{"#1 disk nearly full", "#2 disk full", FreshStamp} << 2 << Red << 1 << 0 << 3;
    // Only the first two characters of a line decide, so "#12" counts as "#1" and "#21" as "#2".
    QTest::newRow("markers followed by a digit")
        << QStringList{"#12", "#21", FreshStamp} << 2 << Red << 1 << 0 << 3;
    QTest::newRow("blank before the markers")
        << QStringList{" #1", " #2", FreshStamp} << 0 << White << 0 << 0 << 0;
    QTest::newRow("digit before the hash")
        << QStringList{"1#", "2#", FreshStamp} << 0 << White << 0 << 0 << 0;
    QTest::newRow("other characters after the hash")
        << QStringList{"#a", "# 1", FreshStamp} << 0 << White << 0 << 0 << 0;
    // Lines of at most one character do not use up the armed test; it waits for the stamp after
    // them.
    QTest::newRow("one-character line before the stamp is skipped")
        << QStringList{"#1", "#2", "x", FreshStamp} << 2 << Red << 1 << 0 << 3;
    // In UTF-8 this character takes two bytes, so the row fails if the line's length is measured
    // in bytes. The next row does the same for four bytes, which are also two UTF-16 units in a
    // QString.
    QTest::newRow("one non-ASCII character before the stamp is skipped")
        << QStringList{"#1", "#2", QStringLiteral("\u00e9"), FreshStamp} << 2 << Red << 1 << 0 << 3;
    QTest::newRow("one character outside the BMP before the stamp is skipped")
        << QStringList{"#1", "#2", QStringLiteral("\U0001F600"), FreshStamp} << 2 << Red << 1 << 0 << 3;
    QTest::newRow("a character outside the BMP as the last line leaves the test armed")
        << QStringList{"#1", "#2", QStringLiteral("\U0001F600")} << 2 << White << 0 << 1 << 3;
    QTest::newRow("empty line before the stamp is skipped")
        << QStringList{"#1", "#2", "", FreshStamp} << 2 << Red << 1 << 0 << 3;
    // The line uses up the test though it holds no stamp: checkNext falls to 0 and the result
    // becomes 2.
    QTest::newRow("line after #2 that holds no stamp")
        << QStringList{"#1", "#2", "disk full again"} << 2 << White << 2 << 0 << 3;
    QTest::newRow("unreadable stamp as the last line is left untested")
        << QStringList{"#1", "#2", UnreadableStamp} << 2 << White << 2 << 0 << 3;
    // The unreadable stamp uses up the test, and the ordinary line after it then puts the result
    // to 0, where the row above keeps 2.
    QTest::newRow("unreadable stamp does not hold up the lines after it")
        << QStringList{"#1", "#2", UnreadableStamp, "job ended"} << 2 << White << 0 << 0 << 3;
    QTest::newRow("#2 as the last line leaves the test armed")
        << QStringList{"#1", "#2"} << 2 << White << 0 << 1 << 3;
    QTest::newRow("#2 and then only short lines leaves the test armed")
        << QStringList{"#1", "#2", "x", ""} << 2 << White << 0 << 1 << 3;
    // The second "#1" is the line the armed test is spent on. The second "#2" neither arms it
    // again nor beeps, since the slot is already red, so the beeps stay at 3.
    QTest::newRow("markers after red change nothing and are tested as lines")
        << QStringList{"#1", "#2", "#1", "#2"} << 2 << White << 0 << 0 << 3;
    // clang-format on
}

void TestScanLog::finalPaint()
{
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    QFETCH(int, numberColour);
    QFETCH(int, dateTest);
    QFETCH(int, checkNext);
    QFETCH(int, beeps);
    // A log holds only what the system code page can write: Windows-1252, say, has no emoji.
    for (const QString& line : lines)
        if (QString::fromLocal8Bit(line.toLocal8Bit()) != line)
            QSKIP("the system code page cannot write this line");

    writeLog(3, lines);
    scan(3);

    const SlotControls c = slotControls(w(), 3);
    const int colours[] = {Green, Yellow, Red};
    QCOMPARE(w().model().slotStatus(3), std::int16_t(status));
    QCOMPARE(c.name->backColour(), colours[status]);
    // A lamp that is not lit has the colour 0, so the three checks together prove that exactly one
    // lamp is on.
    QCOMPARE(c.greenLamp->backColour(), status == 0 ? Green : 0);
    QCOMPARE(c.yellowLamp->backColour(), status == 1 ? Yellow : 0);
    QCOMPARE(c.redLamp->backColour(), status == 2 ? Red : 0);
    QCOMPARE(c.number->backColour(), numberColour);
    QCOMPARE(w().model().dateTest(), std::int16_t(dateTest));
    QCOMPARE(w().model().checkNext(), std::int16_t(checkNext));
    QCOMPARE(m_fake->beeps, beeps);
    // The log opened at the first try, so no failure has coloured the results above.
    QCOMPARE(w().model().errorCount(), std::int16_t(0));
    QVERIFY(m_fake->messages.isEmpty());
}

void TestScanLog::emptyLogShowsTheFreshnessLeftBefore_data()
{
    // clang-format off
    QTest::addColumn<int>("dateTestBefore");
    QTest::addColumn<int>("numberColour");
    QTest::newRow("fresh left before") << 1 << Red;
    QTest::newRow("stale left before") << 0 << White;
    QTest::newRow("not tested left before") << 2 << White;
    // clang-format on
}

// The freshness result belongs to the model and not to a slot. With no line to change it, the scan
// paints the number from whatever an earlier scan left there, while the slot's own status still
// starts again at green.
void TestScanLog::emptyLogShowsTheFreshnessLeftBefore()
{
    QFETCH(int, dateTestBefore);
    QFETCH(int, numberColour);

    writeLog(2, {});
    // Begins at red, so that the 0 checked below can only come from the scan's own reset.
    w().model().setSlotStatus(2, 2);
    w().model().setDateTest(std::int16_t(dateTestBefore));
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("earlier text"));
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setBackColour(Red);

    scan(2);

    QCOMPARE(w().model().slotStatus(2), std::int16_t(0));
    QCOMPARE(slotControls(w(), 2).name->backColour(), Green);
    QCOMPARE(slotControls(w(), 2).number->backColour(), numberColour);
    QCOMPARE(w().model().dateTest(), std::int16_t(dateTestBefore));
    QCOMPARE(m_fake->beeps, 0);
    // No line was read, so the status box is as it was.
    QCOMPARE(
        windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), QStringLiteral("earlier text"));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour(), Red);
}

void TestScanLog::emptyLogPaintsAtStartAndAtEnd()
{
    // The empty log appears only after the first failed open, which pumps: the paint at the
    // start is seen there, and the one at the end repaints what the pump wiped.
    const SlotControls c = slotControls(w(), 3);
    // The old status is red and the freshness result 1, so the scan should reset the first and
    // paint from the second: a green name beside a red number.
    w().model().setSlotStatus(3, 2);
    w().model().setDateTest(1);
    c.name->setBackColour(Untouched);
    c.number->setBackColour(Untouched);
    QList<int> atFailure;
    m_fake->onPump = [&] {
        if (QFile::exists(logPath(3)))
            return;
        // Taken before the wipe below, so these colours come from the paint at the start. The wipe
        // then makes sure that the colours checked after the scan were painted again.
        atFailure << c.name->backColour() << c.greenLamp->backColour() << c.number->backColour();
        c.name->setBackColour(Untouched);
        c.greenLamp->setBackColour(Untouched);
        c.number->setBackColour(Untouched);
        // An empty file is enough for the next try to open it, and it holds no line that could
        // cause a paint of its own.
        writeLog(3, {});
    };

    scan(3);

    QCOMPARE(atFailure, (QList<int> {Green, Green, Red}));
    QCOMPARE(c.name->backColour(), Green);
    QCOMPARE(c.greenLamp->backColour(), Green);
    QCOMPARE(c.number->backColour(), Red);
    QCOMPARE(m_fake->beeps, 0);
}

void TestScanLog::yellowIsShownBeforeRed()
{
    QStringList lines {"#1 raised"};
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("ordinary line %1").arg(i);
    lines << "#2 raised" << FreshStamp;
    writeLog(4, lines);
    const SlotControls c = slotControls(w(), 4);
    QList<int> seen;
    m_fake->onPump = [&] {
        // Records changes of colour only, so a long run of pumps at one colour gives a single
        // entry.
        if (seen.isEmpty() || seen.last() != c.name->backColour())
            seen << c.name->backColour();
    };

    scan(4);

    // Green is painted before the first pump and yellow lasts for 3000 lines; red may be
    // seen only after them.
    QVERIFY(seen.size() >= 2);
    QCOMPARE(seen.mid(0, 2), (QList<int> {Green, Yellow}));
    // Whether a pump falls between the "#2" line and the end of the scan is left open: red may be
    // missing from the list, but nothing else may follow yellow.
    QVERIFY(seen.size() == 2 || seen.mid(2) == QList<int> {Red});
    QCOMPARE(c.name->backColour(), Red);
    QCOMPARE(c.number->backColour(), Red);
    QCOMPARE(m_fake->beeps, 3);
}

void TestScanLog::statusIsRebuiltByEveryScan()
{
    writeLog(5, {"#1", "#2", FreshStamp});
    scan(5);
    QCOMPARE(w().model().slotStatus(5), std::int16_t(2));

    // Replaces the log of the same slot. The red status and the fresh result of the first scan
    // must both give way, or the name would stay red or the number would not turn white.
    writeLog(5, {"job 1 started", "job 1 ended"});
    scan(5);
    QCOMPARE(w().model().slotStatus(5), std::int16_t(0));
    QCOMPARE(slotControls(w(), 5).name->backColour(), Green);
    QCOMPARE(slotControls(w(), 5).number->backColour(), White);
}

void TestScanLog::armedTestCarriesIntoNextSlot_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("nextLog");
    QTest::addColumn<int>("numberColour");
    QTest::addColumn<int>("dateTest");

    QTest::newRow("next log begins with a fresh stamp") << QStringList{FreshStamp} << Red << 1;
    QTest::newRow("next log has short lines before the stamp")
        << QStringList{"x", "", FreshStamp} << Red << 1;
    // The test carried over is spent on "job 2 started", so the fresh stamp after it is merely a
    // later line and the result ends at 0.
    QTest::newRow("next log's first long line is no stamp")
        << QStringList{"job 2 started", FreshStamp} << White << 0;
    // clang-format on
}

void TestScanLog::armedTestCarriesIntoNextSlot()
{
    QFETCH(QStringList, nextLog);
    QFETCH(int, numberColour);
    QFETCH(int, dateTest);

    // Ends at "#2", so no line is left to spend the test on. Slot 2 has to be scanned first, as
    // the armed state passes from one scan to the next through the model.
    writeLog(2, {"job started", "#1", "#2"});
    writeLog(6, nextLog);
    scan(2);
    QCOMPARE(w().model().checkNext(), std::int16_t(1));
    scan(6);

    QCOMPARE(w().model().checkNext(), std::int16_t(0));
    // Only the number can be red here. The log of slot 6 holds no marker, so its status and name
    // stay green.
    QCOMPARE(w().model().slotStatus(6), std::int16_t(0));
    QCOMPARE(slotControls(w(), 6).name->backColour(), Green);
    QCOMPARE(slotControls(w(), 6).number->backColour(), numberColour);
    QCOMPARE(w().model().dateTest(), std::int16_t(dateTest));
    // Slot 2 keeps what its own scan painted.
    QCOMPARE(slotControls(w(), 2).name->backColour(), Red);
    QCOMPARE(slotControls(w(), 2).number->backColour(), White);
}

void TestScanLog::lineEndsGiveTheSameResult_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("eol");
    QTest::addColumn<bool>("lastEnded");
    QTest::newRow("CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("LF") << QByteArray("\n") << true;
    QTest::newRow("CR") << QByteArray("\r") << true;
    QTest::newRow("CR LF, last line unended") << QByteArray("\r\n") << false;
    QTest::newRow("LF, last line unended") << QByteArray("\n") << false;
    QTest::newRow("CR, last line unended") << QByteArray("\r") << false;
    // clang-format on
}

void TestScanLog::lineEndsGiveTheSameResult()
{
    QFETCH(QByteArray, eol);
    QFETCH(bool, lastEnded);

    // A CR LF read as two line ends would add an empty line after the stamp. That would turn the
    // number white and clear the box, so both checks below guard against it; the "x" shows that
    // short lines are skipped under each line end.
    writeLog(7, {"job started", "#1", "#2", "x", FreshStamp}, eol, lastEnded);
    scan(7);

    QCOMPARE(w().model().slotStatus(7), std::int16_t(2));
    QCOMPARE(slotControls(w(), 7).number->backColour(), Red);
    QCOMPARE(w().model().checkNext(), std::int16_t(0));
    QCOMPARE(m_fake->beeps, 3);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), FreshStamp);
}

// ---- the status box ------------------------------------------------------------------------

void TestScanLog::statusBoxShowsLastLineAtEnd_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("shown");

    QStringList many;
    for (int i = 1; i <= 5000; ++i)
        many << QStringLiteral("ordinary line %1").arg(i);

    QTest::newRow("one line") << QStringList{"only line"} << "only line";
    QTest::newRow("5000 lines") << many << "ordinary line 5000";
    QTest::newRow("short last line") << QStringList{"job started", "x"} << "x";
    // writeLog() ends the last line too, so the file closes with two line ends in a row and the
    // reader sees a real empty line that clears the box.
    QTest::newRow("empty last line") << QStringList{"job started", ""} << "";
    QTest::newRow("stamp as the last line") << QStringList{"#1", "#2", FreshStamp} << FreshStamp;
    QTest::newRow("non-ASCII last line") << QStringList{"a", QStringLiteral("Stra\u00dfe 5")}
                                         << QStringLiteral("Stra\u00dfe 5");
    // clang-format on
}

void TestScanLog::statusBoxShowsLastLineAtEnd()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, shown);

    writeLog(3, lines);
    scan(3);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), shown);
}

void TestScanLog::statusBoxCutsWholeCharacters_data()
{
    // clang-format off
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("character");

    // The character's bytes in the system code page start at byte 4095 or 4094 of the line: in
    // UTF-8 each runs across the 4096-byte limit; in a one-byte code page such as Windows-1252
    // the two-byte row's character ends at the limit and shows whole.
    QTest::newRow("two-byte character across the limit") << 4095 << QStringLiteral("\u00e9");
    QTest::newRow("three-byte character across the limit") << 4094 << QStringLiteral("\u5186");
    QTest::newRow("four-byte character across the limit") << 4094 << QStringLiteral("\U0001F600");
    // clang-format on
}

void TestScanLog::statusBoxCutsWholeCharacters()
{
    QFETCH(int, before);
    QFETCH(QString, character);
    const qsizetype bytes = character.toLocal8Bit().size();
    if (QString::fromLocal8Bit(character.toLocal8Bit()) != character)
        QSKIP("the system code page cannot write this character");
    // For the two-byte row in UTF-8, 4095 + 2 is 4097, over the limit, so 4095 letters are
    // expected without the character. In a one-byte code page 4095 + 1 is 4096 and it is shown
    // whole.
    const QString start(before, QLatin1Char('a'));
    // Whole within the limit, or not at all.
    const QString shown = before + bytes <= 4096 ? start + character : start;

    // The "z" carries the line past the character, so the line is too long and has to be cut even
    // where the character itself fits.
    writeLog(3, {"first", start + character + "z"});
    scan(3);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), shown);
}

void TestScanLog::longLineIsServedInside_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("shownAtEnd");

    QTest::newRow("first line") << QByteArray() << QByteArray("\nlast\n") << "last";
    QTest::newRow("line in the middle") << QByteArray("first\n") << QByteArray("\nlast\n") << "last";
    // With no line end after it the long line is itself the last line, so the box ends up showing
    // its first 4096 characters.
    QTest::newRow("unended last line") << QByteArray("first\n") << QByteArray() << QString(4096, 'x');
    // clang-format on
}

void TestScanLog::longLineIsServedInside()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, shownAtEnd);

    // Eight times the reader's buffer in one line: its chunks come one by one, and each of
    // them finds the window due to be served, as every pump moves the fake clock on.
    constexpr qsizetype LineBytes = 8 * 1024 * 1024;
    // Written as raw bytes, because the rows decide for themselves where line ends stand and
    // whether the last line has one.
    writeFile(logPath(2), before + QByteArray(LineBytes, 'x') + after);
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("before"));
    QStringList shown;
    m_fake->onPump = [&] { shown << windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(); };

    scan(2);

    // One pump or more for each of the eight chunks. A scan that pumped only at line ends would
    // fall short here, as there are at most two other lines.
    QVERIFY2(shown.size() >= 8, qPrintable(QString::number(shown.size())));
    // At every pump the box shows a real line (the long one cut), or what it held before.
    const QStringList real {QStringLiteral("before"), QStringLiteral("first"), QString(4096, 'x'),
        QStringLiteral("last")};
    for (const QString& text : shown)
        QVERIFY2(real.contains(text), qPrintable(text.left(40)));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), shownAtEnd);
}

void TestScanLog::slotOneClearsStatusBoxWhenItsScanStarts()
{
    writeLog(1, {"first line", "last line"});
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("an old report"));
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setBackColour(Red);
    QString firstText;
    // Doubles as the sign that no pump has been seen yet, so only the first one is recorded.
    int firstColour = Untouched;
    m_fake->onPump = [&] {
        if (firstColour == Untouched) {
            firstText = windowControl<rt::MultiLineTextBox>(w(), "Text19")->text();
            firstColour = windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour();
        }
    };

    scan(1);

    // Clearing writes 35 blanks and not an empty text, and the white set with it must last to the
    // end of the scan.
    QCOMPARE(firstText, QString(35, QLatin1Char(' ')));
    QCOMPARE(firstColour, White);
    QCOMPARE(
        windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), QStringLiteral("last line"));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour(), White);
}

void TestScanLog::otherSlotsLeaveStatusBoxColour()
{
    writeLog(2, {"first line", "last line"});
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("an old report"));
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setBackColour(Red);

    // Slot 2 replaces the text but must not touch the red; compare the test above, where slot 1
    // turns it white.
    scan(2);

    QCOMPARE(
        windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), QStringLiteral("last line"));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour(), Red);
}

void TestScanLog::statusBoxFollowsTheLinesAtEveryPump()
{
    // Whenever the window can paint, the box must show the line just read: the slot's colour
    // then agrees with whether that line lies before or after the "#1".
    constexpr int Lines = 5000;
    constexpr int Marker = 2500;
    QStringList lines;
    for (int i = 1; i <= Lines; ++i)
        lines << (i == Marker ? QStringLiteral("#1 line %1") : QStringLiteral("line %1")).arg(i);
    writeLog(5, lines);
    windowControl<rt::MultiLineTextBox>(w(), "Text19")->setText(QStringLiteral("before"));
    const SlotControls c = slotControls(w(), 5);
    const QRegularExpression number(QStringLiteral("(\\d+)$"));
    QList<int> shownAtPumps;
    m_fake->onPump = [&] {
        const QRegularExpressionMatch m
            = number.match(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text());
        if (!m.hasMatch())
            return;
        const int k = m.captured(1).toInt();
        // A failed comparison leaves only this hook, after being recorded; the scan itself runs
        // on.
        QCOMPARE(c.name->backColour(), k >= Marker ? Yellow : Green);
        shownAtPumps << k;
    };

    scan(5);

    QVERIFY2(shownAtPumps.size() >= 2, "the scan must pump while it reads a long log");
    // Strictly rising numbers mean that no two recorded pumps saw the same line and that the box
    // never went back to an earlier one.
    for (int i = 1; i < shownAtPumps.size(); ++i)
        QVERIFY(shownAtPumps[i] > shownAtPumps[i - 1]);
    QVERIFY(shownAtPumps.first() < Marker);
    QVERIFY(shownAtPumps.last() >= Marker);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(),
        QStringLiteral("line %1").arg(Lines));
}

// ---- failures ------------------------------------------------------------------------------

void TestScanLog::unopenableLogIsReportedAndRetried_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("failure");

    QTest::newRow("missing file") << QStringLiteral("slot4.log") << "53 File not found";
    QTest::newRow("missing folder") << QStringLiteral("nofolder/slot4.log") << "76 Path not found";
    QTest::newRow("no path assigned") << QString() << "52 Bad file name or number";
    // clang-format on
}

void TestScanLog::unopenableLogIsReportedAndRetried()
{
    QFETCH(QString, path);
    QFETCH(QString, failure);

    // An empty path must stay empty, because filePath() would turn it into the path of the folder.
    // The log then has to appear at the slot's usual place, which the next line picks.
    const QString full = path.isEmpty() ? QString() : QDir(m_dir->path()).filePath(path);
    const QString target = full.isEmpty() ? logPath(4) : full;
    w().model().setSlotLog(4, full);
    QStringList reports;
    QList<int> reportColours;
    QList<double> failedAt;
    bool appeared = false;
    m_fake->onPump = [&] {
        // Pumps made while the log is being read are not failures and must not enter the lists.
        if (appeared)
            return;
        reports << windowControl<rt::MultiLineTextBox>(w(), "Text19")->text();
        reportColours << windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour();
        failedAt << m_fake->mono;
        if (failedAt.size() == 3) {
            // Needed for the row with the missing folder; where the folder exists this changes
            // nothing.
            QDir().mkpath(QFileInfo(target).path());
            writeFile(target, "#1 raised\r\njob ended\r\n");
            // For the row without a path this assigns one in mid-scan, so the row can pass only if
            // the scan takes the slot's path anew when it retries.
            w().model().setSlotLog(4, target);
            appeared = true;
        }
    };

    scan(4);

    const QString expected = Report.arg(full, failure);
    QCOMPARE(reports, (QStringList {expected, expected, expected}));
    QCOMPARE(reportColours, (QList<int> {Red, Red, Red}));
    // Three failures give two gaps, measured on the fake monotonic clock, so the test need not
    // wait in real time.
    for (int i = 1; i < failedAt.size(); ++i) {
        QVERIFY2(failedAt[i] - failedAt[i - 1] >= 1.0, "a failure pauses one second");
        QVERIFY2(failedAt[i] - failedAt[i - 1] < 1.5, "the open is retried about once a second");
    }
    // Read normally once it can be opened; the box keeps its red.
    QCOMPARE(w().model().errorCount(), std::int16_t(3));
    QCOMPARE(w().model().slotStatus(4), std::int16_t(1));
    QCOMPARE(slotControls(w(), 4).name->backColour(), Yellow);
    QCOMPARE(
        windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(), QStringLiteral("job ended"));
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->backColour(), Red);
    QVERIFY(m_fake->messages.isEmpty());
}

void TestScanLog::failureLimit_data()
{
    // clang-format off
    QTest::addColumn<int>("logAppearsAfter");  // 0: never
    QTest::addColumn<bool>("ends");

    QTest::newRow("1 failure") << 1 << false;
    QTest::newRow("300 failures go on") << 300 << false;
    QTest::newRow("the 301st failure ends") << 0 << true;
    // clang-format on
}

// The end of the program reaches the test as a ProgramEnded exception, which lets it go on and
// look at the window and the messages afterwards.
void TestScanLog::failureLimit()
{
    QFETCH(int, logAppearsAfter);
    QFETCH(bool, ends);

    // With 0 the log would appear only at pump 400, far beyond the limit, so a scan that misses
    // its limit fails the test instead of running on forever.
    createLogAfterFailures(8, logAppearsAfter, {"#1", "job ended"});
    const double started = m_fake->mono;
    bool ended = false;
    try {
        scan(8);
    } catch (const ProgramEnded&) {
        ended = true;
    }

    QCOMPARE(ended, ends);
    if (ends) {
        // The 301st failure ends before its pause.
        QCOMPARE(m_failures, 300);
        QCOMPARE(
            m_fake->messages, QStringList {QStringLiteral("File open timeout quitting program")});
        QCOMPARE(m_fake->messageTitles, QStringList {QString()});
        QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(),
            Report.arg(logPath(8), QStringLiteral("53 File not found")));
        // The 300 failures before the last each pause for at least a second, which makes 300
        // seconds or more on the fake clock.
        QVERIFY(m_fake->mono - started >= 300.0);
    } else {
        QVERIFY(m_fake->messages.isEmpty());
        QCOMPARE(w().model().errorCount(), std::int16_t(logAppearsAfter));
        QCOMPARE(w().model().slotStatus(8), std::int16_t(1));
        QCOMPARE(windowControl<rt::MultiLineTextBox>(w(), "Text19")->text(),
            QStringLiteral("job ended"));
    }
}

// Two scans with 200 failures each stay under the limit of 300 one by one, but together make 400.
// A count carried over would end the program during the second scan.
void TestScanLog::failureCountRestartsWithEachScan()
{
    createLogAfterFailures(1, 200, {"job ended"});
    scan(1);
    QCOMPARE(w().model().errorCount(), std::int16_t(200));

    // Without this the hook would go on from 200, never equal 200 again, and create the log only
    // through its guard at 400.
    m_failures = 0;
    createLogAfterFailures(2, 200, {"job ended"});
    scan(2);
    QCOMPARE(w().model().errorCount(), std::int16_t(200));
    QVERIFY(m_fake->messages.isEmpty());
}

// The class is declared in a .cpp file, so the moc output included below is needed to supply its
// meta-object code, through which Qt Test finds the private slots.
QTEST_MAIN(TestScanLog)
#include "tst_scanlog.moc"
