/*
 * Checks that a rescan which resumes where the last one stopped finds the same events and outcome
 * as a scan of the whole log. A shared helper asks the memo for a decision, feeds the search from
 * the decided offset, hands the new state back to the memo and counts the bytes read; the result
 * is compared with a reference run over the full bytes. The logs, in memory or on disk, are
 * appended to, cut, replaced or rewritten in place between passes. The memo carries state from
 * pass to pass, so their order matters.
 */
#include "encodedlog.h"
#include "monitor/referencescan.h"
#include "monitor/rescancadence.h"
#include "monitor/rescanmemo.h"
#include "platform/fileidentity.h"
#include "platform/inputfile.h"
#include "scanrun.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// Lets Verdict be a test data column. The macro specializes a Qt template, so it has to stand
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(RescanMemo::Verdict)

namespace {

using Verdict = RescanMemo::Verdict;

// A log held in memory, with an identity that changes when it is replaced.
struct MemoryLog
{
    std::string bytes;
    FileIdentity identity {1, 1};
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    std::optional<FileFacts> facts() const
    {
        return FileFacts {identity, bytes.size(), modified, changed};
    }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const
    {
        // Zero at or past the end is how the read loop learns that the log is over. The test also
        // keeps the unsigned subtraction below from wrapping round to a huge length.
        if (offset >= bytes.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
        std::copy_n(bytes.data() + offset, n, buffer);
        return n;
    }
};

// A rescan as the window's scan makes it, with every byte read through one counted door.
struct Rescan
{
    ScanRun run;
    RescanMemo::Decision decision;
    std::uint64_t bytesRead = 0;
};

// Makes one pass: decide, search, remember. Being a template, it takes a log in memory or on disk
// through the same steps, as long as the log offers facts() and readAt(). The chunk must be at
// least one byte, or the loop would end before reading anything.
template <typename Log>
Rescan rescan(RescanMemo& memo, const std::string& path, const Log& log, std::int16_t checkNextIn,
    bool wholePass, std::size_t chunk)
{
    Rescan r;
    const RescanMemo::ReadAt readAt = [&](std::uint64_t offset, char* buffer, std::size_t size) {
        const std::size_t n = log.readAt(offset, buffer, size);
        r.bytesRead += n;
        return n;
    };
    const std::optional<FileFacts> facts = log.facts();
    r.decision = memo.decide(path, checkNextIn, facts, wholePass, readAt);
    LogSearch search = memo.search(r.decision, checkNextIn);
    std::string buffer(chunk, '\0');
    // When "ab" has grown to "abc" and the pass resumes, the offset is 2 and a single byte is fed.
    for (std::uint64_t at = r.decision.offset;;) {
        const std::size_t n = readAt(at, buffer.data(), buffer.size());
        if (n == 0)
            break;
        search.feed(std::string_view(buffer.data(), n));
        at += n;
    }
    // The state is taken before finish(), while the last line may still be half written, so that
    // the next pass can go on from there. Events and outcome are read after finish(), once the end
    // of the log is accounted for. Without facts, an empty identity and zero times are remembered.
    memo.remember(path, facts ? facts->identity : FileIdentity {}, search.state(),
        facts ? facts->modified : 0, facts ? facts->changed : 0);
    search.finish();
    r.run.events = search.events();
    r.run.outcome = search.outcome();
    return r;
}

// Gives the expected result for the same bytes and incoming value. The two fields reset here are
// ones that rescan() does not fill, so they would count as differences even where the scans agree.
ScanRun wholeScan(std::string_view bytes, std::int16_t checkNextIn)
{
    ScanRun run = runReference(bytes, checkNextIn, {0});
    run.recent.clear();  // a rescan's chunks differ; its events and outcome must not
    run.chunks = 0;
    return run;
}

const std::string Path = "/logs/server1.log";

}  // namespace

class TestRescanMemo : public QObject
{
    Q_OBJECT

private slots:
    void decisions_data();
    void decisions();
    void rewritesInPlace_data();
    void rewritesInPlace();
    void markedLogsResume_data();
    void markedLogsResume();
    void randomHistoriesMatchWholeScans();
    void realFilesMatchWholeScans();
    void cadenceReadsWholeOnFirstPassAndEveryTenth();
    void inPlaceRewriteIsCorrectedWithinTenPasses();
    void identityTellsReplacedFilesApart();
};

void TestRescanMemo::decisions_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("pathAfter");
    QTest::addColumn<int>("checkNextAfter");
    QTest::addColumn<bool>("wholePass");
    QTest::addColumn<Verdict>("verdict");

