// The check of new lines only: the plugins' threshold ranges, the count of marker lines fed in
// pieces, the runs against a log that grows, rotates, is truncated or rewritten, the state that
// keeps the count, and the long answer.
#include "fixtures.h"
#include "plugin/boundedrun.h"
#include "plugin/checkrun.h"
#include "plugin/checkstate.h"
#include "plugin/markercount.h"
#include "plugin/thresholdrange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock of every run: 10:00 on 5 March 2026.
const QDateTime Now(QDate(2026, 3, 5), QTime(10, 0, 0));

// One step of a log's life between two runs.
enum class Step {
    Append,          // the bytes appended
    RotateNumbered,  // the log renamed to PATH.1, a new log with the bytes
    RotateDated,     // renamed to PATH-20261222
    RotateToGlob,    // moved to old/PATH.<n>, found only through --archive
    RotateGzipped,   // renamed to PATH.1.gz (as if compressed): not read
    CopyTruncate,    // copied to PATH.1 and truncated in place, then the bytes written
    Truncate,        // cut to nothing, then the bytes written
    Rewrite,         // written anew in place, as long as before and then the bytes
};

// Each test makes its own Log, so the log, its rotated copies and the state file lie in a fresh
// temporary folder that goes away with the object. Nothing carries over from one data row to the
// next; between two runs in one row the files are the only memory.
struct Log
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("web01.log")); }
    QString state() const { return dir.filePath(QStringLiteral("web01.state")); }

    // Changes the log as a writer or rotator would between two runs. Append and Rewrite finish by
    // themselves and return; the others first move or copy the old file, or leave it, then break
    // to the shared end, which writes the new bytes from offset 0. A QVERIFY that fails in here
    // marks the test failed but leaves only this helper, so the calling test still goes on.
    void step(Step step, const QByteArray& bytes)
    {
        // Read before the switch moves or changes anything. Rewrite needs the old length.
        const QByteArray old = readFile(path());
        switch (step) {
        // Returns at once, since the shared end of the function would cut the file to nothing
        // before writing.
        case Step::Append:
            appendFile(path(), bytes);
            return;
        // After the rename nothing lies under path(), so the open at the end creates a new file
        // there, while the old one lives on as PATH.1.
        case Step::RotateNumbered:
            QVERIFY(QFile::rename(path(), path() + QStringLiteral(".1")));
            break;
        case Step::RotateDated:
            QVERIFY(QFile::rename(path(), path() + QStringLiteral("-20261222")));
            break;
        case Step::RotateToGlob:
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("old")));
            QVERIFY(QFile::rename(path(), dir.filePath(QStringLiteral("old/web01.log.7"))));
            break;
        case Step::RotateGzipped:
            QVERIFY(QFile::rename(path(), path() + QStringLiteral(".1.gz")));
            break;
        // A copy, not a rename: path() still names the same file, which the open below then cuts
        // in place.
        case Step::CopyTruncate:
            QVERIFY(QFile::copy(path(), path() + QStringLiteral(".1")));
            break;
        case Step::Truncate:
            break;
        case Step::Rewrite:
            writeFile(path(), QByteArray(old.size(), 'x') + '\n' + bytes);
            return;
        }
        // Truncated in place, so the file keeps its identity; a renamed one is new.
        QFile file(path());
        // WriteOnly creates the file where a rename has left none, so the one open serves both the
        // rotated and the truncated steps. The file closes, and with that flushes, when it goes
        // out of scope, before the next run reads the path.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(bytes) == bytes.size());
    }

    // Builds a new CheckRun each time, as separate starts of the program would, so what one run
    // knows of the last comes from the state file. The clock is Now for each of them, which is why
    // the expected texts can hold a fixed time.
    CheckResult run(const QStringList& extra = {}, int verbosity = 0)
    {
        CheckOptions options;
        options.log = path();
        options.stateFile = state();
        options.newOnly = true;
        options.verbosity = verbosity;
        // The first entry is a glob relative to the temporary folder, such as "old/web01.log.*".
        // An empty list leaves archiveGlob at its default, as when no --archive is given.
        if (!extra.isEmpty())
            options.archiveGlob = dir.filePath(extra.first());
        return CheckRun(options).run(Now);
    }
};

// Encodes text as UTF-16 with its byte order mark in front. "é" (U+00E9) becomes 00 E9 in big
// endian and E9 00 in little endian. Callers that want text from the middle of a file, or feed a
// counter directly, drop the mark with mid(2).
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xfe\xff" : "\xff\xfe", 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        // The length of 1 matters: the high byte of an ASCII character is zero, and a QByteArray
        // made from a bare pointer would take that zero as the end of the string and lose it.
        out += bigEndian ? QByteArray {&high, 1} + low : QByteArray {&low, 1} + high;
    }
    return out;
}

}  // namespace

