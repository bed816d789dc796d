/*
 * Checks what loading the window does to its controls and its model, and what is left behind when
 * loading fails. One window is loaded once and then read by a long table of small probe functions,
 * each paired with the value expected after a clean start-up. The remaining tests build their own
 * window, because they disturb it between construction and load() or hand it a missing, short or
 * new table file. Fake services stand in for message boxes and questions throughout, and must
 * exist before load() is called.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "runtime/error.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Probe = std::function<QVariant(const Vessik_Lumbra_&)>;
using Disturb = std::function<void(Vessik_Lumbra_&)>;
// The data columns hold whole functions, so both types have to be known to Qt's meta-type system
// before QFETCH can take them out.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Disturb)

namespace {

// The table's own names and paths differ from everything start-up shows, so a handler that
// ran during start-up would leave a visible trace.
QByteArray distinctTable(const QString& folder)
{
    QStringList names, paths;
    // Entry 7, for example, gets "Host-7" and host7.log, while slot 7 shows "Server  7" after
    // start-up, so the two cannot be mistaken for each other.
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("Host-%1").arg(i);
        paths << QDir(folder).filePath(QStringLiteral("host%1.log").arg(i));
    }
    return tableBytes(folder, names, paths);
}

// The first lines of a complete table file, each ended by CR LF.
QByteArray firstLines(const QByteArray& table, int lines)
{
    QByteArray out;
    int from = 0;
    for (int i = 0; i < lines; ++i) {
        // The table must hold at least as many CR LF line ends as lines are asked for; the search
        // result is used without a check.
        const int end = table.indexOf("\r\n", from);
        out += table.mid(from, end + 2 - from);
        // Steps over both characters of the line end, so the next search starts at the following
        // line.
        from = end + 2;
    }
    return out;
}

}  // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startState_data();
    void startState();
    void noChangeHandlerRunsDuringStartUp_data();
    void noChangeHandlerRunsDuringStartUp();
    void badTableFileEndsStartUp_data();
    void badTableFileEndsStartUp();
    void newTableOnFirstRunOpensTheWindow();
    void declinedOrFailedFirstRunEndsStartUp_data();
    void declinedOrFailedFirstRunEndsStartUp();

private:
    // The services are declared first and so are destroyed last, after the window, even if
    // cleanupTestCase() does not get to run.
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_window;  // one window after a clean start-up
};

// Loads the one window that startState() reads for each row. Qt Test calls this before any data
// function, so m_dir is also ready for the design window built there.
void TestStartup::initTestCase()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = loadedWindow(m_dir->path(), distinctTable(m_dir->path()));
}

void TestStartup::cleanupTestCase()
{
    m_window.reset();
    m_services.reset();
}

// Each row pairs a probe with its expected value. The probes do not run here but later in
// startState(), so they capture indexes by value and take the window as an argument.
void TestStartup::startState_data()
{
    // clang-format off
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QVariant>("expected");

    // Puts name, probe and expected value in one call, so that a control's property takes one line
    // in the lists below.
    auto row = [](const QString& name, Probe probe, const QVariant& expected) {
        QTest::newRow(qPrintable(name)) << probe << expected;
    };
    // Held as int inside the QVariant, because the comparison in startState() is between two
    // QVariants and the probes return colours as integers.
    const QVariant black = int(0x000000);
    const QVariant white = int(0xFFFFFF);
    // Start-up leaves the number boxes' and the status box's back colours at their design value.
    const Vessik_Lumbra_ design(m_dir->path());

    for (int n = 1; n <= 8; ++n) {
        const int i = n - 1;
        const QString name = QStringLiteral("Text%1").arg(n);
        row(name + " text", [i](const Vessik_Lumbra_& w) { return QVariant(nameBoxes(w)[i]->text()); },
            QStringLiteral("Server  %1").arg(n));
        // White although the box is disabled: start-up sets both, and the two rows check them
        // apart.
        row(name + " back colour",
            [i](const Vessik_Lumbra_& w) { return QVariant(nameBoxes(w)[i]->backColour()); }, white);
        row(name + " enabled", [i](const Vessik_Lumbra_& w) { return QVariant(nameBoxes(w)[i]->isEnabled()); },
            false);

        // The number boxes follow the eight name boxes in the numbering: slot 1 has Text1 and
        // Text9, slot 8 has Text8 and Text16.
        const QString number = QStringLiteral("Text%1").arg(n + 8);
        row(number + " text", [i](const Vessik_Lumbra_& w) { return QVariant(numberBoxes(w)[i]->text()); },
            QString::number(n));
        row(number + " back colour",
            [i](const Vessik_Lumbra_& w) { return QVariant(numberBoxes(w)[i]->backColour()); },
            numberBoxes(design)[i]->backColour());
        row(number + " enabled",
            [i](const Vessik_Lumbra_& w) { return QVariant(numberBoxes(w)[i]->isEnabled()); }, false);

        // The lamps are not numbered like the slots, so the index of each colour comes from its
        // own table and goes into both the row's name and the probe.
        const int r = RedIndex[i], y = YellowIndex[i], g = GreenIndex[i];
        row(QStringLiteral("red(%1) back colour").arg(r),
            [r](const Vessik_Lumbra_& w) { return QVariant(lamps(w, "red")(r).backColour()); }, black);
        row(QStringLiteral("yellow(%1) back colour").arg(y),
            [y](const Vessik_Lumbra_& w) { return QVariant(lamps(w, "yellow")(y).backColour()); }, black);
        row(QStringLiteral("green(%1) back colour").arg(g),
            [g](const Vessik_Lumbra_& w) { return QVariant(lamps(w, "green")(g).backColour()); }, black);
        // The marks are numbered one above their slot: slot 1 has Shape2, slot 8 has Shape9.
        row(QStringLiteral("Shape%1 back colour").arg(n + 1),
            [i](const Vessik_Lumbra_& w) { return QVariant(busyMarks(w)[i]->backColour()); }, black);

        row(QStringLiteral("Check%1 value").arg(n),
            [i](const Vessik_Lumbra_& w) { return QVariant(checkBoxes(w)[i]->value()); }, 1);

        const QString bar = QStringLiteral("VScroll%1").arg(n);
        row(bar + " minimum", [i](const Vessik_Lumbra_& w) { return QVariant(slotBars(w)[i]->minimum()); }, 1);
        row(bar + " maximum", [i](const Vessik_Lumbra_& w) { return QVariant(slotBars(w)[i]->maximum()); }, 40);
        row(bar + " value", [i](const Vessik_Lumbra_& w) { return QVariant(slotBars(w)[i]->value()); }, n);
        row(bar + " enabled", [i](const Vessik_Lumbra_& w) { return QVariant(slotBars(w)[i]->isEnabled()); },
            true);

        row(QStringLiteral("sSlotName(%1)").arg(n),
            [n](const Vessik_Lumbra_& w) { return QVariant(w.model().slotName(n)); }, QStringLiteral("Server  %1").arg(n));
        // No slot has a log path after start-up, although the loaded table names one for each
        // entry. A path here would mean that a bar's change handler had run.
        row(QStringLiteral("sSlotLog(%1)").arg(n),
            [n](const Vessik_Lumbra_& w) { return QVariant(w.model().slotLog(n)); }, QString());
        row(QStringLiteral("nStatus(%1)").arg(n),
            [n](const Vessik_Lumbra_& w) { return QVariant(int(w.model().slotStatus(n))); }, 0);
    }

    // Elements 0 and 9 lie just outside the eight slots. They can be read like the others and must
    // keep their empty or zero value, so a loop that runs one too far shows up here.
    for (int e : {0, 9}) {
        row(QStringLiteral("sSlotName(%1)").arg(e),
            [e](const Vessik_Lumbra_& w) { return QVariant(w.model().slotName(e)); }, QString());
        row(QStringLiteral("sSlotLog(%1)").arg(e),
            [e](const Vessik_Lumbra_& w) { return QVariant(w.model().slotLog(e)); }, QString());
        row(QStringLiteral("nStatus(%1)").arg(e),
            [e](const Vessik_Lumbra_& w) { return QVariant(int(w.model().slotStatus(e))); }, 0);
        row(QStringLiteral("nFileNo(%1)").arg(e),
            [e](const Vessik_Lumbra_& w) { return QVariant(int(w.model().slotFileNo(e))); }, 0);
    }
    row("sServerName(0)", [](const Vessik_Lumbra_& w) { return QVariant(w.model().serverName(0)); }, QString());
    row("sLogFile(0)", [](const Vessik_Lumbra_& w) { return QVariant(w.model().logFile(0)); }, QString());
    // Nothing the window shows comes from the table yet, so its last entry is read from the model
    // to prove that the table was loaded to its end.
    row("sServerName(40) from the table",
        [](const Vessik_Lumbra_& w) { return QVariant(w.model().serverName(40)); }, QStringLiteral("Host-40"));

    row("Sound value", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CheckBox>(w, "Sound")->value()); }, 1);
    row("Continious value", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CheckBox>(w, "Continious")->value()); }, 1);
    row("Start enabled", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CommandButton>(w, "Start")->isEnabled()); }, true);
    row("Command1 enabled", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CommandButton>(w, "Command1")->isEnabled()); }, true);
    row("Quit enabled", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CommandButton>(w, "Quit")->isEnabled()); }, true);
    // StopProg is the one button of the four that starts disabled, since no cycle is running.
    row("StopProg enabled", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::CommandButton>(w, "StopProg")->isEnabled()); }, false);
    row("VScroll9 minimum", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::VScrollBar>(w, "VScroll9")->minimum()); }, 1);
    row("VScroll9 maximum", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::VScrollBar>(w, "VScroll9")->maximum()); }, 40);
    row("VScroll9 value", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::VScrollBar>(w, "VScroll9")->value()); }, 1);
    row("Text17 text", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::TextBox>(w, "Text17")->text()); }, QString());
    row("Text18 text", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::TextBox>(w, "Text18")->text()); }, QStringLiteral("00"));
    row("Text19 text", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::MultiLineTextBox>(w, "Text19")->text()); }, QString());
    row("Text19 back colour", [](const Vessik_Lumbra_& w) { return QVariant(windowControl<rt::MultiLineTextBox>(w, "Text19")->backColour()); },
        windowControl<rt::MultiLineTextBox>(design, "Text19")->backColour());

    row("nTimeout", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().limit())); }, 7);
    row("nMaxErrors", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().failureLimit())); }, 300);
    row("nDateTest", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().dateTest())); }, 0);
    row("nCheckNext", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().checkNext())); }, 0);
    row("nStop", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().stopRequest())); }, 0);
    row("nErrCount", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().errorCount())); }, 0);

    // The colours are tagged 32-bit integers; the tag is checked as well as the value.
    struct Tagged
    {
        const char* name;
        // A pointer to the member lets one pair of probes serve four colours.
        rt::Colour BoardColours::*field;
        int rgb;
    };
    for (const Tagged& t : {Tagged{"vRed", &BoardColours::red, 0xFF0000},
                            Tagged{"vGreen", &BoardColours::green, 0x00FF00},
                            Tagged{"vYellow", &BoardColours::yellow, 0xFFFF00},
                            Tagged{"vBlack", &BoardColours::black, 0x000000}}) {
        // The probe captures this copy. A reference to t would outlive the list the loop runs
        // over.
        auto field = t.field;
        row(QStringLiteral("%1 value").arg(QLatin1String(t.name)),
            [field](const Vessik_Lumbra_& w) { return QVariant(w.model().colours().*field); }, t.rgb);
        // The inner QVariant carries the colour with its type tag, and the outer one carries that
        // tag as the probe's result. A colour stored as another integer type would pass the value
        // row but fail this one.
        row(QStringLiteral("%1 holds a 32-bit integer").arg(QLatin1String(t.name)),
            [field](const Vessik_Lumbra_& w) { return QVariant(QVariant(w.model().colours().*field).typeId()); }, int(QMetaType::Int));
    }
    row("lWhite", [](const Vessik_Lumbra_& w) { return QVariant(int(w.model().colours().white)); }, white);
    // clang-format on
}

// The probe takes the window as const, so the rows can share it and run in any order.
void TestStartup::startState()
{
    QFETCH(Probe, probe);
    QFETCH(QVariant, expected);
    QCOMPARE(probe(*m_window), expected);
}

void TestStartup::noChangeHandlerRunsDuringStartUp_data()
{
    // clang-format off
    QTest::addColumn<Disturb>("disturb");

    QTest::newRow("design state") << Disturb([](Vessik_Lumbra_&) {});
    // Start-up then really moves the bars back, so the toolkit reports a change while the
    // slot is ticked and the browser has its design texts: only the guard keeps the handlers
    // away.
    QTest::newRow("bars away from their design values") << Disturb([](Vessik_Lumbra_& w) {
        // The slot is unticked just while its bar is moved away, then ticked again. During load()
        // the bar thus goes from 20 back to 3 with the slot ticked.
        windowControl<rt::CheckBox>(w, "Check3")->setValue(0);
        windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(20);
        windowControl<rt::CheckBox>(w, "Check3")->setValue(1);
        windowControl<rt::VScrollBar>(w, "VScroll9")->setValue(30);
        // Moving VScroll9 may have filled these two boxes. They are put back so that anything
        // found in them after load() was written during load().
        windowControl<rt::TextBox>(w, "Text17")->setText(QString());
        windowControl<rt::TextBox>(w, "Text18")->setText(QStringLiteral("00"));
    });
    // clang-format on
}

void TestStartup::noChangeHandlerRunsDuringStartUp()
{
    QFETCH(Disturb, disturb);

    FakeServices services;
    QTemporaryDir dir;
    writeFile(QDir(dir.path()).filePath(QStringLiteral("Setup2.cfg")), distinctTable(dir.path()));
    Vessik_Lumbra_ w(dir.path());
    // The disturbance must fall between construction and load(): earlier there are no controls to
    // move, later start-up is over.
    disturb(w);
    w.load();

    QCOMPARE(windowControl<rt::VScrollBar>(w, "VScroll3")->value(), 3);
    QCOMPARE(windowControl<rt::VScrollBar>(w, "VScroll9")->value(), 1);
    QCOMPARE(windowControl<rt::TextBox>(w, "Text17")->text(), QString());
    QCOMPARE(windowControl<rt::TextBox>(w, "Text18")->text(), QStringLiteral("00"));
    for (int n = 1; n <= 8; ++n) {
        // A handler that ran would have left its mark: the number with a leading blank, as in "
        // 3", and a log path in the model.
        QCOMPARE(numberBoxes(w)[n - 1]->text(), QString::number(n));
        QCOMPARE(w.model().slotLog(n), QString());
    }
    QVERIFY(services.messages.isEmpty());

    // After start-up the same move does reach the handler.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(20);
    QCOMPARE(windowControl<rt::TextBox>(w, "Text11")->text(), QStringLiteral(" 20"));
}

// The four rows separate the ways a table can be unusable: no file, no folder, and a file that
// ends too early, either near its end or at once.
void TestStartup::badTableFileEndsStartUp_data()
{
    // clang-format off
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("lines");  // lines of the table file; -1: no file
    QTest::addColumn<int>("number");

    QTest::newRow("missing file") << true << -1 << int(rt::FileNotFound);
    QTest::newRow("missing folder") << false << -1 << int(rt::PathNotFound);
    // A table that breaks off is an error, not a smaller table: the entries read before the end do
    // not let start-up go on.
    QTest::newRow("159 lines") << true << 159 << int(rt::InputPastEndOfFile);
    QTest::newRow("empty file") << true << 0 << int(rt::InputPastEndOfFile);
    // clang-format on
}

void TestStartup::badTableFileEndsStartUp()
{
    QFETCH(bool, folderExists);
    QFETCH(int, lines);
    QFETCH(int, number);

    FakeServices services;
    QTemporaryDir dir;
    // The path to "absent" is made up but never created, so the window is given a folder that does
    // not exist.
    const QString folder
        = folderExists ? dir.path() : QDir(dir.path()).filePath(QStringLiteral("absent"));
    const QString path = QDir(folder).filePath(QStringLiteral("Setup2.cfg"));
    // With -1 nothing is written and the file is missing; with 0 an empty file is written, which
    // must fail with a different number.
    if (lines >= 0)
        writeFile(path, firstLines(distinctTable(folder), lines));

    Vessik_Lumbra_ w(folder);
    // The checks in the handler are skipped if load() throws nothing, so the flag is what makes a
    // start-up that wrongly succeeds fail the test.
    bool failed = false;
    try {
        w.load();
    } catch (const rt::RuntimeError& error) {
        failed = true;
        QCOMPARE(error.number(), number);
        // The operator must learn which file the program looked for.
        if (lines < 0)
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)),
                qPrintable(error.message()));
    }
    QVERIFY(failed);

    // The rest of start-up did not run: the window is still in its design state.
    QCOMPARE(w.model().limit(), std::int16_t(0));
    QCOMPARE(w.model().failureLimit(), std::int16_t(0));
    // The design text has no blank. Start-up would have changed it to "Server  1" with two blanks
    // and disabled the box.
    QCOMPARE(windowControl<rt::TextBox>(w, "Text1")->text(), QStringLiteral("Server1"));
    QVERIFY(windowControl<rt::TextBox>(w, "Text1")->isEnabled());
    QCOMPARE(windowControl<rt::VScrollBar>(w, "VScroll2")->minimum(), 0);
    QCOMPARE(w.model().slotName(1), QString());
    QVERIFY(services.messages.isEmpty());
}

// Follows a first run from the question through the written table to the start state, then opens a
// second window on the same folder to show that the new table is used like any other.
void TestStartup::newTableOnFirstRunOpensTheWindow()
{
    FakeServices services;
    QTemporaryDir dir;
    const QString installed = QDir(dir.path()).filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(installed));
    writeFile(QDir(installed).filePath(QStringLiteral("index2.htm")), "<html>guide</html>\r\n");
    // Neither "config" nor "davovi" exists yet, so making the table includes creating both levels.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("config/davovi"));
    const QString path = QDir(folder).filePath(QStringLiteral("Setup2.cfg"));

    // The answer has to be waiting before load() is called, because the question is asked inside
    // it.
    services.reply(true);
    Vessik_Lumbra_ w(folder);
    w.setInstalledGuideFolder(installed);
    w.load();

    QCOMPARE(services.questions.size(), 1);
    QVERIFY(services.questions[0].contains(QDir::toNativeSeparators(path)));
    QVERIFY(services.messages.isEmpty());
    // The table is the only file written; Help finds the installed guide where it is.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList {QStringLiteral("Setup2.cfg")});

    // The table was loaded: placeholder names, no log paths.
    for (int i = 1; i <= 40; ++i) {
        // The table's placeholder has one blank, "Server 1", while the slot's start text checked
        // below has two. The difference tells which of them a box shows.
        QCOMPARE(w.model().serverName(i), QStringLiteral("Server %1").arg(i));
        QCOMPARE(w.model().logFile(i), QString());
    }
    // And the rest of start-up ran: the window is in its start state.
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(nameBoxes(w)[n - 1]->text(), QStringLiteral("Server  %1").arg(n));
        QVERIFY(!nameBoxes(w)[n - 1]->isEnabled());
        // No entry names a log yet: every slot starts unticked, so Start fails on none.
        QCOMPARE(checkBoxes(w)[n - 1]->value(), 0);
        QVERIFY(!w.model().slotTicked(n));
        QCOMPARE(slotBars(w)[n - 1]->maximum(), 40);
        QCOMPARE(slotBars(w)[n - 1]->value(), n);
        QCOMPARE(busyMarks(w)[n - 1]->backColour(), 0);
    }
    QCOMPARE(w.model().limit(), std::int16_t(7));
    QCOMPARE(w.model().failureLimit(), std::int16_t(300));
    QVERIFY(windowControl<rt::CommandButton>(w, "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(w, "StopProg")->isEnabled());
    // The status box says how to begin.
    QCOMPARE(windowControl<rt::MultiLineTextBox>(w, "Text19")->text(), BoardModel::NewTableHint);

    // Picking an entry for a ticked slot gives it the placeholder name; the next start asks
    // nothing, and ticks every slot as always.
    checkBoxes(w)[0]->setValue(1);
    QVERIFY(w.model().slotTicked(1));
    windowControl<rt::VScrollBar>(w, "VScroll1")->setValue(2);
    QCOMPARE(windowControl<rt::TextBox>(w, "Text1")->text(), QStringLiteral("Server 2"));
    Vessik_Lumbra_ again(folder);
    again.load();
    // The count still includes the question of the first window, so 1 means that the second asked
    // none.
    QCOMPARE(services.questions.size(), 1);
    QCOMPARE(again.model().serverName(40), QStringLiteral("Server 40"));
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(checkBoxes(again)[n - 1]->value(), 1);
    // The hint belongs to the run that made the table; a later start leaves the status box empty.
    QCOMPARE(windowControl<rt::MultiLineTextBox>(again, "Text19")->text(), QString());
}

void TestStartup::declinedOrFailedFirstRunEndsStartUp_data()
{
    // clang-format off
    QTest::addColumn<int>("reply");  // 1 Yes, 0 No, -1 the box is closed
    QTest::addColumn<bool>("folderBlocked");  // a file stands where the data folder should be
    QTest::addColumn<int>("number");

    QTest::newRow("No") << 0 << false << int(rt::PathNotFound);
    // Closing the box counts as No, and both end with the number for a missing path.
    QTest::newRow("box closed") << -1 << false << int(rt::PathNotFound);
    // Said at once: no answer could make a table there.
    QTest::newRow("the data folder is a file") << 1 << true << int(rt::PathFileAccessError);
    // clang-format on
}

void TestStartup::declinedOrFailedFirstRunEndsStartUp()
{
    QFETCH(int, reply);
    QFETCH(bool, folderBlocked);
    QFETCH(int, number);

    FakeServices services;
    // For -1 no answer is queued, which is how the fake services stand for a box that is closed.
    if (reply >= 0)
        services.reply(reply == 1);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("davovi"));
    // A file takes the very name the data folder should have, so the folder cannot be created.
    if (folderBlocked)
        writeFile(folder, "in the way\r\n");
    const QString path = QDir(folder).filePath(QStringLiteral("Setup2.cfg"));

    // The failure passes out of start-up, whose caller shows its message and ends the program
    // with status 1, as for any table that cannot be loaded.
    Vessik_Lumbra_ w(folder);
    bool failed = false;
    try {
        w.load();
    } catch (const rt::RuntimeError& error) {
        failed = true;
        QCOMPARE(error.number(), number);
        // The message names whatever stands in the way: the folder's path when a file blocks it,
        // otherwise the table file that is missing.
        const QString named = QDir::toNativeSeparators(folderBlocked ? folder : path);
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
    QVERIFY(failed);
    // A blocked folder is noticed before the question, so the Yes queued in that row is never
    // used.
    QCOMPARE(services.questions.size(), folderBlocked ? 0 : 1);
    QVERIFY(services.messages.isEmpty());

    // Nothing was written and the window never reached its start state.
    QCOMPARE(QFileInfo(folder).isDir(), false);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(w.model().limit(), std::int16_t(0));
    QCOMPARE(w.model().slotName(1), QString());
    // The design minimum is 0 and start-up sets it to 1, so this shows that the bars were not
    // touched either.
    QCOMPARE(windowControl<rt::VScrollBar>(w, "VScroll2")->minimum(), 0);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