    // One line of 12 bytes and 2000 of 11 make 22012 bytes, which puts the two ends far enough
    // apart that an edit at one is not seen at the other.
    const QByteArray big
        = QByteArray("#1 warning\r\n") + QByteArray("some text\r\n").repeated(2000);
    QByteArray headEdited = big;
    // Byte 5 is the 'r' of "warning". The marker before it stays as it was, so the fingerprint has
    // to notice the edit.
    headEdited[5] = 'W';
    QByteArray tailEdited = big;
    tailEdited[big.size() - 3] = 'X';
    const QString path = QString::fromStdString(Path);
    QTest::newRow("unchanged") << big << big << false << path << 0 << false << Verdict::Resume;
    QTest::newRow("appended") << big << big + "#2\r\n"
                              << false << path << 0 << false << Verdict::Resume;
    QTest::newRow("small log appended")
        << QByteArray("ab") << QByteArray("abc") << false << path << 0 << false << Verdict::Resume;
    QTest::newRow("whole pass") << big << big + "x" << false << path << 0 << true
                                << Verdict::WholePass;
    QTest::newRow("other path") << big << big << false << "/logs/server2.log" << 0 << false
                                << Verdict::OtherPath;
    // The bytes are the same, but state kept from a scan that began with 0 cannot stand for one
    // that begins with 1.
    QTest::newRow("armed by the slot before")
        << big << big << false << path << 1 << false << Verdict::OtherCheckNext;
    QTest::newRow("replaced") << big << big << true << path << 0 << false << Verdict::OtherFile;
    QTest::newRow("truncated") << big << big.left(100) << false << path << 0 << false
                               << Verdict::Shorter;
    QTest::newRow("head rewritten")
        << big << headEdited << false << path << 0 << false << Verdict::HeadChanged;
    QTest::newRow("tail rewritten")
        << big << tailEdited << false << path << 0 << false << Verdict::TailChanged;
    // The old log is 4 bytes long and lies wholly inside the head window. The new one is a byte
    // longer, so its size alone would look like an append.
    QTest::newRow("small log rewritten") << QByteArray("ab\r\n") << QByteArray("Ab\r\nc") << false
                                         << path << 0 << false << Verdict::HeadChanged;
    // The head window is all of the first 4 KiB, not only its start.
    QByteArray deepHeadEdited = big;
    deepHeadEdited[4000] = 'X';
    QTest::newRow("head rewritten at byte 4000")
        << big << deepHeadEdited << false << path << 0 << false << Verdict::HeadChanged;
}