// The first four tests, with their tables, drive ThresholdRange and MarkerCount directly, in
// memory. The later ones go through CheckRun with a real log and state on disk, save the one on
// the long answer, which only packs and unpacks a message.
class TestCheckNew : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void badRanges_data();
    void badRanges();
    void counts_data();
    void counts();
    void countGoesOnWhereItStopped_data();
    void countGoesOnWhereItStopped();
    void runs_data();
    void runs();
    void thresholds_data();
    void thresholds();
    void stateKeepsTheCount();
    void olderStateReadsWholeAndSetsBaseline();
    void wholeReadStateIsAFirstRun();
    void verboseTellsTheLinesAndTheDecision();
    void verboseOfWholeReadTellsTheLamp();
    void longAnswerCrossesToTheProgram();
    void unwrittenStateIsNeverOk();
    void utf16LogIsCountedByItsCharacters();
};

// "Inside" and "outside" in a row's name say where the value lies, not whether it alerts. A single
// number N means 0 to N, so "10" alerts at 11 and also at -1; "10:" has no upper end and "~:10" no
// lower one. Both ends belong to the range, and "@" turns the answer round: "@10:20" alerts at 10
// and is quiet at 9.
void TestCheckNew::ranges_data()
{
    // clang-format off
    QTest::addColumn<QString>("range");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("alerts");

    QTest::newRow("10: 0 inside")       << "10" << 0.0 << false;
    QTest::newRow("10: 10 inside")      << "10" << 10.0 << false;
    QTest::newRow("10: 11 outside")     << "10" << 11.0 << true;
    QTest::newRow("10: -1 outside")     << "10" << -1.0 << true;
    QTest::newRow("0: 0 inside")        << "0" << 0.0 << false;
    QTest::newRow("0: 1 outside")       << "0" << 1.0 << true;
    QTest::newRow("10:, 9 below")       << "10:" << 9.0 << true;
    QTest::newRow("10:, 1e9 inside")    << "10:" << 1e9 << false;
    QTest::newRow("~:10, -1e9 inside")  << "~:10" << -1e9 << false;
    QTest::newRow("~:10, 11 above")     << "~:10" << 11.0 << true;
    QTest::newRow("10:20, 10 inside")   << "10:20" << 10.0 << false;
    QTest::newRow("10:20, 20 inside")   << "10:20" << 20.0 << false;
    QTest::newRow("10:20, 21 outside")  << "10:20" << 21.0 << true;
    QTest::newRow("10:20, 9 outside")   << "10:20" << 9.0 << true;
    QTest::newRow("@10:20, 10 inside")  << "@10:20" << 10.0 << true;
    QTest::newRow("@10:20, 15 inside")  << "@10:20" << 15.0 << true;
    QTest::newRow("@10:20, 21 outside") << "@10:20" << 21.0 << false;
    QTest::newRow("@10:20, 9 outside")  << "@10:20" << 9.0 << false;
    QTest::newRow("1.5, 2 outside")     << "1.5" << 2.0 << true;
    // clang-format on
}

void TestCheckNew::ranges()
{
    QFETCH(QString, range);
    QFETCH(double, value);
    QFETCH(bool, alerts);
    const auto parsed = ThresholdRange::parse(range);
    // Must come before the next two lines, which dereference the result; a failed QVERIFY returns
    // from the test.
    QVERIFY(parsed);
    QCOMPARE(parsed->alerts(value), alerts);
    // The range keeps the spelling it was given. The performance data prints it back, as in
    // "new_1=0;1:;;0" for "1:", so a normalised form would change the output.
    QCOMPARE(parsed->text, range);
}

// What the parser must refuse: nothing at all, signs, a start above its end ("20:10"), an end with
// no start (":10", though "10:" is good), "~" or "@" on its own, and a space between digits. "1e3"
// and "inf" are here because a general parser of floating-point numbers would accept them.
void TestCheckNew::badRanges_data()
{
    QTest::addColumn<QString>("range");
    // The empty range gets the tag "empty", so that its row can be told in the test's output.
    for (const char* bad : {"", "x", "-1", "20:10", ":10", "10:x", "~", "@", "1 0", "1e3", "inf"})
        QTest::newRow(*bad ? bad : "empty") << QString::fromLatin1(bad);
}

