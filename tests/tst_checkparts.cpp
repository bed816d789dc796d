// The monitoring check's own pieces: its command line, its output line and exit statuses, its
// state file and its time limit.
#include "exclusivefile.h"
#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "platform/apartwork.h"
#include "plugin/checkoptions.h"
#include "plugin/checkresult.h"
#include "plugin/checkstate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A state with every field away from its default.
CheckState sampleState()
{
    // The values agree with one another, since decode() refuses a state whose parts do not fit
    // together, as damagedStateReadsAsNone_data() shows. The open line is number 10241, one after
    // the 10240 line ends, and its 812340 plus openLength 5 gives the offset 812345. headLength
    // 4096 lies within that offset. Keep such relations when changing a number here, or the tests
    // that expect a good state will fail.
    CheckState s;
    s.scan.path = "/var/log/web01.log";
    s.scan.identity = {0x801, 123456789};
    s.resumedRuns = 4;
    s.scan.modified = 1772701200123456789;
    s.scan.changed = 1772701260987654321;
    LogSearch::State& st = s.scan.state;
    st.checkNextIn = 0;
    st.status = 2;
    st.checkNext = 1;
    st.offset = 812345;
    st.encoding = LogEncoding::Utf16Be;
    // The length is given because the last byte is a NUL: built from the literal alone, the string
    // would stop after two bytes.
    st.held = std::string("\xd8\x3d\x00", 3);
    st.lineEnds = 10240;
    st.afterCr = true;
    st.atLineStart = false;
    st.capturing = true;
    st.lastComplete = {10240, 812300, "last complete line"};
    st.open = {10241, 812340, "open"};
    st.openLength = 5;
    st.events
        = {{17, 900, "#1 low disk", false, 1, 0}, {10234, 811000, "#2 disk full", false, 2, 1},
            {10235, 811020, " 3/5/26 9:58:00 AM job ended", true, 0, 0}};
    st.lastTested = {10235, 811020, " 3/5/26 9:58:00 AM job ended"};
    st.lastTestArmedBefore = true;
    st.armedHere = true;
    st.headHash = 0x1234567890abcdefull;
    st.headLength = 4096;
    st.tail = std::string(4096, 'x');
    return s;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and one with a partner named
// _data once for each row the partner adds. The tests of the command line and the output line work
// on values alone. Those of the state file each make a temporary folder of their own, so none
// depends on a file another left. What does reach past one test is the write faults set through
// rt::testing, which failedStateWriteIsReported() clears before its first check of the outcome.
class TestCheckParts : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void stampsOption_data();
    void stampsOption();
    void outputEncodingOption_data();
    void outputEncodingOption();
    void outputLine_data();
    void outputLine();
    void stateReadsBackWhatWasWritten();
    void damagedStateReadsAsNone_data();
    void damagedStateReadsAsNone();
    void stateWriteIsAllOrNothing();
    void stateLeavesOtherFilesAlone_data();
    void stateLeavesOtherFilesAlone();
    void stateIsForItsUserAlone();
    void stickyFolderStateIsTheUsersOwn();
    void failedStateWriteIsReported_data();
    void failedStateWriteIsReported();
    void apartWorkThatHangsIsLeftAtTheLimit();
    void apartWorkHandsItsMessagesInOrder();
    void apartWorkHasNoOutputOfTheProgram();
    void installedServicesReachTheReader();
};

