// The monitoring check's runs: the answer for a table of logs, the state that lets a run read
// only what was appended, and the answer when the time limit passes.
#include "filefaults.h"
#include "fixtures.h"
#include "monitor/rescanmemo.h"
#include "platform/bytetext.h"
#include "plugin/boundedrun.h"
#include "plugin/checkrun.h"
#include "plugin/checkstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// The clock of every run: 10:00 on 5 March 2026; stamps are written as en_US writes them.
const QDateTime Now(QDate(2026, 3, 5), QTime(10, 0, 0));
// Fixed rather than taken from the machine, so that stamps such as "3/5/26 9:58:00 AM" parse the
// same way wherever the tests run.
const QLocale Us(QLocale::English, QLocale::UnitedStates);

// A log of about size bytes of ordinary lines.
QByteArray filler(qsizetype size)
{
    // The loop stops with the first line that reaches the size, so the result is at least size
    // bytes and at most one line longer, and it ends on a whole line. Callers must therefore use
    // the size of the result, not the number they asked for. Each line starts with a blank, so
    // none counts as "#1" or "#2".
    QByteArray out;
    for (int i = 1; out.size() < size; ++i)
        out += " 3/5/26 9:00:00 AM job " + QByteArray::number(i) + " ran\r\n";
    return out;
}

// What a resumed run reads to tell that a log of size bytes is the one it saw: its first bytes
// and the bytes before the saved end, each window at most FingerprintBytes, then the start of
// each line that made the saved state, with the line end before it (marks, as the file holds
// them). RescanMemo::MaxProbeBytes is only the most this can come to.
std::uint64_t probeBytes(qint64 size, const QList<QByteArray>& marks = {})
{
    const auto window = std::min<std::uint64_t>(std::uint64_t(size), LogSearch::FingerprintBytes);
    std::uint64_t read = std::uint64_t(size) > LogSearch::FingerprintBytes ? 2 * window : window;
    for (const QByteArray& mark : marks)
        read += std::uint64_t(mark.size());
    return read;
}

#ifndef Q_OS_WIN
// A file by the exact bytes of its name, which QFile cannot give where they are not UTF-8.
bool writeRaw(const QByteArray& name, const QByteArray& bytes)
{
    FILE* f = std::fopen(name.constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f)
        == std::size_t(bytes.size());
    return std::fclose(f) == 0 && written;
}

bool rawExists(const QByteArray& name) { return ::access(name.constData(), F_OK) == 0; }
#endif

// The QVERIFY calls in this helper leave only the helper when they fail: the test is marked as
// failed, but its caller goes on to the next line.
void setModified(const QString& path, const QDateTime& time)
{
    // ReadWrite keeps the content, where WriteOnly alone would truncate the log. The file must be
    // open for setFileTime to work.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

}  // namespace

class TestCheckRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answers_data();
    void answers();
    void tableEntryNamesTheServer();
    void tableFailuresAreUnknown_data();
    void tableFailuresAreUnknown();
    void stateReadsOnlyAppendedBytes();
    void stateReadsWholeAfterAChange_data();
    void stateReadsWholeAfterAChange();
    void stateResumesAMarkedLog_data();
    void stateResumesAMarkedLog();
    void quotesAMarkedLogInItsOwnText_data();
    void quotesAMarkedLogInItsOwnText();
    void everyTenthRunReadsWhole();
    void unwritableStateKeepsTheAnswer();
    void hungReadAnswersUnknown();
    void stampRules_data();
    void stampRules();
    void hungTableReadTellsTheTable();
    void scanFailureKeepsItsError_data();
    void scanFailureKeepsItsError();
    void stateNameKeepsItsBytes();

private:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // With no state path the run reads the whole log, so check(log) serves the tests below as the
    // reference for what a resumed run must answer.
    CheckResult check(const QString& log, const QString& state = {}, int fresh = 7);

    // Held by pointer so that init() can replace it; the directory that is replaced is deleted
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCheckRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

CheckResult TestCheckRun::check(const QString& log, const QString& state, int fresh)
{
    // A new CheckRun is built for each call, so two calls in one test share nothing but the files
    // on disk. What the second run knows of the first comes from the state file.
    CheckOptions o;
    o.log = log;
    o.stateFile = state;
    o.freshMinutes = fresh;
    return CheckRun(o, Us).run(Now);
}

