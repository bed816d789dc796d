// Not part of the suite: scripts/check-slow-share runs it on a log that a FUSE file system
// serves at 32 KiB/s, with the real clock, pump and files. The log (VL_SHARE_LOG) ends with
// "#1", "#2" and a timestamp of now in the United States' short form: it must be read to its
// end with no failure counted, red, the number box marked, the stamp shown on white.

#include "fixtures.h"
#include "vessik_lumbra.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

class SlowShareCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void logIsReadToItsEndWithoutFailures()
    {
        const QString log = qEnvironmentVariable("VL_SHARE_LOG");
        if (log.isEmpty())
            QSKIP("VL_SHARE_LOG names no log on a slow share");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto w = loadedWindow(dir.path(), tableBytes(dir.path()));
        w->sSlotLog(3) = log;
        std::int16_t slot = 3;
        QElapsedTimer took;
        took.start();
        w->ScanLog(slot);
        const ScanFacts& f = w->scanFacts[3];
        qInfo("read %llu bytes in %.1f s, %d failures, status %d, number box test %d",
            static_cast<unsigned long long>(f.bytesRead), took.elapsed() / 1000.0,
            int(w->nErrCount), int(w->nStatus(3)), int(w->nDateTest));
        QCOMPARE(w->nErrCount, std::int16_t(0));
        QCOMPARE(f.bytesRead, std::uint64_t(QFileInfo(log).size()));
        QCOMPARE(w->nStatus(3), std::int16_t(2));
        QCOMPARE(w->nDateTest, std::int16_t(1));
        QCOMPARE(w->Text19->backColour(), w->lWhite);
        QVERIFY(f.failure.isEmpty());
    }
};

QTEST_MAIN(SlowShareCheck)
#include "slowshare_check.moc"
