// The board's explanations of the slots: tooltips, accessible descriptions, the sign of an
// unreadable timestamp and the sign of a log that cannot be read, after scans of logs of every
// kind and during and after failures; every state a slot can show names its reason.
#include "fakeservices.h"
#include "fixtures.h"
#include "runtime/contrast.h"
#include "window/slotboard.h"
#include "window/slotreport.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <memory>

namespace {

// The fake clock stands at 10:00 on 5 March 2026; en_US writes that day as 3/5/26.
const QDateTime Now(QDate(2026, 3, 5), QTime(10, 0, 0));
// Measured from 10:00 these are 2 minutes, 10 minutes and a day and 2 minutes old. Unreadable
// carries today's date but no AM or PM.
const QString Fresh = QStringLiteral(" 3/5/26 9:58:00 AM job 17 ended");
const QString Stale = QStringLiteral(" 3/5/26 9:50:00 AM job 17 ended");
const QString Yesterday = QStringLiteral(" 3/4/26 9:58:00 AM job 17 ended");
const QString Unreadable = QStringLiteral(" 3/5/26 10:00:00 job 17 ended");

// The line as the log holds it: in the system code page.
LineMark mark(std::uint64_t number, const QString& line)
{
    // The cut counts bytes, not characters, so it can fall inside a multi-byte character.
    return {number, line.toLocal8Bit().toStdString().substr(0, LineMark::StartBytes)};
}

// The facts a scan of these lines finds, by the scan's own rules: the first "#1" in green raises
// yellow, a "#2" in green or yellow raises red, and a "#2" met in yellow sends the next line of
// two characters or more to the test. armed: the slot before ended on such a "#2".
ScanFacts scanOf(const QStringList& lines, bool armed, const QString& path)
{
    ScanFacts f;
    f.scanned = true;
    f.endedAt = Now;
    f.logPath = path;
    f.lineCount = static_cast<std::uint64_t>(lines.size());
    int status = 0;
    // checkNext carries the armed test from line to line. It starts from the slot scanned before,
    // as the scans of a pass share it.
    bool checkNext = armed;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto number = static_cast<std::uint64_t>(i + 1);
        // The 2 is for CR LF: "job 1 ran" has 9 characters and counts as 11 bytes, so two such
        // lines make 22.
        f.bytesRead += static_cast<std::uint64_t>(line.toUtf8().size() + 2);
        // A short line counts towards lines and bytes but leaves checkNext as it is, so the test
        // waits for the next line long enough.
        if (line.size() < 2)
            continue;
        // Comes before the marks are looked at: a "#2" that arms the test must not be the line
        // tested.
        if (checkNext) {
            f.tested = true;
            f.testedLine = mark(number, line);
            f.testedIsLast = i + 1 == lines.size();
            // No mark found yet in this log means that the arming came from outside it. A test
            // armed by this log's own "#2" has yellow and red set by now.
            f.armedByPrevious = armed && !f.yellow.isSet() && !f.red.isSet();
            checkNext = false;
        }
        if (line.startsWith(QLatin1String("#2")) && status < 2) {
            checkNext = status == 1;
            status = 2;
            f.red = mark(number, line);
        }
        // Needs green, so a "#1" after red is not recorded and a later "#1" does not replace the
        // first.
        if (line.startsWith(QLatin1String("#1")) && status == 0) {
            status = 1;
            f.yellow = mark(number, line);
        }
    }
    f.fileSize = f.bytesRead;
    f.seconds = 0.25;
    return f;
}

// The lamp a slot shows lit, by its colours.
QString shownLamp(const Vessik_Lumbra_& w, int slot)
{
    const SlotControls c = slotControls(w, slot);
    // Any colour but the model's black counts as lit. Red is asked first, then yellow, then green;
    // "dark" means that all three are black.
    const auto black = static_cast<rt::Colour>(w.model().colours().black);
    if (c.redLamp->backColour() != black)
        return QStringLiteral("red");
    if (c.yellowLamp->backColour() != black)
        return QStringLiteral("yellow");
    if (c.greenLamp->backColour() != black)
        return QStringLiteral("green");
    return QStringLiteral("dark");
}

// Paints a slot as the final paint of the scan that found these facts does.
void paintAsScanned(Vessik_Lumbra_& w, int slot, const ScanFacts& facts)
{
    w.model().setDateTest(facts.numberRed ? 1 : 0);
    // Red is asked first because a log that went through yellow has both marks set.
    w.model().paint(static_cast<std::int16_t>(slot),
        facts.red.isSet()          ? 2
            : facts.yellow.isSet() ? 1
                                   : 0);
}

