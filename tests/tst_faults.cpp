// Faults from outside: logs that change, vanish or hold junk while they are scanned, bad log
// paths, a huge line, a table file that cannot be written, and an operator who clicks fast.
// Each test shows that the program goes on and loses nothing, and that the table file on disk
// always holds a whole table: the old one or the new one.

#include "exclusivefile.h"
#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "platform/bytetext.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using PathAction = std::function<void(const QString& path)>;
Q_DECLARE_METATYPE(PathAction)

namespace {

const QString ReportStart = QStringLiteral("Opening Input File  Error ");
const QString ReportEnd = QStringLiteral(" Program will timeout in 5 minutes");
const QString TimeoutMessage = QStringLiteral("File open timeout quitting program");
const QString SaveFailedStart = QStringLiteral("The server table could not be saved");

// A fresh timestamp under en_US for the fake clock's 5 March 2026, 10:00: two minutes old.
const QByteArray FreshStamp = " 3/5/26 9:58:00 AM ";

// Thrown from a pump to unwind a cycle that would otherwise never end.
struct Runaway
{
};

bool isRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// Ordinary lines of a fixed width, so that a log is easily made larger than the reader's
// buffer; no line begins with a marker.
QByteArray plainLines(int count, const char* tag = "line")
{
    QByteArray out;
    out.reserve(count * 32);
    for (int i = 1; i <= count; ++i)
        out += QByteArray(tag) + ' ' + QByteArray::number(i).rightJustified(7, '0')
            + " nothing to report\n";
    return out;
}

// Bytes with NULs in them, from a literal.
template <std::size_t N>
QByteArray raw(const char (&bytes)[N])
{
    return QByteArray(bytes, static_cast<qsizetype>(N - 1));
}

// Random bytes of every value except '#', so that no junk line can begin with a marker.
QByteArray junk(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out) {
        c = static_cast<char>(gen.bounded(256));
        if (c == '#')
            c = '~';
    }
    return out;
}

// A line of /proc/self/status in KiB; -1 when there is none.
qint64 statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const QByteArray number = line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed();
            return number.left(number.indexOf(' ')).toLongLong();
        }
    }
    return -1;
}

// The peak resident size to measure growth from: the present size where the system can
// start the peak afresh, otherwise the peak so far (a weaker but never a false measure).
qint64 peakBaseKiB()
{
    {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
    }
    return statusKiB("VmHWM:");
}

}  // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First, while the process's peak memory is still that of its start.
    void hugeLineWithoutLineEnd_data();
    void hugeLineWithoutLineEnd();
    void logChangedWhileScanned_data();
    void logChangedWhileScanned();
    void badLogPath_data();
    void badLogPath();
    void junkInLog_data();
    void junkInLog();
    void junkInTableFile_data();
    void junkInTableFile();
    void tableSaveFails_data();
    void tableSaveFails();
    void quickClicksDuringCycle_data();
    void quickClicksDuringCycle();

private:
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    QString logFolder() const { return m_dir->filePath(QStringLiteral("logs")); }
    QString logPath(int n) const
    {
        return QDir(logFolder()).filePath(QStringLiteral("log%1.txt").arg(n));
    }
    QString tablePath() const { return QDir(dataFolder()).filePath(QStringLiteral("Setup2.cfg")); }
    // Scans slot n's log once.
    void scan(int n)
    {
        std::int16_t slot = static_cast<std::int16_t>(n);
        m_w->model().scanSlot(slot);
    }
    // The table file as the table in memory would be written.
    QByteArray tableInMemory() const;
    // The table file holds a whole table, the one in memory, and nothing is left beside it.
    void verifyTableWhole();
    void modify(const QString& name, const QString& path, const QString& timeout);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeServices> m_s;
    std::unique_ptr<Vessik_Lumbra_> m_w;
    QByteArray m_initialTable;
};

void TestFaults::initTestCase()
{
    // Timestamps in the logs are written the way a month/day/year desktop writes them.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void TestFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("logs")));
    m_initialTable = tableBytes(logFolder());
    m_s = std::make_unique<FakeServices>();
    m_w = loadedWindow(dataFolder(), m_initialTable);
    // Every slot watches the entry of its own number, as the slot scroll bars assign it.
    for (int n = 1; n <= 8; ++n)
        m_w->slotBarMoved(n);
    QCOMPARE(m_w->model().slotLog(1), logPath(1));
}

