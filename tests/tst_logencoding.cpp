// Logs that begin with a byte order mark, in the log search and its reference: the text after a
// UTF-8 mark, and UTF-16 of either byte order, scan as the same text written in 8-bit would,
// while offsets, size and fingerprints stay the file's. Logs without a mark stay 8-bit.
#include "encodedlog.h"
#include "monitor/logencoding.h"
#include "monitor/logsearch.h"
#include "monitor/referencescan.h"
#include "monitor/searchkernels.h"
#include "scanrun.h"

#include <QStringDecoder>
#include <QTest>

#include <iterator>
#include <random>
#include <string>

// Lets QVariant hold a LogEncoding, which addColumn, QFETCH and QTEST need to carry it from a data
// row to its test.
Q_DECLARE_METATYPE(LogEncoding)

namespace {

// Every code unit, surrogate pair and CR LF lies across a chunk's edge somewhere.
const Chunking Chunkings[] = {{0}, {1}, {2}, {3}, {5}, {63}, {64}, {65}, {5, 1, 64, 2, 129}};

// Long enough to use up the check that a #2 arms. A line of one character is passed over instead,
// as the wide character row expects.
const QString Stamp = QStringLiteral(" 3/5/26 9:58:00 AM job 17 ended");

// Copies by size, so the zero bytes that fill UTF-16 text come through.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// The same log's text as 8-bit UTF-8, decoded by Qt, not by the code under test.
std::string asUtf8(const QByteArray& file, LogEncoding encoding)
{
    if (encoding == LogEncoding::Utf8Bom)
        return str(file.mid(3));
    // Stateless makes an odd byte at the end come out as U+FFFD at once, where a decoder with
    // state would keep it for the next call. The row with an odd byte after a line end relies on
    // this: that single byte is its fourth line.
    QStringDecoder decoder(
        encoding == LogEncoding::Utf16Be ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
        QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.mid(2));
    // Qt keeps a lone surrogate; the scan reads it as U+FFFD, as a decoder's replacement.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A whole pair is stepped over together. A half on its own becomes one U+FFFD, one code
        // unit for another, so the units in front of later characters still count the same and
        // fileOffset stays right.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return str(text.toUtf8());
}

// The file offset of a character at offset in the UTF-8 text.
std::uint64_t fileOffset(const std::string& text, std::uint64_t offset, LogEncoding encoding)
{
    if (encoding == LogEncoding::Utf8Bom)
        return 3 + offset;
    // Decoding the part before the character counts its UTF-16 code units, with a surrogate pair
    // as two. In "é\n#1" the marker is at UTF-8 offset 3 with two units before it, so its file
    // offset is 2 + 2 * 2 = 6. The offset must fall on a character's start, or the cut character
    // would be decoded as something else and spoil the count.
    const QString before = QString::fromUtf8(text.data(), static_cast<qsizetype>(offset));
    return 2 + 2 * static_cast<std::uint64_t>(before.size());
}

// What the reference says of the UTF-8 text, with the places moved to the file's.
ScanRun asFileRun(ScanRun run, const std::string& text, const QByteArray& file, LogEncoding enc)
{
    // Line numbers are the same in either form; only the offsets move.
    for (ScanEvent& e : run.events)
        e.offset = fileOffset(text, e.offset, enc);
    ScanOutcome& o = run.outcome;
    // A place that was not set points at no character, so it is left as it came.
    if (o.lastLine.isSet())
        o.lastLine.offset = fileOffset(text, o.lastLine.offset, enc);
    if (o.lastTested.isSet())
        o.lastTested.offset = fileOffset(text, o.lastTested.offset, enc);
    // The run over the UTF-8 text saw neither the mark nor the file's length, so both values are
    // replaced by what a scan of the file itself has to report.
    o.size = static_cast<std::uint64_t>(file.size());
    o.encoding = enc;
    return run;
}

}  // namespace

// Results are checked from three sides: by hand in the data rows, by the reference on the file,
// and by the reference on the text as Qt decodes it. The search must then match, however the input
// is cut and wherever it is stopped and resumed. Qt Test pairs each _data slot with the slot of
// the same name and runs that once per row; randomUtf16LogsAgree makes its own input.
class TestLogEncoding : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test row, also when a check failed and returned early, so a kernel picked
    // during one row does not carry over into the next.
    void cleanup() { searchkernels::use("best"); }

    void sniffsTheMark_data();
    void sniffsTheMark();
    void markedLogsReadAsTheirText_data();
    void markedLogsReadAsTheirText();
    void unmarkedLogsStayBytes_data();
    void unmarkedLogsStayBytes();
    void randomUtf16LogsAgree();
};

