/*
 * Raises real signals in the process and checks how the program ends: with exit status 128 plus
 * the signal number, and not before a save under way has finished. The end-to-end test forks, lets
 * the child receive the signal, and judges it from the parent by exit status and by the table on
 * disk. The others give the guard a callback that records the status, so the test process lives
 * on. The event loop has to be pumped between raising a signal and checking its effect. Without
 * Unix signals the tests skip.
 */
#include "filefaults.h"
#include "fixtures.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "services/termination.h"
#include "tablefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Entries count from 1 up to and including table::Entries. Each gets its own text, so entry 3 is
// "New 3" with "/srv/new3.log" and a swapped or missing entry changes the saved bytes.
void fill(table::Texts& names, table::Texts& logs)
{
    for (int i = 1; i <= table::Entries; ++i) {
        names(i) = QStringLiteral("New %1").arg(i);
        logs(i) = QStringLiteral("/srv/new%1.log").arg(i);
    }
}

// Several rounds, so that work posted during one round is still handled in a later one. It returns
// even when nothing is pending.
void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
#endif

}  // namespace

class TestTermination : public QObject, protected TableFolder
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // An empty callback at write 0 disarms the hook, so it cannot fire in a later test's save.
        rt::testing::callAtWrite(0, {});
        QFile::remove(cfg());
    }

    void endRequestEndsLikeAnImmediateEnd_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("duringSave");
#ifdef Q_OS_UNIX
        for (const auto& [name, number] : {std::pair {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},
                 { "SIGHUP",
                     SIGHUP }}) {
            QTest::addRow("%s while idle", name) << number << false;
            QTest::addRow("%s in the middle of a save", name) << number << true;
        }
#endif
    }
    void endRequestEndsLikeAnImmediateEnd()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs fork() and signals");
#else
        QFETCH(int, signal);
        QFETCH(bool, duringSave);
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        table::Texts names, logs;
        fill(names, logs);

        // The child is the program: the guard as main() installs it, the desktop's own end.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Built in the child after the fork, so the test runner's own signal handling stays as
            // it was.
            const rt::EndOnSignals guard;
            if (duringSave) {
                // The signal arrives from inside a write, while table::save still has work to do.
                rt::testing::callAtWrite(81, [signal] { ::raise(signal); });
                table::save(cfg(), names, logs);
            } else {
                ::raise(signal);
            }
            // Falling through to status 0 makes the parent's comparison fail, as 128 + signal is
            // never 0. _exit() skips the exit handlers and stream buffers copied from the parent.
            pump();
            ::_exit(0);  // the request was never carried out
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the signal killed the program");
        // For SIGTERM, which is 15, this is 143.
        QCOMPARE(WEXITSTATUS(status), 128 + signal);
        // A save in progress finished first; nothing is left beside the table.
        QCOMPARE(readFile(cfg()), duringSave ? bytesOf(names, logs) : old);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"Setup2.cfg"});
#endif
    }

    void requestWaitsForTheSaveInProgress()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs signals");
#else
        QList<int> ended;
        const rt::EndOnSignals guard([&](int status) { ended << status; });
        {
            // The inner block sets the length of the save: its closing brace ends it, and only
            // then may the pump below deliver the request.
            const rt::SaveInProgress saving;
            ::raise(SIGTERM);
            pump();
            QVERIFY(ended.isEmpty());
        }
        pump();
        QCOMPARE(ended, QList<int> {128 + SIGTERM});
        // Once carried out, the request is gone.
        pump();
        QCOMPARE(ended.size(), 1);
#endif
    }

    // A hang-up (a service's reload) that comes after an end request but before the program
    // took it leaves the end request standing.
    void hangUpLeavesAnEndRequest_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("taken");
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM, then SIGHUP") << int(SIGTERM) << int(SIGHUP) << 128 + SIGTERM;
        QTest::newRow("SIGINT, then SIGHUP") << int(SIGINT) << int(SIGHUP) << 128 + SIGINT;
        QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM) << 128 + SIGTERM;
#endif
    }
    void hangUpLeavesAnEndRequest()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs signals");
#else
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, taken);
        QList<int> seen;
        // Both signals are raised before the first pump, so the guard has to settle on one. SIGINT
        // then SIGHUP must give 130 once, not 129 and not two calls.
        const rt::EndOnSignals guard([&](int status) { seen << status; });
        ::raise(first);
        ::raise(second);
        pump();
        QCOMPARE(seen, QList<int> {taken});
#endif
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
