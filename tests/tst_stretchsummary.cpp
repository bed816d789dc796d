/*
 * Checks that a log cut into stretches, each summed up on its own and then fed to the search,
 * gives the same result as a scan of the log in order. A log is a start prefix plus a row's
 * content, or a random one; it goes through the reference scan, the plain search and the stretch
 * path with the same cuts, and their results and end states are compared. This is repeated for
 * each search kernel that can be chosen, a setting that outlasts the call that makes it. A last
 * table pins the positions in single summaries.
 */
#include "monitor/logsearch.h"
#include "monitor/searchkernels.h"
#include "monitor/stretchsummary.h"
#include "scanrun.h"

#include <QTest>

#include <random>
#include <string>

namespace {

// Stretch sizes that cut logs everywhere: inside lines, between a CR and its LF, right after a
// marker's "#", and in stretches of whole 64-byte blocks.
const Chunking Cuts[]
    = {{1}, {2}, {3}, {5}, {7}, {11}, {64}, {65}, {3, 1, 64, 2, 129}, {4096}, {0}};

const QByteArray Stamp = " 3/5/26 9:58:00 AM job 17 ended";

// The search's state at a stretch's start is brought about by what comes before it: each
// start is a prefix of the log (and the test armed coming in, or not).
struct Start
{
    const char* name;
    // Goes in front of the content and is cut along with it, so it may end in mid-line: after
    // "x\n#" the content "#1\r\n" is read as the line "##1".
    const char* prefix;
    int checkNextIn;
};
const Start Starts[] = {
    {"green", "", 0},
    {"green, test armed by the scan before", "", 1},
    {"yellow", "#1 x\r\n", 0},
    {"red", "#2 x\r\n", 0},
    {"red, test armed", "#1\n#2\n", 0},
    {"red, armed, inside a line", "#1\n#2\nab", 0},
    {"inside a marker line", "x\n#", 0},
    {"after a CR", "#1\r", 0},
};

// The state after feeding the log in the given chunks, plainly or as stretches summed up apart.
LogSearch::State stateAfter(
    const std::string& log, std::int16_t in, const Chunking& cuts, bool apart)
{
    LogSearch search(in);
    std::size_t at = 0;
    for (std::size_t turn = 0; at < log.size(); ++turn) {
        // The sizes are used in turn and then start over: with {3, 1, 64, 2, 129} the sixth
        // stretch has 3 bytes again. An empty log never gets here and keeps the state the search
        // began with.
        const std::size_t cut = cuts[turn % cuts.size()];
        // A size of 0 takes the whole rest. substr stops at the log's end, so 10 bytes in steps of
        // 3 give 3, 3, 3 and 1; adding the stretch's real length then ends the loop exactly at the
        // log's size.
        const std::string_view stretch
            = std::string_view(log).substr(at, cut == 0 ? log.size() : cut);
        // The summary is made from the stretch's bytes alone, without the search's state;
        // feedStretch has to bring the two together.
        if (apart)
            feedStretch(search, stretch, summarizeStretch(stretch));
        else
            search.feed(stretch);
        at += stretch.size();
    }
    return search.state();
}

}  // namespace

class TestStretchSummary : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, also when a failed check has left the kernel loop early, so that
    // no row begins with the kernel of the one before.
    void cleanup() { searchkernels::use("best"); }

    void stretchesAgreeWithReference_data();
    void stretchesAgreeWithReference();
    void randomLogsAgree();
    void summaryOfOneStretch_data();
    void summaryOfOneStretch();
};

