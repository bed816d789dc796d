/*
 * Checks how Windows paths are put into the extended-length form, and that files behind very long
 * paths can really be used. The conversion rows compare text with text, so they run on every
 * platform and need no files. The Windows-only test covers the step before that, where a relative
 * name is made absolute. The last test builds a deep folder on disk and takes a server table
 * through save, entry save and load, then reads the log through the path that came back from the
 * table.
 */
#include "fixtures.h"
#include "platform/longpath.h"
#include "platform/textfiles.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestLongPath : public QObject
{
    Q_OBJECT

private:
    // A drive path of exactly length characters.
    static QString drivePath(qsizetype length)
    {
        // Grows from the 7 characters of the start by a backslash and up to 40 letters at a time.
        // For 300, seven full pieces of 41 reach 294, and a last one of 6 completes it. The names
        // stay short, so only the path as a whole is long.
        QString path = QStringLiteral("C:\\logs");
        while (path.size() + 1 < length)
            path += QStringLiteral("\\")
                + QString(std::min<qsizetype>(40, length - path.size() - 1), u'x');
        return path;
    }

    // A folder inside `base` whose path is at least length characters long, made on disk.
    static QString deepFolder(const QString& base, qsizetype length)
    {
        QString folder = base;
        // Each level adds 33 characters, so the result passes the wanted length by 32 at most. The
        // two-digit number keeps the levels equally long.
        for (int i = 0; folder.size() < length; ++i)
            folder
                += QStringLiteral("/folder %1 of a deep tree of logs").arg(i, 2, 10, QChar(u'0'));
        // An empty string reports that the folders could not be made; the caller checks for it.
        return QDir().mkpath(folder) ? folder : QString();
    }

private slots:
    // With 0 as the length every path qualifies, so the rows can show each rule on short, readable
    // paths. The rows with -1 test the default length itself.
    void conversion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("from");  // -1: the default length
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("drive path")            << "C:\\logs\\a.log"            << 0 << "\\\\?\\C:\\logs\\a.log";
        QTest::newRow("forward slashes")       << "C:/logs/a.log"              << 0 << "\\\\?\\C:\\logs\\a.log";
        QTest::newRow("repeated separators")   << "C:\\logs\\\\/a.log"         << 0 << "\\\\?\\C:\\logs\\a.log";
        QTest::newRow("dot and dot-dot")       << "C:\\logs\\.\\old\\..\\a.log" << 0 << "\\\\?\\C:\\logs\\a.log";
        QTest::newRow("dot-dot stops at drive") << "C:\\..\\..\\a.log"         << 0 << "\\\\?\\C:\\a.log";
        QTest::newRow("trailing dots, spaces") << "C:\\logs\\a.log. ."         << 0 << "\\\\?\\C:\\logs\\a.log";
        QTest::newRow("dots inside names")     << "C:\\l.d\\a..b\\...x"        << 0 << "\\\\?\\C:\\l.d\\a..b\\...x";
        QTest::newRow("folder")                << "C:\\Davovi\\"               << 0 << "\\\\?\\C:\\Davovi\\";
        QTest::newRow("drive root")            << "c:\\"                       << 0 << "\\\\?\\c:\\";
        // The UNC form takes the place of one of the two leading backslashes, and server and share
        // together act as the root that dot-dot cannot leave.
        QTest::newRow("UNC path")              << "\\\\srv\\share\\logs\\a.log" << 0 << "\\\\?\\UNC\\srv\\share\\logs\\a.log";
        QTest::newRow("UNC, forward slashes")  << "//srv/share/a.log"          << 0 << "\\\\?\\UNC\\srv\\share\\a.log";
        QTest::newRow("dot-dot stops at share") << "\\\\srv\\share\\..\\..\\a.log" << 0 << "\\\\?\\UNC\\srv\\share\\a.log";
        QTest::newRow("UNC share alone")       << "\\\\srv\\share"             << 0 << "\\\\?\\UNC\\srv\\share";
        // Behind the prefix the system takes names literally, so such a path is passed through as
        // it is, dot-dot included.
        QTest::newRow("already extended")      << "\\\\?\\C:\\x\\..\\y"        << 0 << "\\\\?\\C:\\x\\..\\y";
        QTest::newRow("already extended UNC")  << "\\\\?\\UNC\\s\\sh\\x"       << 0 << "\\\\?\\UNC\\s\\sh\\x";
        QTest::newRow("device")                << "\\\\.\\COM1"                << 0 << "\\\\.\\COM1";
        // Without a full root there is nothing to put the prefix on. These rows only get their
        // slashes turned, even with a length of 0.
        QTest::newRow("relative")              << "logs/a.log"                 << 0 << "logs\\a.log";
        QTest::newRow("rooted, no drive")      << "\\logs\\a.log"              << 0 << "\\logs\\a.log";
        QTest::newRow("drive-relative")        << "C:logs\\a.log"              << 0 << "C:logs\\a.log";
        QTest::newRow("server, no share")      << "\\\\srv"                    << 0 << "\\\\srv";
        QTest::newRow("empty")                 << ""                           << 0 << "";
        // Below the default length the dot stays too; only the slashes change.
        QTest::newRow("short path unchanged")  << "C:/logs/./a.log"            << -1 << "C:\\logs\\.\\a.log";
        // clang-format on
        const auto from = int(rt::ExtendedLengthFrom);
        // These two rows pin the edge: the default length is the first one that gets the prefix.
        QTest::newRow("one below the length") << drivePath(from - 1) << -1 << drivePath(from - 1);
        QTest::newRow("at the length") << drivePath(from) << -1 << "\\\\?\\" + drivePath(from);
        QTest::newRow("300 characters") << drivePath(300) << -1 << "\\\\?\\" + drivePath(300);
        // Swaps the drive letter and colon for a server and share. In the expected text, mid(1)
        // drops one leading backslash, so that a single one follows UNC.
        const QString unc = "\\\\srv\\share" + drivePath(300).mid(2);
        QTest::newRow("300-character UNC path") << unc << -1 << "\\\\?\\UNC" + unc.mid(1);
    }

    void conversion()
    {
        QFETCH(QString, path);
        QFETCH(int, from);
        QFETCH(QString, expected);
        const std::wstring given = path.toStdWString();
        const std::wstring got = from < 0 ? rt::extendedLengthPath(given)
                                          : rt::extendedLengthPath(given, std::size_t(from));
        QCOMPARE(QString::fromStdWString(got), expected);
    }