// What a slot shows and says at one moment.
struct Shown
{
    // Plain copies rather than controls, so a moment in the middle of a scan can be kept and
    // compared after the scan has moved on.
    QString lamp;
    bool numberRed = false;
    bool stampSign = false;
    bool failSign = false;
    QString text;
};

}  // namespace

// Some tests write ScanFacts straight into the model, which lets them choose the facts;
// namesTheReasonOfEveryState() runs real scans over files instead. Each row gets fake services, a
// folder and a window of its own.
class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void explainsTheLastScan_data();
    void explainsTheLastScan();
    void explainsARescan();
    void namesTheReasonOfEveryState_data();
    void namesTheReasonOfEveryState();
    void followsAssignmentAndTicking();
    void signMovesNothing();
    void failSignStandsOutLikeALamp_data();
    void failSignStandsOutLikeALamp();
    void tooltipsShowOverLampsAndDisabledBoxes();
    void quotesCutAtACharacter_data();
    void quotesCutAtACharacter();

private:
    SlotBoard& board() { return *m_w->findChild<SlotBoard*>(); }
    Shown shown(int slot);

    // Declared in the order they depend on each other: members go in reverse order, so the window
    // goes before the folder and the services even when cleanup() did not run.
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestBoard::initTestCase()
{
    // The expected texts hold dates as month/day/year with AM and PM and name en_US, so the
    // machine's own locale must not show through.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestBoard::init()
{
    m_services = std::make_unique<FakeServices>();
    // Set before the window is made, so that nothing it does at its start sees another time.
    m_services->clock = Now;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
}

void TestBoard::cleanup()
{
    // A message that no test expected fails here. A test that does expect one has to clear the
    // list itself.
    QVERIFY(m_services->messages.isEmpty());
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestBoard::explainsTheLastScan_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("armed");
    // Put into the facts as it stands, with a time 5 seconds after Now.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("says");   // parts of the text, in this order
    QTest::addColumn<bool>("sign");

    // The test moves the slot's bar to 20, hence entry 20 and log20.txt. The 22 bytes are two
    // lines of 9 characters, each with 2 for its line end.
    QTest::newRow("green log") << 1 << QStringList {"job 1 ran", "job 2 ran"} << false << ""
        << QStringList {"Slot 1: table entry 20, server \"Server20\".", "Log: ", "/log20.txt",
                        "Last scan: ended 10:00:00, read 22 bytes of 22, 2 lines, in 0.25 s.",
                        "Lamp green: no line begins with \"#1\" or \"#2\".",
                        "Number box: no timestamp tested"} << false;
    QTest::newRow("yellow log") << 2 << QStringList {"job 1 ran", "#1 warning on alpha", "job 2 ran"} << false << ""
        << QStringList {"Lamp yellow.", "Line 2 raised it to yellow: \"#1 warning on alpha\"",
                        "Number box: no timestamp tested"} << false;
    QTest::newRow("red, fresh stamp last") << 3 << QStringList {"#1 warning", "#2 job 17 failed", Fresh} << false << ""
        << QStringList {"Lamp red.", "Line 1 raised it to yellow: \"#1 warning\"",
                        "Line 2 raised it to red: \"#2 job 17 failed\"",
                        "Number box: line 3 was tested: \"" + Fresh + "\"",
                        "Fresh: 2 minutes old, under the limit of 7; the number box is red."} << false;
    QTest::newRow("red, stale stamp") << 4 << QStringList {"#1 warning", "#2 job 17 failed", Stale} << false << ""
        << QStringList {"Lamp red.", "line 3 was tested", "Stale: 10 minutes old, the limit is 7."} << false;
    // The same time of day as the fresh stamp, so the date alone makes the difference.
    QTest::newRow("red, stamp of yesterday") << 5 << QStringList {"#1 warning", "#2 job 17 failed", Yesterday} << false << ""
        << QStringList {"Lamp red.", "Dated before today (1 day before)."} << false;
    // Counting from 1, the readable " 3/5/26 9:58:00 AM" has its M at position 18. Here positions
    // 18 to 22 hold "job 1", and the text quoted as tried is positions 2 to 22 of the line.
    QTest::newRow("red, unreadable stamp") << 6 << QStringList {"#1 warning", "#2 job 17 failed", Unreadable} << false << ""
        << QStringList {"Lamp red.", "line 3 was tested",
                        "Timestamp not readable in the scanner's locale en_US: tried \"3/5/26 10:00:00 job 1\" "
                        "(no \"M\" of an AM/PM designator at positions 18 to 22)."} << true;
    QTest::newRow("red, fresh stamp not last") << 7 << QStringList {"#1 warning", "#2 job 17 failed", Fresh, "job 18 ran"} << false << ""
        << QStringList {"Lamp red.", "Not the last line of the log: the lines after it clear the mark "
                        "(stamped 2 minutes before the scan, limit 7)."} << false;
    QTest::newRow("red without yellow") << 8 << QStringList {"#2 job 17 failed", Fresh} << false << ""
        << QStringList {"Lamp red.", "Line 1 raised it to red", "Number box: no timestamp tested"} << false;
    // The log has no mark at all. Its first line is tested only because the scan starts with
    // checkNext set.
    QTest::newRow("armed by the slot before") << 2 << QStringList {Fresh, "job 18 ran"} << true << ""
        << QStringList {"Lamp green", "line 1 was tested", "Not the last line",
                        "The test was armed by the \"#2\" at the end of the slot scanned before."} << false;
    // With no lines the facts stay as the model had them, so the text has to tell a failure of a
    // slot that has not been scanned.
    QTest::newRow("failure, then no scan") << 3 << QStringList {} << false
        << "Opening Input File  Error /srv/x.log 53 File not found Program will timeout in 5 minutes"
        << QStringList {"Last scan: none yet.",
                        "Last failure, 10:00:05: Opening Input File  Error /srv/x.log 53 File not found"} << false;
    // clang-format on
}

void TestBoard::explainsTheLastScan()
{
    QFETCH(int, slot);
    QFETCH(QStringList, lines);
    QFETCH(bool, armed);
    QFETCH(QString, failure);
    QFETCH(QStringList, says);
    QFETCH(bool, sign);

    Vessik_Lumbra_& w = *m_w;
    const SlotControls c = slotControls(w, slot);
    // Assigns the table entry first: the facts and the log path read from the model below belong
    // to that entry.
    c.bar->setValue(20);
    ScanFacts facts = w.model().slotFacts(slot);
    if (!lines.isEmpty()) {
        facts = scanOf(lines, armed, w.model().slotLog(slot));
        paintAsScanned(w, slot, facts);
    }
    if (!failure.isEmpty()) {
        facts.failure = failure;
        facts.failureAt = Now.addSecs(5);
    }
    w.model().setSlotFacts(slot, facts);

    const QString text = c.number->accessibleDescription();
    // The search goes on after the end of the part found last, so the parts have to stand in the
    // given order and may not overlap.
    qsizetype from = 0;
    for (const QString& part : says) {
        const qsizetype at = text.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in:\n%2").arg(part, text)));
        from = at + part.size();
    }
    QCOMPARE(board().text(slot), text);
    QCOMPARE(c.name->accessibleDescription(), text);
    // The conversion escapes the text and keeps its line breaks. A log line with "<" in it is
    // therefore shown as written and not read as markup.
    const QString tip = Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    for (QWidget* control :
        std::initializer_list<QWidget*> {c.name, c.number, c.redLamp, c.yellowLamp, c.greenLamp})
        QCOMPARE(control->toolTip(), tip);
    // The lamps still say only whether they are lit.
    QCOMPARE(c.redLamp->accessibleDescription(),
        shownLamp(w, slot) == QLatin1String("red") ? QStringLiteral("on") : QStringLiteral("off"));

    // All eight slots are asked, so a sign lit on the wrong slot fails too. isVisibleTo() is used
    // because the window itself is not shown in this test.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(board().stampSign(n)->isVisibleTo(&w), sign && n == slot);

    // A later scan that reads its stamp takes the sign away again.
    facts = scanOf({QStringLiteral("#1 warning"), QStringLiteral("#2 failed"), Fresh}, false,
        w.model().slotLog(slot));
    // These facts are built anew and carry no failure, so the sentence on the last failure has to
    // go as well as the sign.
    w.model().setSlotFacts(slot, facts);
    QVERIFY(!board().stampSign(slot)->isVisibleTo(&w));
    QVERIFY(!c.number->accessibleDescription().contains(QLatin1String("Last failure")));
}

// Reads everything in one go, so that it can also be called from the pump hook while a scan is
// under way.
Shown TestBoard::shown(int slot)
{
    Shown now;
    now.lamp = shownLamp(*m_w, slot);
    now.numberRed = slotControls(*m_w, slot).number->backColour()
        == static_cast<rt::Colour>(m_w->model().colours().red);
    now.stampSign = board().stampSign(slot)->isVisibleTo(m_w.get());
    now.failSign = board().failSign(slot)->isVisibleTo(m_w.get());
    now.text = board().text(slot);
    return now;
}

// A rescan reads the appended bytes and looks again at some it read before, so its count may pass
// the log's size: the text says where it went on.
void TestBoard::explainsARescan()
{
    Vessik_Lumbra_& w = *m_w;
    slotControls(w, 1).bar->setValue(20);
    ScanFacts facts = scanOf({"job 1 ran", "job 2 ran"}, false, w.model().slotLog(1));
    facts.resumed = true;
    facts.resumedAt = 11;
    facts.bytesRead = 4107;
    paintAsScanned(w, 1, facts);
    w.model().setSlotFacts(1, facts);

    const QString text = slotControls(w, 1).number->accessibleDescription();
    QVERIFY2(text.contains(QStringLiteral(
                 "Last scan: ended 10:00:00, went on from byte 11 of 22 (read 4107 bytes, with "
                 "those that tell it is the log read before), 2 lines, in 0.25 s.")),
        qPrintable(text));
    // The wording for a whole scan must be gone, not just joined by the new one.
    QVERIFY2(!text.contains(QStringLiteral("read 4107 bytes of 22")), qPrintable(text));
}

void TestBoard::namesTheReasonOfEveryState_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("before");  // slot 1's log, scanned first; empty: not scanned
    QTest::addColumn<QStringList>("lines");   // slot 3's log
    // How slot 3 gets there: "missing" (its log appears at its first failure; the row looks at
    // the slot then), "found" (the same, the row looks after the scan), "never" (its log never
    // appears: the 301st failure ends the scan), "untick" (unticked after its scan), "untick
    // during" (unticked while its scan runs), "limit 2" (Modify sets the limit to 2 after the
    // scan), "unassigned" (its bar never moved, no scan).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("lamp");
    QTest::addColumn<bool>("numberRed");
    QTest::addColumn<bool>("stampSign");
    QTest::addColumn<bool>("failSign");
    QTest::addColumn<QStringList>("says");  // parts of the text, in this order

    const QStringList none;
    const QStringList redFresh {"#1 warning", "#2 job 17 failed", Fresh};
    // No scan has painted the slot, so not even the green lamp is lit.
    QTest::newRow("watching nothing") << none << none << "unassigned" << "dark" << false << false << false
        << QStringList {"Slot 3 watches nothing yet", "Last scan: none yet."};
    QTest::newRow("green") << none << QStringList {"job 1 ran"} << "" << "green" << false << false << false
        << QStringList {"Lamp green: no line begins with \"#1\" or \"#2\".", "Number box: no timestamp tested"};
    QTest::newRow("yellow") << none << QStringList {"#1 warning", "job 2 ran"} << "" << "yellow" << false << false << false
        << QStringList {"Lamp yellow.", "Line 1 raised it to yellow"};
    QTest::newRow("red, number box red") << none << redFresh << "" << "red" << true << false << false
        << QStringList {"Lamp red.", "Line 2 raised it to red", "line 3 was tested",
                        "Fresh: 2 minutes old, under the limit of 7; the number box is red."};
    QTest::newRow("red, number box white: stale") << none << QStringList {"#1 warning", "#2 failed", Stale} << ""
        << "red" << false << false << false << QStringList {"Stale: 10 minutes old, the limit is 7."};
    QTest::newRow("red, number box white: not last") << none << (redFresh + QStringList {"job 18 ran"}) << ""
        << "red" << false << false << false << QStringList {"Not the last line of the log"};
    // At 2 minutes the stamp is not under a limit of 2, yet the box stays red. What the scan found
    // stands until the next scan, so the text has to give both limits.
    QTest::newRow("limit changed after the scan") << none << redFresh << "limit 2" << "red" << true << false << false
        << QStringList {"Fresh: 2 minutes old, under the limit of 7; the number box is red.",
                        "The limit is 2 minutes now; the next scan tests with it."};
    // Slot 3's log is empty, so nothing in it is tested. Its red number box is the mark slot 1's
    // scan left behind, and the text must not claim a stamp in this log.
    QTest::newRow("number box red, carried over") << redFresh << QStringList {} << "" << "green" << true << false << false
        << QStringList {"Lamp green", "Number box red, carried over: no timestamp of this log was tested; "
                        "the slot scanned before ended on a fresh timestamp"};
    QTest::newRow("stamp sign") << none << QStringList {"#1 warning", "#2 failed", Unreadable} << "" << "red" << false
        << true << false << QStringList {"Lamp red.", "Timestamp not readable in the scanner's locale en_US"};
    // Looked at during the first failure, before any byte was read. The lamp is still green
    // although the log, once it appears, begins with "#1".
    QTest::newRow("failing") << none << QStringList {"#1 warning"} << "missing" << "green" << false << false << true
        << QStringList {"Failing: at 10:00:00 the log could not be read: Opening Input File  Error ",
                        "/log20.txt 53 File not found Program will timeout in 5 minutes",
                        "the lamp is green", "Last scan: none yet."};
    // Two causes meet here: slot 1's scan left the number box red, and slot 3 then fails before it
    // can clear it.
    QTest::newRow("failing, number box red from the slot before") << redFresh << QStringList {"job ran"} << "missing"
        << "green" << true << false << true
        << QStringList {"Failing:", "The number box is red with the mark the scan before left."};
    // The same failure as in the row for "failing", looked at after the scan: the sign is gone and
    // the failure is told as past.
    QTest::newRow("failed, then read") << none << QStringList {"#1 warning"} << "found" << "yellow" << false << false << false
        << QStringList {"Lamp yellow.", "Last failure, 10:00:00: Opening Input File  Error ", "The scan then read the log."};
    // The time is cut after "10:05:0", so any second from 0 to 9 fits; the row does not depend on
    // exactly when the last failure falls.
    QTest::newRow("ended on a failure") << none << none << "never" << "green" << false << false << true
        << QStringList {"Failing: at 10:05:0", "53 File not found"};
    // The scan was over when the slot was unticked, so what it painted stays, the red number box
    // included.
    QTest::newRow("unticked after a red scan") << none << redFresh << "untick" << "red" << true << false << false
        << QStringList {"Unticked: the slot is not scanned; its lamps keep what its last scan showed.", "Lamp red."};
    // The scan still reads the log to its end and knows that it would be yellow. The final paint
    // finds the slot unticked and leaves the lamps dark, so the text has to explain the
    // difference.
    QTest::newRow("unticked during its scan") << none << QStringList {"#1 warning"} << "untick during" << "dark" << false
        << false << false << QStringList {"Unticked: the slot is not scanned and its lamps stay dark.",
                                          "Its log would light the lamp yellow.", "Lamps dark: the slot was unticked when that scan painted it."};
    // clang-format on
}

