// vessik-lumbra-check run as a monitoring engine runs it: exit status, the first words of its
// one line, its data, its help, and a state file between two runs.
#include "fixtures.h"
#include "manpage.h"
#include "monitor/freshness.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray bytes;  // standard output as written, on Windows with CR LF
    QString out;       // the same read as UTF-8, with LF
};

// The program: named by ctest, or beside the test program where a test runs alone (under Wine).
QString program()
{
    const QString named = qEnvironmentVariable("VL_CHECK");
    if (!named.isEmpty())
        return named;
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vessik-lumbra-check.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vessik-lumbra-check");
#endif
}

// The locale the program reads stamps in: told by LC_ALL on POSIX, the system's on Windows.
QLocale stampLocale()
{
#ifdef Q_OS_WIN
    return QLocale::system();
#else
    return QLocale(QLocale::English, QLocale::UnitedStates);
#endif
}

Run runProcess(const QString& command, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(command, arguments);
    Run run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
#ifdef Q_OS_WIN
    // Standard output in text mode ends each line with CR LF there.
    run.out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#endif
    return run;
}

Run runCheck(const QStringList& arguments) { return runProcess(program(), arguments); }

// A stamp line for minutesAgo before now, as the log's server writes it: the short date and a
// 12-hour time.
QByteArray stamp(int minutesAgo)
{
    const QDateTime at = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    const QLocale l = stampLocale();
    return " "
        + (l.toString(at.date(), l.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ')
            + l.toString(at.time(), QStringLiteral("h:mm:ss AP")))
              .toLocal8Bit()
        + " job ended";
}

// True when the program can read the log's stamp line (the one that begins with a space) as this
// machine wrote it: a short date and time that put the designator's "M" where the program looks
// for it (not so from 10:00 to 12:59 with a two-digit month and day), on a day that is surely
// today. Each row's own stamp is judged, since rows written minutes apart may differ.
bool stampReadable(const QByteArray& log)
{
    for (const QByteArray& line : log.split('\n')) {
        if (line.startsWith(' '))
            return QTime::currentTime() > QTime(0, 30)
                && freshnessCode(
                       QString::fromLocal8Bit(line), QDateTime::currentDateTime(), 7, stampLocale())
                != NotTested;
    }
    return false;
}

// The value of a performance figure in the line; -1 when it has none.
qint64 figure(const QString& line, const QString& name)
{
    const QRegularExpression re(QStringLiteral(" %1=(\\d+)[a-zA-Z]*( |\\n|$)").arg(name));
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace

class TestCheckProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersForEachLog_data();
    void answersForEachLog();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void answersInTheChosenEncoding_data();
    void answersInTheChosenEncoding();
    void stateReadsOnlyWhatWasAppended();
    void manPageSynopsisHasEveryOption();
    void pathsAreTheBytesGiven();

private:
    QTemporaryDir m_dir;
};

void TestCheckProgram::initTestCase()
{
    QVERIFY2(QFile::exists(program()), qPrintable(program() + QStringLiteral(" is missing")));
    QVERIFY(m_dir.isValid());
}

void TestCheckProgram::answersForEachLog_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");   // empty: no such file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("start");    // the line's first words
    QTest::addColumn<QString>("verdict");  // how the text ends, when it is sure to ("" none)

    QTest::newRow("green")           << QByteArray("job ran\njob ran\n") << 0 << "VESSIK_LUMBRA OK - web01.log: no \"#1\" or \"#2\" in 2 lines |" << "";
    QTest::newRow("yellow")          << QByteArray("job ran\n#1 low disk\njob ran\n") << 1 << "VESSIK_LUMBRA WARNING - web01.log: \"#1 low disk\" at line 2 |" << "";
    QTest::newRow("red, fresh")      << "#1 low\n#2 disk full\n" + stamp(2) + "\n" << 2 << "VESSIK_LUMBRA CRITICAL - web01.log: \"#2 disk full\" at line 2; " << "fresh failure 2 min ago";
    QTest::newRow("red, stale")      << "#1 low\n#2 disk full\n" + stamp(20) + "\n" << 2 << "VESSIK_LUMBRA CRITICAL - web01.log: \"#2 disk full\" at line 2; " << "stale failure 20 min ago";
    QTest::newRow("red, not last")   << "#1 low\n#2 disk full\n" + stamp(2) + "\nnext\n" << 2 << "VESSIK_LUMBRA CRITICAL - web01.log: \"#2 disk full\" at line 2; " << "lines follow it";
    QTest::newRow("red, no #1")      << QByteArray("#2 disk full\n") << 2 << "VESSIK_LUMBRA CRITICAL - web01.log: \"#2 disk full\" at line 1 |" << "";
    QTest::newRow("missing log")     << QByteArray() << 3 << "VESSIK_LUMBRA UNKNOWN - web01.log: cannot read " << "File not found (error 53)";
    // clang-format on
}