void TestRescanMemo::rewritesInPlace_data()
{
    // Rewrites that keep the file and both fingerprint windows: lines of 11 bytes each, so a
    // line taken out or put in shifts nothing the windows see.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("written");  // the modification time moved on
    QTest::addColumn<bool>("changed");  // the inode's change time moved on
    QTest::addColumn<Verdict>("verdict");

    const QByteArray beat = "heartbeat\r\n";
    const QByteArray text = "some text\r\n";
    // A preallocated log, padded with NULs and written in place: the size never changes.
    const QByteArray padded = "#1 started\n" + QByteArray(20000, '\0');
    QByteArray paddedOn = padded;
    // Ten bytes replace ten, so the size stays 20011. Offset 8000 lies beyond the first 4096
    // bytes, and 12001 bytes of padding follow the new text, which keeps the edit out of both
    // windows.
    paddedOn.replace(8000, 10, "\n#2 crash\n");
    QTest::newRow("same size, written again")
        << padded << paddedOn << true << true << Verdict::Rewritten;
    QTest::newRow("same size, nothing written")
        << padded << padded << false << false << Verdict::Resume;
    // Written in place, its time of writing put back (touch -d): only the change time tells.
    QTest::newRow("same size, written again, the old time put back")
        << padded << paddedOn << false << true << Verdict::Rewritten;
    // Copy-truncate rotation of a repetitive log, regrown past the old end with heartbeats.
    const QByteArray crashed = beat.repeated(1000) + "#2 crash!\r\n" + beat.repeated(500);
    // The old log had 1501 lines of 11 bytes, 16511 in all, and the new one has 1600, or 17600.
    // The same heartbeat bytes stand at the old end, so the windows agree, and the loss of the
    // "#2" line at offset 11000 has to give the rewrite away.
    QTest::newRow("the red line is gone")
        << crashed << beat.repeated(1600) << true << true << Verdict::LineMoved;
    // A "#1" in the middle taken out, and a line appended.
    const QByteArray raised = text.repeated(1000) + "#1 middle\r\n" + text.repeated(1000);
    QTest::newRow("the yellow line is gone") << raised << text.repeated(2001) + "more\r\n"
                                             << true << true << Verdict::LineMoved;
    // Both logs hold 22011 bytes. With the size unchanged a moved time settles the matter, so the
    // verdict is not LineMoved although the same line is missing.
    QTest::newRow("the yellow line is gone, the size kept")
        << raised << text.repeated(2001) << true << true << Verdict::Rewritten;
    QTest::newRow("the yellow line is gone, the size and time kept")
        << raised << text.repeated(2001) << false << true << Verdict::Rewritten;
    // The tested timestamp line rewritten in place, its line kept.
    const QByteArray stamped
        = text.repeated(1000) + "#1 y\r\n#2 r\r\n 3/5/26 9:59:00 AM\r\n" + text.repeated(1000);
    QByteArray restamped = stamped + text;
    // Seven bytes replace seven, so nothing after them shifts. The "#1" and "#2" lines are
    // untouched, which shows that the tested timestamp line is watched as well.
    restamped.replace(restamped.indexOf(" 3/5/26"), 7, " 4/4/26");
    QTest::newRow("the tested line rewritten")
        << stamped << restamped << true << true << Verdict::LineMoved;
    // The line end before the "#1" blanked out: the "#1" no longer begins a line.
    QByteArray joined = raised + text;
    // The "#1" line keeps its bytes and its offset. Comparing that line alone would miss the edit,
    // so the line end before it has to be checked too.
    joined.replace(joined.indexOf("\r\n#1 middle"), 2, "  ");
    QTest::newRow("the line end before the yellow line blanked")
        << raised << joined << true << true << Verdict::LineMoved;
    QByteArray lfJoined = raised + text;
    lfJoined.replace(lfJoined.indexOf("\r\n#1 middle") + 1, 1, " ");
    QTest::newRow("the LF before the yellow line blanked")
        << raised << lfJoined << true << true << Verdict::LineMoved;
    // Moved times alone do not rule out a resume, since an append moves them too. Here the log has
    // grown by 11 bytes and its marker still stands.
    QTest::newRow("appended, every line still standing")
        << raised << raised + text << true << true << Verdict::Resume;
}

void TestRescanMemo::rewritesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, written);
    QFETCH(bool, changed);
    QFETCH(Verdict, verdict);

    RescanMemo memo;
    MemoryLog log {before.toStdString()};
    log.modified = 1000;
    log.changed = 2000;
    rescan(memo, Path, log, 0, false, 4096);
    log.bytes = after.toStdString();
    log.modified += written ? 1 : 0;
    log.changed += changed ? 1 : 0;
    const Rescan r = rescan(memo, Path, log, 0, false, 4096);
    QCOMPARE(r.decision.verdict, verdict);
    const QString diff = differences(wholeScan(log.bytes, 0), r.run);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A resumed pass may read what was appended plus the probes: for the last row, 11 bytes and at
    // most MaxProbeBytes more. Another pass may read the whole new log, plus the probes spent
    // before resuming was ruled out.
    QVERIFY(r.bytesRead <= (r.decision.resumes() ? after.size() - before.size() : after.size())
            + RescanMemo::MaxProbeBytes);
}