void TestCheckNew::badRanges()
{
    QFETCH(QString, range);
    QVERIFY(!ThresholdRange::parse(range));
}

// A marker counts only as the first two characters of a line, so " #2" and "1#2" are plain lines.
// LF, CR and CRLF each end one line: "abc\rdef\r#2 g\rhij\n\rkl\r\n#1\n" is abc, def, #2 g, hij,
// an empty line, kl and #1, seven in all. A last line without an end counts as well.
void TestCheckNew::counts_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("ones");
    QTest::addColumn<int>("twos");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("lastMarker");

    const int bytes = int(LogEncoding::Bytes);
    QTest::newRow("none")              << QByteArray("a\nb\n") << bytes << 0 << 0 << 2 << QByteArray();
    QTest::newRow("every marker")      << QByteArray("#1 a\n#2 b\n#2 c\n#1 d\n") << bytes << 2 << 2 << 4 << QByteArray("#1 d");
    QTest::newRow("crlf and cr")       << QByteArray("#2 a\r\n#1 b\r#2 c\r\n") << bytes << 1 << 2 << 3 << QByteArray("#2 c");
    QTest::newRow("cr only, other lines") << QByteArray("abc\rdef\r#2 g\rhij\n\rkl\r\n#1\n") << bytes << 1 << 1 << 7 << QByteArray("#1");
    QTest::newRow("blank before")      << QByteArray(" #2\n1#2\n#3\n#\n") << bytes << 0 << 0 << 4 << QByteArray();
    QTest::newRow("marker alone")      << QByteArray("#2\n#1") << bytes << 1 << 1 << 2 << QByteArray("#1");
    QTest::newRow("empty lines")       << QByteArray("\n\n\r\n#2\n") << bytes << 0 << 1 << 4 << QByteArray("#2");
    QTest::newRow("long line")         << QByteArray(100000, 'x') + "\n#2 z\n" << bytes << 0 << 1 << 2 << QByteArray("#2 z");
    // mid(2) drops the byte order mark, since the counter is told the encoding and expects text
    // from offset 0. The last marker is compared as UTF-8 whatever the log's encoding, hence the
    // bytes c3 bc for "ü" in the big endian row.
    QTest::newRow("utf-16 le")         << utf16(QStringLiteral("a\r\n#2 é\n#1\n"), false).mid(2) << int(LogEncoding::Utf16Le) << 1 << 1 << 3 << QByteArray("#1");
    QTest::newRow("utf-16 be")         << utf16(QStringLiteral("#2 é\n#1\n#2 ü"), true).mid(2) << int(LogEncoding::Utf16Be) << 1 << 2 << 3 << QByteArray("#2 \xc3\xbc");
    // clang-format on
}

// Whatever the pieces the bytes come in, one byte at a time included, the count is the same.
void TestCheckNew::counts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(int, ones);
    QFETCH(int, twos);
    QFETCH(int, lines);
    QFETCH(QByteArray, lastMarker);
    // Pieces of one byte part "#" from its digit, CR from its LF and the two halves of a UTF-16
    // character. Pieces of three shift the cuts along the text, and the last size feeds everything
    // at once as the plain case.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), bytes.size()}) {
        MarkerCount count(LogEncoding(encoding), {});
        // Each piece comes with its offset in the whole, and the pieces follow one another without
        // a gap. The min() shortens the last one: seven bytes in threes go in as 3, 3 and 1.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            count.feed(std::string_view(
                           bytes.constData() + at, std::size_t(std::min(piece, bytes.size() - at))),
                std::uint64_t(at));
        // Told the full length once no more bytes will come. Rows such as "marker alone" stop
        // without a line end, so their last line is checked as it stands here.
        count.finish(std::uint64_t(bytes.size()));
        QCOMPARE(int(count.ones()), ones);
        QCOMPARE(int(count.twos()), twos);
        QCOMPARE(int(count.lines()), lines);
        QCOMPARE(QByteArray::fromStdString(count.last().bytes), lastMarker);
    }
}

void TestCheckNew::countGoesOnWhereItStopped_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("then");
    QTest::addColumn<int>("twosThen");  // "#2" lines the second count finds
    QTest::addColumn<int>("lineOfIt");  // the number of the last one

    QTest::newRow("whole lines")             << QByteArray("a\n") << QByteArray("#2\n") << 1 << 2;
    QTest::newRow("marker cut after #")      << QByteArray("a\n#") << QByteArray("2 b\n") << 1 << 2;
    QTest::newRow("marker judged, no end")   << QByteArray("a\n#2 b") << QByteArray(" c\n#2\n") << 1 << 3;
    QTest::newRow("other line, no end")      << QByteArray("ab") << QByteArray("#2 c\n") << 0 << 0;
    QTest::newRow("cr, then its lf")         << QByteArray("a\r") << QByteArray("\n#2\n") << 1 << 2;
    QTest::newRow("cr, then a line")         << QByteArray("a\r") << QByteArray("#2\n") << 1 << 2;
    // clang-format on
}