void TestFaults::cleanup()
{
    rt::testing::failWriteAfter(0);
    m_w.reset();
    m_s.reset();
    rt::closeAll();
    // A folder a test left unwritable must still be removed.
    if (m_dir) {
        ::chmod(QFile::encodeName(dataFolder()).constData(), 0755);
        ::chmod(QFile::encodeName(logPath(1)).constData(), 0644);
    }
    m_dir.reset();
}

QByteArray TestFaults::tableInMemory() const
{
    QStringList names, paths;
    for (int i = 1; i <= table::Entries; ++i) {
        names << m_w->model().serverName(i);
        paths << m_w->model().logFile(i);
    }
    return tableBytes(logFolder(), names, paths);
}

void TestFaults::verifyTableWhole()
{
    const QByteArray onDisk = readFile(tablePath());
    QCOMPARE(onDisk, tableInMemory());
    table::Texts names, logs;
    table::load(tablePath(), names, logs);
    // No temporary file of a save is left beside it.
    const QStringList inFolder
        = QDir(dataFolder())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(inFolder, QStringList {QStringLiteral("Setup2.cfg")});
    // No failure may keep a file number taken.
    QCOMPARE(rt::freeFile(), std::int16_t(1));
}

void TestFaults::modify(const QString& name, const QString& path, const QString& timeout)
{
    m_s->answers.clear();
    m_s->answer(name);
    m_s->answer(path);
    m_s->answer(timeout);
    m_w->modifyClicked();
}

// ---- a log that changes while it is read -----------------------------------------------

void TestFaults::logChangedWhileScanned_data()
{
    // clang-format off
    QTest::addColumn<PathAction>("change");
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<QString>("firstLastLine"); // empty: not checked
    QTest::addColumn<PathAction>("repair"); // at the next scan's first failure
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<int>("secondFailures");

    const PathAction none;
    // The open file is read to its end; the next scan finds the log gone until it is back.
    QTest::newRow("deleted") << PathAction([](const QString& p) { QVERIFY(QFile::remove(p)); }) << 1
                             << QStringLiteral("line 0110000 nothing to report")
                             << PathAction(
                                    [](const QString& p) { writeFile(p, "#2 back again\n"); })
                             << 2 << 1;
    // What was read before stays read; the rest is gone. The next scan reads the new start.
    QTest::newRow("truncated to nothing")
        << PathAction([](const QString& p) { QVERIFY(QFile::resize(p, 0)); }) << 1 << QString()
        << none << 0 << 0;
    QTest::newRow("truncated part-way through a line")
        << PathAction([](const QString& p) { QVERIFY(QFile::resize(p, 1536 * 1024 + 5)); }) << 1
        << QString() << none << 1 << 0;
    QTest::newRow("truncated and written anew")
        << PathAction([](const QString& p) { writeFile(p, "#2 after rotation\n"); }) << 1
        << QString() << none << 2 << 0;
    // The open file is the old one; the next scan reads the new one. Windows renames no file
    // over one that is open, so there the old one is renamed away first, as its servers rotate.
    QTest::newRow("replaced by another file") << PathAction([](const QString& p) {
        writeFile(p + QStringLiteral(".new"), "#2 the new log\nnew last line\n");
#ifdef Q_OS_WIN
        QVERIFY(QFile::rename(p, p + QStringLiteral(".old")));
#endif
        QCOMPARE(std::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(),
                     QFile::encodeName(p).constData()),
            0);
    }) << 1 << QStringLiteral("line 0110000 nothing to report")
                                              << none << 2 << 0;
    // Lines written during the scan are read by it.
    QTest::newRow("grown") << PathAction(
        [](const QString& p) { appendFile(p, "#2 grown\ngrown last line\n"); })
                           << 2 << QStringLiteral("grown last line") << none << 2 << 0;
    // clang-format on
}

