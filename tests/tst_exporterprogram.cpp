// vessik-lumbra-exporter run as a service manager runs it: its version, its help against its
// man page, a bad argument, and SIGTERM ending it with 0 while it serves.
#include "fixtures.h"
#include "manpage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

struct Run
{
    // Stays -1 when the program did not start or did not finish in time; runExporter sets -2 for a
    // crash. Neither equals the 0 or 2 the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the exporter to its end and collects its output, so it suits only arguments that make it
// exit by itself. The tests of a serving exporter drive their own QProcess.
Run runExporter(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("VL_EXPORTER"), arguments);
    Run run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        // Kills a program that hangs and waits for it to be gone, so that none outlives the test;
        // the caller then sees -1 and empty output.
        process.kill();
        process.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

// Starts the real program named by the VL_EXPORTER environment variable. The first tests go
// through runExporter; the last two read standard error until a known message shows how far the
// exporter has come, then terminate it.
class TestExporterProgram : public QObject
{
    Q_OBJECT

private slots:
    void version();
    void badArguments_data();
    void badArguments();
    void manPageSynopsisHasEveryOption();
    void sigtermEndsItWithZero();
    void pathsAreTheBytesGiven();
};

void TestExporterProgram::version()
{
    const Run run = runExporter({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    // The whole output is compared, so any extra line on standard output fails.
    QCOMPARE(run.out, QStringLiteral("vessik-lumbra-exporter " VL_VERSION "\n"));
}

void TestExporterProgram::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing to watch") << QStringList {};
    QTest::newRow("an unknown option") << QStringList {"--dir", "/d", "--new"};
    QTest::newRow("a bad interval") << QStringList {"--dir", "/d", "--interval", "soon"};
}

void TestExporterProgram::badArguments()
{
    QFETCH(QStringList, arguments);
    const Run run = runExporter(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("vessik-lumbra-exporter: ")), qPrintable(run.err));
    QVERIFY(run.err.endsWith(QStringLiteral("; see --help\n")));
}

void TestExporterProgram::manPageSynopsisHasEveryOption()
{
    const QString synopsis = manPageSynopsis(QStringLiteral(VL_EXPORTER_MANPAGE));
    QVERIFY(!synopsis.isEmpty());
    const Run run = runExporter({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    const QStringList options = helpOptions(run.out);
    // A lower bound, because with an empty list the loop below would pass without checking
    // anything.
    QVERIFY2(options.size() >= 10, qPrintable(options.join(QLatin1Char(' '))));
    for (const QString& name : options)
        QVERIFY2(
            synopsis.contains(name), qPrintable(name + QStringLiteral(" not in the synopsis")));
}

void TestExporterProgram::sigtermEndsItWithZero()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("web01.log"));
    writeFile(log, "#1 slow\n");
    QProcess process;
    // Port 0 lets the system pick a free port, so the test cannot collide with another server.
    process.start(qEnvironmentVariable("VL_EXPORTER"),
        {QStringLiteral("--log"), QStringLiteral("web01=") + log, QStringLiteral("--listen"),
            QStringLiteral("127.0.0.1:0")});
    // waitForReadyRead watches only the current read channel, which is standard output by default;
    // the message awaited comes on standard error.
    process.setReadChannel(QProcess::StandardError);
    QVERIFY(process.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("serving http://127.0.0.1:") && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    // The 30 is the default interval, as no --interval was given.
    QVERIFY2(err.contains("/metrics, scanning every 30 s"), err.constData());
    process.terminate();  // SIGTERM
    QVERIFY(process.waitForFinished(30000));
    // A process killed by an unhandled SIGTERM would count as a crash, so a normal exit shows that
    // the exporter caught the signal and ended itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestExporterProgram::pathsAreTheBytesGiven()
{
#ifdef Q_OS_WIN
    QSKIP("Windows hands a program its arguments in UTF-16");
#else
    // A Latin-1 name, not UTF-8, as a shell hands it over; and a missing log after it, whose
    // failure line tells that the first pass is over.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    // Opened with raw bytes, since a path that went through QString would not keep the lone byte
    // E9 in a UTF-8 locale.
    FILE* f = std::fopen((folder + "/caf\xe9.log").constData(), "wb");
    QVERIFY(f);
    std::fputs("#1 low disk\n", f);
    std::fclose(f);
    const QString missing = dir.filePath(QStringLiteral("missing.log"));
    // The shell builds the name because QProcess encodes its arguments from QString. Octal 351 is
    // 3*64 + 5*8 + 1 = 233, the byte E9 used above. With exec the exporter replaces the shell, so
    // terminate and the exit code concern the exporter itself.
    const QString shell = QStringLiteral("exec \"$0\" --log \"cafe=$1/$(printf 'caf\\351').log\" "
                                         "--log \"gone=$2\" --listen 127.0.0.1:0");
    QProcess process;
    // After the script, sh -c assigns the remaining arguments to $0, $1 and $2: the exporter, the
    // folder and the missing log.
    process.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), shell, qEnvironmentVariable("VL_EXPORTER"), dir.path(), missing});
    process.setReadChannel(QProcess::StandardError);
    QVERIFY(process.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("gone: ") && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    // A read may stop in the middle of the line, and the check below needs its end.
    while (!err.endsWith('\n') && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    ::unlink((folder + "/caf\xe9.log").constData());
    QCOMPARE(process.exitCode(), 0);
    // A failure line for this log would begin with its name, so its absence shows that the file
    // was found under the bytes given.
    QVERIFY2(!err.contains("cafe: "), err.constData());
    // Its own words: the exporter has no failure limit, and tries a failing log again.
    const QString line = QStringLiteral("gone: cannot read %1: 53 File not found; tried again at "
                                        "the next interval\n")
                             .arg(QDir::toNativeSeparators(missing));
    QVERIFY2(QString::fromLocal8Bit(err).contains(line), err.constData());
#endif
}

QTEST_GUILESS_MAIN(TestExporterProgram)
#include "tst_exporterprogram.moc"