// In a row with an error the last four columns are only fillers, because options() returns before
// it compares them. In an accepted row they hold the expected values, which are the defaults 7 and
// 10 for the two times unless the row sets them.
void TestCheckParts::options_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");  // the start of the error; empty: accepted
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("fresh");
    QTest::addColumn<int>("timeout");

    QTest::newRow("log only")           << QStringList {"--log", "/l/web01.log"} << "" << "/l/web01.log" << 0 << 7 << 10;
    QTest::newRow("table entry")        << QStringList {"--dir", "/d", "--entry", "40"} << "" << "" << 40 << 7 << 10;
    QTest::newRow("all options")        << QStringList {"--log=/l/a", "--fresh-minutes", "15", "-t", "3", "--state", "/s"} << "" << "/l/a" << 0 << 15 << 3;
    // Zero is a valid limit for freshness, whereas the row "timeout 0" below has it refused for
    // the time limit.
    QTest::newRow("limit 0")            << QStringList {"--log", "/l/a", "--fresh-minutes", "0"} << "" << "/l/a" << 0 << 0 << 10;
    // Help and version are accepted although neither --log nor --dir is given, which the row
    // "nothing" shows to be an error otherwise.
    QTest::newRow("help alone")         << QStringList {"--help"} << "" << "" << 0 << 7 << 10;
    QTest::newRow("version alone")      << QStringList {"-V"} << "" << "" << 0 << 7 << 10;
    QTest::newRow("nothing")            << QStringList {} << "give either" << "" << 0 << 7 << 10;
    QTest::newRow("log and dir")        << QStringList {"--log", "/l/a", "--dir", "/d", "--entry", "1"} << "give either" << "" << 0 << 7 << 10;
    QTest::newRow("dir without entry")  << QStringList {"--dir", "/d"} << "--dir needs --entry" << "" << 0 << 7 << 10;
    QTest::newRow("entry with log")     << QStringList {"--log", "/l/a", "--entry", "2"} << "--entry goes with --dir" << "" << 0 << 7 << 10;
    // With "table entry" above and "entry 41" below, this fixes the range of entries at both ends:
    // 40 is accepted, 0 and 41 are not.
    QTest::newRow("entry 0")            << QStringList {"--dir", "/d", "--entry", "0"} << "--entry 0:" << "" << 0 << 7 << 10;
    QTest::newRow("entry 41")           << QStringList {"--dir", "/d", "--entry", "41"} << "--entry 41:" << "" << 0 << 7 << 10;
    QTest::newRow("entry not a number") << QStringList {"--dir", "/d", "--entry", "3a"} << "--entry 3a:" << "" << 0 << 7 << 10;
    QTest::newRow("negative limit")     << QStringList {"--log", "/l/a", "--fresh-minutes", "-1"} << "--fresh-minutes -1:" << "" << 0 << 7 << 10;
    QTest::newRow("timeout 0")          << QStringList {"--log", "/l/a", "-t", "0"} << "--timeout 0:" << "" << 0 << 7 << 10;
    QTest::newRow("unknown option")     << QStringList {"--log", "/l/a", "--warn", "3"} << "Unknown option" << "" << 0 << 7 << 10;
    QTest::newRow("stray argument")     << QStringList {"--log", "/l/a", "extra"} << "unexpected argument" << "" << 0 << 7 << 10;
    QTest::newRow("empty log path")     << QStringList {"--log", ""} << "--log needs a path" << "" << 0 << 7 << 10;
    QTest::newRow("missing value")      << QStringList {"--log"} << "Missing value" << "" << 0 << 7 << 10;
    QTest::newRow("short unknown")      << QStringList {"--log", "/l/a", "-x"} << "Unknown option 'x'" << "" << 0 << 7 << 10;
    QTest::newRow("verbose")            << QStringList {"--log", "/l/a", "-vv"} << "" << "/l/a" << 0 << 7 << 10;
    // For this row options() checks that the combination is accepted and that the usual values are
    // right. The two ranges, the state path and the --new flag are not compared.
    QTest::newRow("new with state")     << QStringList {"--log", "/l/a", "--new", "--state", "/s", "-w", "5", "-c", "1:3"} << "" << "/l/a" << 0 << 7 << 10;
    QTest::newRow("new without state")  << QStringList {"--log", "/l/a", "--new"} << "--new needs --state" << "" << 0 << 7 << 10;
    // The option is given as -w, but the error must call it by its long name.
    QTest::newRow("warning without new") << QStringList {"--log", "/l/a", "-w", "3"} << "--warning goes with --new" << "" << 0 << 7 << 10;
    QTest::newRow("critical without new") << QStringList {"--log", "/l/a", "--critical", "3"} << "--critical goes with --new" << "" << 0 << 7 << 10;
    QTest::newRow("archive without new") << QStringList {"--log", "/l/a", "--archive", "/l/*.old"} << "--archive goes with --new" << "" << 0 << 7 << 10;
    QTest::newRow("bad range")          << QStringList {"--log", "/l/a", "--new", "--state", "/s", "-c", "3:1"} << "--critical 3:1: not a range" << "" << 0 << 7 << 10;
    QTest::newRow("warning twice")      << QStringList {"--log", "/l/a", "--new", "--state", "/s", "-w", "1", "-w", "2"} << "--warning given more than once" << "" << 0 << 7 << 10;
    QTest::newRow("log twice")          << QStringList {"--log", "/l/a", "--log", "/l/b"} << "--log given more than once" << "" << 0 << 7 << 10;
    // The repeat is given once in the long form and once in the short, so the two spellings must
    // count as one option. "state twice" does the same with the two ways of attaching a value.
    QTest::newRow("dir twice")          << QStringList {"--dir", "/d", "-d", "/e", "--entry", "1"} << "--dir given more than once" << "" << 0 << 7 << 10;
    QTest::newRow("entry twice")        << QStringList {"--dir", "/d", "--entry", "1", "-e", "2"} << "--entry given more than once" << "" << 0 << 7 << 10;
    QTest::newRow("state twice")        << QStringList {"--log", "/l/a", "--state", "/s", "--state=/t"} << "--state given more than once" << "" << 0 << 7 << 10;
    // clang-format on
}