// Unknown means that the bytes so far could still grow into a mark; Bytes means that they no
// longer can. EF BB is therefore Unknown, and a third byte of BE instead of BF settles it as
// Bytes.
void TestLogEncoding::sniffsTheMark_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<LogEncoding>("encoding");
    QTest::newRow("nothing yet") << QByteArray() << LogEncoding::Unknown;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF#") << LogEncoding::Utf8Bom;
    QTest::newRow("UTF-8 mark so far") << QByteArray("\xEF\xBB") << LogEncoding::Unknown;
    QTest::newRow("UTF-8 mark broken") << QByteArray("\xEF\xBB\xBE") << LogEncoding::Bytes;
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << LogEncoding::Utf16Le;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << LogEncoding::Utf16Be;
    QTest::newRow("one byte of a mark") << QByteArray("\xFF") << LogEncoding::Unknown;
    // FF alone may still become the UTF-16 LE mark, but a second byte other than FE rules that
    // out.
    QTest::newRow("two bytes of no mark") << QByteArray("\xFF\xFF") << LogEncoding::Bytes;
    QTest::newRow("plain text") << QByteArray("#1") << LogEncoding::Bytes;
}

void TestLogEncoding::sniffsTheMark()
{
    QFETCH(QByteArray, head);
    QTEST(sniffEncoding(str(head)), "encoding");
}

// Each text is written out in every encoding that can hold it, with CR LF and with LF. All these
// rows share one expected result, since neither the encoding nor the kind of line end may change
// events, status or line count.
void TestLogEncoding::markedLogsReadAsTheirText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<LogEncoding>("encoding");
    QTest::addColumn<int>("checkNextIn");
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("status");
    // A line end at the very end starts no further line: "hello\nworld\n" is 2 lines.
    QTest::addColumn<int>("lines");

    struct Text
    {
        const char* name;
        QString text;  // "\n" is written as CR LF in the CR LF rows
        int checkNextIn;
        const char* events;
        int status;
        int lines;
        bool utf16Only;  // lone surrogates and odd bytes exist only there
        bool oddByte;
    };
    // Kept as separate units because a string literal cannot spell a lone surrogate. Side by side
    // they make U+1F600; apart, each is a broken half.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const Text texts[] = {
        {"markers at the start", "#1 disk full\n#2 job failed\n" + Stamp, 0, "1:y 2:r+ 3:t", 2, 3,
            false, false},
        {"markers in the middle", "boot\nrunning\n#1 warn\nmore\n#2 fail\n" + Stamp + "\ndone\n", 0,
            "3:y 5:r+ 6:t", 2, 7, false, false},
        {"markers at the end", "boot\nrunning\n#1 warn\n#2 fail", 0, "3:y 4:r+", 2, 4, false,
            false},
        {"a #2 first arms nothing", "#2 fail\n" + Stamp + "\n", 0, "1:r", 2, 2, false, false},
        {"no marker", "hello\nworld\n", 0, "", 0, 2, false, false},
        {"wide characters and short lines",
            QStringLiteral("\u00e9\n#1 \u00fcberlauf\n#2 \u65e5\u672c\n") + high + low + "\n"
                + Stamp,
            0, "2:y 3:r+ 5:t", 2, 5, false, false},
        {"a mark inside the log is a character", QStringLiteral("x\n\uFEFF#1\n#1\n"), 0, "3:y", 1,
            3, false, false},
        {"a blank before the marker", " #1\n#1 x\n", 0, "2:y", 1, 2, false, false},
        {"armed from before", "ab\n#1\n", 1, "1:t 2:y", 1, 2, false, false},
        {"empty after the mark", "", 1, "", 0, 0, false, false},
        {"odd byte after the stamp", "#1\n#2\n" + Stamp, 0, "1:y 2:r+ 3:t", 2, 3, true, true},
        {"odd byte after a line end", "#1\n#2\n" + Stamp + "\n", 0, "1:y 2:r+ 3:t", 2, 4, true,
            true},
        {"lone surrogates", QString("#1 a") + high + "b\n" + low + "#2\n#2\n", 0, "1:y 3:r+", 2, 3,
            true, false},
        {"a high surrogate at the end", QString("#1\n#2\nzz") + high, 0, "1:y 2:r+ 3:t", 2, 3, true,
            false},
        // Units whose low byte is zero, eight in a row: a fast path for ASCII must not take
        // them for NULs.
        {"eight U+0100 in a row",
            "#1 " + QString(8, QChar(0x0100)) + "\n" + QString(8, QChar(0x0100)) + "\n#2 "
                + QString(16, QChar(0x3000)) + "\n" + Stamp,
            0, "1:y 3:r+ 4:t", 2, 4, false, false},
        {"eight U+3000 in a row", QString(8, QChar(0x3000)) + "\n#1" + QString(9, QChar(0x3000)), 0,
            "2:y", 1, 2, false, false},
        {"a high surrogate before a line end", QString("#1\n#2\n") + high + "\n" + Stamp, 0,
            "1:y 2:r+ 4:t", 2, 4, true, false},
    };
    const LogEncoding forms[] = {LogEncoding::Utf8Bom, LogEncoding::Utf16Le, LogEncoding::Utf16Be};
    for (const Text& t : texts) {
        for (const LogEncoding form : forms) {
            if (t.utf16Only && form == LogEncoding::Utf8Bom)
                continue;
            for (const bool crlf : {true, false}) {
                // A fresh copy for each variant, as replace changes the string in place and the LF
                // row needs the text as written.
                QString text = t.text;
                if (crlf)
                    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                QTest::addRow("%s, %s, %s", formName(form), crlf ? "CR LF" : "LF", t.name)
                    << encoded(text, form, t.oddByte) << form << t.checkNextIn
                    << QString::fromLatin1(t.events) << t.status << t.lines;
            }
        }
    }
}

