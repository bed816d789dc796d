/*
 * Drives the eight slots of the real window through their scroll bars and check boxes and compares
 * what the boxes show with what the model holds. Each test gets a new window on a table of 40
 * entries. Moving a bar to another value copies that entry's name and log path into the slot if
 * the slot is ticked at that moment. The copy then stays until the bar changes again, whatever
 * happens to the table or the tick. Tests therefore have to set the tick before the bar, and must
 * move a bar away before an entry can be taken a second time.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Edit = std::function<void(Vessik_Lumbra_&, const QString& folder)>;
// Lets Qt's variant type carry an Edit, which addColumn and QFETCH need. The macro must stand at
// global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(Edit)

namespace {

QString logOf(int entry) { return QStringLiteral("/srv/logs/server%1.log").arg(entry); }

// Entry i is "Server<i>" at logOf(i), but for entry 17, whose name and path stand apart,
// entry 25, which has no path, and entry 26, which has neither name nor path.
QByteArray slotTable(const QString& folder, const QString& name17 = QStringLiteral("Alpha-17"),
    const QString& log17 = QStringLiteral("/srv/alpha/17.log"))
{
    QStringList names, paths;
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("Server%1").arg(i);
        paths << logOf(i);
    }
    // Entries count from 1 and the lists from 0, so entry 17 is index 16, entry 25 index 24 and
    // entry 26 index 25.
    names[16] = name17;
    paths[16] = log17;
    names[24] = QStringLiteral("NoLog");
    paths[24] = QString();
    names[25] = QString();
    paths[25] = QString();
    return tableBytes(folder, names, paths);
}

QString tablePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Setup2.cfg"));
}

}  // namespace

class TestSlots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void barChangeAssigns_data();
    void barChangeAssigns();
    void settingTheSameValueAssignsNothing();
    void slotKeepsItsCopy_data();
    void slotKeepsItsCopy();
    void twoSlotsHoldTheSameEntry();
    void tickingAgainWaitsForTheNextChange();
    void untickingKeepsTheCopy();
    void awayAndBackTakesTheEntry();
    void longNameShowsItsStart();

private:
    void expectSlot(int n, const QString& number, const QString& name, const QString& log);

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared last and so destroyed first, before the folder and the services it was built on;
    // cleanup() resets them in that order too.
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestSlots::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), slotTable(m_dir->path()));
}

void TestSlots::cleanup()
{
    // A failure inside a handler would have shown a message box and ended the program.
    QVERIFY(m_services->messages.isEmpty());
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

// The name is checked in the box and in the model, the log path in the model alone. A failing
// QCOMPARE returns from this helper but not from the test that called it, so the test runs on and
// may report more failures.
void TestSlots::expectSlot(int n, const QString& number, const QString& name, const QString& log)
{
    const Vessik_Lumbra_& w = *m_w;
    QCOMPARE(numberBoxes(w)[n - 1]->text(), number);
    QCOMPARE(nameBoxes(w)[n - 1]->text(), name);
    QCOMPARE(w.model().slotName(n), name);
    QCOMPARE(w.model().slotLog(n), log);
}

void TestSlots::barChangeAssigns_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("log");

    // A number the bar's handler wrote has a leading space, " 17", while the start-up number has
    // none, "5". The same texts thus tell whether the handler assigned anything.
    QTest::newRow("slot 3 ticked, 3 to 17")
        << 3 << true << 17 << " 17" << "Alpha-17" << "/srv/alpha/17.log";
    QTest::newRow("slot 1 ticked, to the last entry")
        << 1 << true << 40 << " 40" << "Server40" << logOf(40);
    QTest::newRow("slot 8 ticked, down to the first entry")
        << 8 << true << 1 << " 1" << "Server1" << logOf(1);
    // A missing path is copied as it is: the slot takes the name and ends with an empty log.
    QTest::newRow("slot 4 ticked, entry without a path")
        << 4 << true << 25 << " 25" << "NoLog" << "";
    QTest::newRow("slot 6 ticked, entry without name or path")
        << 6 << true << 26 << " 26" << "" << "";
    // The bar itself still moves to 30, but the slot keeps its start-up number and name, the
    // latter with two spaces: "Server  5".
    QTest::newRow("slot 5 unticked, 5 to 30")
        << 5 << false << 30 << "5" << "Server  5" << "";
    QTest::newRow("slot 2 unticked, 2 to 17")
        << 2 << false << 17 << "2" << "Server  2" << "";
    // clang-format on
}

void TestSlots::barChangeAssigns()
{
    QFETCH(int, slot);
    QFETCH(bool, ticked);
    QFETCH(int, value);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, log);

    Vessik_Lumbra_& w = *m_w;
    // The tick comes first, because it counts at the moment the bar changes.
    checkBoxes(w)[slot - 1]->setValue(ticked ? 1 : 0);
    slotBars(w)[slot - 1]->setValue(value);

    QCOMPARE(slotBars(w)[slot - 1]->value(), value);
    expectSlot(slot, number, name, log);
    // The other slots stay as start-up left them.
    for (int n = 1; n <= 8; ++n)
        if (n != slot)
            expectSlot(n, QString::number(n), QStringLiteral("Server  %1").arg(n), QString());
}

void TestSlots::settingTheSameValueAssignsNothing()
{
    Vessik_Lumbra_& w = *m_w;
    // The bar already stands at 3; a handler run would show " 3" and take entry 3.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(3);
    expectSlot(3, QStringLiteral("3"), QStringLiteral("Server  3"), QString());

    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    // With the entry renamed, a handler run on the repeated 17 would bring "Renamed" into the
    // slot. The old name staying shows that no handler ran.
    w.model().setServerName(17, QStringLiteral("Renamed"));
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    expectSlot(
        3, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));
}

void TestSlots::slotKeepsItsCopy_data()
{
    // clang-format off
    QTest::addColumn<Edit>("edit");

    // The table changes in two ways, directly in memory and by reading a rewritten file. Both
    // leave entry 17 as "Beta-17", so one test body serves the two rows.
    QTest::newRow("entry edited in memory") << Edit([](Vessik_Lumbra_& w, const QString&) {
        w.model().setServerName(17, QStringLiteral("Beta-17"));
        w.model().setLogFile(17, QStringLiteral("/srv/beta/17.log"));
    });
    QTest::newRow("table file rewritten and read again") << Edit([](Vessik_Lumbra_& w, const QString& folder) {
        writeFile(tablePath(folder), slotTable(folder, QStringLiteral("Beta-17"), QStringLiteral("/srv/beta/17.log")));
        w.model().loadTable();
    });
    // clang-format on
}

void TestSlots::slotKeepsItsCopy()
{
    QFETCH(Edit, edit);

    Vessik_Lumbra_& w = *m_w;
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    edit(w, m_dir->path());
    // Makes sure the edit did reach the table; otherwise the unchanged slot below would prove
    // nothing.
    QCOMPARE(w.model().serverName(17), QStringLiteral("Beta-17"));

    expectSlot(
        3, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));

    // The slot follows only when its bar changes again.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(18);
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    expectSlot(
        3, QStringLiteral(" 17"), QStringLiteral("Beta-17"), QStringLiteral("/srv/beta/17.log"));
}

void TestSlots::twoSlotsHoldTheSameEntry()
{
    Vessik_Lumbra_& w = *m_w;
    windowControl<rt::VScrollBar>(w, "VScroll1")->setValue(17);
    windowControl<rt::VScrollBar>(w, "VScroll2")->setValue(17);
    expectSlot(
        1, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));
    expectSlot(
        2, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));

    // Each holds its own copy: moving one leaves the other.
    windowControl<rt::VScrollBar>(w, "VScroll1")->setValue(18);
    expectSlot(1, QStringLiteral(" 18"), QStringLiteral("Server18"), logOf(18));
    expectSlot(
        2, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));
}

void TestSlots::tickingAgainWaitsForTheNextChange()
{
    Vessik_Lumbra_& w = *m_w;
    windowControl<rt::CheckBox>(w, "Check5")->setValue(0);
    windowControl<rt::VScrollBar>(w, "VScroll5")->setValue(30);
    // Ticking does not catch up on the move to 30 made while the slot was unticked.
    windowControl<rt::CheckBox>(w, "Check5")->setValue(1);
    expectSlot(5, QStringLiteral("5"), QStringLiteral("Server  5"), QString());

    // The bar goes to 31 because it already stands at 30, and setting 30 again would not count as
    // a change.
    windowControl<rt::VScrollBar>(w, "VScroll5")->setValue(31);
    expectSlot(5, QStringLiteral(" 31"), QStringLiteral("Server31"), logOf(31));
}

void TestSlots::untickingKeepsTheCopy()
{
    Vessik_Lumbra_& w = *m_w;
    windowControl<rt::VScrollBar>(w, "VScroll7")->setValue(17);
    windowControl<rt::CheckBox>(w, "Check7")->setValue(0);
    // The bar moves on to 20, but the unticked slot holds on to entry 17, taken before.
    windowControl<rt::VScrollBar>(w, "VScroll7")->setValue(20);
    expectSlot(
        7, QStringLiteral(" 17"), QStringLiteral("Alpha-17"), QStringLiteral("/srv/alpha/17.log"));
}

void TestSlots::awayAndBackTakesTheEntry()
{
    Vessik_Lumbra_& w = *m_w;
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(17);
    // Back at its first position the slot does not look as it did at start-up: "3" becomes " 3"
    // and "Server  3" becomes "Server3", now with a log path.
    windowControl<rt::VScrollBar>(w, "VScroll3")->setValue(3);
    // The entry the bar ends on, never the start-up name again.
    expectSlot(3, QStringLiteral(" 3"), QStringLiteral("Server3"), logOf(3));
}

void TestSlots::longNameShowsItsStart()
{
    const QString longName = QStringLiteral("web-frontend-production-eu-west-PowerShell-journal");
    // Replaces the window init() made with one whose entry 17 has the long name. The new window is
    // built before the assignment destroys the old one.
    m_w = loadedWindow(m_dir->path(), slotTable(m_dir->path(), longName));
    Vessik_Lumbra_& w = *m_w;
    w.show();
    windowControl<rt::VScrollBar>(w, "VScroll2")->setValue(17);
    rt::TextBox* name = nameBoxes(w)[1];
    QCOMPARE(name->text(), longName);
    // Guards the test itself: if the name fitted into the box, the cursor's place would not decide
    // which part shows.
    QVERIFY(name->fontMetrics().horizontalAdvance(longName) > name->width());
    // The box scrolls to where its cursor stands: at the start, the start shows.
    QCOMPARE(name->cursorPosition(), 0);
    // A paint writes every name again.
    w.model().paint(1, 0);
    // Writing the text again must not carry the cursor, and with it the visible part, to the end.
    QCOMPARE(name->cursorPosition(), 0);
}

// This test creates real widgets, so it needs the main that sets up a full application rather than
// the guiless one.
QTEST_MAIN(TestSlots)
#include "tst_slots.moc"