void TestCheckParts::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, log);
    QFETCH(int, entry);
    QFETCH(int, fresh);
    QFETCH(int, timeout);

    // The list starts with a program name, as a program's own argument list does. The parser has
    // to pass over it, or each accepted row would fail with "unexpected argument".
    const ParsedOptions parsed
        = parseCheckOptions(QStringList {QStringLiteral("vessik-lumbra-check")} + arguments);

    // Only the start of the message is compared, so the wording after it may change without
    // touching the rows.
    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        // A clause of the answer, which goes on "; see --help".
        QVERIFY2(!parsed.error.endsWith(QLatin1Char('.')), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.options.log, log);
    QCOMPARE(parsed.options.entry, entry);
    QCOMPARE(parsed.options.freshMinutes, fresh);
    QCOMPARE(parsed.options.timeoutSeconds, timeout);
}

void TestCheckParts::stampsOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");  // the start of the error; empty: accepted
    QTest::addColumn<int>("rule");

    const QStringList log {QStringLiteral("--log"), QStringLiteral("/l/a")};
    QTest::newRow("default: locale") << log << "" << int(StampRule::Locale);
    QTest::newRow("locale") << log + QStringList {"--stamps", "locale"} << ""
                            << int(StampRule::Locale);
    QTest::newRow("iso") << log + QStringList {"--stamps=iso"} << "" << int(StampRule::Iso);
    QTest::newRow("any") << log + QStringList {"--stamps", "any"} << "" << int(StampRule::Any);
    // The rules are matched by case: "ISO" is refused although "iso" is accepted. The encoding
    // names in outputEncodingOption_data() are looser, where "UTF8" passes for "utf-8".
    QTest::newRow("upper case") << log + QStringList {"--stamps", "ISO"}
                                << "--stamps ISO: not a stamp rule (locale, iso, any)" << 0;
    // The message repeats the value it was given, so an empty one leaves nothing between the space
    // and the colon.
    QTest::newRow("empty") << log + QStringList {"--stamps", ""} << "--stamps : not a stamp rule"
                           << 0;
    QTest::newRow("no value") << log + QStringList {"--stamps"} << "Missing value" << 0;
}

void TestCheckParts::stampsOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, rule);

    const ParsedOptions parsed
        = parseCheckOptions(QStringList {QStringLiteral("vessik-lumbra-check")} + arguments);
    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(int(parsed.options.stamps), rule);
    // The help text must show the option with its placeholder. This is reached only by accepted
    // rows, as the others have returned above.
    QVERIFY(checkHelpText().contains(QLatin1String("--stamps <RULE>")));
}

void TestCheckParts::outputEncodingOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("system");

    QTest::newRow("default utf-8") << QStringList {} << "" << false;
    QTest::newRow("utf-8") << QStringList {"--output-encoding", "utf-8"} << "" << false;
    QTest::newRow("UTF8") << QStringList {"--output-encoding", "UTF8"} << "" << false;
    QTest::newRow("system") << QStringList {"--output-encoding", "system"} << "" << true;
    // The option takes a choice between UTF-8 and the system's encoding, not the name of a code
    // page, so even a well-known name is an error.
    QTest::newRow("a code page's name")
        << QStringList {"--output-encoding", "cp1252"} << "--output-encoding cp1252:" << false;
    QTest::newRow("empty") << QStringList {"--output-encoding", ""}
                           << "--output-encoding :" << false;
}