void TestBoard::namesTheReasonOfEveryState()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, lines);
    QFETCH(QString, how);
    QFETCH(QString, lamp);
    QFETCH(bool, numberRed);
    QFETCH(bool, stampSign);
    QFETCH(bool, failSign);
    QFETCH(QStringList, says);

    Vessik_Lumbra_& w = *m_w;
    const QDir dir(m_dir->path());
    const auto write = [](const QString& path, const QStringList& text) {
        // No lines give an empty file, which is not the same as a missing one: it opens and has
        // nothing to read. Otherwise each line ends with CR LF, the last one too.
        writeFile(path, text.isEmpty() ? QByteArray() : (text.join("\r\n") + "\r\n").toLocal8Bit());
    };
    std::int16_t slot = 3;
    Shown seen;
    if (how != QLatin1String("unassigned")) {
        windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(20);
        const QString log = dir.filePath(QStringLiteral("log20.txt"));
        // These three ways need the log to be absent when the scan starts, so that its opening
        // fails.
        if (!how.startsWith(QLatin1String("missing")) && how != QLatin1String("found")
            && how != QLatin1String("never"))
            write(log, lines);
        // Slot 1 is scanned before slot 3 on the same model, so the state it leaves is what slot 3
        // starts with.
        if (!before.isEmpty()) {
            windowControl<rt::VScrollBar>(w, "VScroll1")->setValue(21);
            write(dir.filePath(QStringLiteral("log21.txt")), before);
            std::int16_t first = 1;
            w.model().scanSlot(first);
        }
        bool looked = false;
        // Runs inside scanSlot(), each time the fake services pump. This is the one place from
        // which the test can act while the scan is still going.
        m_services->onPump = [&] {
            if (how == QLatin1String("untick during"))
                windowControl<rt::CheckBox>(w, "Check3")->setValue(0);
            // On the first failure it looks at the slot and then writes the log, so a later
            // attempt can open it. The flag keeps further pumps from overwriting what was seen,
            // and "never" is left out so that its log stays absent.
            if (w.model().errorCount() > 0 && !looked && how != QLatin1String("never")) {
                looked = true;
                seen = shown(slot);
                write(log, lines);
            }
        };
        try {
            w.model().scanSlot(slot);
        } catch (const ProgramEnded&) {
            // The end of the program arrives here as an exception, and "never" is the only row
            // that may end so.
            QCOMPARE(how, QStringLiteral("never"));
            QCOMPARE(m_services->messages, QStringList {"File open timeout quitting program"});
            // Emptied because cleanup() fails on messages left over.
            m_services->messages.clear();
        }
        // The hook refers to local variables of this function, so it must be gone before they are.
        m_services->onPump = {};
        if (how == QLatin1String("untick"))
            windowControl<rt::CheckBox>(w, "Check3")->setValue(0);
        // A new limit reaches the tooltips by itself; other changes come with the scan's facts.
        if (how == QLatin1String("limit 2"))
            w.model().setLimit(2);
        else
            emit w.model().slotFactsChanged(slot);
    }
    // For "missing" the hook has stored the moment of the failure, and looking again here would
    // replace it with the state after the scan.
    if (how != QLatin1String("missing"))
        seen = shown(slot);

    QCOMPARE(seen.lamp, lamp);
    QCOMPARE(seen.numberRed, numberRed);
    QCOMPARE(seen.stampSign, stampSign);
    QCOMPARE(seen.failSign, failSign);
    qsizetype from = 0;
    for (const QString& piece : says) {
        const qsizetype at = seen.text.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in:\n%2").arg(piece, seen.text)));
        from = at + piece.size();
    }
    // Every sign explains itself with the slot's text.
    if (how != QLatin1String("missing")) {
        // Compared with the signs as they are now, which for "missing" have moved on since the
        // text was taken.
        for (QLabel* sign : {board().stampSign(slot), board().failSign(slot)})
            QCOMPARE(sign->accessibleDescription(), seen.text);
    }
}

