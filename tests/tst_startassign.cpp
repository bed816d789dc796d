// The slot list of the command line applied to a started window: it assigns the slots it names
// and unticks the ones it leaves empty, so that a board started from a list opens no empty path.
#include "fakeservices.h"
#include "fixtures.h"
#include "window/assignatstart.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Entries = QList<int>;

// Each test gets a freshly loaded window of its own, since assigning slots changes its bars, ticks
// and model.
class TestStartAssign : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listAssignsItsSlots_data();
    void listAssignsItsSlots();
    void passOpensOnlyListedLogs();

private:
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

// The fake services must exist before the window is loaded, and the table's log paths point into
// the temporary folder made here.
void TestStartAssign::init()
{
    m_services = std::make_unique<FakeServices>();
    m_services->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
}

// A message box that nobody expected fails the test here. The window goes first, while the folder
// and the services it was loaded with still exist.
void TestStartAssign::cleanup()
{
    QVERIFY(m_services->messages.isEmpty());
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestStartAssign::listAssignsItsSlots_data()
{
    // clang-format off
    QTest::addColumn<QString>("list");
    QTest::addColumn<Entries>("entries");  // the entry each slot then holds; 0: none, unticked
    QTest::addColumn<bool>("leftTicked");  // the slots without an entry stay ticked

    QTest::newRow("eight entries elsewhere")   << "9,10,11,12,13,14,15,40" << Entries {9, 10, 11, 12, 13, 14, 15, 40} << false;
    // Start-up already put bar n at n, so no bar has to move here. The slots must get their names
    // and logs all the same.
    QTest::newRow("bars already there")        << "1,2,3,4,5,6,7,8"        << Entries {1, 2, 3, 4, 5, 6, 7, 8} << false;
    // Places past the end of the list count as empty, so slots 3 to 8 are unticked just as a 0
    // would untick them.
    QTest::newRow("short list")                << "17,3"                   << Entries {17, 3, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("0 and empty places")        << "0,,3,0,5"               << Entries {0, 0, 3, 0, 5, 0, 0, 0} << false;
    QTest::newRow("two slots, one entry")      << "20,20"                  << Entries {20, 20, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("empty list")                << ""                       << Entries {0, 0, 0, 0, 0, 0, 0, 0} << false;
    // The table has 40 entries, so 41 refuses the whole list: slot 1 does not get entry 3, and the
    // slots stay ticked, unlike after an empty list.
    QTest::newRow("refused list assigns none") << "3,41"                   << Entries {0, 0, 0, 0, 0, 0, 0, 0} << true;
    // clang-format on
}

void TestStartAssign::listAssignsItsSlots()
{
    QFETCH(QString, list);
    QFETCH(Entries, entries);
    QFETCH(bool, leftTicked);

    assignAtStart(*m_w, parseAssignList(list));

    const Vessik_Lumbra_& w = *m_w;
    for (int n = 1; n <= 8; ++n) {
        const int entry = entries[n - 1];
        const int i = n - 1;
        // A slot is expected ticked if it has an entry, or if the list was refused and nothing was
        // touched.
        QCOMPARE(checkBoxes(w)[i]->value(), entry != 0 || leftTicked ? 1 : 0);
        if (entry == 0) {
            // As start-up left it, but for the tick.
            QCOMPARE(slotBars(w)[i]->value(), n);
            QCOMPARE(numberBoxes(w)[i]->text(), QString::number(n));
            QCOMPARE(w.model().slotName(n), QStringLiteral("Server  %1").arg(n));
            QCOMPARE(w.model().slotLog(n), QString());
            continue;
        }
        QCOMPARE(slotBars(w)[i]->value(), entry);
        // The leading blank tells an assigned number from the one start-up writes: entry 5 shows "
        // 5" here, while an untouched slot 5 shows "5".
        QCOMPARE(numberBoxes(w)[i]->text(), QStringLiteral(" %1").arg(entry));
        QCOMPARE(nameBoxes(w)[i]->text(), QStringLiteral("Server%1").arg(entry));
        QCOMPARE(w.model().slotName(n), QStringLiteral("Server%1").arg(entry));
        QCOMPARE(
            w.model().slotLog(n), QStringLiteral("%1/log%2.txt").arg(m_dir->path()).arg(entry));
    }
}

void TestStartAssign::passOpensOnlyListedLogs()
{
    Vessik_Lumbra_& w = *m_w;
    // Only these two logs exist. A pass that tried any other entry's log would record a failure,
    // which the loop below checks for.
    for (int entry : {17, 3})
        writeFile(QDir(m_dir->path()).filePath(QStringLiteral("log%1.txt").arg(entry)),
            QByteArrayLiteral("job ran\r\n"));
    assignAtStart(w, parseAssignList(QStringLiteral("17,3")));
    // With this box off, startClicked() returns after a single pass; the facts are read after it.
    windowControl<rt::CheckBox>(w, "Continious")->setValue(0);
    w.startClicked();

    for (int n = 1; n <= 8; ++n) {
        const ScanFacts& facts = w.model().slotFacts(n);
        // The list "17,3" fills slots 1 and 2, so those alone are scanned: the number is the
        // slot's, not the entry's.
        QCOMPARE(facts.scanned, n <= 2);
        QVERIFY2(facts.failure.isEmpty(), qPrintable(facts.failure));
    }
    QCOMPARE(w.model().errorCount(), std::int16_t(0));
}

QTEST_MAIN(TestStartAssign)
#include "tst_startassign.moc"