// A count from where the one before stopped finds what one count of all the bytes finds after
// that point: a line is counted once, by the count that saw its first two characters.
void TestCheckNew::countGoesOnWhereItStopped()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, then);
    QFETCH(int, twosThen);
    QFETCH(int, lineOfIt);
    MarkerCount before(LogEncoding::Bytes, {});
    before.feed(first.toStdString(), 0);
    before.finish(std::uint64_t(first.size()));
    // The second count is fed from the joined bytes, not from then alone, because the resume
    // offset may lie before the end of first: with "a\n#" it is 2 of 3, so that the "#" is read
    // again.
    const QByteArray all = first + then;
    const std::uint64_t from = before.resumeOffset();
    MarkerCount after(LogEncoding::Bytes, before.resumeStart());
    after.feed(std::string_view(all.constData() + from, std::size_t(all.size()) - from), from);
    after.finish(std::uint64_t(all.size()));
    MarkerCount whole(LogEncoding::Bytes, {});
    whole.feed(all.toStdString(), 0);
    whole.finish(std::uint64_t(all.size()));
    // The two halves must add up to one count of everything: a line counted twice or skipped at
    // the cut shows here, even where the expected numbers of the row would not tell which half
    // went wrong.
    QCOMPARE(before.twos() + after.twos(), whole.twos());
    QCOMPARE(before.lines() + after.lines(), whole.lines());
    QCOMPARE(int(after.twos()), twosThen);
    QCOMPARE(int(after.last().number), lineOfIt);
}

void TestCheckNew::runs_data()
{
    // clang-format off
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("beforeStep");  // appended after the baseline, before the step
    QTest::addColumn<QByteArray>("bytes");       // what the step writes
    QTest::addColumn<QString>("glob");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    // The clause shared by the rows whose old file is found after a rename. The first place takes
    // the old file's name, the second the number of lines read from its rest.
    const QString found = "the rest of the old file read first from %1 (%2), then the new file whole";
    QTest::newRow("appended #2")            << int(Step::Append) << QByteArray() << QByteArray("job\n#2 disk full\n") << "" << 2 << "web01.log: 1 new \"#2\", 0 new \"#1\" in 2 new lines; last \"#2 disk full\" at line 4";
    QTest::newRow("appended #1")            << int(Step::Append) << QByteArray() << QByteArray("#1 slow\n") << "" << 1 << "web01.log: 0 new \"#2\", 1 new \"#1\" in 1 new line; last \"#1 slow\" at line 3";
    // With nothing new to quote, the text falls back on the last marker kept in the state, the
    // baseline's "#2 old". It was seen at the time of the first run, which is Now, hence 10:00.
    QTest::newRow("appended nothing new")   << int(Step::Append) << QByteArray() << QByteArray("job\n") << "" << 0 << "web01.log: no new \"#1\" or \"#2\" in 1 new line; last marker \"#2 old\" at line 1 of web01.log, seen 2026-03-05 10:00";
    QTest::newRow("rotated to .1")          << int(Step::RotateNumbered) << QByteArray("#2 last words\n") << QByteArray("fresh\n") << "" << 2 << "web01.log: 1 new \"#2\", 0 new \"#1\" in 2 new lines; last \"#2 last words\" at line 3 of web01.log.1; web01.log rotated: " + found.arg("web01.log.1", "1 line");
    // The status and the quoted marker may come from different files: the "#2" in the old file's
    // rest makes it 2, while the last marker in reading order is the "#1 new" in the new file.
    QTest::newRow("rotated to -date")       << int(Step::RotateDated) << QByteArray("#2 last words\n") << QByteArray("fresh\n#1 new\n") << "" << 2 << "web01.log: 1 new \"#2\", 1 new \"#1\" in 3 new lines; last \"#1 new\" at line 2; web01.log rotated: " + found.arg("web01.log-20261222", "1 line");
    QTest::newRow("rotated to a glob")      << int(Step::RotateToGlob) << QByteArray("#2 last words\n") << QByteArray("fresh\n") << "old/web01.log.*" << 2 << "web01.log: 1 new \"#2\", 0 new \"#1\" in 2 new lines; last \"#2 last words\" at line 3 of web01.log.7; web01.log rotated: " + found.arg("web01.log.7", "1 line");
    // The same step as the row above but without the glob. The old file's rest is not found, so
    // its "#2" is not in the count; the status rests on the new file's one line, and the text says
    // that the rest is absent.
    QTest::newRow("rotated, glob not given") << int(Step::RotateToGlob) << QByteArray("#2 last words\n") << QByteArray("fresh\n") << "" << 0 << "web01.log: no new \"#1\" or \"#2\" in 1 new line; last marker \"#2 old\" at line 1 of web01.log, seen 2026-03-05 10:00; web01.log rotated: the rest of the old file not found, then the new file whole";
    // The file under the .gz name holds plain text here; the expected answer still leaves it
    // unread and names compression as the reason.
    QTest::newRow("rotated, compressed")    << int(Step::RotateGzipped) << QByteArray("#2 last words\n") << QByteArray("#1 fresh\n") << "" << 1 << "web01.log: 0 new \"#2\", 1 new \"#1\" in 1 new line; last \"#1 fresh\" at line 1; web01.log rotated: the rest of the old file not found (compressed copies are not read), then the new file whole";
    QTest::newRow("copy and truncate")      << int(Step::CopyTruncate) << QByteArray("#2 last words\n") << QByteArray("fresh\n") << "" << 2 << "web01.log: 1 new \"#2\", 0 new \"#1\" in 2 new lines; last \"#2 last words\" at line 3 of web01.log.1; web01.log truncated: the rest of the old file read first from web01.log.1 (1 line), then the file whole";
    QTest::newRow("truncated")              << int(Step::Truncate) << QByteArray() << QByteArray("#2 x\n") << "" << 2 << "web01.log: 1 new \"#2\", 0 new \"#1\" in 1 new line; last \"#2 x\" at line 1; web01.log truncated: the rest of the old file not found, then the file whole";
    QTest::newRow("rewritten")              << int(Step::Rewrite) << QByteArray() << QByteArray("#1 y\n") << "" << 1 << "web01.log: 0 new \"#2\", 1 new \"#1\" in 2 new lines; last \"#1 y\" at line 2; web01.log rewritten: read whole";
    // clang-format on
}

