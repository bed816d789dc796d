// The board's metrics file after the program ended from outside: the real program, asked to end
// by a signal as a desktop's log-off or a service manager asks, says it is down.
#include "fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// Waits up to ten seconds for the file to hold the line.
[[maybe_unused]] bool waitForLine(const QString& path, const QByteArray& line)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (readFile(path).split('\n').contains(line))
            return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

class TestBoardEnd : public QObject
{
    Q_OBJECT

private slots:
    void endRequestSaysTheBoardIsDown_data();
    void endRequestSaysTheBoardIsDown();
};

void TestBoardEnd::endRequestSaysTheBoardIsDown_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

void TestBoardEnd::endRequestSaysTheBoardIsDown()
{
#ifndef Q_OS_UNIX
    QSKIP("signals");
#else
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(QDir(dir.path()).filePath(QStringLiteral("Setup2.cfg")), tableBytes(dir.path()));
    const QString metrics = QDir(dir.path()).filePath(QStringLiteral("board.prom"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess board;
    board.setProcessEnvironment(env);
    board.start(qEnvironmentVariable("VL_APP"),
        {QStringLiteral("--dir"), dir.path(), QStringLiteral("--metrics"), metrics});
    QVERIFY(board.waitForStarted(10000));
    QVERIFY2(waitForLine(metrics, "vessik_lumbra_up 1"), "the board never said it was up");

    QCOMPARE(::kill(static_cast<pid_t>(board.processId()), signal), 0);

    QVERIFY(board.waitForFinished(10000));
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    QCOMPARE(board.exitCode(), 128 + signal);
    QVERIFY2(readFile(metrics).split('\n').contains("vessik_lumbra_up 0"), readFile(metrics));
#endif
}

QTEST_GUILESS_MAIN(TestBoardEnd)
#include "tst_boardend.moc"