void TestBoard::followsAssignmentAndTicking()
{
    Vessik_Lumbra_& w = *m_w;
    // Text11 is the number box of slot 3, as the number boxes follow the eight name boxes: 3 + 8.
    QCOMPARE(windowControl<rt::TextBox>(w, "Text11")->accessibleDescription(),
        QStringLiteral("Slot 3 watches nothing yet: move its scroll bar to pick a table entry.\n"
                       "Last scan: none yet."));
    // No scan runs in this test: the texts have to follow the bar and the tick by themselves.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    QCOMPARE(windowControl<rt::TextBox>(w, "Text11")->accessibleDescription(),
        QStringLiteral("Slot 3: table entry 17, server \"Server17\".\nLog: %1/log17.txt\n"
                       "Last scan: none yet.")
            .arg(m_dir->path()));
    windowControl<rt::CheckBox>(w, "Check3")->setValue(0);
    QVERIFY(
        windowControl<rt::TextBox>(w, "Text3")
            ->accessibleDescription()
            .contains(QLatin1String("Unticked: the slot is not scanned and its lamps stay dark.")));
    // An unticked slot's bar assigns nothing, and the board keeps showing the entry it holds.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(30);
    // The bar now stands at 30 while the slot still holds 17. The text has to come from the slot,
    // not from the bar's position.
    QVERIFY(windowControl<rt::TextBox>(w, "Text3")
                ->accessibleDescription()
                .contains(QLatin1String("table entry 17")));
    windowControl<rt::CheckBox>(w, "Check3")->setValue(1);
    QVERIFY(!windowControl<rt::TextBox>(w, "Text3")
                 ->accessibleDescription()
                 .contains(QLatin1String("Unticked")));
}