// A baseline run, then the log's step, then a run: what the second run judges and says.
void TestCheckNew::runs()
{
    QFETCH(int, step);
    QFETCH(QByteArray, beforeStep);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, glob);
    QFETCH(int, status);
    QFETCH(QString, text);
    Log log;
    writeFile(log.path(), "#2 old\nok\n");
    const QStringList extra = glob.isEmpty() ? QStringList() : QStringList {glob};
    // The baseline run is OK although the log already holds "#2 old": a first run counts the lines
    // but judges none of them.
    const CheckResult first = log.run(extra);
    QCOMPARE(first.status, CheckStatus::Ok);
    QCOMPARE(first.text, QStringLiteral("web01.log: first run, 2 lines read, baseline set"));
    // No run comes between this append and the step below, so these lines reach the second run
    // only through the old file, wherever the step has put it.
    if (!beforeStep.isEmpty()) {
        // Written after the last run and before the rotation: the old file's rest.
        log.step(Step::Append, beforeStep);
    }
    log.step(Step(step), bytes);
    const CheckResult next = log.run(extra);
    QCOMPARE(next.text, text);
    QCOMPARE(int(next.status), status);
    // The run after it has nothing new to judge.
    QCOMPARE(log.run(extra).status, CheckStatus::Ok);
}