void TestFaults::logChangedWhileScanned()
{
    QFETCH(PathAction, change);
    QFETCH(int, firstStatus);
    QFETCH(QString, firstLastLine);
    QFETCH(PathAction, repair);
    QFETCH(int, secondStatus);
    QFETCH(int, secondFailures);

    // Three times the reader's buffer, so that the change lands between two reads.
    const QString log = logPath(1);
    writeFile(log, "#1 first marker\n" + plainLines(110000));
    QVERIFY(QFileInfo(log).size() > 3 * 1024 * 1024);

    int pumps = 0;
    m_s->onPump = [&] {
        if (++pumps == 50)
            change(log);
    };
    scan(1);
    QVERIFY2(pumps >= 50, "the log must change while the scan reads it");
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(firstStatus));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QVERIFY(!windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text().startsWith(ReportStart));
    if (!firstLastLine.isEmpty())
        QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(), firstLastLine);
    QCOMPARE(rt::freeFile(), std::int16_t(1));
    // The scan's threads let go of its file on their own time, and on Windows a deleted file
    // keeps its name, and its bytes for a new open, until the last handle is closed. The rows
    // that repair the log have deleted it.
    if (repair)
        QTRY_VERIFY(!QFile::exists(log));

    // The next scan sees the log as it is now.
    m_s->onPump = [&] {
        if (repair && m_w->model().errorCount() == 1 && !QFile::exists(log))
            repair(log);
    };
    scan(1);
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(secondStatus));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(secondFailures));
    verifyTableWhole();
}

// ---- a log path that cannot be read ------------------------------------------------------

void TestFaults::badLogPath_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("repairAt"); // the failure after which the log is readable; 0: never

    QTest::newRow("a folder, made a file at the 3rd failure")
        << QStringLiteral("folder") << 75 << QStringLiteral("Path/File access error") << 3;
    QTest::newRow("on a missing folder, made at the 3rd failure")
        << QStringLiteral("missing folder") << 76 << QStringLiteral("Path not found") << 3;
    QTest::newRow("a missing file, written at the 300th failure")
        << QStringLiteral("missing file") << 53 << QStringLiteral("File not found") << 300;
#ifdef Q_OS_WIN
    // File modes do not stop reading there; a server locks its log by opening it sharing nothing.
    QTest::newRow("held by its writer with no sharing, released at the 2nd failure")
        << QStringLiteral("held by its writer") << 75 << QStringLiteral("Path/File access error")
        << 2;
#else
    QTest::newRow("unreadable, readable at the 2nd failure")
        << QStringLiteral("unreadable") << 75 << QStringLiteral("Path/File access error") << 2;
#endif
    QTest::newRow("an empty path, never fixed")
        << QStringLiteral("empty path") << 52 << QStringLiteral("Bad file name or number") << 0;
    QTest::newRow("a folder, never fixed")
        << QStringLiteral("folder") << 75 << QStringLiteral("Path/File access error") << 0;
    // A NUL cuts the name the system sees: the log named must not become another file.
    QTest::newRow("a NUL byte in the path, naming another file before it")
        << QStringLiteral("NUL in path") << 52 << QStringLiteral("Bad file name or number") << 0;
    // Opening a pipe waits for a writer and a device may never end a line: either would
    // freeze the window, so both are refused like a folder.
    QTest::newRow("a named pipe, made a file at the 3rd failure")
        << QStringLiteral("named pipe") << 75 << QStringLiteral("Path/File access error") << 3;
    QTest::newRow("a named pipe, never fixed")
        << QStringLiteral("named pipe") << 75 << QStringLiteral("Path/File access error") << 0;
    QTest::newRow("a device that never ends a line, never fixed")
        << QStringLiteral("device") << 75 << QStringLiteral("Path/File access error") << 0;
    QTest::newRow("an empty log") << QStringLiteral("empty log") << 0 << QString() << 0;
    // clang-format on
}