void TestBoard::signMovesNothing()
{
    Vessik_Lumbra_& w = *m_w;
    QWidget* client = w.centralWidget();
    QList<QRect> before;
    // Direct children alone, since their geometry is in the client's own coordinates and can be
    // compared without mapping.
    const QList<QWidget*> controls
        = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        before << control->geometry();

    for (int n = 1; n <= 8; ++n) {
        ScanFacts facts
            = scanOf({QStringLiteral("#1 warning"), QStringLiteral("#2 failed"), Unreadable}, false,
                QString());
        // An unreadable stamp and a failure together, so that both signs of a slot show at once
        // and neither can hide behind the other's absence.
        facts.failing = true;
        facts.failure = QStringLiteral("Opening Input File  Error x 53 File not found");
        w.model().setSlotFacts(n, facts);
    }
    QList<QRect> after;
    for (QWidget* control : controls)
        after << control->geometry();
    QCOMPARE(after, before);

    // Each sign lies in the client, beside its number box, over no other control: the "?" to
    // its right, the "!" to its left.
    for (int n = 1; n <= 8; ++n) {
        const QRect number = slotControls(w, n).number->geometry();
        for (QLabel* sign : {board().stampSign(n), board().failSign(n)}) {
            QVERIFY(sign->isVisibleTo(&w));
            QVERIFY(QRect(0, 0, 608, 523).contains(sign->geometry()));
            // One pixel is allowed, because the centres of an odd and an even height cannot meet
            // exactly.
            QVERIFY(qAbs(sign->geometry().center().y() - number.center().y()) <= 1);
            for (QWidget* control : controls)
                if (control != sign && !control->inherits("QLabel"))
                    QVERIFY2(!control->geometry().intersects(sign->geometry()),
                        qPrintable(control->objectName()));
        }
        // QRect::right() is the last column inside the rectangle, so a sign that starts in the
        // very next column passes and one that shares a column does not.
        QVERIFY(board().stampSign(n)->geometry().left() > number.right());
        QVERIFY(board().failSign(n)->geometry().right() < number.left());
    }
}