void TestCheckParts::outputEncodingOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(bool, system);

    const ParsedOptions parsed
        = parseCheckOptions(QStringList {QStringLiteral("vessik-lumbra-check"),
                                QStringLiteral("--log"), QStringLiteral("/l/a")}
            + arguments);

    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.options.outputEncoding == rt::OutputEncoding::System, system);
}

// The status column is both the CheckStatus to build and the exit status to expect: 0 OK, 1
// WARNING, 2 CRITICAL, 3 UNKNOWN. Where figures is false the expected line ends after the text,
// with no pipe and no data.
void TestCheckParts::outputLine_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("figures");
    QTest::addColumn<QString>("line");

    QTest::newRow("critical, fresh")
        << 2 << "web01: \"#2 disk full\" at line 10234; fresh failure 2 min ago" << true
        << "VESSIK_LUMBRA CRITICAL - web01: \"#2 disk full\" at line 10234; fresh failure 2 min "
           "ago | lines=10240 bytes=812345B scan=3ms read=812345B\n";
    QTest::newRow("ok") << 0 << "web01: no \"#1\" or \"#2\" in 10240 lines" << true
                        << "VESSIK_LUMBRA OK - web01: no \"#1\" or \"#2\" in 10240 lines | "
                           "lines=10240 bytes=812345B scan=3ms read=812345B\n";
    QTest::newRow("warning") << 1 << "web01: \"#1 low\" at line 3" << true
                             << "VESSIK_LUMBRA WARNING - web01: \"#1 low\" at line 3 | lines=10240 "
                                "bytes=812345B scan=3ms read=812345B\n";
    QTest::newRow("unknown has no data")
        << 3 << "web01: cannot read /l/a: File not found (error 53)" << false
        << "VESSIK_LUMBRA UNKNOWN - web01: cannot read /l/a: File not found (error 53)\n";
    // A pipe separates the text from the performance data, so one inside the text is replaced by a
    // broken bar. Left as it was, "b" and what follows would be taken for data.
    QTest::newRow("a pipe in the text")
        << 1 << "web01: \"#1 a|b\" at line 3" << false
        << QString::fromUtf8("VESSIK_LUMBRA WARNING - web01: \"#1 a¦b\" at line 3\n");
    // Tab, CR and LF each become one space, so "a\tb\rc\nd" comes out as "a b c d" and the answer
    // stays on one line.
    QTest::newRow("control characters")
        << 1 << "web01: \"#1 a\tb\rc\nd\" at line 3" << false
        << "VESSIK_LUMBRA WARNING - web01: \"#1 a b c d\" at line 3\n";
}

void TestCheckParts::outputLine()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, figures);
    QFETCH(QString, line);
    CheckResult result {static_cast<CheckStatus>(status), text, std::nullopt};
    // The figures are the lines, the bytes, the seconds the scan took and the bytes read. 0.0031
    // seconds is 3.1 ms, which the expected lines show as scan=3ms.
    if (figures)
        result.figures = CheckFigures {10240, 812345, 0.0031, 812345};

    // The leading :: is needed because the test method of the same name hides the free function
    // inside this class.
    QCOMPARE(::outputLine(result), line);
    QCOMPARE(exitStatus(result.status), status);
}