void TestCheckRun::answers_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");  // empty: no such file
    QTest::addColumn<int>("fresh");
    // The number of the CheckStatus: 0 is Ok, 1 Warning, 2 Critical and 3 Unknown.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("green")              << QByteArray("job 1 ran\r\njob 2 ran\r\n") << 7 << 0 << "web01.log: no \"#1\" or \"#2\" in 2 lines";
    QTest::newRow("empty log")          << QByteArray("") << 7 << 0 << "web01.log: no \"#1\" or \"#2\" in 0 lines";
    QTest::newRow("yellow")             << QByteArray("ok\r\n#1 low disk\r\nok\r\n#1 again\r\n") << 7 << 1 << "web01.log: \"#1 low disk\" at line 2";
    // Still critical, but with no "#1" before the "#2" the answer gives no age, although the line
    // after it carries a readable stamp.
    QTest::newRow("red without #1")     << QByteArray("#2 disk full\r\n 3/5/26 9:58:00 AM\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 1";
    // The age is counted from the stamp on the line after "#2" to the fixed clock: 10:00 less 9:58
    // is 2 minutes, within the limit of 7. The next row gives 12 minutes, which is over 7 and so
    // stale, and the row after it has the same log with a limit of 15, which makes those 12
    // minutes fresh.
    QTest::newRow("red, fresh")         << QByteArray("#1 low\r\n#2 disk full\r\n 3/5/26 9:58:00 AM job ended\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; fresh failure 2 min ago";
    QTest::newRow("red, stale")         << QByteArray("#1 low\r\n#2 disk full\r\n 3/5/26 9:48:00 AM job ended\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; stale failure 12 min ago";
    QTest::newRow("red, limit 15")      << QByteArray("#1 low\r\n#2 disk full\r\n 3/5/26 9:48:00 AM job ended\r\n") << 15 << 2 << "web01.log: \"#2 disk full\" at line 2; fresh failure 12 min ago";
    // The same stamp as in the fresh row, but a line follows it, so the answer gives the age
    // without calling the failure fresh or stale.
    QTest::newRow("red, not last")      << QByteArray("#1 low\r\n#2 disk full\r\n 3/5/26 9:58:00 AM job ended\r\nx\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; failure stamped 2 min ago, lines follow it";
    QTest::newRow("red, yesterday")     << QByteArray("#1 low\r\n#2 disk full\r\n 3/4/26 9:58:00 AM job ended\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; failure stamped 1 day before today";
    QTest::newRow("red, no stamp")      << QByteArray("#1 low\r\n#2 disk full\r\n*** aborted by operator\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; no stamp on the line after it";
    // This line begins with a blank and a digit as a stamped line does, but its text is no date.
    // The answer quotes only the start of it, 21 characters after the blank, so "file" is left
    // out.
    QTest::newRow("red, unreadable")    << QByteArray("#1 low\r\n#2 disk full\r\n 75 records written to file\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; failure stamp \"75 records written to\" not readable";
    QTest::newRow("red, log ends")      << QByteArray("#1 low\r\n#2 disk full\r\n") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2";
    QTest::newRow("short line skipped") << QByteArray("#1 low\n#2 disk full\nx\n 3/5/26 9:58:00 AM job ended") << 7 << 2 << "web01.log: \"#2 disk full\" at line 2; fresh failure 2 min ago";
    // A marker counts only as the first characters of a line; a blank or a digit before it is
    // enough to make the line ordinary.
    QTest::newRow("marker not at start")<< QByteArray(" #1 low\r\n1#2 disk\r\n") << 7 << 0 << "web01.log: no \"#1\" or \"#2\" in 2 lines";
    QTest::newRow("missing log")        << QByteArray() << 7 << 3 << "web01.log: cannot read %1: File not found (error 53)";
    // clang-format on
}

void TestCheckRun::answers()
{
    QFETCH(QByteArray, log);
    QFETCH(int, fresh);
    QFETCH(int, status);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("web01.log"));
    // The status decides whether a file is written, not the size of the log: the "empty log" row
    // has no bytes either, yet needs a file that exists and holds nothing.
    if (status != 3)
        writeFile(file, log);

    const CheckResult result = check(file, {}, fresh);

    QCOMPARE(int(result.status), status);
    // arg() is called only where there is a %1, as QString warns about an argument that has no
    // place in the text.
    QCOMPARE(result.text,
        text.contains(QLatin1String("%1")) ? text.arg(QDir::toNativeSeparators(file)) : text);
    // Figures come only with a log that was read. These runs have no state file, so the bytes read
    // must equal the size of the log.
    QCOMPARE(result.figures.has_value(), status != 3);
    if (result.figures) {
        QCOMPARE(result.figures->bytes, std::uint64_t(log.size()));
        QCOMPARE(result.figures->bytesRead, std::uint64_t(log.size()));
    }
}

void TestCheckRun::tableEntryNamesTheServer()
{
    // Forty entries of four lines each. Every one names its own log and server, so an entry picked
    // one too early or too late shows up in the answer.
    QByteArray table;
    for (int i = 1; i <= 40; ++i) {
        const QByteArray log = path(QStringLiteral("log%1.txt").arg(i)).toLocal8Bit();
        table += ";Log file name\r\n" + log + "\r\n;Server Name\r\nweb" + QByteArray::number(i)
            + "\r\n";
    }
    writeFile(path(QStringLiteral("Setup2.cfg")), table);
    // Only the log of entry 12 exists; any other choice would end in a file that cannot be found.
    // The answer starts with the server's name from the table, where a log given directly is named
    // by its file.
    writeFile(path(QStringLiteral("log12.txt")), "ok\r\n#1 low disk\r\n");
    CheckOptions o;
    o.dir = m_dir->path();
    o.entry = 12;

    const CheckResult result = CheckRun(o, Us).run(Now);

    QCOMPARE(result.status, CheckStatus::Warning);
    QCOMPARE(result.text, QStringLiteral("web12: \"#1 low disk\" at line 2"));
}

void TestCheckRun::tableFailuresAreUnknown_data()
{
    QTest::addColumn<QByteArray>("table");  // empty: no table
    QTest::addColumn<QString>("text");

    QByteArray noLog;
    for (int i = 1; i <= 40; ++i)
        noLog += ";Log file name\r\n\r\n;Server Name\r\nweb" + QByteArray::number(i) + "\r\n";
    // Three stages at which the table can fail: it cannot be opened, it ends before the wanted
    // entry is reached, or it is complete but has a blank line in place of the log's name. The
    // last is told by the entry number and the server name, so its text has no path to fill in.
    QTest::newRow("no table") << QByteArray() << "server table %1: File not found (error 53)";
    QTest::newRow("short table") << QByteArray(";Log file name\r\n/x\r\n")
                                 << "server table %1: Input past end of file (error 62)";
    QTest::newRow("entry without log") << noLog << "web12: table entry 12 names no log file";
}

void TestCheckRun::tableFailuresAreUnknown()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("Setup2.cfg"));
    if (!table.isEmpty())
        writeFile(file, table);
    CheckOptions o;
    o.dir = m_dir->path();
    o.entry = 12;

    const CheckResult result = CheckRun(o, Us).run(Now);

    QCOMPARE(result.status, CheckStatus::Unknown);
    QCOMPARE(result.text,
        text.contains(QLatin1String("%1")) ? text.arg(QDir::toNativeSeparators(file)) : text);
}

void TestCheckRun::stateReadsOnlyAppendedBytes()
{
    const QString log = path(QStringLiteral("web01.log"));
    const QString state = path(QStringLiteral("web01.state"));
    // The "#1" line comes last, before the saved end, so the second run can know of it only from
    // the state. The 256 KiB before it make a whole read stand out in the byte count.
    const QByteArray start = filler(256 << 10) + "#1 low disk\r\n";
    writeFile(log, start);

    const CheckResult first = check(log, state);
    QCOMPARE(first.status, CheckStatus::Warning);
    QCOMPARE(first.figures->bytesRead, std::uint64_t(start.size()));

    const QByteArray more = "#2 disk full\r\n 3/5/26 9:58:00 AM job ended\r\n";
    appendFile(log, more);
    const CheckResult second = check(log, state);

    // The appended bytes, the two fingerprint windows that tell the log is the same one, and
    // the "#1" line that made the saved state.
    const QByteArray yellow = "\n#1 low disk";
    // The windows are reckoned from start.size(), the end saved by the first run, not from the
    // present size. The appended text is 44 bytes and the "#1" line with the line feed before it
    // 12, so the run reads 56 bytes beside the windows.
    QCOMPARE(
        second.figures->bytesRead, std::uint64_t(more.size()) + probeBytes(start.size(), {yellow}));
    QVERIFY(second.figures->bytesRead <= std::uint64_t(more.size()) + RescanMemo::MaxProbeBytes);
    QCOMPARE(second.figures->bytes, std::uint64_t(start.size() + more.size()));
    QCOMPARE(second.status, CheckStatus::Critical);
    // Line numbers and the "#1" before the saved end are kept: the answer is a whole read's.
    QCOMPARE(second.text, check(log).text);
    // A verdict on freshness needs a "#1" before the "#2", and here that "#1" lies in the part not
    // read again. Were it lost from the state, the status would still be critical but this ending
    // would be missing.
    QVERIFY2(
        second.text.endsWith(QLatin1String("; fresh failure 2 min ago")), qPrintable(second.text));

    // Nothing new: only the fingerprints and the lines of the state are read; the stamp is
    // both the test's line and the line tested last, and each is checked.
    const qint64 size = start.size() + more.size();
    // The stamp is passed twice below because it is read twice. With the line feeds counted, the
    // four lines come to 12 + 13 + 29 + 29 = 83 bytes on top of the windows.
    const QByteArray stamp = "\n 3/5/26 9:58:00 AM job ended";
    QCOMPARE(check(log, state).figures->bytesRead,
        probeBytes(size, {yellow, "\n#2 disk full", stamp, stamp}));
}

void TestCheckRun::stateReadsWholeAfterAChange_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("rotated") << "rotated";
    QTest::newRow("truncated and rewritten") << "truncated";
    QTest::newRow("rewritten in place, same size") << "rewritten";
    QTest::newRow("rewritten in place, same size and time") << "rewritten, same time";
    QTest::newRow("rewritten in the middle, same size and time") << "middle, same time";
    QTest::newRow("state damaged") << "damaged";
    QTest::newRow("state of another log") << "foreign";
}

void TestCheckRun::stateReadsWholeAfterAChange()
{
    QFETCH(QString, change);
    const QString log = path(QStringLiteral("web01.log"));
    const QString state = path(QStringLiteral("web01.state"));
    QByteArray bytes = "#1 low disk\r\n" + filler(64 << 10);
    writeFile(log, bytes);
    const QDateTime written = Now.addSecs(-3600);
    setModified(log, written);
    QCOMPARE(check(log, state).status, CheckStatus::Warning);

    if (change == QLatin1String("rotated")) {
        QVERIFY(QFile::rename(log, log + QStringLiteral(".1")));
        bytes = filler(64 << 10) + "job ended\r\n";
    } else if (change == QLatin1String("truncated")) {
        bytes = filler(1000);
    } else if (change.startsWith(QLatin1String("rewritten"))) {
        bytes[0] = ' ';
    } else if (change == QLatin1String("middle, same time")) {
        // Where neither fingerprint window looks: only the inode's change time tells.
        bytes.replace(bytes.indexOf("\r\n", bytes.size() / 2) + 2, 9, "#2 failed");
    } else if (change == QLatin1String("damaged")) {
        QFile f(state);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write("xx");
    } else {
        const QString other = path(QStringLiteral("other.log"));
        writeFile(other, bytes + "more\r\n");
        QVERIFY(QFile::remove(state));
        check(other, state);
    }
    // A rewrite in place is told by its new time of writing, unread; when that time is put
    // back (touch -d) by its inode's change time, unread as well.
    const bool sameTime = change.endsWith(QLatin1String("same time"));
    if (sameTime) {
        if (!rewriteKeepingTime(log, bytes, written))
            QSKIP("this file system keeps no change time that a rewrite moves");
    } else if (change != QLatin1String("damaged") && change != QLatin1String("foreign"))
        writeFile(log, bytes);
    if (change == QLatin1String("rewritten"))
        setModified(log, written.addSecs(60));

    const CheckResult after = check(log, state);

    QCOMPARE(after.figures->bytesRead, std::uint64_t(bytes.size()));
    const CheckStatus expected = bytes.contains("#2 failed") ? CheckStatus::Critical
        : bytes.startsWith("#1")                             ? CheckStatus::Warning
                                                             : CheckStatus::Ok;
    QCOMPARE(after.status, expected);
    QCOMPARE(after.text, check(log).text);
    // The state now describes this log, so the next run resumes.
    QList<QByteArray> marks {bytes.startsWith("#1") ? QByteArray("#1 low disk") : QByteArray()};
    if (const qsizetype red = bytes.indexOf("\r\n#2 failed"); red >= 0) {
        // The red line and the line tested after it, each with the LF before it; the tested
        // line stands for the test's event and for the line tested last.
        const qsizetype tested = bytes.indexOf("\r\n", red + 2) + 1;
        const QByteArray testedMark = bytes.mid(tested, bytes.indexOf("\r\n", tested) - tested);
        marks << bytes.mid(red + 1, tested - 1 - (red + 1)) << testedMark << testedMark;
    }
    QCOMPARE(check(log, state).figures->bytesRead, probeBytes(bytes.size(), marks));
}

void TestCheckRun::stateResumesAMarkedLog_data()
{
    QTest::addColumn<int>("encoding");

    QTest::newRow("UTF-8 mark") << int(QStringConverter::Utf8);
    QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE);
}

void TestCheckRun::stateResumesAMarkedLog()
{
    QFETCH(int, encoding);
    // One encoder serves both pieces of the log. It writes the byte order mark with its first
    // output only, so the appended text further down has none, as in a log that a program goes on
    // writing. A second encoder would put a mark in the middle of the file.
    QStringEncoder encode(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
    const QString log = path(QStringLiteral("web01.log"));
    const QString state = path(QStringLiteral("web01.state"));
    const QByteArray start = encode(QString::fromLatin1(filler(32 << 10)));
    writeFile(log, start);
    QCOMPARE(check(log, state).status, CheckStatus::Ok);

    const QByteArray more = encode(QStringLiteral("#1 low disk\r\nok\r\n"));
    appendFile(log, more);
    const CheckResult resumed = check(log, state);

    // Read from the saved end in the log's own encoding: the answer is a whole read's.
    QVERIFY(resumed.figures->bytesRead < std::uint64_t(start.size()));
    QCOMPARE(resumed.status, CheckStatus::Warning);
    QCOMPARE(resumed.text, check(log).text);
}

// A log with a mark is quoted as its text, not as bytes of the system code page.
void TestCheckRun::quotesAMarkedLogInItsOwnText_data() { stateResumesAMarkedLog_data(); }

void TestCheckRun::quotesAMarkedLogInItsOwnText()
{
    QFETCH(int, encoding);
    // Makes a new encoder for each text, because every file written here is complete in itself and
    // needs its own mark at the start.
    const auto marked = [&](const QString& text) {
        QStringEncoder encode(
            QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        // The conversion to QByteArray must happen here: what encode() returns is done lazily and
        // refers to the encoder, which ends with this lambda.
        return QByteArray(encode(text));
    };
    const QString log = path(QStringLiteral("web01.log"));
    const QString yellow = QStringLiteral("#1 \u00dcberlauf auf \u65e5\u672c");
    // A word stands where AM would, so the line is no readable stamp and its start is quoted in
    // the answer. The accented letters lie within the 21 characters quoted, which lets the test
    // look for them.
    const QString stamp = QStringLiteral(" 3/5/26 10:00:00 \u00c9t\u00e9 job ended");

    writeFile(log, marked(yellow + QStringLiteral("\r\n")));
    const CheckResult warning = check(log);
    writeFile(log, marked(yellow + QStringLiteral("\r\n#2 fail\r\n") + stamp + "\r\n"));
    const CheckResult critical = check(log);

    QCOMPARE(warning.status, CheckStatus::Warning);
    QVERIFY2(warning.text.endsWith(QLatin1Char('"') + yellow + QStringLiteral("\" at line 1")),
        qPrintable(warning.text));
    QCOMPARE(critical.status, CheckStatus::Critical);
    QVERIFY2(critical.text.contains(QStringLiteral("\u00c9t\u00e9")), qPrintable(critical.text));
}

void TestCheckRun::everyTenthRunReadsWhole()
{
    const QString log = path(QStringLiteral("web01.log"));
    const QString state = path(QStringLiteral("web01.state"));
    writeFile(log, filler(64 << 10));
    QList<int> wholeRuns;
    for (int run = 1; run <= 21; ++run) {
        // Taken before the run, since the log grows at the end of each round.
        const qint64 size = QFileInfo(log).size();
        const CheckResult r = check(log, state);
        if (r.figures->bytesRead == std::uint64_t(size))
            wholeRuns << run;
        appendFile(log, "job ran\r\n");
    }
    // Runs 2 to 10 and 12 to 20 resume from the state, nine in a row; then one reads everything
    // again. Each run finds 9 new bytes, so none of them is a run with nothing to do.
    QCOMPARE(wholeRuns, (QList<int> {1, 11, 21}));
}

void TestCheckRun::unwritableStateKeepsTheAnswer()
{
    const QString log = path(QStringLiteral("web01.log"));
    writeFile(log, "ok\r\n#1 low disk\r\n");
    const QString state = path(QStringLiteral("no/such/folder/web01.state"));

    const CheckResult result = check(log, state);

    // The answer stands; the next run just reads whole again.
    QCOMPARE(result.status, CheckStatus::Warning);
    // Only the start is compared, as the reason that follows is worded by the system. The status
    // must not turn to Unknown just because the state could not be saved.
    QVERIFY2(result.text.startsWith(check(log).text + QStringLiteral("; state file not written: ")),
        qPrintable(result.text));
    QCOMPARE(check(log, state).figures->bytesRead, std::uint64_t(QFileInfo(log).size()));
}

void TestCheckRun::hungReadAnswersUnknown()
{
    const QString log = path(QStringLiteral("web01.log"));
    writeFile(log, "ok\r\n");
    CheckOptions o;
    o.log = log;
    o.timeoutSeconds = 10;
    CheckRun run(o, Us);
    // The run apart holds in its open; the limit is the one given here, the check's own says
    // what the answer tells.
    rt::testing::holdOpenAt(1);
    const BoundedAnswer late = runWithinLimit(run, Now, std::chrono::milliseconds(300));
    rt::testing::holdOpenAt(0);

    QVERIFY(late.late);
    QCOMPARE(late.result.status, CheckStatus::Unknown);
    QCOMPARE(late.result.text,
        QStringLiteral("web01.log: no answer from %1 within 10 s")
            .arg(QDir::toNativeSeparators(log)));
    QVERIFY(!late.result.figures);

    // In time, the run's own answer comes back whole.
    const BoundedAnswer inTime = runWithinLimit(run, Now, std::chrono::seconds(60));
    QVERIFY(!inTime.late);
    QCOMPARE(inTime.result.text, check(log).text);
    QCOMPARE(inTime.result.figures->bytesRead, std::uint64_t(4));
}

void TestCheckRun::hungTableReadTellsTheTable()
{
    QDir().mkpath(path(QStringLiteral("data")));
    writeFile(path(QStringLiteral("data/Setup2.cfg")), "x\r\n");
    CheckOptions o;
    o.dir = path(QStringLiteral("data"));
    o.entry = 3;
    o.timeoutSeconds = 5;
    CheckRun run(o, Us);
    rt::testing::holdOpenAt(1);
    const BoundedAnswer late = runWithinLimit(run, Now, std::chrono::milliseconds(300));
    rt::testing::holdOpenAt(0);

    QVERIFY(late.late);
    QCOMPARE(late.result.text,
        QStringLiteral("no answer from server table %1 within 5 s")
            .arg(QDir::toNativeSeparators(path(QStringLiteral("data/Setup2.cfg")))));
}

void TestCheckRun::scanFailureKeepsItsError_data()
{
    QTest::addColumn<QString>("log");  // relative to the test's folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("text");

    // Names that the board's report holds in its fixed words, too.
    QTest::newRow("a missing log named in")
        << "in" << false << "in: cannot read in: File not found (error 53)";
    QTest::newRow("a missing log named File")
        << "File" << false << "File: cannot read File: File not found (error 53)";
    QTest::newRow("a read that fails")
        << "Error 5" << true << "Error 5: cannot read Error 5: Device I/O error (error 57)";
}

void TestCheckRun::scanFailureKeepsItsError()
{
    QFETCH(QString, log);
    QFETCH(bool, exists);
    QFETCH(QString, text);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    if (exists) {
        writeFile(log, "job ran\r\n");
        rt::testing::failReadAt(1);
    }
    const CheckResult result = check(log);
    rt::testing::failReadAt(0);
    QDir::setCurrent(before);

    QCOMPARE(result.status, CheckStatus::Unknown);
    QCOMPARE(result.text, text);
}

void TestCheckRun::stateNameKeepsItsBytes()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    // "café" in Latin-1: not UTF-8, so the name carries its é as a byte of its own.
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QString log = rt::fromBytes(folder + "/caf\xe9.log");
    const QString state = rt::fromBytes(folder + "/caf\xe9.state");
    QVERIFY(log.contains(QChar(char16_t(0xDCE9))));
    QVERIFY(writeRaw(folder + "/caf\xe9.log", "job ran\n#1 low disk\n"));

    const CheckResult first = check(log, state);
    QCOMPARE(first.status, CheckStatus::Warning);
    QVERIFY2(first.text.startsWith(QStringLiteral("caf") + QChar(char16_t(0xDCE9))
                 + QStringLiteral(".log: \"#1 low disk\" at line 2")),
        qPrintable(first.text));
    QVERIFY2(!first.text.contains(QStringLiteral("not written")), qPrintable(first.text));
    QVERIFY(rawExists(folder + "/caf\xe9.state"));
    // Not under the name with the replacement character, which another name shares.
    QVERIFY(!rawExists(folder + "/caf\xef\xbf\xbd.state"));
    // It is read back by the same name.
    QVERIFY(CheckStateFile(state).read());
    // Names that Qt's own file calls cannot give.
    ::unlink((folder + "/caf\xe9.log").constData());
    ::unlink((folder + "/caf\xe9.state").constData());
#endif
}

void TestCheckRun::stampRules_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("verdict");  // what the answer says of the stamp

    const QByteArray iso("#1 low\r\n#2 disk full\r\n2026-03-05T09:58:00.120 job ended\r\n");
    const QByteArray utc("#1 low\r\n#2 disk full\r\n[%1] job ended\r\n");
    const QByteArray us("#1 low\r\n#2 disk full\r\n 3/5/26 9:48:00 AM job ended\r\n");
    QTest::newRow("locale: ISO not read") << iso << "locale" << "failure stamp \"026-03-05T09:58:00.12\" not readable";
    QTest::newRow("iso: ISO fresh")       << iso << "iso"    << "fresh failure 2 min ago";
    QTest::newRow("iso: UTC, local clock") << utc << "iso"   << "fresh failure 3 min ago";
    QTest::newRow("iso: locale not read") << us  << "iso"    << "failure stamp \"3/5/26 9:48:00 AM job ended\" not readable";
    QTest::newRow("any: ISO")             << iso << "any"    << "fresh failure 2 min ago";
    QTest::newRow("any: locale")          << us  << "any"    << "stale failure 12 min ago";
    // clang-format on
}

void TestCheckRun::stampRules()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, rule);
    QFETCH(QString, verdict);
    // The run's clock reads local time: a UTC stamp three minutes before it, whatever the zone.
    const QByteArray utc = Now.addSecs(-180).toUTC().toString(Qt::ISODate).toLatin1();
    const QString file = path(QStringLiteral("web01.log"));
    writeFile(file, log.replace("%1", utc));

    CheckOptions o;
    o.log = file;
    o.stamps = stampRuleNamed(rule).value();
    const CheckResult result = CheckRun(o, Us).run(Now);

    QCOMPARE(int(result.status), 2);
    QCOMPARE(result.text, QStringLiteral("web01.log: \"#2 disk full\" at line 2; ") + verdict);
}

// The check needs no window, so a plain core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestCheckRun)
#include "tst_checkrun.moc"