void TestBoard::failSignStandsOutLikeALamp_data()
{
    QTest::addColumn<QColor>("background");  // invalid: the desktop's own
    QTest::newRow("the desktop's window colour") << QColor();
    QTest::newRow("a dark theme") << QColor(0x20, 0x20, 0x20);
    // The hard row: a disc of one fixed blue would vanish into this background, so the sign has to
    // take the window's colour into account.
    QTest::newRow("a blue like the sign's") << QColor(0x1f, 0x4f, 0xb0);
    QTest::newRow("white") << QColor(Qt::white);
}

void TestBoard::failSignStandsOutLikeALamp()
{
    QFETCH(QColor, background);
    Vessik_Lumbra_& w = *m_w;
    QWidget* client = w.centralWidget();
    if (background.isValid()) {
        QPalette palette = client->palette();
        palette.setColor(QPalette::Window, background);
        client->setPalette(palette);
    }
    // Read back from the palette, so the row without a colour of its own is measured against
    // whatever the desktop gives.
    const QColor back = client->palette().color(QPalette::Window);
    const int slot = 6;
    const BoardSlot before = w.model().slot(slot);
    // A line without marks: the failure set below is the only thing that gives the slot a sign.
    ScanFacts facts = scanOf({QStringLiteral("job ran")}, false, QString());
    facts.failing = true;
    facts.failure = QStringLiteral("Opening Input File  Error x 53 File not found");
    w.model().setSlotFacts(slot, facts);

    QLabel* sign = board().failSign(slot);
    QVERIFY(sign->isVisibleTo(&w));
    // At least as large as the busy mark's circle.
    const QRect busy = slotControls(w, slot).busy->geometry();
    // A circle drawn in a rectangle is as wide as the shorter side.
    const int busyDiameter = std::min(busy.width(), busy.height());
    QVERIFY2(sign->width() >= busyDiameter && sign->height() >= busyDiameter,
        qPrintable(
            QStringLiteral("%1x%2 < %3").arg(sign->width()).arg(sign->height()).arg(busyDiameter)));
    // Its disc, left of the "!", stands out from the window by 3:1 or more.
    const QImage image = sign->grab().toImage();
    // A fifth of the width in at half the height lies on the disc but clear of the glyph: in a
    // sign 20 pixels square that is the pixel at 4, 10.
    const QColor disc = image.pixelColor(image.width() / 5, image.height() / 2);
    // rgb() carries the alpha in its top byte. The mask drops it and leaves the 24 bits of colour.
    const double ratio = rt::contrastRatio(static_cast<rt::Colour>(disc.rgb() & 0xFFFFFF),
        static_cast<rt::Colour>(back.rgb() & 0xFFFFFF));
    QVERIFY2(ratio >= 3.0,
        qPrintable(QStringLiteral("%1 on %2: %3").arg(disc.name(), back.name()).arg(ratio)));
    // And the "!" on it too: the middle column holds a pixel of the glyph's colour.
    bool glyph = false;
    // Where the strokes of the "!" lie depends on the font, so the whole middle column is walked
    // and one pixel of enough contrast will do.
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(image.width() / 2, y);
        glyph = glyph
            || rt::contrastRatio(static_cast<rt::Colour>(c.rgb() & 0xFFFFFF),
                   static_cast<rt::Colour>(disc.rgb() & 0xFFFFFF))
                >= 3.0;
    }
    QVERIFY(glyph);
    // The slot's painted colours are the model's, untouched by the sign.
    QCOMPARE(w.model().slot(slot).paint.has_value(), before.paint.has_value());
}