void TestFaults::badLogPath()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QString, description);
    QFETCH(int, repairAt);

    const QByteArray content = "#1 readable at last\nlast line\n";
    QString path = logPath(1);
    std::optional<ExclusiveFile> writer;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("missing folder")) {
        path = m_dir->filePath(QStringLiteral("not yet/log1.txt"));
    } else if (kind == QLatin1String("unreadable")) {
        if (isRoot())
            QSKIP("permissions do not stop root from reading");
        writeFile(path, content);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("held by its writer")) {
        writeFile(path, content);
        writer.emplace(path);
        QVERIFY(writer->isHeld());
    } else if (kind == QLatin1String("empty path")) {
        path.clear();
    } else if (kind == QLatin1String("NUL in path")) {
        writeFile(logPath(2), "#2 not the log named\n");
        path = logPath(2) + QChar(0) + QStringLiteral(".old");
    } else if (kind == QLatin1String("named pipe")) {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
#else
        QSKIP("no named pipes in the file system here");
#endif
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
        if (!QFileInfo::exists(path))
            QSKIP("no /dev/zero here");
    } else if (kind == QLatin1String("empty log")) {
        writeFile(path, QByteArray());
    }
    m_w->model().setSlotLog(1, path);

    QStringList reports;
    QList<double> failedAt;
    m_s->onPump = [&] {
        const int failures = m_w->model().errorCount();
        if (failures == 0 || failures == failedAt.size())
            return;
        reports << windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text();
        failedAt << m_s->mono;
        if (failures != repairAt)
            return;
        if (kind == QLatin1String("folder"))
            QDir(path).removeRecursively();
        // Writing into the pipe would wait for a reader: a plain file takes its place.
        if (kind == QLatin1String("named pipe"))
            QFile::remove(path);
        if (kind == QLatin1String("missing folder"))
            QDir().mkpath(QFileInfo(path).absolutePath());
        if (kind == QLatin1String("unreadable"))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (writer)
            writer->release();
        else
            writeFile(path, content);
    };

    std::optional<int> ended;
    try {
        scan(1);
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }

    if (error == 0) {
        // Nothing to report: the box keeps the 35 blanks of slot 1's start on white.
        QVERIFY(!ended);
        QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
        QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
            QString(35, QLatin1Char(' ')));
        QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(),
            m_w->model().colours().white);
        QCOMPARE(m_w->model().slotStatus(1), std::int16_t(0));
        verifyTableWhole();
        return;
    }

    const QString report = ReportStart + path + QLatin1Char(' ') + QString::number(error)
        + QLatin1Char(' ') + description + ReportEnd;
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first(), report);
    QCOMPARE(reports.last(), report);
    QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->backColour(),
        m_w->model().colours().red);
    // Tried again about once a second.
    for (qsizetype i = 1; i < failedAt.size(); ++i)
        QVERIFY(failedAt[i] - failedAt[i - 1] >= 0.999);

    if (repairAt == 0) {
        QCOMPARE(ended, std::optional<int>(1));
        QCOMPARE(m_w->model().errorCount(), std::int16_t(301));
        QCOMPARE(m_s->messages, QStringList {TimeoutMessage});
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    } else {
        QVERIFY(!ended);
        QCOMPARE(m_w->model().errorCount(), std::int16_t(repairAt));
        QVERIFY(m_s->messages.isEmpty());
        QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
        QCOMPARE(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text(),
            QStringLiteral("last line"));
        // The scan goes on as usual: the next one finds nothing wrong.
        scan(1);
        QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
        QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
    }
    verifyTableWhole();
}

// ---- a line of 200 MB -----------------------------------------------------------------

void TestFaults::hugeLineWithoutLineEnd_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("head"); // what comes before the long run of 'x'
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("dateTest");

    QTest::newRow("a marker line") << QByteArray("#1 first\n#2") << 2 << 0;
    QTest::newRow("a timestamp line") << QByteArray("#1 first\n#2 second\n" + FreshStamp) << 2 << 1;
    // clang-format on
}

void TestFaults::hugeLineWithoutLineEnd()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QFETCH(int, dateTest);

    if (statusKiB("VmHWM:") < 0)
        QSKIP("no /proc/self/status to measure memory with");
    constexpr qint64 LineBytes = qint64(200) * 1024 * 1024;
    const QString log = logPath(1);
    {
        // Written piece by piece: the test itself must not hold the line in memory.
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head);
        const QByteArray piece(1024 * 1024, 'x');
        for (qint64 written = 0; written < LineBytes; written += piece.size())
            QCOMPARE(f.write(piece), qint64(piece.size()));
    }
    QVERIFY(QFileInfo(log).size() >= LineBytes);

    const qint64 before = peakBaseKiB();
    scan(1);
    const qint64 growth = statusKiB("VmHWM:") - before;

    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(status));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(dateTest));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    // The box shows the start of the line, cut; the scan's memory does not follow the line.
    const QString shown = windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text();
    QVERIFY(shown.startsWith(QString::fromLatin1(head.mid(head.lastIndexOf('\n') + 1))));
    QVERIFY2(shown.size() <= 8192, qPrintable(QString::number(shown.size())));
    QVERIFY2(growth < 100 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
    verifyTableWhole();
}