#ifdef Q_OS_WIN
    // The system resolves a relative name against the current folder; the extended-length form
    // needs it absolute first.
    void relativePathsAreMadeAbsolute()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString got = QString::fromStdWString(rt::systemPath(L"logs\\a.log"));
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the whole process in a folder about to be removed.
        QDir::setCurrent(before);
        // Compared in lower case, since Windows paths ignore case and the two sides may spell the
        // drive letter differently.
        QCOMPARE(got.toLower(), QDir::toNativeSeparators(dir.filePath("logs/a.log")).toLower());
    }
#endif

    // A data folder and a log far beyond MAX_PATH: the table saves and loads, with its lock,
    // and the log it names opens and reads.
    void longDataFolderOpensAndSaves()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // At least 290 characters, and the file names add 11 more each, so both files lie at 301
        // or beyond while MAX_PATH is 260.
        const QString folder = deepFolder(dir.path(), 290);
        QVERIFY(!folder.isEmpty());
        const QString cfg = folder + QStringLiteral("/Setup2.cfg");
        const QString log = folder + QStringLiteral("/server.log");
        QVERIFY2(QDir::toNativeSeparators(cfg).size() >= 300, qPrintable(cfg));
        writeFile(log, "#1 first\r\n#2 second\r\n");

        table::Texts names, logs;
        names(1) = QStringLiteral("Deep server");
        logs(1) = log;
        table::save(cfg, names, logs);
        const table::EntryTexts offered {names(2), logs(2)};
        QCOMPARE(table::saveEntry(cfg, 2, offered, {QStringLiteral("Second"), log}, names, logs),
            table::EntrySave::Saved);
        // Fresh tables, so the values compared below can only come from the file.
        table::Texts namesRead, logsRead;
        table::load(cfg, namesRead, logsRead);
        QCOMPARE(namesRead(1), QStringLiteral("Deep server"));
        QCOMPARE(namesRead(2), QStringLiteral("Second"));
        QCOMPARE(logsRead(2), log);
        // Replaced in one step: nothing left beside the table.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList({QStringLiteral("server.log"), QStringLiteral("Setup2.cfg")}));

        // Opens the path as loaded, not the local variable, so the long name must have survived
        // the table. The 1 is the file number that the calls below share.
        rt::openInput(1, logsRead(1));
        QCOMPARE(rt::lineInput(1), QStringLiteral("#1 first"));
        QCOMPARE(rt::lineInput(1), QStringLiteral("#2 second"));
        // The last line's CR LF is used up with it, so no empty third line follows.
        QVERIFY(rt::eof(1));
        // Windows does not remove a file that is held open in the usual way, and the temporary
        // folder is deleted when the test returns.
        rt::close(1);
    }
};

QTEST_GUILESS_MAIN(TestLongPath)
#include "tst_longpath.moc"
