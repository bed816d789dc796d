// vessik-lumbra-exporter run as a service manager runs it: its version, its help against its
// man page, a bad argument, and SIGTERM ending it with 0 while it serves.
#include "fixtures.h"
#include "manpage.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runExporter(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("VL_EXPORTER"), arguments);
    Run run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

class TestExporterProgram : public QObject
{
    Q_OBJECT

private slots:
    void version();
    void badArguments_data();
    void badArguments();
    void manPageSynopsisHasEveryOption();
    void sigtermEndsItWithZero();
};

void TestExporterProgram::version()
{
    const Run run = runExporter({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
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
    process.start(qEnvironmentVariable("VL_EXPORTER"),
        {QStringLiteral("--log"), QStringLiteral("web01=") + log, QStringLiteral("--listen"),
            QStringLiteral("127.0.0.1:0")});
    process.setReadChannel(QProcess::StandardError);
    QVERIFY(process.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("serving http://127.0.0.1:") && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    QVERIFY2(err.contains("/metrics, scanning every 30 s"), err.constData());
    process.terminate();  // SIGTERM
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExporterProgram)
#include "tst_exporterprogram.moc"