void TestCheckParts::stateReadsBackWhatWasWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    const CheckStateFile file(path);
    const CheckState state = sampleState();

    QVERIFY(file.write(state));
    const std::optional<CheckState> back = file.read();

    // The optional is checked before it is used below: a failing QVERIFY returns from the test, so
    // nothing is read through an empty one.
    QVERIFY(back);
    QCOMPARE(back->scan.path, state.scan.path);
    QVERIFY(back->scan.identity == state.scan.identity);
    QCOMPARE(back->resumedRuns, state.resumedRuns);
    QCOMPARE(back->scan.modified, state.scan.modified);
    QCOMPARE(back->scan.changed, state.scan.changed);
    // The fields are compared one by one, so a field added to the state goes untested until it is
    // both set in sampleState() and compared here.
    const LogSearch::State& a = back->scan.state;
    const LogSearch::State& b = state.scan.state;
    QCOMPARE(a.checkNextIn, b.checkNextIn);
    QCOMPARE(a.status, b.status);
    QCOMPARE(a.checkNext, b.checkNext);
    QCOMPARE(a.offset, b.offset);
    QVERIFY(a.encoding == b.encoding);
    QVERIFY(a.held == b.held);
    QCOMPARE(a.lineEnds, b.lineEnds);
    QCOMPARE(a.afterCr, b.afterCr);
    QCOMPARE(a.atLineStart, b.atLineStart);
    QCOMPARE(a.capturing, b.capturing);
    QVERIFY(a.lastComplete == b.lastComplete);
    QVERIFY(a.open == b.open);
    QCOMPARE(a.openLength, b.openLength);
    QVERIFY(a.events == b.events);
    QVERIFY(a.lastTested == b.lastTested);
    QCOMPARE(a.lastTestArmedBefore, b.lastTestArmedBefore);
    QCOMPARE(a.armedHere, b.armedHere);
    QCOMPARE(a.headHash, b.headHash);
    QCOMPARE(a.headLength, b.headLength);
    QVERIFY(a.tail == b.tail);
}

void TestCheckParts::damagedStateReadsAsNone_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The rows are made from one good encoding, so each differs from a readable file by its own
    // damage alone.
    const QByteArray good = CheckStateFile::encode(sampleState());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another program's file") << QByteArray("[state]\nposition=812345\n");
    QTest::newRow("cut after the head") << good.left(30);
    // The last 8 bytes are the hash, so this file holds its whole body with nothing to check it
    // against.
    QTest::newRow("cut before its hash") << good.chopped(8);
    QTest::newRow("cut by one byte") << good.chopped(1);
    QTest::newRow("one byte more") << good + 'x';
    // The places run from the first byte to the last. size() - 9 is the last byte before the
    // 8-byte hash and size() - 1 the last byte of the hash itself. The casts give the list one
    // element type, without which the loop would not compile.
    for (const qsizetype at : {qsizetype(0), qsizetype(27), qsizetype(40), good.size() / 2,
             good.size() - 9, good.size() - 1}) {
        QByteArray flipped = good;
        // Exclusive or with 0x10 turns over exactly one bit, so the byte is sure to differ
        // whatever it held.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        QTest::addRow("bit flipped at %lld", static_cast<long long>(at)) << flipped;
    }
    // Sound framing around a body that a search could never have left.
    CheckState odd = sampleState();
    // encode() writes the odd value with a hash that matches it, so only a check of the value
    // itself can refuse it.
    odd.scan.state.status = 7;
    QTest::newRow("status 7") << CheckStateFile::encode(odd);
    // The sample is taken afresh, so this row does not carry the status of the row before and
    // tests one fault only.
    odd = sampleState();
    // This gives 812346 for an offset of 812345: a head longer than what has been read by then.
    odd.scan.state.headLength = odd.scan.state.offset + 1;
    QTest::newRow("head past the end") << CheckStateFile::encode(odd);
}

void TestCheckParts::damagedStateReadsAsNone()
{
    QFETCH(QByteArray, bytes);
    // The bytes are refused twice, first by decode() alone and then by read() from a real file,
    // which must not lose the refusal on the way.
    QVERIFY(!CheckStateFile::decode(bytes));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    writeFile(path, bytes);
    QVERIFY(!CheckStateFile(path).read());
}