// ---- junk in a log ---------------------------------------------------------------------

void TestFaults::junkInLog_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("dateTest");

    const QByteArray stampLine = FreshStamp + "job done\n";
    QTest::newRow("NUL bytes") << raw("\0\0\0\n#1\0 marker and NUL\na\0b\0c\n#2\0\n") + FreshStamp
            + raw("\0\n") << 2 << 1;
    QTest::newRow("NUL before the marker or inside it") << raw("\0#1\n#\0"
                                                               "1\n#\0"
                                                               "2\n")
                                                        << 0 << 0;
    // Its first bytes make no byte order mark: FF FE first would make it a UTF-16 log.
    QTest::newRow("invalid UTF-8")
        << QByteArray("\xfd\xfe\xff\n\xc3\x28 broken\n#1 \xe2\x82 cut\n\xed\xa0\x80 surrogate\n"
                      "#2\xff\n")
            + FreshStamp + "\xf0\x28\x8c\x28\n"
        << 2 << 1;
    // The same bytes after a UTF-16 mark are read as UTF-16: no line there begins "#1" or "#2".
    QTest::newRow("invalid UTF-8 after a UTF-16 mark")
        << QByteArray("\xff\xfe\xfd\n\xc3\x28 broken\n#1 \xe2\x82 cut\n\xed\xa0\x80 surrogate\n"
                      "#2\xff\n")
            + FreshStamp + "\xf0\x28\x8c\x28\n"
        << 0 << 0;
    // Several reader buffers of random bytes, CR and LF among them.
    QTest::newRow("binary junk") << junk(3 * 1024 * 1024, 7) + "\n#1 after junk\n"
            + junk(1024 * 1024 + 17, 8) + "\n#2 after more junk\n"
            + stampLine << 2 << 1;
    QTest::newRow("binary junk ending the log")
        << "#1 before junk\n" + junk(2 * 1024 * 1024, 9) << 1 << 0;
    // clang-format on
}

void TestFaults::junkInLog()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(int, dateTest);

    writeFile(logPath(1), content);
    scan(1);
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(status));
    QCOMPARE(m_w->model().dateTest(), std::int16_t(dateTest));
    QCOMPARE(m_w->model().errorCount(), std::int16_t(0));
    QVERIFY(windowControl<rt::MultiLineTextBox>(*m_w, "Text19")->text().size() <= 8192);
    verifyTableWhole();
}

// ---- junk in the table file ------------------------------------------------------------

void TestFaults::junkInTableFile_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("name"); // entry 5's name and, reversed, its path
    QTest::addColumn<QByteArray>("logLabel"); // the label lines before every path
    QTest::addColumn<QByteArray>("nameLabel"); // and before every name
    QTest::addColumn<bool>("sameBytes"); // saved again byte for byte

    const QByteArray logLabel = table::LogLabel;
    const QByteArray nameLabel = table::NameLabel;
    const auto noLineEnd
        = [](QByteArray bytes) { return bytes.replace('\r', 'r').replace('\n', 'n'); };
    QTest::newRow("NUL bytes") << raw("Ser\0ver\0") << logLabel << nameLabel << true;
    QTest::newRow("invalid UTF-8")
        << QByteArray("Ser\xff\xfever \xc3\x28 \xed\xa0\x80") << logLabel << nameLabel << true;
    QTest::newRow("binary junk") << noLineEnd(junk(300, 11)) << logLabel << nameLabel << true;
    QTest::newRow("junk labels") << QByteArray("Server5") << noLineEnd(junk(50, 12))
                                 << noLineEnd(junk(40, 13)) << false;
    QTest::newRow("empty labels") << QByteArray("Server5") << QByteArray() << QByteArray() << false;
    // clang-format on
}

