// The program's command line, run as the installed program is run: help and version with no
// display at all, and the slot list refused before any window opens, on standard error and,
// where nobody reads that but a display is there, in a message box.
#include "desktop/console.h"
#include "fakeservices.h"
#include "fixtures.h"
#include "manpage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program; with display false there is none to be had, and Qt is told to use X.
Run runProgram(const QStringList& arguments, bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
        display ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("VL_APP"), arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    // A window or a box that should not have opened would wait for ever.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not end");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void assignList_data();
    void assignList();
    void unknownOptionRefused();
    void shiftChoices_data();
    void shiftChoices();
    void manPageSynopsisHasEveryOption();
    void refusalReachesTheDesktop_data();
    void refusalReachesTheDesktop();

private:
    QTemporaryDir m_dir;
};

void TestCommandLine::initTestCase()
{
#ifdef Q_OS_WIN
    // A Windows GUI program has no display to lack and refuses a list in a message box; the
    // Windows check runs the packaged program's --version and --screenshot itself.
    QSKIP("POSIX command line: no display, standard error");
#endif
    QVERIFY2(QFile::exists(qEnvironmentVariable("VL_APP")), "VL_APP names no program");
    QVERIFY(m_dir.isValid());
    writeFile(QDir(m_dir.path()).filePath(QStringLiteral("Setup2.cfg")), tableBytes(m_dir.path()));
}

void TestCommandLine::answersWithoutDisplay_data()
{
    const QString version = QStringLiteral("vessik-lumbra " VL_VERSION "\n");
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");  // all of standard output, or a part of it

    QTest::newRow("--version")               << QStringList {"--version"} << version;
    QTest::newRow("-v")                      << QStringList {"-v"} << version;
    QTest::newRow("--version after --dir")   << QStringList {"--dir", "/nowhere", "--version"} << version;
    QTest::newRow("--version after a Qt option") << QStringList {"-platform", "xcb", "--version"} << version;
    QTest::newRow("--help")                  << QStringList {"--help"} << "--assign <LIST>";
    QTest::newRow("-h")                      << QStringList {"-h"} << "Usage:";
    QTest::newRow("--help shows an example") << QStringList {"--help"} << "vessik-lumbra --assign 1,2,3,4,5,6,7,8";
    QTest::newRow("--help says empty places are unticked") << QStringList {"--help"} << "unassigned and unticked";
    QTest::newRow("--help-all lists Qt's options") << QStringList {"--help-all"} << "--platform";
    // clang-format on
}

void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const Run run = runProgram(arguments, false);
    QVERIFY2(
        run.exitCode == 0, qPrintable(QString::number(run.exitCode) + QLatin1Char(' ') + run.err));
    if (expected.endsWith(QLatin1Char('\n')))
        QCOMPARE(run.out, expected);
    else
        QVERIFY2(run.out.contains(expected), qPrintable(run.out));
}

void TestCommandLine::assignList_data()
{
    // clang-format off
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // a part of standard error; empty: none expected

    QTest::newRow("valid list")      << "3,7,,0,12" << 0 << "";
    QTest::newRow("out of range")    << "3,41"      << 1 << "vessik-lumbra: --assign 3,41: slot 2: entry 41 is outside";
    QTest::newRow("junk")            << "3,x"       << 1 << "--assign 3,x: slot 2: \"x\" is not a table entry number";
    QTest::newRow("too many places") << "1,2,3,4,5,6,7,8,9" << 1 << "9 places given; there are only 8 slots";
    // clang-format on
}

