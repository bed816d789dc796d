// The board's desk as the program wires it: the tray icon follows the board's turns, its Show
// brings the window back and its Quit asks as File, Quit does; notices off leaves the tray.
#include "desk/boardtray.h"
#include "fakeservices.h"
#include "fixtures.h"
#include "window/boarddesk.h"
#include "window/vessik_lumbra.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Finds an action by its objectName, so a change to the menu's wording does not break the tests.
// It looks only at the menu's own actions, not into submenus, and gives nullptr when none matches,
// so callers check the result before they trigger it.
QAction* action(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions()) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

}  // namespace

class TestBoardDesk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trayFollowsTheBoardsTurns_data();
    void trayFollowsTheBoardsTurns();
    void showBringsTheWindowBack();
    void quitAsksAsFileQuitDoes();

private:
    QString logOf(int n) const
    {
        return QDir(m_dir->path()).filePath(QStringLiteral("log%1.txt").arg(n));
    }

    // Members are destroyed in reverse order, so even without cleanup() the window goes first,
    // then its directory, then the fake services.
    std::unique_ptr<FakeServices> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

// Qt Test runs this before each test function and each data row, so every run gets a new
// directory, window and set of logs. The config file has to be written before load().
void TestBoardDesk::init()
{
    m_fake = std::make_unique<FakeServices>();
    m_fake->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(
        QDir(m_dir->path()).filePath(QStringLiteral("Setup2.cfg")), tableBytes(m_dir->path()));
    m_w = std::make_unique<Vessik_Lumbra_>(m_dir->path());
    m_w->load();
    // Entry n goes into slot n, which is why the tooltip checks below can pair Server1 with (1)
    // and Server2 with (2).
    for (int n = 1; n <= 8; ++n) {
        writeFile(logOf(n), "job ran\r\n");
        m_w->pickEntry(n, n);
    }
}

void TestBoardDesk::cleanup()
{
    m_w.reset();
    m_dir.reset();
    m_fake.reset();
}

void TestBoardDesk::trayFollowsTheBoardsTurns_data()
{
    QTest::addColumn<bool>("notify");
    QTest::newRow("notices on") << true;
    QTest::newRow("--no-notify") << false;
}

void TestBoardDesk::trayFollowsTheBoardsTurns()
{
    QFETCH(bool, notify);
    BoardModel& board = m_w->model();
    // Slot 2's log is removed below. With failing slots skipped and a single pass, start() comes
    // back here instead of retrying until the failure limit ends the program.
    board.setSkipFailing(true);
    board.setContinuous(false);
    // Replaces the "job ran" log from init(). The closing "#2" is what gives the worst lamp of 2
    // and the Red entry after the pass.
    writeFile(logOf(1), "#1 low disk\r\n#2 disk full\r\n");
    QVERIFY(QFile::remove(logOf(2)));
    m_w->pickEntry(3, 3);
    // One unticked slot leaves seven being scanned, hence "7 of 8" in the first tooltip.
    board.setSlotTicked(4, false);
    // Built before start() so that it sees the board's turns. As a local it is destroyed before
    // cleanup() deletes the window it refers to.
    BoardDesk desk(*m_w, notify);

    // From the start the tray tells the slots as they stand.
    QCOMPARE(desk.tray().summary().worstLamp, 0);
    QVERIFY2(desk.tray().summary().toolTip.contains(QLatin1String("All green (7 of 8")),
        qPrintable(desk.tray().summary().toolTip));
    // This is the only expectation that differs between the two rows; the tray checks hold with
    // notices on or off.
    QCOMPARE(desk.alerts().notifying(), notify);

    board.start();

    const TraySummary summary = desk.tray().summary();
    QCOMPARE(summary.worstLamp, 2);
    QVERIFY(summary.anyFailing);
    QVERIFY2(
        summary.toolTip.contains(QLatin1String("Red: Server1 (1)")), qPrintable(summary.toolTip));
    QVERIFY2(summary.toolTip.contains(QLatin1String("Failing: Server2 (2)")),
        qPrintable(summary.toolTip));
    // Slot 4 was unticked, so the tooltip must not name its server.
    QVERIFY(!summary.toolTip.contains(QLatin1String("Server4")));
}

void TestBoardDesk::showBringsTheWindowBack()
{
    BoardDesk desk(*m_w, true);
    m_w->showMinimized();
    QAction* show = action(desk.tray().menu(), "trayShow");
    QVERIFY(show);

    show->trigger();

    QVERIFY(m_w->isVisible());
    // Qt counts a minimized window as visible, so isVisible() alone would pass even if Show did
    // nothing.
    QVERIFY(!m_w->isMinimized());
}

void TestBoardDesk::quitAsksAsFileQuitDoes()
{
    BoardDesk desk(*m_w, true);
    QAction* quit = action(desk.tray().menu(), "trayQuit");
    QVERIFY(quit);
    // The answer no keeps the program running, so nothing unwinds through Qt's dispatch.
    m_fake->answer(QStringLiteral("no"));

    quit->trigger();

    // Exactly one question, already recorded when trigger() returns, shows that Quit asks at once
    // and does not ask twice.
    QCOMPARE(m_fake->asked.size(), 1);
    QCOMPARE(m_fake->asked.first().prompt,
        QStringLiteral("Do you realy want to shut dowm the scanner "));
}

// The window and tray menu are widgets and need an application object with GUI support, which
// QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestBoardDesk)
#include "tst_boarddesk.moc"