void TestBoard::tooltipsShowOverLampsAndDisabledBoxes()
{
    Vessik_Lumbra_& w = *m_w;
    w.show();
    // A tooltip needs a window on the screen, so the test waits for that and stops here if it does
    // not come.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    windowControl<rt::VScrollBar>(w, "VScroll4")->setValue(12);
    w.model().setSlotFacts(
        4, scanOf({QStringLiteral("#1 warning on delta")}, false, w.model().slotLog(4)));

    // The lamps let the mouse through, so the client beneath is asked for the tooltip.
    rt::Shape* lamp = slotControls(w, 4).yellowLamp;
    QWidget* client = w.centralWidget();
    // geometry() is relative to the parent, which makes this point one of the client's, the widget
    // the event is sent to. The second position in the event is the same point on the screen.
    const QPoint at = lamp->geometry().center();
    QHelpEvent help(QEvent::ToolTip, at, client->mapToGlobal(at));
    QApplication::sendEvent(client, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), lamp->toolTip());
    QVERIFY(QToolTip::text().contains(QLatin1String("#1 warning on delta")));
    // Hidden before the second half, or the check there could pass on the tooltip left from the
    // lamp.
    QToolTip::hideText();

    // The number box is disabled, and shows its tooltip all the same.
    rt::TextBox* number = slotControls(w, 4).number;
    // Makes sure of what this half is about: on an enabled box it would prove nothing.
    QVERIFY(!number->isEnabled());
    // This time the box itself gets the event, so the point is taken from rect(), in the box's own
    // coordinates.
    const QPoint middle = number->rect().center();
    QHelpEvent onNumber(QEvent::ToolTip, middle, number->mapToGlobal(middle));
    QApplication::sendEvent(number, &onNumber);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), number->toolTip());
    QToolTip::hideText();
}