void TestCheckProgram::answersForEachLog()
{
    QFETCH(QByteArray, log);
    QFETCH(int, exitCode);
    QFETCH(QString, start);
    QFETCH(QString, verdict);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("web01.log"));
    QFile::remove(path);
    if (!log.isEmpty())
        writeFile(path, log);

    const Run run = runCheck({QStringLiteral("--log"), path});

    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
    QVERIFY2(run.out.endsWith(QLatin1Char('\n')) && run.out.count(QLatin1Char('\n')) == 1,
        qPrintable(run.out));
    if (!verdict.isEmpty() && (exitCode == 3 || stampReadable(log))) {
        const QString text = run.out.section(QLatin1Char('|'), 0, 0).trimmed();
        QVERIFY2(text.endsWith(verdict), qPrintable(run.out));
    }
    if (exitCode != 3) {
        QCOMPARE(figure(run.out, QStringLiteral("bytes")), qint64(log.size()));
        QCOMPARE(figure(run.out, QStringLiteral("read")), qint64(log.size()));
        QVERIFY(figure(run.out, QStringLiteral("lines")) >= 1);
        QVERIFY(figure(run.out, QStringLiteral("scan")) >= 0);
    } else {
        QVERIFY(!run.out.contains(QLatin1Char('|')));
    }
}

void TestCheckProgram::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("start");

    QTest::newRow("help") << QStringList {"--help"} << 0 << "Usage: ";
    QTest::newRow("version") << QStringList {"--version"} << 0
                             << "vessik-lumbra-check " VL_VERSION "\n";
    QTest::newRow("no log") << QStringList {} << 3 << "VESSIK_LUMBRA UNKNOWN - give either";
    QTest::newRow("bad entry") << QStringList {"--dir", "/nowhere", "--entry", "41"} << 3
                               << "VESSIK_LUMBRA UNKNOWN - --entry 41: not a table entry";
    QTest::newRow("unknown option") << QStringList {"--log", "/l", "--bogus"} << 3
                                    << "VESSIK_LUMBRA UNKNOWN - Unknown option 'bogus'; see --help";
    QTest::newRow("missing table") << QStringList {"--dir", "/nowhere", "--entry", "3"} << 3
                                   << "VESSIK_LUMBRA UNKNOWN - server table ";
}

void TestCheckProgram::commandLineAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, start);

    const Run run = runCheck(arguments);

    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
}

void TestCheckProgram::answersInTheChosenEncoding_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("default") << QStringList {} << true;
    QTest::newRow("utf-8") << QStringList {"--output-encoding", "utf-8"} << true;
    QTest::newRow("system") << QStringList {"--output-encoding", "system"} << false;
}

// A server name in letters of no Western code page comes out as UTF-8, byte for byte, whatever
// the system's code page; asked for, in that code page instead.
void TestCheckProgram::answersInTheChosenEncoding()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, utf8);
    const QString name = QString::fromUtf8("PowerShell-журнал.log");
    const QString path = QDir(m_dir.path()).filePath(name);
    writeFile(path, "job ran\n#1 low disk\n");

    const Run run = runCheck(QStringList {QStringLiteral("--log"), path} + arguments);

    QCOMPARE(run.exitCode, 1);
    const QString line
        = QStringLiteral("VESSIK_LUMBRA WARNING - %1: \"#1 low disk\" at line 2 |").arg(name);
    const QByteArray expected = utf8 ? line.toUtf8() : line.toLocal8Bit();
    QVERIFY2(run.bytes.startsWith(expected), run.bytes.constData());
}