// The performance data reads value;warning;critical;minimum. The "#1" count carries only the
// warning range and the "#2" count only the critical one, so the other place stays empty.
// new_lines is the markers plus the two plain lines the test adds: twelve "#1" give 14. If
// critical is within its range, warning still decides, as in the row with two "#2" and one "#1",
// which gives 1.
void TestCheckNew::thresholds_data()
{
    // clang-format off
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("critical");
    QTest::addColumn<int>("ones");
    QTest::addColumn<int>("twos");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("data");

    QTest::newRow("defaults, none")          << "" << "" << 0 << 0 << 0 << "new_1=0;0;;0 new_2=0;;0;0 new_lines=2";
    QTest::newRow("defaults, a #1")          << "" << "" << 1 << 0 << 1 << "new_1=1;0;;0 new_2=0;;0;0 new_lines=3";
    QTest::newRow("defaults, a #2")          << "" << "" << 0 << 1 << 2 << "new_1=0;0;;0 new_2=1;;0;0 new_lines=3";
    QTest::newRow("w 3, three #1")           << "3" << "" << 3 << 0 << 0 << "new_1=3;3;;0 new_2=0;;0;0 new_lines=5";
    QTest::newRow("w 3, four #1")            << "3" << "" << 4 << 0 << 1 << "new_1=4;3;;0 new_2=0;;0;0 new_lines=6";
    QTest::newRow("c 2, two #2")             << "" << "2" << 0 << 2 << 0 << "new_1=0;0;;0 new_2=2;;2;0 new_lines=4";
    QTest::newRow("c 2, three #2")           << "" << "2" << 0 << 3 << 2 << "new_1=0;0;;0 new_2=3;;2;0 new_lines=5";
    QTest::newRow("c 2, two #2 and a #1")    << "" << "2" << 1 << 2 << 1 << "new_1=1;0;;0 new_2=2;;2;0 new_lines=5";
    QTest::newRow("w 1: (at least one)")     << "1:" << "" << 0 << 0 << 1 << "new_1=0;1:;;0 new_2=0;;0;0 new_lines=2";
    QTest::newRow("c ~:5, none")             << "" << "~:5" << 0 << 0 << 0 << "new_1=0;0;;0 new_2=0;;~:5;0 new_lines=2";
    QTest::newRow("c @1:3, two #2")          << "" << "@1:3" << 0 << 2 << 2 << "new_1=0;0;;0 new_2=2;;@1:3;0 new_lines=4";
    QTest::newRow("c @1:3, four #2")         << "" << "@1:3" << 0 << 4 << 0 << "new_1=0;0;;0 new_2=4;;@1:3;0 new_lines=6";
    QTest::newRow("w 10:20, twelve #1")      << "10:20" << "" << 12 << 0 << 0 << "new_1=12;10:20;;0 new_2=0;;0;0 new_lines=14";
    // clang-format on
}

// The counts against -w and -c, and both as performance data with their thresholds.
void TestCheckNew::thresholds()
{
    QFETCH(QString, warning);
    QFETCH(QString, critical);
    QFETCH(int, ones);
    QFETCH(int, twos);
    QFETCH(int, status);
    QFETCH(QString, data);
    Log log;
    writeFile(log.path(), "start\n");
    CheckOptions options;
    options.log = log.path();
    options.stateFile = log.state();
    options.newOnly = true;
    // An empty cell leaves the default in place, which the rows show as 0: a single marker already
    // alerts. The parse result is dereferenced unchecked, so a row may hold only ranges that
    // parse.
    if (!warning.isEmpty())
        options.thresholds.warning = *ThresholdRange::parse(warning);
    if (!critical.isEmpty())
        options.thresholds.critical = *ThresholdRange::parse(critical);
    // Sets the baseline after the line "start"; without this run the next would be the first one
    // and judge nothing.
    QCOMPARE(CheckRun(options).run(Now).status, CheckStatus::Ok);
    QByteArray appended = "a\n";
    for (int i = 0; i < ones; ++i)
        appended += "#1 w\n";
    for (int i = 0; i < twos; ++i)
        appended += "#2 c\n";
    appendFile(log.path(), appended + "b\n");
    const CheckResult result = CheckRun(options).run(Now);
    QCOMPARE(int(result.status), status);
    QCOMPARE(result.perfData.join(QLatin1Char(' ')), data);
    // The counts come first after the bar, and the figures of the scan, from lines= on, follow
    // them.
    QVERIFY2(outputLine(result).contains(QStringLiteral(" | ") + data + QStringLiteral(" lines=")),
        qPrintable(outputLine(result)));
}

// The state keeps the count's place and the last marker, and reads back as it was written.
void TestCheckNew::stateKeepsTheCount()
{
    Log log;
    writeFile(log.path(), "a\n#2 gone\nb\n#");
    log.run();
    const auto state = CheckStateFile(log.state()).read();
    // Both the state and its count are optional, and the reference below is valid only when both
    // are there.
    QVERIFY(state && state->newLines);
    const NewLinesState& kept = *state->newLines;
    QCOMPARE(kept.offset, 12u);  // the "#" is read again with what follows it
    QCOMPARE(kept.start.line, 4u);
    QCOMPARE(kept.lastMarker.level, 2);
    QCOMPARE(QByteArray::fromStdString(kept.lastMarker.bytes), QByteArray("#2 gone"));
    QCOMPARE(kept.lastMarkerSeen, Now.toMSecsSinceEpoch());
    // Packs and unpacks in memory, so a field that one side forgets shows up as a difference from
    // what was read off the disk.
    const auto again = CheckStateFile::decode(CheckStateFile::encode(*state));
    QVERIFY(again && again->newLines);
    QCOMPARE(again->newLines->offset, kept.offset);
    QCOMPARE(again->newLines->identity, kept.identity);
    QCOMPARE(again->newLines->headHash, kept.headHash);
    QCOMPARE(again->newLines->lastMarkerFile, kept.lastMarkerFile);
    appendFile(log.path(), "2 cut\n");
    const CheckResult next = log.run();
    QCOMPARE(next.status, CheckStatus::Critical);
    QVERIFY2(next.text.contains(QStringLiteral("\"#2 cut\" at line 4")), qPrintable(next.text));
}