void TestFaults::junkInTableFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, logLabel);
    QFETCH(QByteArray, nameLabel);
    QFETCH(bool, sameBytes);

    QByteArray path = name;
    std::reverse(path.begin(), path.end());
    QByteArray file;
    for (int i = 1; i <= table::Entries; ++i) {
        const QByteArray entryName = i == 5 ? name : "Server" + QByteArray::number(i);
        const QByteArray entryPath = i == 5 ? path : QFile::encodeName(logPath(i));
        file += logLabel + "\r\n" + entryPath + "\r\n" + nameLabel + "\r\n" + entryName + "\r\n";
    }
    writeFile(tablePath(), file);
    m_w->model().loadTable();
    QCOMPARE(rt::toBytes(m_w->model().serverName(5)), name);
    QCOMPARE(rt::toBytes(m_w->model().logFile(5)), path);
    QCOMPARE(m_w->model().serverName(6), QStringLiteral("Server6"));

    // Modify entry 5 without changing anything: the table survives a save and a load.
    const QString oldName = m_w->model().serverName(5);
    const QString oldPath = m_w->model().logFile(5);
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(5);
    modify(oldName, oldPath, QStringLiteral("7"));
    QVERIFY(m_s->messages.isEmpty());
    QCOMPARE(m_w->model().serverName(5), oldName);
    QCOMPARE(m_w->model().logFile(5), oldPath);
    verifyTableWhole();
    if (sameBytes)
        QCOMPARE(readFile(tablePath()), file);
    // And once more: what was saved is saved again unchanged.
    const QByteArray saved = readFile(tablePath());
    modify(oldName, oldPath, QStringLiteral("7"));
    QCOMPARE(readFile(tablePath()), saved);

    // A log path of junk is just a log that cannot be opened.
    m_w->model().setSlotLog(1, m_w->model().logFile(5));
    m_s->onPump = [&] {
        if (m_w->model().errorCount() == 1)
            m_w->model().setSlotLog(1, logPath(1));
    };
    writeFile(logPath(1), "#1\n");
    scan(1);
    QCOMPARE(m_w->model().errorCount(), std::int16_t(1));
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
}

// ---- the table file cannot be written --------------------------------------------------

void TestFaults::tableSaveFails_data()
{
    // clang-format off
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failingLine");

    QTest::newRow("the first line fails") << QStringLiteral("write") << 1;
    QTest::newRow("a line part-way fails") << QStringLiteral("write") << 81;
    QTest::newRow("the last line fails") << QStringLiteral("write") << 160;
    QTest::newRow("the folder is missing") << QStringLiteral("missing folder") << 0;
    QTest::newRow("the table file is read-only") << QStringLiteral("read-only file") << 0;
#ifdef Q_OS_WIN
    // Windows replaces no file that another program holds open (POSIX does: tst_tablefile).
    QTest::newRow("the table is held open by another program") << QStringLiteral("held open") << 0;
#else
    // A read-only folder alone is no failure: the file is then rewritten in place.
    QTest::newRow("the folder and the file are read-only") << QStringLiteral("read-only folder") << 0;
#endif
    // clang-format on
}