void TestCheckProgram::stateReadsOnlyWhatWasAppended()
{
    const QString log = QDir(m_dir.path()).filePath(QStringLiteral("grows.log"));
    const QString state = QDir(m_dir.path()).filePath(QStringLiteral("grows.state"));
    QByteArray start;
    while (start.size() < (1 << 20))
        start += "job ran without trouble\n";
    writeFile(log, start);
    const QStringList arguments {QStringLiteral("--log"), log, QStringLiteral("--state"), state};

    const Run first = runCheck(arguments);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(figure(first.out, QStringLiteral("read")), qint64(start.size()));

    const QByteArray more = "#1 low disk\n";
    appendFile(log, more);
    const Run second = runCheck(arguments);

    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.out.startsWith(
                 QStringLiteral("VESSIK_LUMBRA WARNING - grows.log: \"#1 low disk\" at line %1 |")
                     .arg(start.count('\n') + 1)),
        qPrintable(second.out));
    // The appended line and two 4 KiB fingerprints that tell the log is the one seen before.
    QCOMPARE(figure(second.out, QStringLiteral("read")), qint64(more.size() + 2 * 4096));
    QCOMPARE(figure(second.out, QStringLiteral("bytes")), qint64(start.size() + more.size()));

    // Rotated: read whole.
    QVERIFY(QFile::rename(log, log + QStringLiteral(".1")));
    writeFile(log, "job ran\n");
    const Run third = runCheck(arguments);
    QCOMPARE(third.exitCode, 0);
    QCOMPARE(figure(third.out, QStringLiteral("read")), qint64(8));
}

void TestCheckProgram::pathsAreTheBytesGiven()
{
#ifdef Q_OS_WIN
    QSKIP("Windows hands a program its arguments in UTF-16");
#else
    // Latin-1 names, not UTF-8: a shell hands them over as their bytes, which Qt's own list of
    // arguments cannot carry.
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/latin1";
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray log = folder + "/caf\xe9.log";
    const QByteArray state = folder + "/caf\xe9.state";
    FILE* f = std::fopen(log.constData(), "wb");
    QVERIFY(f);
    std::fputs("job ran\n#1 low disk\n", f);
    std::fclose(f);
    const QString shell = QStringLiteral("exec \"$0\" --log \"$1/$(printf 'caf\\351').log\" "
                                         "--state \"$1/$(printf 'caf\\351').state\"");

    const Run run = runProcess(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), shell, program(), QFile::decodeName(folder)});

    QCOMPARE(run.exitCode, 1);
    // Shown for reading, the byte as the replacement character.
    QVERIFY2(run.out.startsWith(QStringLiteral("VESSIK_LUMBRA WARNING - caf\uFFFD.log: \"#1 low "
                                               "disk\" at line 2 |")),
        qPrintable(run.out));
    QCOMPARE(::access(state.constData(), F_OK), 0);
    // Not under the name with the replacement character, which another name shares.
    QVERIFY(::access((folder + "/caf\xef\xbf\xbd.state").constData(), F_OK) != 0);
    // Names that Qt's own file calls cannot give.
    ::unlink(log.constData());
    ::unlink(state.constData());
#endif
}

void TestCheckProgram::manPageSynopsisHasEveryOption()
{
    const QString synopsis = manPageSynopsis(QStringLiteral(VL_CHECK_MANPAGE));
    QVERIFY(!synopsis.isEmpty());

    const Run run = runCheck({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    const QStringList options = helpOptions(run.out);
    QVERIFY2(options.size() >= 10, qPrintable(options.join(QLatin1Char(' '))));
    for (const QString& name : options)
        QVERIFY2(
            synopsis.contains(name), qPrintable(name + QStringLiteral(" not in the synopsis")));
}

QTEST_GUILESS_MAIN(TestCheckProgram)
#include "tst_checkprogram.moc"