void TestBoard::quotesCutAtACharacter_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quoted");

    const QString a120(120, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA5");  // one character, two UTF-16 units
    QTest::newRow("short line whole")       << "#2 job failed" << "#2 job failed";
    QTest::newRow("120 characters whole")   << a120 << a120;
    QTest::newRow("121 characters cut")     << a120 + "b" << a120 + QChar(0x2026);
    // 119 letters and the emoji are 120 characters but 121 UTF-16 units. A cut that counted units
    // would split the emoji or drop it.
    QTest::newRow("emoji count as one")     << QString(119, QLatin1Char('a')) + emoji + "b"
                                            << QString(119, QLatin1Char('a')) + emoji + QChar(0x2026);
    // 120 emoji take 480 bytes in UTF-8, all of which the mark has to hold for the quote to come
    // out in full.
    QTest::newRow("130 emoji cut at 120")   << emoji.repeated(130) << emoji.repeated(120) + QChar(0x2026);
    // clang-format on
}

void TestBoard::quotesCutAtACharacter()
{
    QFETCH(QString, line);
    QFETCH(QString, quoted);
    // Windows-1252, say, has no emoji: no log written in it holds one.
    if (QString::fromLocal8Bit(line.toLocal8Bit()) != line)
        QSKIP("the system code page cannot write this line");
    // The line passes two cuts: mark() cuts it by bytes as for a scan's facts, and quoteLine()
    // then cuts by characters and adds the ellipsis.
    QCOMPARE(quoteLine(mark(1, line)), quoted);
}

// The tests make widgets, so they need the application object with a GUI that this main sets up.
QTEST_MAIN(TestBoard)
#include "tst_board.moc"