void TestRescanMemo::decisions()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, replaced);
    QFETCH(QString, pathAfter);
    QFETCH(int, checkNextAfter);
    QFETCH(bool, wholePass);
    QFETCH(Verdict, verdict);

    RescanMemo memo;
    MemoryLog log {before.toStdString()};
    QCOMPARE(rescan(memo, Path, log, 0, false, 4096).decision.verdict, Verdict::NothingKept);
    // The modification and change times stay zero in both passes, so an edited head or tail has to
    // be found from the bytes.
    log.bytes = after.toStdString();
    if (replaced)
        log.identity.index = 2;
    const auto in = static_cast<std::int16_t>(checkNextAfter);
    const Rescan r = rescan(memo, pathAfter.toStdString(), log, in, wholePass, 4096);
    QCOMPARE(r.decision.verdict, verdict);
    const QString diff = differences(wholeScan(log.bytes, in), r.run);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestRescanMemo::markedLogsResume_data()
{
    // A log with a byte order mark whose marker lines hold wide characters: a rescan after an
    // append resumes, as in an 8-bit log, and finds what a whole scan finds.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QString beyondBmp = QString::fromUcs4(U"\U0001F600");
    // Four lines in three encodings make twelve rows. The character beyond the BMP takes a
    // surrogate pair in UTF-16 and four bytes in UTF-8, so 300 of them fill 1200 bytes; U+0100 and
    // U+3000 have a zero byte in UTF-16.
    const struct
    {
        const char* name;
        QString line;
    } lines[] = {
        {"a character beyond the BMP", "#1 disk " + beyondBmp + " full"},
        {"only characters beyond the BMP", "#1" + beyondBmp.repeated(300)},
        {"eight U+0100", "#1 " + QString(8, QChar(0x0100))},
        {"eight U+3000", "#1" + QString(8, QChar(0x3000))},
    };
    for (const auto& l : lines) {
        for (const LogEncoding form :
            {LogEncoding::Utf8Bom, LogEncoding::Utf16Le, LogEncoding::Utf16Be}) {
            const QString text = QStringLiteral("boot\r\n") + l.line + QStringLiteral("\r\nok\r\n");
            const QString more = QStringLiteral("#2 failed\r\n 3/5/26 9:58:00 AM\r\n");
            // The joined text is encoded as one piece, so the old bytes are the exact start of the
            // new ones and no second mark appears in the middle.
            QTest::addRow("%s, %s", formName(form), l.name)
                << encoded(text, form) << encoded(text + more, form);
        }
    }
}

void TestRescanMemo::markedLogsResume()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    RescanMemo memo;
    MemoryLog log {before.toStdString()};
    rescan(memo, Path, log, 0, false, 4096);
    log.bytes = after.toStdString();
    log.modified = 1;
    log.changed = 1;

    const Rescan r = rescan(memo, Path, log, 0, false, 4096);

    QCOMPARE(r.decision.verdict, Verdict::Resume);
    QCOMPARE(r.decision.offset, std::uint64_t(before.size()));
    const QString diff = differences(wholeScan(log.bytes, 0), r.run);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestRescanMemo::randomHistoriesMatchWholeScans()
{
    std::mt19937_64 rng(1222);
    for (int history = 0; history < 60; ++history) {
        RescanMemo memo;
        MemoryLog log;
        std::int16_t in = 0;
        // The log starts with index 1, so counting from 2 gives each replacement an index not yet
        // used in its history.
        std::uint64_t nextIndex = 2;
        for (int step = 0; step < 40; ++step) {
            const std::uint64_t oldSize = log.bytes.size();
            // Of twenty values, 0 to 11 append, 12 cuts, 13 and 14 replace, 15 flips one bit in
            // one of the last 64 bytes, 16 switches the incoming value between 0 and 1, and 17 to
            // 19 leave the log alone. The times stay zero throughout, so a flip such as 'a' to 'A'
            // has to be noticed from the bytes.
            const unsigned op = rng() % 20;
            if (op < 12) {
                // An append that may end inside a line or between a CR and its LF.
                const std::string piece = randomLog(rng, 1 + rng() % 40);
                log.bytes += piece.substr(0, 1 + rng() % piece.size());
            } else if (op == 12) {
                log.bytes.resize(rng() % (log.bytes.size() + 1));
            } else if (op == 13) {
                log.bytes = randomLog(rng, rng() % 30);
                log.identity.index = nextIndex++;
            } else if (op == 14) {
                log.bytes.clear();  // rotated: a new, empty log under the same path
                log.identity.index = nextIndex++;
            } else if (op == 15 && !log.bytes.empty()) {
                // Rewritten in place near the old end, where the fingerprints look.
                log.bytes[log.bytes.size() - 1
                    - rng() % std::min<std::size_t>(log.bytes.size(), 64)]
                    ^= 0x20;
            } else if (op == 16) {
                in = static_cast<std::int16_t>(1 - in);
            }
            const bool wholePass = rng() % 10 == 0;
            const Rescan r = rescan(memo, Path, log, in, wholePass, 1 + rng() % 5000);
            const QString diff = differences(wholeScan(log.bytes, in), r.run);
            QVERIFY2(diff.isEmpty(),
                qPrintable(
                    QStringLiteral("history %1 step %2: %3").arg(history).arg(step).arg(diff)));
            const std::uint64_t size = log.bytes.size();
            if (r.decision.resumes()) {
                QCOMPARE(r.decision.offset, oldSize);
                QVERIFY(r.bytesRead <= size - oldSize + RescanMemo::MaxProbeBytes);
            } else {
                QVERIFY(r.bytesRead <= size + RescanMemo::MaxProbeBytes);
            }
            // An append only, with no other change, must resume.
            if (op < 12 && !wholePass && step > 0)
                QCOMPARE(r.decision.verdict, Verdict::Resume);
        }
    }
}