void TestStretchSummary::stretchesAgreeWithReference_data()
{
    QTest::addColumn<QByteArray>("content");
    // Longer than two of the largest cuts: from a stretch's start, 9000 bytes in steps of 4096
    // fill two stretches and 808 bytes of a third, so some stretches hold no line end at all.
    const QByteArray longA(9'000, 'a');
    struct Row
    {
        const char* name;
        QByteArray content;
    };
    // The UTF-16 row gives its length, 14, because a plain literal would end at the first NUL. Its
    // literal is split after "\0" where a digit follows, or the two would be read as one octal
    // escape.
    const Row rows[] = {
        {"empty", ""},
        {"yellow, red, tested last line", "#1\r\n#2\r\n" + Stamp + "\r\n"},
        {"tested last line without line end", "#1\r\n#2\r\n" + Stamp},
        {"a line after the tested one", "#1\r\n#2\r\n" + Stamp + "\r\nx\r\n"},
        {"first marker is #2", "#2\r\n" + Stamp + "\r\n"},
        {"ends at an armed #2", "#1\r\n#2\r\n"},
        {"short lines before the tested one", "#1\n#2\nx\n\n\r\n\xC3\xA9\n" + Stamp + "\n"},
        {"markers with more characters", "#1 disk full\n#2 job failed\nok\n"},
        {"no marker after a blank or digit", " #1\n1#\n #2\n2#2\n"},
        {"repeated markers", "#1\n#1\n#2\n#2\n#1\nzz\n"},
        {"CR ends", "#1\r#2\r" + Stamp + "\r"},
        {"LF CR is two ends", "#1\n\r#2\n\r" + Stamp},
        {"CR CR LF LF", "a\r\r\n\n#1\r\r\n\n"},
        {"only short lines", "a\r\nb\rc\n\n\n"},
        {"a one-character UTF-8 line is short", "#1\n#2\n\xF0\x9F\x98\x80\nzz\n"},
        {"hash alone at the end", "x\n#"},
        {"hash and a digit that raises nothing", "#3\n#0\n##\n#\n#"},
        {"long lines around markers", longA + "\n#1\n" + longA + "\r\n#2\r\n" + longA},
        {"many plain lines, then markers",
            QByteArray("line of text\r\n").repeated(300) + "#1\n" + QByteArray("ab\n").repeated(50)
                + "#2\n\nx\n" + Stamp},
        {"UTF-8 mark", "\xEF\xBB\xBF#1\n#2\n" + Stamp},
        {"UTF-16 mark",
            QByteArray("\xFF\xFE#\0"
                       "1\0\n\0#\0"
                       "2\0\n\0",
                14)},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.content;
}

// Every kernel, every cut and every start state: the stretches fed apart give the reference
// scan's events, shown lines and outcome, and the plain search's state for a rescan.
void TestStretchSummary::stretchesAgreeWithReference()
{
    QFETCH(QByteArray, content);
    for (const Start& start : Starts) {
        const std::string log = start.prefix + content.toStdString();
        const auto in = static_cast<std::int16_t>(start.checkNextIn);
        for (const Chunking& cuts : Cuts) {
            const ScanRun reference = runReference(log, in, cuts);
            const LogSearch::State plain = stateAfter(log, in, cuts, false);
            for (const char* kernel : Kernels) {
                // A kernel that cannot be chosen is passed over; going on would test the one
                // chosen before it under the wrong name.
                if (!searchkernels::use(kernel))
                    continue;
                // Only the first size is named, so "cut 3" stands for {3} as well as for {3, 1,
                // 64, 2, 129}, and "cut 0" for the log in one piece.
                const QString where = QStringLiteral("%1, %2, cut %3: ")
                                          .arg(QLatin1String(start.name), QLatin1String(kernel))
                                          .arg(cuts.front());
                const QString diff = differences(reference, runStretches(log, in, cuts));
                QVERIFY2(diff.isEmpty(), qPrintable(where + diff));
                // The state is compared as well as the run's results, since a later scan goes on
                // from it.
                QVERIFY2(stateAfter(log, in, cuts, true) == plain, qPrintable(where + "state"));
            }
        }
    }
}

void TestStretchSummary::randomLogsAgree()
{
    // The fixed seed starts the generator alike in each run, so that a round named in a failure
    // can be met again.
    std::mt19937_64 rng(20270103);
    for (int round = 0; round < 1500; ++round) {
        const std::string log = randomLog(rng, 1 + rng() % 300);
        const auto in = static_cast<std::int16_t>(rng() % 4 == 0);
        // Four sizes, each from 1 to 8 or from 1 to 3000 with even chances, so that tiny and large
        // stretches mix within one log. None is 0, which would take the whole rest.
        Chunking cuts;
        for (int i = 0; i < 4; ++i)
            cuts.push_back(1 + rng() % (rng() % 2 ? 8 : 3000));
        const ScanRun reference = runReference(log, in, cuts);
        const LogSearch::State plain = stateAfter(log, in, cuts, false);
        for (const char* kernel : Kernels) {
            if (!searchkernels::use(kernel))
                continue;
            const QString diff = differences(reference, runStretches(log, in, cuts));
            QVERIFY2(diff.isEmpty(),
                qPrintable(QStringLiteral("round %1, %2: %3")
                               .arg(round)
                               .arg(QLatin1String(kernel))
                               .arg(diff)));
            QVERIFY2(stateAfter(log, in, cuts, true) == plain,
                qPrintable(QStringLiteral("round %1, %2: state").arg(round).arg(kernel)));
        }
    }
}

void TestStretchSummary::summaryOfOneStretch_data()
{
    QTest::addColumn<QByteArray>("stretch");
    QTest::addColumn<int>("bodyStart");
    QTest::addColumn<int>("bodyEnd");
    QTest::addColumn<int>("ends");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("two");
    QTest::addColumn<int>("longLine");
    // Positions in the stretch; the body's end where there is no such line.
    QTest::newRow("no line end") << QByteArray("abc") << 3 << 3 << 0 << 3 << 3 << 3;
    // The only line end closes the head, so the body is empty and starts and ends at 4, after the
    // LF.
    QTest::newRow("one line end") << QByteArray("ab\r\ncd") << 4 << 4 << 0 << 4 << 4 << 4;
    // The head is "a\r\n", 3 bytes, and its line end is not counted; the body's three are, each CR
    // LF as one. The body ends at 14, before "yz", which has no line end. "#1" stands at 3 and
    // "#2" at 10.
    QTest::newRow("CR LF after the head")
        << QByteArray("a\r\n#1\r\nx\r\n#2\r\nyz") << 3 << 14 << 3 << 3 << 10 << 3;
    // The head is the first LF alone. The empty line and "x" are too short to count as long, so
    // the first long line is "#2" at 4, which is also the first marker.
    QTest::newRow("#2 first") << QByteArray("\n\nx\n#2\n#1\n") << 1 << 10 << 4 << 4 << 4 << 4;
    // A CR as the last byte counts as a line end at once, though an LF may open the next stretch.
    // "b" is short, so the long line's position is the body's end, 4.
    QTest::newRow("CR at the very end") << QByteArray("a\nb\r") << 2 << 4 << 1 << 4 << 4 << 4;
}

void TestStretchSummary::summaryOfOneStretch()
{
    QFETCH(QByteArray, stretch);
    for (const char* kernel : Kernels) {
        if (!searchkernels::use(kernel))
            continue;
        const StretchSummary s = summarizeStretch(stretch.toStdString());
        QTEST(static_cast<int>(s.bodyStart), "bodyStart");
        QTEST(static_cast<int>(s.bodyEnd), "bodyEnd");
        QTEST(static_cast<int>(s.ends), "ends");
        QTEST(static_cast<int>(s.firstMarker.at), "marker");
        QTEST(static_cast<int>(s.firstTwo.at), "two");
        QTEST(static_cast<int>(s.firstLong.at), "longLine");
    }
}

QTEST_GUILESS_MAIN(TestStretchSummary)
#include "tst_stretchsummary.moc"