void TestLogEncoding::markedLogsReadAsTheirText()
{
    QFETCH(QByteArray, file);
    QFETCH(LogEncoding, encoding);
    QFETCH(int, checkNextIn);
    const std::string bytes = str(file);
    const auto in = static_cast<std::int16_t>(checkNextIn);

    // The reference reads the file as an 8-bit scan reads the same text in UTF-8.
    const ScanRun reference = runReference(bytes, in, {0});
    // The reference is first held to the hand-written results, so that an error shared by both
    // runs compared below would still show.
    QTEST(brief(reference.events), "events");
    QTEST(int(reference.outcome.status), "status");
    QTEST(int(reference.outcome.lineCount), "lines");
    QCOMPARE(reference.outcome.encoding, encoding);
    const std::string text = asUtf8(file, encoding);
    const ScanRun asText = asFileRun(runReference(text, in, {0}), text, file, encoding);
    QVERIFY2(reference.events == asText.events, qPrintable(brief(asText.events)));
    QVERIFY2(reference.outcome == asText.outcome,
        qPrintable(describe(reference.outcome) + " / " + describe(asText.outcome)));

    // The search agrees with it however the file is cut.
    const QString diff = differencesOnEveryKernel(bytes, in, Chunkings);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Stopped anywhere, it resumes there: the bytes of a character not yet whole are kept, from
    // a code unit's start, and the fingerprints are the file's.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        LogSearch first(in);
        first.feed(std::string_view(bytes).substr(0, cut));
        const LogSearch::State& state = first.state();
        // The offset counts every byte fed, held ones too. The resumed search is therefore fed
        // from the cut on and gets the held bytes from the state alone.
        QCOMPARE(state.offset, std::uint64_t(cut));
        // Three is reached when a high surrogate waits with the first byte of the unit after it.
        QVERIFY(state.held.size() <= 3);
        // Three bytes settle any mark; the UTF-8 one needs them all.
        if (cut >= 3)
            QCOMPARE(state.encoding, encoding);
        // The mark is two bytes long, so code units start at even offsets. After a cut at 7, one
        // or three bytes may be held, but not two.
        if (encoding != LogEncoding::Utf8Bom && cut >= 2)
            QCOMPARE((cut - state.held.size()) % 2, 0u);
        // Past its mark a UTF-8 log is scanned byte by byte, so even a cut inside a character
        // leaves nothing to hold.
        if (encoding == LogEncoding::Utf8Bom && cut >= 3)
            QVERIFY(state.held.empty());
        // Taken over the raw bytes from the file's start, mark included, not over the decoded
        // text.
        QCOMPARE(LogSearch::hashBytes(std::string_view(bytes).substr(0, state.headLength)),
            state.headHash);
        // The tail is the stretch of raw bytes that ends exactly at the offset, held bytes
        // included.
        QCOMPARE(state.tail, bytes.substr(state.offset - state.tail.size(), state.tail.size()));
        LogSearch resumed(state);
        resumed.feed(std::string_view(bytes).substr(state.offset));
        // Ends a last line that has no line end and settles bytes still held. The events compared
        // next include those found before the cut, so the state has to carry them.
        resumed.finish();
        QVERIFY2(resumed.events() == reference.events,
            qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(brief(resumed.events()))));
        QVERIFY2(resumed.outcome() == reference.outcome,
            qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(describe(resumed.outcome()))));
    }
}