// The same on files on disk: appends, truncation, replacement by rename and rotation, with the
// facts taken from the open file.
void TestRescanMemo::realFilesMatchWholeScans()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path path = dir.filePath(QStringLiteral("server.log")).toStdString();
    // Read through the scan's own input layer, so each platform opens and reads as the scan does.
    struct DiskLog
    {
        rt::InputFile& file;
        std::optional<FileFacts> facts() const { return fileFactsOfOpen(file.nativeHandle()); }
        std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const
        {
            return file.readAt(offset, buffer, size);
        }
    };
    const auto write = [](const std::filesystem::path& p, const std::string& bytes, bool append) {
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before the next pass opens the file.
        std::ofstream(p, append ? std::ios::binary | std::ios::app : std::ios::binary) << bytes;
    };
    std::mt19937_64 rng(4);
    std::string content;
    write(path, content, false);
    RescanMemo memo;
    for (int step = 0; step < 200; ++step) {
        const std::uint64_t oldSize = content.size();
        const unsigned op = rng() % 10;
        std::string piece = randomLog(rng, 1 + rng() % 30);
        piece.resize(1 + rng() % piece.size());
        bool mustResume = false;
        if (op < 6) {
            write(path, piece, true);
            content += piece;
            mustResume = step > 0;
        } else if (op == 6) {
            content.resize(rng() % (content.size() + 1));
            std::filesystem::resize_file(path, content.size());
        } else if (op == 7) {
            // Replaced: a new file renamed over the old one.
            const std::filesystem::path fresh = path.string() + ".new";
            // The new file is written while the old one still exists, so the two cannot share an
            // identity. The rotation below likewise keeps the old file, under another name, while
            // the new one is made.
            write(fresh, piece, false);
            std::filesystem::rename(fresh, path);
            content = piece;
        } else {
            // Rotated: the old log moves aside and a new one begins.
            std::filesystem::rename(path, path.string() + ".1");
            write(path, piece, false);
            content = piece;
        }
        Rescan r;
        {
            // Closed before the next step renames or rewrites the log.
            rt::InputFile file(QString::fromStdString(path.string()));
            r = rescan(memo, path.string(), DiskLog {file}, 0, false, 1 + rng() % 3000);
        }
        const QString diff = differences(wholeScan(content, 0), r.run);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(diff)));
        if (mustResume) {
            QCOMPARE(r.decision.verdict, Verdict::Resume);
            QVERIFY(r.bytesRead <= piece.size() + RescanMemo::MaxProbeBytes);
        }
        // A replaced file must be recognised as such even when its content is also shorter or
        // begins differently.
        if (op >= 7 && step > 0)
            QCOMPARE(r.decision.verdict, Verdict::OtherFile);
        if (r.decision.resumes())
            QCOMPARE(r.decision.offset, oldSize);
    }
}

