/*
 * Runs LogSearch over crafted and random logs and demands the same events and outcome as the
 * reference scan. The reference is first pinned to hand-written results; after that it serves as
 * the yardstick for different chunk sizes, kernels and cuts in the middle of a log. The low-level
 * search loops are also compared directly, with the "plain" kernel as the model. The kernel picked
 * by searchkernels::use() is shared state that later scans pick up, so tests select it just before
 * scanning and cleanup() puts it back.
 */
#include "monitor/logsearch.h"
#include "monitor/referencescan.h"
#include "monitor/searchkernels.h"
#include "scanrun.h"

#include <QTest>

#include <iterator>
#include <random>
#include <string>

// QTest carries column values through Qt's meta-type system, so the enum must be declared to it,
// at global scope, before it can be a column type.
Q_DECLARE_METATYPE(DateTestEnd)

namespace {

// Chunk sizes that put every line end, CR LF pair and marker across a chunk's edge somewhere;
// 63, 64 and 65 cross the 64-byte blocks of the vector loops.
const Chunking Chunkings[]
    = {{0}, {1}, {2}, {3}, {7}, {63}, {64}, {65}, {5, 1, 64, 2, 129}, {4096}, {100'000}};

// Copies by length, so a zero byte inside the content would not end the string.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// Starts with a blank, so it can't be read as a marker, and is longer than one character, so an
// armed test takes it. It has no line end of its own: rows add the one they need, or none.
const QByteArray Stamp = " 3/5/26 9:58:00 AM job 17 ended";

// Crafted logs: every row is scanned with every kernel and chunking and compared with the
// reference.
void craftedRows()
{
    // No expected result is stored with a row; the tests that use these rows get it from the
    // reference.
    QTest::addColumn<QByteArray>("content");
    // 1 means that an earlier scan left a test armed, so the first line of two or more characters
    // is tested even without a marker.
    QTest::addColumn<int>("checkNextIn");
    // Longer than the 4096-byte chunks but shorter than the 100'000-byte ones, so a single such
    // line is met both in pieces and whole. The row with two of them passes 140'000 bytes and is
    // cut at either size.
    const QByteArray longA(70'000, 'a');
    const QByteArray longB(70'000, 'b');
    struct Row
    {
        const char* name;
        // Built from a C string in most rows, so a zero byte would cut the content short; random
        // data covers that byte instead.
        QByteArray content;
        int checkNextIn;
    };
    // The basic pattern is "#1", "#2", stamp: the first turns the status yellow, the second turns
    // it red and arms the test because yellow came before, and the third line is tested. The other
    // rows change one thing around it, such as the line ends, the order, the length or the state
    // before the log.
    const Row rows[] = {
        {"empty log", "", 0},
        {"empty log, test armed", "", 1},
        {"yellow, red, tested last line", "#1\r\n#2\r\n" + Stamp + "\r\n", 0},
        {"tested last line without line end", "#1\r\n#2\r\n" + Stamp, 0},
        {"a line after the tested one", "#1\r\n#2\r\n" + Stamp + "\r\nx\r\n", 0},
        {"an empty line after the tested one", "#1\r\n#2\r\n" + Stamp + "\r\n\r\n", 0},
        {"first marker is #2", "#2\r\n" + Stamp + "\r\n", 0},
        {"log ends at an armed #2", "#1\r\n#2\r\n", 0},
        {"log ends at an armed #2 without line end", "#1\r\n#2", 0},
        {"one-character line skipped", "#1\r\n#2\r\nx\r\n" + Stamp, 0},
        {"empty lines skipped", "#1\n#2\n\n\n" + Stamp + "\n", 0},
        {"markers with more characters", "#1 disk full\n#2 job failed\nok\n", 0},
        {"blank or digit first is no marker", " #1\n1#\n #2\n2#2\n", 0},
        {"repeated markers change nothing", "#1\n#1\n#2\n#2\n#1\nzz\n", 0},
        {"CR ends", "#1\r#2\r" + Stamp + "\r", 0},
        {"LF ends", "#1\n#2\n" + Stamp + "\n", 0},
        {"CR at the very end", "#1\r\n#2\r", 0},
        {"LF CR is two ends", "#1\n\r#2\n\r" + Stamp, 0},
        {"CR CR LF LF", "a\r\r\n\n#1\r\r\n\n", 0},
        {"armed from before: first long line tested", "x\nab\ncd\n", 1},
        {"armed from before: the #2 itself is tested", "#2\nzz\n", 1},
        {"armed from before: #1 tested, then #2 arms", "#1\n#2\n" + Stamp, 1},
        {"armed from before: only empty lines", "\n\n\n", 1},
        {"armed from before: only short lines", "a\r\nb\rc\n", 1},
        {"emoji line is one character", "#1\n#2\n\xF0\x9F\x98\x80\n" + Stamp + "\n", 0},
        {"accented letter alone is one character", "#1\n#2\n\xC3\xA9\n" + Stamp, 0},
        {"two characters after a multi-byte lead", "#1\n#2\n\xC3\xA9x\n", 0},
        {"stray high bytes count one each", "#1\n#2\n\x80\x80\nzz\n", 0},
        {"cut sequence", "#1\n#2\n\xE2\x82\n", 0},
        {"long marker line", "#1" + longA + "\n#2\n" + longB, 0},
        {"tested line over the keep limit", "#1\n#2\n" + longB + "\nx", 0},
        {"marker after a long line", longA + "\n#1\n" + longA + "\r\n#2\r\n", 0},
        {"one long line", longA, 0},
        {"only line ends", "\r\n\r\n\n\r\r", 0},
        {"hash alone at the end", "x\n#", 0},
        {"marker at the end without line end", "x\n#1", 0},
        {"hash and a digit that raises nothing", "#3\n#0\n##\n#\n", 0},
        {"red, then many lines", "#2\n" + QByteArray("line of text\n").repeated(500), 0},
        {"yellow, then #1 lines and a late #2",
            "#1\n" + QByteArray("#1 again\n").repeated(300) + "#2\n" + Stamp, 0},
    };
    // A row added above enters both agreesWithReference and resumesFromAnyOffset, so keep its
    // content small or above 2000 bytes, where the cuts are thinned out.
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.content << row.checkNextIn;
}

}  // namespace

// Qt Test runs the private slots as tests and calls the slot with the same name plus "_data" first
// to fill the rows. A slot without such a partner runs once.
class TestLogSearch : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row, also after a failed one. Without it, the last
    // kernel of a loop would stay selected for the next test.
    void cleanup() { searchkernels::use("best"); }

    void referenceFollowsTheLineRules_data();
    void referenceFollowsTheLineRules();
    void testArmedBeforeIsTold_data();
    void testArmedBeforeIsTold();
    void agreesWithReference_data() { craftedRows(); }
    void agreesWithReference();
    void randomLogsAgree();
    void resumesFromAnyOffset_data() { craftedRows(); }
    void resumesFromAnyOffset();
    void kernelsAgreeWithPlainLoops_data();
    void kernelsAgreeWithPlainLoops();
    void shortLines_data();
    void shortLines();
    void memoryStaysBounded();
};

// Results worked out by hand, so a mistake shared by the reference and LogSearch still shows. In
// the events text the number is the line, y is yellow, r is red, "+" says that the red line armed
// the test, and t marks the tested line; "1:tr" is a line that was both tested and red.
void TestLogSearch::referenceFollowsTheLineRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("checkNextIn");
    QTest::addColumn<QString>("events");
    // 0 without a marker, 2 once a "#2" was seen; memoryStaysBounded covers 1, for "#1" alone.
    QTest::addColumn<int>("status");
    // 1 when the log ends with the test still waiting for a line, so that the next scan can carry
    // it on.
    QTest::addColumn<int>("checkNext");
    // TestResult when the tested line is the last one, Zero when another line follows it or none
    // was tested, Unchanged when the log holds no line at all.
    QTest::addColumn<DateTestEnd>("dateTest");
    QTest::addColumn<int>("lines");

    const DateTestEnd Zero = DateTestEnd::Zero;
    const DateTestEnd Result = DateTestEnd::TestResult;
    // With nothing to read, the armed test is handed on as it came in.
    QTest::newRow("empty log") << QByteArray() << 1 << "" << 0 << 1 << DateTestEnd::Unchanged << 0;
    QTest::newRow("yellow, red, tested last line")
        << "#1\r\n#2\r\n" + Stamp << 0 << "1:y 2:r+ 3:t" << 2 << 0 << Result << 3;
    // The second CR LF closes an empty fourth line. Even that line counts as a later one and turns
    // TestResult into Zero.
    QTest::newRow("one line more") << "#1\r\n#2\r\n" + Stamp + "\r\n\r\n"
                                   << 0 << "1:y 2:r+ 3:t" << 2 << 0 << Zero << 4;
    // Without a yellow before it, "#2" gives red but no "+", so "zz" is left untested.
    QTest::newRow("first marker #2 arms nothing")
        << QByteArray("#2\nzz\n") << 0 << "1:r" << 2 << 0 << Zero << 2;
    QTest::newRow("armed #2 at the end")
        << QByteArray("#1\n#2\n") << 0 << "1:y 2:r+" << 2 << 1 << Zero << 2;
    QTest::newRow("short lines skipped") << "#1\n#2\nx\n\n\xF0\x9F\x98\x80\n" + Stamp << 0
                                         << "1:y 2:r+ 6:t" << 2 << 0 << Result << 6;
    // The test left from before is spent on the "#2" line itself, and that line arms no new one
    // because no "#1" came first; checkNext therefore ends at 0.
    QTest::newRow("armed from before, #2 tested")
        << QByteArray("#2\n") << 1 << "1:tr" << 2 << 0 << Result << 1;
    QTest::newRow("armed from before, #1 tested then #2")
        << QByteArray("#1\n#2\nzz") << 1 << "1:ty 2:r+ 3:t" << 2 << 0 << Result << 3;
    // Three lines: "a" closed by CR LF, an empty one closed by the lone CR, and "b" without an
    // end. None has two characters, so the test stays armed.
    QTest::newRow("armed from before, only short lines")
        << QByteArray("a\r\n\rb") << 1 << "" << 0 << 1 << Zero << 3;
    QTest::newRow("CR LF counts once")
        << QByteArray("a\r\nb\rc\nd") << 0 << "" << 0 << 0 << Zero << 4;
}

void TestLogSearch::referenceFollowsTheLineRules()
{
    QFETCH(QByteArray, content);
    QFETCH(int, checkNextIn);
    const std::string bytes = str(content);
    // The reference is held against the hand-written columns first. A failed QTEST leaves the
    // function, so LogSearch is compared only with a reference that has passed.
    const ScanRun reference = runReference(bytes, static_cast<std::int16_t>(checkNextIn), {0});
    QTEST(brief(reference.events), "events");
    QTEST(static_cast<int>(reference.outcome.status), "status");
    QTEST(static_cast<int>(reference.outcome.checkNext), "checkNext");
    QTEST(reference.outcome.dateTest, "dateTest");
    QTEST(static_cast<int>(reference.outcome.lineCount), "lines");
    const QString diff
        = differences(reference, runSearch(bytes, static_cast<std::int16_t>(checkNextIn), {0}));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestLogSearch::testArmedBeforeIsTold_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("checkNextIn");
    QTest::addColumn<bool>("armedBefore");
    QTest::newRow("first line tested for the scan before") << QByteArray("ab\n") << 1 << true;
    QTest::newRow("the #2 tested for the scan before") << QByteArray("#2\n") << 1 << true;
    QTest::newRow("tested again after a #2 of its own") << QByteArray("#1\n#2\nzz") << 1 << false;
    QTest::newRow("armed in this log") << QByteArray("#1\n#2\nzz") << 0 << false;
}

void TestLogSearch::testArmedBeforeIsTold()
{
    QFETCH(QByteArray, content);
    QFETCH(int, checkNextIn);
    const std::string bytes = str(content);
    const auto in = static_cast<std::int16_t>(checkNextIn);
    // Both scans are checked against the column and not just against each other, so agreeing on a
    // wrong value still fails.
    QTEST(runReference(bytes, in, {0}).outcome.lastTestArmedBefore, "armedBefore");
    QTEST(runSearch(bytes, in, {0}).outcome.lastTestArmedBefore, "armedBefore");
}

void TestLogSearch::agreesWithReference()
{
    QFETCH(QByteArray, content);
    QFETCH(int, checkNextIn);
    const std::string bytes = str(content);
    const auto in = static_cast<std::int16_t>(checkNextIn);
    // Covers the whole grid of kernels and chunk sizes in one call; an empty text means no
    // difference anywhere.
    const QString diff = differencesOnEveryKernel(bytes, in, Chunkings);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestLogSearch::randomLogsAgree()
{
    // The fixed seed makes a build draw the same logs on every run, so the round number in a
    // failure message leads back to the failing log.
    std::mt19937_64 rng(20261222);
    for (int round = 0; round < 1500; ++round) {
        const std::string log = randomLog(rng, 1 + rng() % 300);
        // About one log in four starts with a test already armed.
        const auto in = static_cast<std::int16_t>(rng() % 4 == 0);
        // Four sizes for each log, each from 1 to 8 or from 1 to 3000 with equal odds. Small ones
        // split markers and CR LF pairs, large ones let the vector loops run.
        Chunking chunks;
        for (int i = 0; i < 4; ++i)
            chunks.push_back(1 + rng() % (rng() % 2 ? 8 : 3000));
        const ScanRun reference = runReference(log, in, chunks);
        for (const char* kernel : Kernels) {
            // A kernel that can't be selected, for instance because the processor lacks its
            // instructions, is passed over and not counted as a failure.
            if (!searchkernels::use(kernel))
                continue;
            const QString diff = differences(reference, runSearch(log, in, chunks));
            QVERIFY2(diff.isEmpty(),
                qPrintable(QStringLiteral("round %1, %2: %3")
                               .arg(round)
                               .arg(QLatin1String(kernel))
                               .arg(diff)));
        }
    }
}

// A scan may stop at any byte and go on later from its saved state. The events are compared with
// those of the whole log, so the state must also bring along what was found before the cut.
void TestLogSearch::resumesFromAnyOffset()
{
    QFETCH(QByteArray, content);
    QFETCH(int, checkNextIn);
    const std::string bytes = str(content);
    const auto in = static_cast<std::int16_t>(checkNextIn);
    const ScanRun whole = runReference(bytes, in, {0});
    // Long rows are cut at a few hundred places only, short ones at every byte.
    const std::size_t step = bytes.size() > 2000 ? bytes.size() / 300 : 1;
    // Includes both ends: a cut at 0 gives the first part nothing, a cut at the full size gives
    // the second part nothing. For a row of 70'000 bytes the step is 233, which makes 301 cuts.
    for (std::size_t cut = 0; cut <= bytes.size(); cut += step) {
        LogSearch first(in);
        first.feed(std::string_view(bytes).substr(0, cut));
        // The state is taken without finish() on the first part. finish() closes the last line,
        // but a cut may lie inside a line, or between a CR and its LF.
        LogSearch resumed(first.state());
        resumed.feed(std::string_view(bytes).substr(cut));
        resumed.finish();
        QVERIFY2(resumed.events() == whole.events,
            qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(brief(resumed.events()))));
        QVERIFY2(resumed.outcome() == whole.outcome,
            qPrintable(QStringLiteral("cut at %1: %2, expected %3")
                           .arg(cut)
                           .arg(describe(resumed.outcome()), describe(whole.outcome))));
    }
}

namespace {

// Bytes that a line may hold: the marks' own, and bytes that look like a CR or "#" in their
// low or high half.
std::string logLines(std::mt19937_64& rng)
{
    // The length is given because the last byte is zero; a constructor that reads up to the
    // terminator would drop it.
    static const std::string inner("a#12\x80\xff\x8d\xa3\x13\x2d\x0a\x00", 12);
    // "#" right before a line end is a mark character that does not start a line, unless the line
    // is otherwise empty.
    const char* const ends[] = {"\n", "\r\n", "\r", "#\n", "#\r\n"};
    // Mostly plain lines of one kind of line end, so that whole groups of blocks hold no mark.
    const char* const usual = rng() % 2 ? "\n" : "\r\n";
    // These three are odds of one in N, drawn once for the whole log. With N = 1 every byte is an
    // odd one; with N = 300 long runs of plain 'x' remain.
    const unsigned oddBytes = 1 + rng() % 300;
    const unsigned oddEnds = 1 + rng() % 20;
    const unsigned marks = 1 + rng() % 30;
    std::string data;
    const std::size_t size = 1 + rng() % 600;
    while (data.size() < size) {
        // Each pass ends with a line end, so a mark added here stands at the start of a line.
        if (rng() % marks == 0)
            data += rng() % 2 ? "#1" : "#2";
        const std::size_t length = rng() % 90;
        for (std::size_t i = 0; i < length; ++i)
            data += rng() % oddBytes == 0 ? inner[rng() % inner.size()] : 'x';
        data += rng() % oddEnds == 0 ? ends[rng() % std::size(ends)] : usual;
    }
    // The loop overshoots; cutting back to size may leave the data ending within a mark or between
    // CR and LF.
    data.resize(size);
    return data;
}

std::string scatteredEnds(std::mt19937_64& rng)
{
    // CR and LF are listed twice, so half of the replaced bytes are line ends and pairs in either
    // order are frequent.
    const char alphabet[] = {'\r', '\n', '#', '1', '2', 'a', '\r', '\n'};
    std::string data(1 + rng() % 400, 'a');
    // 1 replaces every byte, 30 about one in thirty, so both crowded and nearly empty blocks
    // occur.
    const unsigned density = 1 + rng() % 30;
    for (char& c : data)
        if (rng() % density == 0)
            c = alphabet[rng() % sizeof alphabet];
    return data;
}

}  // namespace

void TestLogSearch::kernelsAgreeWithPlainLoops_data()
{
    QTest::addColumn<bool>("asLines");
    QTest::newRow("line ends and marks anywhere") << false;
    QTest::newRow("lines of a log, LF and CR LF") << true;
}

void TestLogSearch::kernelsAgreeWithPlainLoops()
{
    QFETCH(bool, asLines);
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::string data = asLines ? logLines(rng) : scatteredEnds(rng);
        const std::size_t n = data.size();
        // Both generators return at least one byte, so the modulo never divides by zero.
        const std::size_t from = rng() % n;
        // The end may equal the start, which tries the empty range. In the block case below, n =
        // 200 and from = 10 leave 190 bytes, so the range becomes 64 or 128 bytes long and never
        // passes n.
        std::size_t to = from + rng() % (n - from + 1);
        // Ranges of whole 64-byte blocks, ending in a line start with "#": the digit lies
        // beyond the range.
        if (rng() % 2 && n - from >= 64)
            to = from + 64 * (1 + rng() % ((n - from) / 64));
        // At least two bytes are needed, or the line end would be written before the range.
        if (rng() % 2 && to - from >= 2) {
            data[to - 2] = rng() % 2 ? '\n' : '\r';
            data[to - 1] = '#';
        }
        // Both flags are drawn freely and not read from the byte before the range, so the kernels
        // must follow the arguments alone.
        const bool lineStart = rng() % 2;
        const bool afterCr = rng() % 2;
        for (const auto marks : {searchkernels::Marks::NoneWanted, searchkernels::Marks::OneOrTwo,
                 searchkernels::Marks::TwoOnly, searchkernels::Marks::LongLine}) {
            // Selected again for each kind of marks, since the loop below leaves another kernel in
            // place. The three expected values must be computed before that loop starts.
            searchkernels::use("plain");
            const searchkernels::SkipResult expected
                = searchkernels::skipLines(data.data(), from, to, lineStart, afterCr, marks);
            const std::size_t first = searchkernels::firstEnd(data.data(), from, to);
            const std::size_t last = searchkernels::lastEnd(data.data(), from, to);
            for (const char* kernel : Kernels) {
                if (!searchkernels::use(kernel))
                    continue;
                const searchkernels::SkipResult got
                    = searchkernels::skipLines(data.data(), from, to, lineStart, afterCr, marks);
                // The stop position and the number of line ends are checked apart: a kernel could
                // halt at the right byte and still miscount on the way.
                QCOMPARE(got.stop, expected.stop);
                QCOMPARE(got.ends, expected.ends);
                QCOMPARE(searchkernels::firstEnd(data.data(), from, to), first);
                QCOMPARE(searchkernels::lastEnd(data.data(), from, to), last);
            }
        }
    }
}

// Short means fewer than two characters. A well-formed sequence is one character whatever its
// length; bytes that form no valid sequence count one each, so two of them are no longer short.
void TestLogSearch::shortLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isShort");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one ASCII character") << QByteArray("x") << true;
    QTest::newRow("two ASCII characters") << QByteArray("xy") << false;
    QTest::newRow("accented letter") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("accented letter and one more") << QByteArray("\xC3\xA9x") << false;
    QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC") << true;
    // Two units in UTF-16 but still one character, so counting QChars would get this row wrong.
    QTest::newRow("emoji outside the BMP") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("two emoji") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << false;
    QTest::newRow("stray continuation bytes") << QByteArray("\x80\x80") << false;
    QTest::newRow("cut three-byte sequence") << QByteArray("\xE2\x82") << false;
    // Has the shape of a two-byte sequence, but encodes "/", which fits in one byte; UTF-8 forbids
    // that, so it counts as two.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << false;
    // The bits give U+D800, which UTF-8 doesn't allow; the row below gives 0x110000, one past the
    // last code point.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
}