void TestCheckParts::stateWriteIsAllOrNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    const CheckStateFile file(path);
    QVERIFY(file.write(sampleState()));
    const QByteArray before = readFile(path);

    // A folder that cannot be written: the old file stays, whole.
    CheckState other = sampleState();
    other.resumedRuns = 9;
    // The folder "none" is never made, so no file can be created in it.
    const CheckStateFile elsewhere(QDir(dir.path()).filePath(QStringLiteral("none/x.state")));
    QString why;
    QVERIFY(!elsewhere.write(other, &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(readFile(path), before);

    QVERIFY(file.write(other));
    QCOMPARE(file.read()->resumedRuns, 9u);
    // Hidden files are listed too, so a temporary file left by either write would show up as a
    // second name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"web01.state"});
}

// What a name holds before a state is written to it.
enum class Planted { Log, EmptyFile, Folder, LinkToFile, LinkToNothing, Pipe };
// Qt Test keeps row values by their meta type, and this lets the enum be a column that QFETCH can
// read back.
Q_DECLARE_METATYPE(Planted)

const QByteArray PlantedLog = "job ran\n#1 low disk\n";

// Puts it at name; a link leads to other.
void plant(Planted what, const QString& name, const QString& other)
{
    switch (what) {
    case Planted::Log:
        return writeFile(name, PlantedLog);
    case Planted::EmptyFile:
        return writeFile(name, {});
    case Planted::Folder:
        QDir().mkdir(name);
        return;
    case Planted::LinkToFile:
        writeFile(other, PlantedLog);
        // QFile::link() takes the target first and the name of the link second.
        QFile::link(other, name);
        return;
    // Nothing is written to other here, and that is what leaves the link without a target.
    case Planted::LinkToNothing:
        QFile::link(other, name);
        return;
    case Planted::Pipe:
#ifndef Q_OS_WIN
        ::mkfifo(QFile::encodeName(name).constData(), 0600);
#endif
        return;
    }
}

// True while name holds what plant() put there, as it was.
bool stillPlanted(Planted what, const QString& name, const QString& other)
{
    const QFileInfo info(name);
    switch (what) {
    case Planted::Log:
        return readFile(name) == PlantedLog;
    case Planted::EmptyFile:
        return info.isFile() && info.size() == 0;
    case Planted::Folder:
        return info.isDir();
    case Planted::LinkToFile:
        // The target's content is compared as well as the link, because a write that followed the
        // link would leave the link intact and change the file behind it.
        return info.isSymLink() && info.symLinkTarget() == other && readFile(other) == PlantedLog;
    case Planted::LinkToNothing:
        // A write through the dangling link would have created its target, so the target must
        // still be missing.
        return info.isSymLink() && !QFileInfo::exists(other);
    case Planted::Pipe:
        break;
    }
#ifndef Q_OS_WIN
    struct stat st
    {
    };
    // lstat() looks at the name itself without following a link or opening the pipe. Opening a
    // pipe to read would wait until something opened it to write.
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
#else
    return false;
#endif
}

// The second column is the reason that write() must give in brackets after the path. An empty file
// is refused like any other content and is not taken as a free name.
void TestCheckParts::stateLeavesOtherFilesAlone_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QString>("what");

    QTest::newRow("the log itself") << Planted::Log << "a file of other content";
    QTest::newRow("an empty file") << Planted::EmptyFile << "a file of other content";
    QTest::newRow("a folder") << Planted::Folder << "a folder";
#ifndef Q_OS_WIN
    // QFile::link() makes a shortcut on Windows, which is a file of other content.
    QTest::newRow("a link to a file") << Planted::LinkToFile << "a symbolic link";
    QTest::newRow("a link to nothing") << Planted::LinkToNothing << "a symbolic link";
    QTest::newRow("a pipe") << Planted::Pipe << "a device, pipe or socket";
#endif
}

void TestCheckParts::stateLeavesOtherFilesAlone()
{
    QFETCH(Planted, planted);
    QFETCH(QString, what);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    const QString other = QDir(dir.path()).filePath(QStringLiteral("data.dat"));
    plant(planted, name, other);
    // This confirms that the planting itself worked. Without it a link or pipe that was not made
    // would be blamed on write().
    QVERIFY(stillPlanted(planted, name, other));

    QString why;
    QVERIFY(!CheckStateFile(name).write(sampleState(), &why));

    QVERIFY(stillPlanted(planted, name, other));
    QCOMPARE(why,
        QStringLiteral("%1 is not a state file (%2)").arg(QDir::toNativeSeparators(name), what));
    // Nothing is left beside it either.
    const QStringList left
        = QDir(dir.path())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Up to two names are allowed because the row with a link to a file has both the link and
    // data.dat. QDir::System puts pipes and dangling links in the list, which Qt would otherwise
    // leave out.
    QVERIFY2(left.size() <= 2, qPrintable(left.join(QLatin1Char(' '))));
    // Nor is it read as a state.
    QVERIFY(!CheckStateFile(name).read());
}