void TestLogEncoding::unmarkedLogsStayBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << QByteArray() << "" << 0;
    // Could still become a mark until the log ends; finishing settles it as two bytes of text,
    // which make one line.
    QTest::newRow("half a UTF-8 mark alone") << QByteArray("\xEF\xBB") << "" << 1;
    QTest::newRow("a broken UTF-8 mark is text")
        << QByteArray("\xEF\xBB\xBE#1\n#1\n") << "2:y" << 2;
    QTest::newRow("one byte of a UTF-16 mark alone") << QByteArray("\xFF") << "" << 1;
    QTest::newRow("a mark's first byte, then a line end") << QByteArray("\xFF\n#1\n") << "2:y" << 2;
    QTest::newRow("two bytes of no mark") << QByteArray("\xFE\xFE#1\n#2") << "2:r" << 2;
    QTest::newRow("UTF-16 without a mark is bytes") << QByteArray("#\0001\0\n\0", 6) << "" << 2;
}

void TestLogEncoding::unmarkedLogsStayBytes()
{
    QFETCH(QByteArray, file);
    const std::string bytes = str(file);
    const ScanRun reference = runReference(bytes, 0, {0});
    QTEST(brief(reference.events), "events");
    QTEST(int(reference.outcome.lineCount), "lines");
    QCOMPARE(reference.outcome.encoding, LogEncoding::Bytes);
    QCOMPARE(reference.outcome.size, std::uint64_t(bytes.size()));
    for (const Chunking& chunks : Chunkings) {
        const QString diff
            = differences(runReference(bytes, 0, chunks), runSearch(bytes, 0, chunks));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // The same stop and resume as for marked logs, here also with cuts inside bytes that only look
    // like the start of a mark.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        LogSearch first(0);
        first.feed(std::string_view(bytes).substr(0, cut));
        LogSearch resumed(first.state());
        resumed.feed(std::string_view(bytes).substr(first.state().offset));
        resumed.finish();
        QVERIFY(resumed.events() == reference.events);
        QVERIFY(resumed.outcome() == reference.outcome);
    }
}

// UTF-16 logs from pieces that matter: markers, line ends of every kind, short lines, wide
// characters, surrogate pairs and lone halves, runs of ASCII, and now and then an odd byte.
void TestLogEncoding::randomUtf16LogsAgree()
{
    // The fixed seed lets a round number from a failure message lead to the same log when the test
    // is run again.
    std::mt19937_64 rng(20261225);
    // Pieces join up at random: "\r" before "\n" becomes one CR LF, and the two surrogate halves
    // become a pair or stay alone.
    const QString pieces[] = {QStringLiteral("#1"), QStringLiteral("#2"), QStringLiteral("#"),
        QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("x"),
        QStringLiteral("\u00e9"), QStringLiteral("\u65e5\u672c"), QString(QChar(0xD83D)),
        QString(QChar(0xDE00)), QStringLiteral("\U0001F600"), Stamp,
        QStringLiteral("an ordinary line of log text that runs for a while")};
    for (int round = 0; round < 800; ++round) {
        QString text;
        const std::size_t count = 1 + rng() % 60;
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[rng() % std::size(pieces)];
        const LogEncoding form = rng() % 2 ? LogEncoding::Utf16Le : LogEncoding::Utf16Be;
        const std::string bytes = str(encoded(text, form, rng() % 5 == 0));
        const auto in = static_cast<std::int16_t>(rng() % 4 == 0);
        Chunking chunks;
        // About half the sizes are 1 to 8 bytes, to cut inside characters and line ends; the
        // others go up to 300, to give long runs in one piece.
        for (int i = 0; i < 4; ++i)
            chunks.push_back(1 + rng() % (rng() % 2 ? 8 : 300));
        // Here the reference is cut into the same chunks as the search. The run over the decoded
        // text below is not, so a slip that both make at a chunk's edge would still show.
        const ScanRun reference = runReference(bytes, in, chunks);
        const QString diff = differences(reference, runSearch(bytes, in, chunks));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(diff)));
        const QByteArray file = QByteArray::fromStdString(bytes);
        const std::string utf8 = asUtf8(file, form);
        const ScanRun asText = asFileRun(runReference(utf8, in, {0}), utf8, file, form);
        QVERIFY2(reference.events == asText.events && reference.outcome == asText.outcome,
            qPrintable(QStringLiteral("round %1: %2").arg(round).arg(describe(asText.outcome))));

        // The + 1 lets the cut also fall after the last byte.
        const std::size_t cut = rng() % (bytes.size() + 1);
        LogSearch first(in);
        first.feed(std::string_view(bytes).substr(0, cut));
        LogSearch resumed(first.state());
        resumed.feed(std::string_view(bytes).substr(first.state().offset));
        resumed.finish();
        QVERIFY2(resumed.outcome() == reference.outcome,
            qPrintable(QStringLiteral("round %1, cut at %2").arg(round).arg(cut)));
        QVERIFY(resumed.events() == reference.events);
    }
}

// Needs no display, as it sets up a QCoreApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLogEncoding)
#include "tst_logencoding.moc"