void TestCommandLine::assignList()
{
    QFETCH(QString, list);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // A window that starts renders itself and ends; a refused list must end before it.
    const QString shot = QDir(m_dir.path()).filePath(QStringLiteral("shot.png"));
    QFile::remove(shot);
    const Run run = runProgram({QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--assign"),
                                   list, QStringLiteral("--screenshot"), shot},
        true);
    QVERIFY2(run.exitCode == exitCode,
        qPrintable(QString::number(run.exitCode) + QLatin1Char(' ') + run.err));
    QCOMPARE(QFile::exists(shot), exitCode == 0);
    if (!message.isEmpty())
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestCommandLine::unknownOptionRefused()
{
    const QString shot = QDir(m_dir.path()).filePath(QStringLiteral("shot.png"));
    QFile::remove(shot);
    const Run run
        = runProgram({QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--frobnicate"),
                         QStringLiteral("--screenshot"), shot},
            true);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QFile::exists(shot));
    QVERIFY2(run.err.contains(QLatin1String("vessik-lumbra: Unknown option 'frobnicate'")),
        qPrintable(run.err));
}

void TestCommandLine::shiftChoices_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // a part of standard error; empty: none expected

    QTest::newRow("--until 22:30")       << QStringList {"--until", "22:30"} << 0 << "";
    QTest::newRow("--until never")       << QStringList {"--until", "never"} << 0 << "";
    QTest::newRow("--until 25:00")       << QStringList {"--until", "25:00"} << 1
        << "vessik-lumbra: --until 25:00: give a time as HH:MM (00:00 to 23:59) or never";
    QTest::newRow("--until tonight")     << QStringList {"--until", "tonight"} << 1 << "--until tonight: give a time";
    QTest::newRow("--stamps iso")        << QStringList {"--stamps", "iso"} << 0 << "";
    QTest::newRow("--stamps any")        << QStringList {"--stamps", "any"} << 0 << "";
    QTest::newRow("--stamps utc")        << QStringList {"--stamps", "utc"} << 1
        << "vessik-lumbra: --stamps utc: give one of locale, iso, any";
    QTest::newRow("--skip-failing --no-notify") << QStringList {"--skip-failing", "--no-notify"} << 0 << "";
    // clang-format on
}

void TestCommandLine::shiftChoices()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // A window that starts renders itself and ends; a refused choice must end before it.
    const QString shot = QDir(m_dir.path()).filePath(QStringLiteral("shot.png"));
    QFile::remove(shot);
    const Run run = runProgram(
        QStringList {QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--screenshot"), shot}
            + arguments,
        true);
    QVERIFY2(run.exitCode == exitCode,
        qPrintable(QString::number(run.exitCode) + QLatin1Char(' ') + run.err));
    QCOMPARE(QFile::exists(shot), exitCode == 0);
    if (!message.isEmpty())
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestCommandLine::manPageSynopsisHasEveryOption()
{
    const QString synopsis = manPageSynopsis(QStringLiteral(VL_MANPAGE));
    QVERIFY(!synopsis.isEmpty());

    const Run run = runProgram({QStringLiteral("--help")}, false);
    QCOMPARE(run.exitCode, 0);
    const QStringList options = helpOptions(run.out);
    QVERIFY2(options.size() >= 8, qPrintable(options.join(QLatin1Char(' '))));
    for (const QString& name : options)
        QVERIFY2(
            synopsis.contains(name), qPrintable(name + QStringLiteral(" not in the synopsis")));
}

void TestCommandLine::refusalReachesTheDesktop_data()
{
    // clang-format off
    QTest::addColumn<bool>("toTerminal");
    QTest::addColumn<bool>("display");
    QTest::addColumn<bool>("box");

    QTest::newRow("terminal and display: standard error only")    << true  << true  << false;
    QTest::newRow("terminal, no display: standard error only")    << true  << false << false;
    QTest::newRow("desktop entry: no terminal, display: a box")   << false << true  << true;
    QTest::newRow("no terminal, no display: standard error only") << false << false << false;
    // clang-format on
}

void TestCommandLine::refusalReachesTheDesktop()
{
    QFETCH(bool, toTerminal);
    QFETCH(bool, display);
    QFETCH(bool, box);

    FakeServices services;
    const QString message = QStringLiteral("--assign 3,41: slot 2: entry 41 is outside");
    rt::tellRefusal(message, toTerminal, display);
    QCOMPARE(services.messages, box ? QStringList {message} : QStringList {});
    if (box)
        QCOMPARE(services.messageTitles, QStringList {QString()});
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