// A state of the format before, with no count: read whole and the baseline set, with a word on
// why, never an answer on lines that may not be new.
void TestCheckNew::olderStateReadsWholeAndSetsBaseline()
{
    Log log;
    writeFile(log.path(), "#2 old\n");
    log.run();
    QByteArray bytes = readFile(log.state());
    // The version is the byte right after the state's first line feed.
    const qsizetype version = bytes.indexOf('\n') + 1;
    // Pins the current version, so a change of format fails here first. This number and the one
    // written below it then have to move together.
    QCOMPARE(bytes.at(version), '\x04');
    bytes[version] = '\x03';
    writeFile(log.state(), bytes);
    QVERIFY(!CheckStateFile(log.state()).read());
    appendFile(log.path(), "#2 after\n");
    const CheckResult result = log.run();
    QCOMPARE(result.status, CheckStatus::Ok);
    QCOMPARE(result.text,
        QStringLiteral("web01.log: state file %1 not usable (damaged, of another version or no "
                       "state), 2 lines read, baseline set")
            .arg(QDir::toNativeSeparators(log.state())));
    // Only a usable baseline can make this a warning for one new "#1": it shows that the run
    // before replaced the refused state with a good one.
    appendFile(log.path(), "#1 then\n");
    QCOMPARE(log.run().status, CheckStatus::Warning);
}

// A state the whole-read runs kept holds no count: the run of new lines starts afresh.
void TestCheckNew::wholeReadStateIsAFirstRun()
{
    Log log;
    writeFile(log.path(), "#2 old\n");
    // newOnly stays at its default, so this run judges the whole log and is critical for the old
    // "#2". It shares the state file with the run that follows.
    CheckOptions whole;
    whole.log = log.path();
    whole.stateFile = log.state();
    QCOMPARE(CheckRun(whole).run(Now).status, CheckStatus::Critical);
    const CheckResult result = log.run();
    QCOMPARE(result.status, CheckStatus::Ok);
    // The text says "first run" and not that the state is unusable: the file can be read, it just
    // holds no count.
    QCOMPARE(result.text, QStringLiteral("web01.log: first run, 1 line read, baseline set"));
}

void TestCheckNew::verboseTellsTheLinesAndTheDecision()
{
    Log log;
    writeFile(log.path(), "a\n");
    const CheckResult first = log.run({}, 1);
    QCOMPARE(first.details,
        QStringList({"rescan: read whole because no state was kept (first run)",
            "not judged: 0 \"#1\" lines and 0 \"#2\" lines in the lines before the baseline"}));
    // Ten bytes after the two of "a\n", which gives "resumed at byte 2 of 12".
    appendFile(log.path(), "#1 a\n#2 b\n");
    QCOMPARE(log.run({}, 1).details,
        QStringList({"rescan: resumed at byte 2 of 12", "line 2: \"#1 a\"", "line 3: \"#2 b\""}));
    appendFile(log.path(), "#2 c\n");
    QVERIFY(QFile::rename(log.path(), log.path() + QStringLiteral(".1")));
    writeFile(log.path(), "#1 d\n");
    QCOMPARE(log.run({}, 1).details,
        QStringList({"rescan: read whole because another file is under the path (rotated)",
            "old file " + QDir::toNativeSeparators(log.path()) + ".1: read from byte 12, 1 line",
            "web01.log.1 line 4: \"#2 c\"", "line 1: \"#1 d\""}));
    QByteArray many;
    for (int i = 0; i < 25; ++i)
        many += "#2 n\n";
    appendFile(log.path(), many);
    const QStringList details = log.run({}, 1).details;
    // One line on the rescan, the first 20 marker lines, and one line for the rest: 25 markers
    // leave 5 untold.
    QCOMPARE(details.size(), 1 + 20 + 1);
    QCOMPARE(details.constLast(), QStringLiteral("and 5 more marker lines"));
    // Without -v the answer is one line.
    appendFile(log.path(), "#2 z\n");
    QVERIFY(log.run().details.isEmpty());
}