void TestLogSearch::shortLines()
{
    QFETCH(QByteArray, line);
    QTEST(isShortUtf8(line.toStdString()), "isShort");
    // The single-byte variant counts bytes: the accented letter is short as UTF-8 but not here,
    // where it has two.
    QCOMPARE(isShortSingleByte(line.toStdString()), line.size() < 2);
}

void TestLogSearch::memoryStaysBounded()
{
    // One line of 8 MiB and then a marker: nothing kept grows past the keep limit.
    LogSearch search(0);
    // 65'536 bytes, fed 128 times for the 8 MiB. In small bits that is 65 calls of 1000 bytes and
    // one of 536.
    const std::string piece(1 << 16, 'z');
    for (int i = 0; i < 128; ++i) {
        // Whole pieces and small bits of them: both ways of keeping the tail stay bounded.
        if (i % 2 == 0)
            search.feed(piece);
        else
            for (std::size_t at = 0; at < piece.size(); at += 1000)
                search.feed(std::string_view(piece).substr(at, 1000));
        // Checked after every round and not only at the end, because a buffer that grew and was
        // trimmed later would go unnoticed.
        QVERIFY(search.state().open.bytes.size() <= scanlimits::KeepLimit);
        QVERIFY(search.state().tail.size() <= LogSearch::FingerprintBytes);
    }
    search.feed("\n#1\n");
    search.finish();
    QCOMPARE(search.outcome().lineCount, 2u);
    QCOMPARE(search.outcome().status, 1);
    // Just the "#1": the last complete line is kept without its line end, and the long one before
    // it is gone.
    QCOMPARE(search.state().lastComplete.bytes.size(), 2u);
}

// Guiless gives a main() with QCoreApplication, so no display is needed. The moc output is
// included below because the Q_OBJECT class lives in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLogSearch)
#include "tst_logsearch.moc"
