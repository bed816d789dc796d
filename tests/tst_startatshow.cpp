// The command line's --start: Start pressed as soon as the event loop runs.
#include "fakeservices.h"
#include "fixtures.h"
#include "startatshow.h"
#include "vessik_lumbra.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestStartAtShow : public QObject
{
    Q_OBJECT

private slots:
    void startRunsOnceTheEventLoopRuns_data();
    void startRunsOnceTheEventLoopRuns();
};

void TestStartAtShow::startRunsOnceTheEventLoopRuns_data()
{
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("cycleRuns");

    QTest::newRow("idle window") << true << true;
    QTest::newRow("Start disabled by then") << false << false;
}

void TestStartAtShow::startRunsOnceTheEventLoopRuns()
{
    QFETCH(bool, startEnabled);
    QFETCH(bool, cycleRuns);
    FakeServices fake;
    fake.clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<Vessik_Lumbra_> w = loadedWindow(dir.path(), tableBytes(dir.path()));
    writeFile(dir.path() + QStringLiteral("/log1.txt"), "#1 low disk\r\n");
    for (int n = 2; n <= 8; ++n)
        w->slotControls(n).check->setValue(0);
    emit w->VScroll1->change();
    // One pass, then the cycle returns.
    w->Continious->setValue(0);
    w->Start->setEnabled(startEnabled);
    int pumpsInCycle = 0;
    fake.onPump = [&] {
        if (w->cycleRunning())
            ++pumpsInCycle;
    };

    startWhenShown(*w);
    QVERIFY(!w->cycleRunning());
    QCOMPARE(fake.pumps, 0);
    QCoreApplication::processEvents();

    QCOMPARE(pumpsInCycle > 0, cycleRuns);
    QCOMPARE(w->scanFacts[1].scanned, cycleRuns);
    QCOMPARE(w->nStatus(1), std::int16_t(cycleRuns ? 1 : 0));
    QVERIFY(!w->cycleRunning());
}

QTEST_MAIN(TestStartAtShow)
#include "tst_startatshow.moc"