void TestCheckNew::verboseOfWholeReadTellsTheLamp()
{
    Log log;
    writeFile(log.path(), "#1 a\n#2 b\n");
    CheckOptions options;
    options.log = log.path();
    options.stateFile = log.state();
    options.verbosity = 1;
    QCOMPARE(CheckRun(options).run(Now).details,
        QStringList({"rescan: read whole because no state was kept", "yellow at line 1: \"#1 a\"",
            "red at line 2: \"#2 b\""}));
    // Two more bytes after the ten already read. A run that judges the whole log still resumes
    // from its state and need not read the start again.
    appendFile(log.path(), "c\n");
    QCOMPARE(CheckRun(options).run(Now).details.first(),
        QStringLiteral("rescan: resumed at byte 10 of 12"));
}

// The run apart hands its whole answer to the program: the data and the long answer too.
void TestCheckNew::longAnswerCrossesToTheProgram()
{
    // The four figures are lines, bytes, seconds and bytes read, which come out below as lines=1,
    // bytes=2B, scan=500ms (from 0.5) and read=3B.
    CheckResult result {CheckStatus::Critical, QStringLiteral("x"), CheckFigures {1, 2, 0.5, 3}};
    result.perfData = QStringList {QStringLiteral("new_1=0;0;;0")};
    result.details = QStringList {QStringLiteral("rescan: resumed at byte 2 of 12")};
    std::optional<CheckRun::Progress> progress;
    std::optional<CheckResult> answer;
    QVERIFY(readMessage(answerMessage(result), progress, answer));
    QVERIFY(answer);
    QCOMPARE(answer->perfData, result.perfData);
    QCOMPARE(answer->details, result.details);
    // The status line with its data comes first and the details follow on lines of their own, so a
    // reader of the first line alone still gets the full status.
    QCOMPARE(outputLine(*answer),
        QStringLiteral("VESSIK_LUMBRA CRITICAL - x | new_1=0;0;;0 lines=1 bytes=2B scan=500ms "
                       "read=3B\nrescan: resumed at byte 2 of 12\n"));
}

// A state that cannot be written makes every later run a first run, which judges nothing: the
// answer says so and is not OK.
void TestCheckNew::unwrittenStateIsNeverOk()
{
    Log log;
    writeFile(log.path(), "a\n");
    // The state's place is taken by a folder, which the check never replaces.
    QVERIFY(QDir(log.dir.path()).mkdir(QStringLiteral("web01.state")));
    // Twice, because the second run is the one at risk: it finds no state once more, and must
    // answer Unknown again instead of passing for a normal first run.
    for (int run = 0; run < 2; ++run) {
        const CheckResult result = log.run();
        QCOMPARE(result.status, CheckStatus::Unknown);
        // The folder is no state it could read either.
        QVERIFY2(result.text.startsWith(QStringLiteral("web01.log: state file "))
                && result.text.contains(QStringLiteral("baseline set; state file not written: "))
                && result.text.endsWith(QStringLiteral("; the next run cannot tell what is new")),
            qPrintable(result.text));
    }
}

// A log that begins with a UTF-16 byte order mark is counted by its characters, resumed in the
// middle, and quoted as its text.
void TestCheckNew::utf16LogIsCountedByItsCharacters()
{
    for (const bool bigEndian : {false, true}) {
        Log log;
        writeFile(log.path(), utf16(QStringLiteral("#2 alt\r\n"), bigEndian));
        QCOMPARE(log.run().status, CheckStatus::Ok);
        // Dropping the mark makes these bytes a true continuation of the file; a second mark in
        // the middle would stand as an extra character before "jöb". The encoding of the resumed
        // part is known only from the start of the log or from the state.
        appendFile(log.path(), utf16(QStringLiteral("jöb\r\n#2 plné\r\n"), bigEndian).mid(2));
        const CheckResult result = log.run();
        QCOMPARE(result.status, CheckStatus::Critical);
        QCOMPARE(result.text,
            QStringLiteral("web01.log: 1 new \"#2\", 0 new \"#1\" in 2 new lines; last \"#2 "
                           "plné\" at line 3"));
    }
}

// Runs on a QCoreApplication, so the test needs no display or platform plugin.
QTEST_GUILESS_MAIN(TestCheckNew)
#include "tst_checknew.moc"