void TestCheckParts::stateIsForItsUserAlone()
{
#ifdef Q_OS_WIN
    QSKIP("a file's mode bits are POSIX's");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    QVERIFY(CheckStateFile(name).write(sampleState()));
    // The mask keeps the read, write and execute bits of owner, user, group and other, one hex
    // digit each. Mode 0600 appears under both owner and user, as the test owns the file, which
    // makes 0x6600. A bit for group or other would break the match.
    QCOMPARE(QFile::permissions(name) & 0x7777,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Rewritten, it stays so, and it is a state of its own again.
    QVERIFY(CheckStateFile(name).write(sampleState()));
    // A rewrite that put a new file with default permissions in place of the old one would be
    // caught here.
    QCOMPARE(QFile::permissions(name) & 0x7777,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(CheckStateFile(name).read()->resumedRuns, sampleState().resumedRuns);
}

void TestCheckParts::stickyFolderStateIsTheUsersOwn()
{
#ifdef Q_OS_WIN
    QSKIP("sticky folders are POSIX's");
#else
    // Only root may give a file away with chown(). Root may also write to it whatever its mode, so
    // the refusal below cannot come from file permissions and must come from the look at the
    // owner.
    if (::geteuid() != 0)
        QSKIP("needs root, to give a file to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    // 01777 lets everyone create files in the folder, while the sticky bit keeps users from
    // removing or renaming each other's, as in /tmp.
    QCOMPARE(::chmod(folder.constData(), 01777), 0);
    const QString theirs = QDir(dir.path()).filePath(QStringLiteral("theirs.state"));
    const QString mine = QDir(dir.path()).filePath(QStringLiteral("mine.state"));
    // The run count 1 differs from the sample's 4, so a later write that goes through can be told
    // from the old content.
    CheckState other = sampleState();
    other.resumedRuns = 1;
    QVERIFY(CheckStateFile(theirs).write(other));
    QVERIFY(CheckStateFile(mine).write(other));
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const QByteArray before = readFile(theirs);

    QString why;
    QVERIFY(!CheckStateFile(theirs).write(sampleState(), &why));
    QCOMPARE(why,
        QStringLiteral("%1 is not a state file (another user's file in a shared folder)")
            .arg(theirs));
    QCOMPARE(readFile(theirs), before);
    // Nor is an answer taken from it.
    QVERIFY(!CheckStateFile(theirs).read());
    // The user's own file in the same folder is still read and replaced, so it is the owner that
    // is refused and not the shared folder.
    QVERIFY(CheckStateFile(mine).read());
    QVERIFY(CheckStateFile(mine).write(sampleState()));
    QCOMPARE(CheckStateFile(mine).read()->resumedRuns, sampleState().resumedRuns);
#endif
}

void TestCheckParts::failedStateWriteIsReported_data()
{
    QTest::addColumn<bool>("atRename");
    QTest::newRow("the write fails") << false;
    QTest::newRow("the rename fails") << true;
}

void TestCheckParts::failedStateWriteIsReported()
{
    QFETCH(bool, atRename);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QDir(dir.path()).filePath(QStringLiteral("web01.state"));
    const CheckStateFile file(name);
    CheckState old = sampleState();
    old.resumedRuns = 1;
    QVERIFY(file.write(old));
    const QByteArray before = readFile(name);

    // Between the look at the name and the rename, another program holds the file open sharing
    // nothing (Windows), or the name becomes a folder with a file in it (POSIX, where nothing
    // holds a file so): no rename replaces either.
    std::unique_ptr<ExclusiveFile> held;
    if (atRename) {
        // The callback runs in the middle of file.write(), at its first write, after the name has
        // been found to be a good state file. It holds a reference to held, so it must be removed
        // before held goes out of scope.
        rt::testing::callAtWrite(1, [&held, name] {
            held = std::make_unique<ExclusiveFile>(name);
            if (held->isHeld())
                return;
            held.reset();
            // The state file makes way for a folder of the same name. A file cannot be renamed
            // over a folder, so the last step of write() has to fail.
            QFile::remove(name);
            QDir().mkdir(name);
            writeFile(QDir(name).filePath(QStringLiteral("kept")), "kept");
        });
    } else {
        rt::testing::failWriteAfter(1);
    }
    QString why;
    // The result is kept and judged only after both faults are cleared. A QVERIFY that failed
    // before that would return at once and leave them set for the tests that follow.
    const bool written = file.write(sampleState(), &why);
    rt::testing::callAtWrite(0, {});
    rt::testing::failWriteAfter(0);

    QVERIFY(!written);
    QVERIFY2(
        why.startsWith(QDir::toNativeSeparators(name) + QStringLiteral(": ")), qPrintable(why));
    if (held) {
        // The file is shared with nobody while it is held, so it has to be released before it can
        // be read.
        held->release();
        QCOMPARE(readFile(name), before);
    } else if (atRename) {
        QCOMPARE(readFile(QDir(name).filePath(QStringLiteral("kept"))), QByteArray("kept"));
    } else {
        QVERIFY2(why.contains(QStringLiteral("Device I/O error (error 57)")), qPrintable(why));
        QCOMPARE(readFile(name), before);
    }
    // Whether the name is now a file or a folder, it must be the only entry: the new state that
    // was never put in place has been removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {"web01.state"});
}

void TestCheckParts::apartWorkThatHangsIsLeftAtTheLimit()
{
    QElapsedTimer clock;
    clock.start();
    int received = 0;
    // runApart() passes each message to the second function, which returns true once it has its
    // answer and false to wait for more. The call returns true in the first case and false when
    // the limit comes first.
    const bool answered = rt::runApart(
        std::chrono::milliseconds(200),
        [](rt::ApartReports& reports) {
            reports.send("started");
            // As a read from a share that went away: it never returns.
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        [&](const QByteArray& message) {
            received += message == "started";
            // False is returned even for "started", so a message received does not end the wait
            // and only the 200 ms limit can.
            return false;
        });

    QVERIFY(!answered);
    QCOMPARE(received, 1);
    // The lower bound allows 10 ms of slack under the limit. The upper one shows that the work was
    // left behind, since waiting for it to finish would take forever.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestCheckParts::apartWorkHandsItsMessagesInOrder()
{
    QList<QByteArray> got;
    // This is 1,048,576 bytes, which must arrive as one message however many pieces it travels in.
    const QByteArray large(1 << 20, 'x');
    const bool answered = rt::runApart(
        std::chrono::seconds(60),
        [&large](rt::ApartReports& reports) {
            reports.send("one");
            // An empty message is still a message and must not be taken for the end of the work.
            reports.send({});
            reports.send(large);
            reports.send("last");
            // The receiver returns true at "last", so this message must not reach it and is
            // missing from the list compared below.
            reports.send("never asked for");
        },
        [&](const QByteArray& message) {
            got << message;
            return message == "last";
        });

    QVERIFY(answered);
    // The inner brackets are needed because the commas in the braces would otherwise split the
    // macro's arguments.
    QCOMPARE(got, (QList<QByteArray> {"one", {}, large, "last"}));
}

void TestCheckParts::apartWorkHasNoOutputOfTheProgram()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the work runs on a thread of the program");
#else
    // A monitoring engine reads the program's output to its end: the work must hold none of it.
    QByteArray out;
    const bool answered = rt::runApart(
        std::chrono::seconds(60),
        [](rt::ApartReports& reports) {
            QByteArray names;
            // /proc/self is the process that opens it, so the links must be read inside the work
            // and their targets sent back as a message. Work that hangs is left behind at the
            // limit, and a copy of the program's output held there would keep the engine waiting
            // for its end.
            for (const char* fd : {"/proc/self/fd/0", "/proc/self/fd/1", "/proc/self/fd/2"})
                names += QFile::symLinkTarget(QString::fromLatin1(fd)).toUtf8() + ' ';
            reports.send(names);
        },
        [&](const QByteArray& message) {
            out = message;
            return true;
        });
    QVERIFY(answered);
    // Each name is followed by a space, the last one too.
    QCOMPARE(out, QByteArray("/dev/null /dev/null /dev/null "));
#endif
}

void TestCheckParts::installedServicesReachTheReader()
{
    // Services installed in the check are those the scan's reading thread waits through.
    const rt::Services* installed = nullptr;
    bool reached = false;
    {
        // Creating the object is what installs it, and the end of this block destroys it. Both
        // lookups are therefore made inside the block, and the checks after it require that
        // neither still returns the destroyed object.
        FakeServices fake;
        installed = &fake;
        reached = &rt::services() == installed && &rt::readServices() == installed;
    }

    QVERIFY(reached);
    QVERIFY(&rt::services() != installed);
    QVERIFY(&rt::readServices() != installed);
}

// This supplies a main() with a QCoreApplication, so no display is needed. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCheckParts)
#include "tst_checkparts.moc"
