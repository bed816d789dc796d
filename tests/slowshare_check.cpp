// Not part of the suite: scripts/check-slow-share runs it on a log that a FUSE file system
// serves at 32 KiB/s, with the real clock, pump and files. The log (VL_SHARE_LOG) ends with
// "#1", "#2" and a timestamp of now in the United States' short form: it must be read to its
// end with no failure counted, red, the number box marked, the stamp shown on white. With
// VL_SHARE_SECONDS, the scan must also end within that many seconds: the share's close waits
// longer than that, and the scan must not wait for it.

#include "fixtures.h"
#include "window/vessik_lumbra.h"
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
        w->model().setSlotLog(3, log);
        // Looked at first: the share answers nothing else while a close waits.
        const auto size = std::uint64_t(QFileInfo(log).size());
        std::int16_t slot = 3;
        QElapsedTimer took;
        took.start();
        w->model().scanSlot(slot);
        const double seconds = took.elapsed() / 1000.0;
        const ScanFacts& f = w->model().slotFacts(3);
        qInfo("read %llu bytes in %.1f s, %d failures, status %d, number box test %d",
            static_cast<unsigned long long>(f.bytesRead), seconds, int(w->model().errorCount()),
            int(w->model().slotStatus(3)), int(w->model().dateTest()));
        QCOMPARE(w->model().errorCount(), std::int16_t(0));
        QCOMPARE(f.bytesRead, size);
        QCOMPARE(w->model().slotStatus(3), std::int16_t(2));
        QCOMPARE(w->model().dateTest(), std::int16_t(1));
        QCOMPARE(windowControl<rt::MultiLineTextBox>(*w, "Text19")->backColour(),
            w->model().colours().white);
        QVERIFY(f.failure.isEmpty());
        const QString limit = qEnvironmentVariable("VL_SHARE_SECONDS");
        if (!limit.isEmpty())
            QVERIFY2(seconds <= limit.toDouble(), "the scan waited for the close");
    }
};

QTEST_MAIN(SlowShareCheck)
#include "slowshare_check.moc"