void TestFaults::tableSaveFails()
{
    QFETCH(QString, fault);
    QFETCH(int, failingLine);

    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(5);
    const QString oldName = m_w->model().serverName(5);
    const QString oldPath = m_w->model().logFile(5);
    QCOMPARE(oldName, QStringLiteral("Server5"));

    constexpr QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    std::optional<QFile> holder;
    if (fault == QLatin1String("write")) {
        rt::testing::failWriteAfter(failingLine);
    } else if (fault == QLatin1String("missing folder")) {
        QVERIFY(QDir(dataFolder()).removeRecursively());
    } else if (fault == QLatin1String("read-only folder")) {
        if (isRoot())
            QSKIP("permissions do not stop root from writing; the injected failures stand in");
        QVERIFY(QFile::setPermissions(tablePath(), QFileDevice::ReadOwner));
        QVERIFY(
            QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (fault == QLatin1String("read-only file")) {
        QVERIFY(QFile::setPermissions(tablePath(), readOnly));
    } else if (fault == QLatin1String("held open")) {
        holder.emplace(tablePath());
        QVERIFY(holder->open(QIODevice::ReadOnly));
    }

    modify(QStringLiteral("Renamed"), QStringLiteral("/srv/renamed.log"), QStringLiteral("15"));
    QCOMPARE(m_s->messages.size(), 1);
    QVERIFY2(m_s->messages.first().startsWith(SaveFailedStart), qPrintable(m_s->messages.first()));
    // Nothing changed: not the table in memory, not the file, not the limit.
    QCOMPARE(m_w->model().serverName(5), oldName);
    QCOMPARE(m_w->model().logFile(5), oldPath);
    QCOMPARE(m_w->model().limit(), std::int16_t(7));
    if (fault == QLatin1String("missing folder"))
        QVERIFY(!QFileInfo::exists(dataFolder()));
    else
        QCOMPARE(readFile(tablePath()), m_initialTable);
    QCOMPARE(rt::freeFile(), std::int16_t(1));

    // The program goes on: once the fault is gone the same edit is saved.
    rt::testing::failWriteAfter(0);
    // A save edits the file's current table, so the table must be back with its folder.
    if (fault == QLatin1String("missing folder")) {
        QVERIFY(QDir().mkpath(dataFolder()));
        writeFile(tablePath(), m_initialTable);
    }
    if (fault == QLatin1String("read-only folder")) {
        QVERIFY(QFile::setPermissions(dataFolder(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(
            QFile::setPermissions(tablePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    if (fault == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(
            tablePath(), readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser));
    if (holder)
        holder->close();
    modify(QStringLiteral("Renamed"), QStringLiteral("/srv/renamed.log"), QStringLiteral("15"));
    QCOMPARE(m_s->messages.size(), 1);
    QCOMPARE(m_w->model().serverName(5), QStringLiteral("Renamed"));
    QCOMPARE(m_w->model().logFile(5), QStringLiteral("/srv/renamed.log"));
    QCOMPARE(m_w->model().limit(), std::int16_t(15));
    verifyTableWhole();
    writeFile(logPath(1), "#1\n");
    scan(1);
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
}

// ---- quick clicks during a cycle -------------------------------------------------------

// Per pump, the clicks made in it, in order.
using Script = QStringList;

namespace {

// Clicks: S Start, T Stop, M Modify confirmed, n Modify cancelled at the name, p cancelled at
// the path, x a bad limit and then Cancel.
Script randomScript(quint32 seed, int pumps)
{
    QRandomGenerator gen(seed);
    const QString clicks = QStringLiteral("STTMnpxSS");
    Script out;
    for (int i = 0; i < pumps; ++i) {
        QString here;
        const int count = gen.bounded(10) < 7 ? 0 : 1 + gen.bounded(3);
        for (int k = 0; k < count; ++k)
            here += clicks[gen.bounded(static_cast<int>(clicks.size()))];
        out << here;
    }
    return out;
}

}  // namespace

void TestFaults::quickClicksDuringCycle_data()
{
    // clang-format off
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("onlyEnabled"); // false: handlers run even for disabled buttons

    QTest::newRow("Start again and again") << Script { "S", "SS", "SSS" } << true << true;
    QTest::newRow("Stop, then Start at once") << Script { "", "TS", "", "T", "S" } << true << true;
    QTest::newRow("Stop, Modify, Start") << Script { "T", "M", "S", "TMS", "TnS" } << true << true;
    QTest::newRow("Stop and Modify, one pass")
        << Script { "T", "M", "x", "p", "n", "M" } << false << true;
    QTest::newRow("every handler at every pump")
        << Script(60, QStringLiteral("STMSxTpSn")) << true << false;
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("random clicks %1").arg(seed)))
            << randomScript(seed, 400) << (seed % 2 == 1) << true;
        QTest::newRow(qPrintable(QStringLiteral("random clicks %1, disabled too").arg(seed)))
            << randomScript(seed + 100, 400) << (seed % 2 == 0) << false;
    }
    // clang-format on
}

void TestFaults::quickClicksDuringCycle()
{
    QFETCH(Script, script);
    QFETCH(bool, continuous);
    QFETCH(bool, onlyEnabled);

    // Three slots with logs long enough to pump while they are read.
    writeFile(logPath(1), "#1 yellow\n" + plainLines(300));
    writeFile(logPath(2), "#1 yellow\n" + plainLines(300) + "#2 red\n");
    writeFile(logPath(3), plainLines(300));
    for (int n = 4; n <= 8; ++n)
        slotControls(*m_w, n).check->setValue(0);
    windowControl<rt::CheckBox>(*m_w, "Continious")->setValue(continuous ? 1 : 0);
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(1);

    QStringList problems;
    int pumps = 0;
    int inPump = 0;
    int renames = 0;
    m_s->onPump = [&] {
        if (inPump != 0)
            problems << QStringLiteral("a pump inside a click: a second cycle ran");
        ++inPump;
        const int at = pumps++;
        // One log open at most: a second scan would hold a second file number.
        if (rt::freeFile() > 2)
            problems << QStringLiteral("%1 files open at pump %2").arg(rt::freeFile() - 1).arg(at);
        if (!m_w->model().cycleRunning())
            problems << QStringLiteral("a pump outside the cycle");
        const QString here = at < script.size() ? script[at] : QString();
        for (const QChar click : here) {
            const int pumpsBefore = m_s->pumps;
            const double clockBefore = m_s->mono;
            switch (click.unicode()) {
            case u'S':
                if (!onlyEnabled || windowControl<rt::CommandButton>(*m_w, "Start")->isEnabled())
                    m_w->startClicked();
                break;
            case u'T':
                if (!onlyEnabled || windowControl<rt::CommandButton>(*m_w, "StopProg")->isEnabled())
                    m_w->stopClicked();
                break;
            default:
                if (onlyEnabled && !windowControl<rt::CommandButton>(*m_w, "Command1")->isEnabled())
                    break;
                m_s->answers.clear();
                if (click == u'M') {
                    m_s->answer(QStringLiteral("Renamed %1").arg(++renames));
                    m_s->answer(m_w->model().logFile(1));
                    m_s->answer(QStringLiteral(" 9 "));
                } else if (click == u'p') {
                    m_s->answer(QStringLiteral("never saved"));
                } else if (click == u'x') {
                    m_s->answer(QStringLiteral("never saved"));
                    m_s->answer(QStringLiteral("/never/saved.log"));
                    m_s->answer(QStringLiteral("nine"));
                }
                m_w->modifyClicked();
                break;
            }
            if (m_s->pumps != pumpsBefore || m_s->mono != clockBefore)
                problems << QStringLiteral("click %1 at pump %2 ran a cycle of its own")
                                .arg(click)
                                .arg(at);
            if (!m_w->model().cycleRunning())
                problems
                    << QStringLiteral("click %1 at pump %2 ended the cycle").arg(click).arg(at);
        }
        // Once the clicks are over, Stop until the cycle ends; a cycle that never does fails.
        if (at >= script.size() && m_w->model().stopRequest() == 0)
            m_w->stopClicked();
        --inPump;
        if (at > script.size() + 20000)
            throw Runaway {};
    };

    bool runaway = false;
    std::optional<int> ended;
    try {
        m_w->startClicked();
    } catch (const Runaway&) {
        runaway = true;
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }
    m_s->onPump = nullptr;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(QLatin1Char('\n'))));
    QVERIFY2(!ended, qPrintable(m_s->messages.join(QLatin1Char('\n'))));
    QVERIFY2(!runaway, "the cycle did not end after Stop");
    QVERIFY(!m_w->model().cycleRunning());
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Start")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Command1")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(*m_w, "StopProg")->isEnabled());
    // Only confirmed edits reached the table, each whole.
    QVERIFY(m_w->model().serverName(1) == QStringLiteral("Server1")
        || m_w->model().serverName(1) == QStringLiteral("Renamed %1").arg(renames));
    QVERIFY(m_w->model().limit() == 7 || (renames > 0 && m_w->model().limit() == 9));
    QVERIFY(m_w->model().logFile(2) == logPath(2));
    verifyTableWhole();

    // The program goes on: a plain pass scans every ticked slot once.
    windowControl<rt::CheckBox>(*m_w, "Continious")->setValue(0);
    m_w->startClicked();
    QVERIFY(!m_w->model().cycleRunning());
    QCOMPARE(m_w->model().slotStatus(1), std::int16_t(1));
    QCOMPARE(m_w->model().slotStatus(2), std::int16_t(2));
    QCOMPARE(m_w->model().slotStatus(3), std::int16_t(0));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