// The string shows the rhythm: the 1st, 11th and 21st passes are whole ones, with nine others
// between them.
void TestRescanMemo::cadenceReadsWholeOnFirstPassAndEveryTenth()
{
    RescanCadence cadence;
    cadence.start();
    QString passes;
    for (int pass = 1; pass <= 21; ++pass)
        passes += cadence.beginPass() ? QLatin1Char('W') : QLatin1Char('.');
    QCOMPARE(passes, QStringLiteral("W.........W.........W"));
    // This 22nd pass leaves the cadence in mid-count, so the whole pass after start() comes from
    // the restart and not from the rhythm.
    cadence.beginPass();
    cadence.start();
    QVERIFY(cadence.beginPass());
    QVERIFY(!cadence.beginPass());
}

void TestRescanMemo::inPlaceRewriteIsCorrectedWithinTenPasses()
{
    // A "#1" rewritten into "#2" far from both fingerprint windows, same size: only a whole
    // read sees it.
    MemoryLog log {
        "#1\n" + std::string(20'000, 'a') + "\n#1 again\n" + std::string(20'000, 'b') + "\n"};
    // Three bytes of "#1" and its LF, 20000 of 'a' and one more LF come first, so the second
    // marker begins at 20004.
    const std::size_t marker = 20'000 + 4;
    QCOMPARE(log.bytes.substr(marker, 2), std::string("#1"));
    RescanMemo memo;
    RescanCadence cadence;
    cadence.start();
    QCOMPARE(rescan(memo, Path, log, 0, cadence.beginPass(), 4096).run.outcome.status, 1);
    log.bytes[marker + 1] = '2';
    const ScanRun truth = wholeScan(log.bytes, 0);
    QCOMPARE(truth.outcome.status, 2);
    int passesUntilRight = 0;
    // The cadence has already used its first, whole pass. With the next whole one due on the 11th,
    // the tenth turn of this loop is the one that reads the edit.
    for (int pass = 1; pass <= static_cast<int>(RescanCadence::WholeEvery); ++pass) {
        const Rescan r = rescan(memo, Path, log, 0, cadence.beginPass(), 4096);
        if (differences(truth, r.run).isEmpty()) {
            passesUntilRight = pass;
            break;
        }
        // A wrong result is accepted from a resumed pass alone; a whole read that still missed the
        // "#2" would fail here.
        QVERIFY(r.decision.resumes());
    }
    QVERIFY(passesUntilRight >= 1);
    QVERIFY(passesUntilRight <= static_cast<int>(RescanCadence::WholeEvery));
}

void TestRescanMemo::identityTellsReplacedFilesApart()
{
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath(QStringLiteral("a.log")).toStdString();
    // Binary: a text stream writes a CR before each LF on Windows.
    std::ofstream(path, std::ios::binary) << "one\n";
    const std::optional<FileFacts> first = fileFacts(path);
    QVERIFY(first);
    QCOMPARE(first->size, 4u);
    std::ofstream(path, std::ios::binary | std::ios::app) << "two\n";
    const std::optional<FileFacts> grown = fileFacts(path);
    QVERIFY(grown);
    QVERIFY(grown->identity == first->identity);
    QCOMPARE(grown->size, 8u);
    // The replacement has the same bytes as the first file, so size and content cannot tell the
    // two apart. It is written while the old file exists, which keeps the file system from giving
    // it the same identity.
    std::ofstream(path.string() + ".new", std::ios::binary) << "one\n";
    std::filesystem::rename(path.string() + ".new", path);
    const std::optional<FileFacts> replaced = fileFacts(path);
    QVERIFY(replaced);
    QVERIFY(!(replaced->identity == first->identity));
    // A directory and a missing path both yield an empty optional, so callers must test before
    // use.
    QVERIFY(!fileFacts(dir.path().toStdString()));
    QVERIFY(!fileFacts(dir.filePath(QStringLiteral("missing.log")).toStdString()));
}

QTEST_GUILESS_MAIN(TestRescanMemo)
#include "tst_rescanmemo.moc"
