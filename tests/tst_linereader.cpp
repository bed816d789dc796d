#include "filefaults.h"
#include "fixtures.h"
#include "platform/inputfile.h"
#include "platform/linereader.h"
#include "platform/readahead.h"
#include "platform/readwatcher.h"
#include "runtime/error.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

using Lines = QList<QByteArray>;

namespace {

// Small buffers put every line end, and every CR LF pair, across a buffer's edge somewhere.
// Small sizes put every line end on a buffer edge; 16, 17 and 33 cross the 16-byte search steps.
const std::size_t BufferSizes[] = {1, 2, 3, 4, 5, 7, 16, 17, 33, rt::LineReader::DefaultBufferSize};

QByteArray bytes(std::string_view view)
{
    return QByteArray(view.data(), static_cast<qsizetype>(view.size()));
}

// A watcher that only counts what it hears.
struct CountingWatcher final : rt::ReadWatcher
{
    int reads = 0;
    int waits = 0;
    std::function<void()> onWait;
    void beforeRead() override { ++reads; }
    void readWaiting(bool) override
    {
        ++waits;
        if (onWait)
            onWait();
    }
};

// Every line of the bytes as CR LF, CR and LF end them.
Lines split(const QByteArray& content)
{
    Lines out;
    qsizetype begin = 0;
    while (begin < content.size()) {
        qsizetype at = begin;
        while (at < content.size() && content[at] != '\r' && content[at] != '\n')
            ++at;
        out.append(content.mid(begin, at - begin));
        if (at + 1 < content.size() && content[at] == '\r' && content[at + 1] == '\n')
            ++at;
        begin = at + 1;
    }
    return out;
}

}  // namespace

class TestLineReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString fixture(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("log.txt"));
        writeFile(path, content);
        return path;
    }
    CountingWatcher m_watcher;
    std::unique_ptr<rt::LineReader> open(
        const QByteArray& content, std::size_t bufferSize, bool background = false)
    {
        auto reader = std::make_unique<rt::LineReader>(
            std::make_unique<rt::InputFile>(fixture(content)), bufferSize);
        if (background)
            reader->readInBackground(m_watcher);
        return reader;
    }
    // Reads every line; a failed step is made again, as the scan does. Counts the failures,
    // which must all be read errors.
    static Lines readRetrying(rt::LineReader& reader, int& failures, int& others)
    {
        Lines got;
        for (;;) {
            try {
                if (reader.atEnd())
                    return got;
                got.append(bytes(reader.readLine()));
            } catch (const rt::RuntimeError& e) {
                ++(e.number() == rt::DeviceIoError ? failures : others);
                if (others > 0)
                    return got;
            }
        }
    }

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Lines>("expected");
        QTest::newRow("empty file") << QByteArray() << Lines {};
        QTest::newRow("LF ends") << QByteArray("one\ntwo\n") << Lines {"one", "two"};
        QTest::newRow("CR ends") << QByteArray("one\rtwo\r") << Lines {"one", "two"};
        QTest::newRow("CR LF ends") << QByteArray("one\r\ntwo\r\n") << Lines {"one", "two"};
        QTest::newRow("mixed ends")
            << QByteArray("a\r\nbb\rccc\ndddd\r\n") << Lines {"a", "bb", "ccc", "dddd"};
        QTest::newRow("last line without end") << QByteArray("one\r\ntwo") << Lines {"one", "two"};
        QTest::newRow("single line without end") << QByteArray("alone") << Lines {"alone"};
        QTest::newRow("CR LF is one end") << QByteArray("a\r\n") << Lines {"a"};
        QTest::newRow("CR LF then empty line") << QByteArray("a\r\n\r\n") << Lines {"a", ""};
        QTest::newRow("CR at end of file") << QByteArray("a\r") << Lines {"a"};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines {"a", "", "b"};
        QTest::newRow("CR CR LF is two ends") << QByteArray("a\r\r\nb") << Lines {"a", "", "b"};
        QTest::newRow("only line ends") << QByteArray("\n\r\n\r") << Lines {"", "", ""};
        QTest::newRow("blanks kept") << QByteArray("  a b  \r\n\t\r\n") << Lines {"  a b  ", "\t"};
        QTest::newRow("NUL inside a line")
            << QByteArray("a\0b\r\n\0\n", 7) << Lines {QByteArray("a\0b", 3), QByteArray("\0", 1)};
        QTest::newRow("8-bit bytes")
            << QByteArray("\xe9t\xe9\r\n\xff") << Lines {"\xe9t\xe9", "\xff"};
        QTest::newRow("markers") << QByteArray("#1\n#2\r\n2026-03-05 09:58:00")
                                 << Lines {"#1", "#2", "2026-03-05 09:58:00"};
    }
    void lines()
    {
        QFETCH(QByteArray, content);
        QFETCH(Lines, expected);
        for (std::size_t size : BufferSizes) {
            auto reader = open(content, size);
            Lines got;
            while (!reader->atEnd())
                got.append(bytes(reader->readLine()));
            QVERIFY2(got == expected, qPrintable(QStringLiteral("buffer size %1").arg(size)));
            QVERIFY(reader->atEnd());
            QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::InputPastEndOfFile));
        }
    }

    // Read on a thread of its own, the file gives the same lines.
    void linesInBackground_data() { lines_data(); }
    void linesInBackground()
    {
        QFETCH(QByteArray, content);
        QFETCH(Lines, expected);
        for (std::size_t size : BufferSizes) {
            m_watcher = {};
            auto reader = open(content, size, true);
            Lines got;
            while (!reader->atEnd())
                got.append(bytes(reader->readLine()));
            QVERIFY2(got == expected, qPrintable(QStringLiteral("buffer size %1").arg(size)));
            QVERIFY(reader->atEnd());
            QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::InputPastEndOfFile));
        }
    }

    // Reading without asking atEnd() first must see the same lines and fail only past the end.
    void readLineAlone_data() { lines_data(); }
    void readLineAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(Lines, expected);
        for (std::size_t size : BufferSizes) {
            auto reader = open(content, size);
            for (const QByteArray& line : expected)
                QCOMPARE(bytes(reader->readLine()), line);
            QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::InputPastEndOfFile));
            QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::InputPastEndOfFile));
        }
    }

    // A file whose lines end with CR LF: only CR LF ends a line there.
    void crLfOnlyLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Lines>("expected");
        QTest::newRow("empty file") << QByteArray() << Lines {};
        QTest::newRow("CR LF ends") << QByteArray("one\r\ntwo\r\n") << Lines {"one", "two"};
        QTest::newRow("a lone LF is text") << QByteArray("a\nb\r\nc") << Lines {"a\nb", "c"};
        QTest::newRow("a lone CR is text") << QByteArray("a\rb\r\n") << Lines {"a\rb"};
        QTest::newRow("an LF that begins a line")
            << QByteArray("a\r\n\nb\r\n") << Lines {"a", "\nb"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines {"a\r", "b"};
        QTest::newRow("CR at end of file") << QByteArray("a\r\nb\r") << Lines {"a", "b\r"};
        QTest::newRow("LF CR LF") << QByteArray("\n\r\n") << Lines {"\n"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << Lines {"", ""};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << Lines {"a", "b"};
        QTest::newRow("a hand-edited table line")
            << QByteArray(";Server Name\r\nSer\nver 5\r\n;Log file name\r\n")
            << Lines {";Server Name", "Ser\nver 5", ";Log file name"};
    }
    void crLfOnlyLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(Lines, expected);
        for (const bool background : {false, true}) {
            for (std::size_t size : BufferSizes) {
                m_watcher = {};
                auto reader = open(content, size, background);
                reader->endLinesAtCrLfOnly();
                Lines got;
                while (!reader->atEnd())
                    got.append(bytes(reader->readLine()));
                QVERIFY2(got == expected,
                    qPrintable(
                        QStringLiteral("buffer size %1%2")
                            .arg(size)
                            .arg(background ? QStringLiteral(", in the background") : QString())));
                QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::InputPastEndOfFile));
            }
        }
    }

    // A line cut at the keep limit keeps its full length, CR LF not counted.
    void crLfOnlyKeepLimit_data()
    {
        QTest::addColumn<int>("keepLimit");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("cut short") << 3 << QByteArray("a\rb");
        QTest::newRow("the whole line") << 6 << QByteArray("a\rb\ncd");
        QTest::newRow("room for the CR") << 7 << QByteArray("a\rb\ncd");
    }
    void crLfOnlyKeepLimit()
    {
        QFETCH(int, keepLimit);
        QFETCH(QByteArray, kept);
        for (std::size_t size : BufferSizes) {
            auto reader = open("a\rb\ncd\r\nnext\r\n", size);
            reader->endLinesAtCrLfOnly();
            QCOMPARE(bytes(reader->readLine(std::size_t(keepLimit))), kept.left(keepLimit));
            QCOMPARE(reader->lastLength(), std::uint64_t(6));
            QCOMPARE(bytes(reader->readLine()), QByteArray("next"));
            QVERIFY(reader->atEnd());
        }
    }

    // Asked to, the reader stops at a line past the keep limit instead of reading it whole.
    void stopAtLongLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("crLfOnly");
        QTest::addColumn<bool>("tooLong");  // the first line is longer than 6 bytes
        QTest::newRow("one byte too long") << QByteArray("abcdefg\r\nnext") << false << true;
        QTest::newRow("as long as the limit") << QByteArray("abcdef\r\nnext") << false << false;
        QTest::newRow("CR LF only, as long as the limit")
            << QByteArray("abcdef\r\nnext") << true << false;
        QTest::newRow("CR LF only, a lone CR past the limit")
            << QByteArray("abcdef\rg\r\nnext") << true << true;
        QTest::newRow("a whole file past the limit")
            << QByteArray(100000, 'x') + "\r\nnext" << false << true;
    }
    void stopAtLongLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, crLfOnly);
        QFETCH(bool, tooLong);
        constexpr std::size_t limit = 6;
        for (std::size_t size : BufferSizes) {
            auto reader = open(content, size);
            if (crLfOnly)
                reader->endLinesAtCrLfOnly();
            reader->stopAtLongLines();
            QCOMPARE(bytes(reader->readLine(limit)), content.left(limit));
            QCOMPARE(reader->lastLength() > limit, tooLong);
            if (!tooLong) {
                QCOMPARE(bytes(reader->readLine(limit)), QByteArray("next"));
                continue;
            }
            // Read no further than the limit and the buffers it took to pass it.
            QVERIFY2(reader->bytesRead() <= limit + 2 * std::max<std::size_t>(size, 8),
                qPrintable(QStringLiteral("buffer size %1: %2 bytes read")
                               .arg(size)
                               .arg(reader->bytesRead())));
        }
    }

    // A CR as the last byte of the real buffer and its LF as the first byte of the next.
    void crLfAcrossDefaultBuffer()
    {
        const QByteArray first(qsizetype(rt::LineReader::DefaultBufferSize - 1), 'x');
        auto reader = open(first + "\r\nnext\r\n", rt::LineReader::DefaultBufferSize);
        QCOMPARE(bytes(reader->readLine()), first);
        QCOMPARE(bytes(reader->readLine()), QByteArray("next"));
        QVERIFY(reader->atEnd());
    }

    void keepLimit_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("limit");
        QTest::addColumn<Lines>("expected");
        QTest::addColumn<QList<quint64>>("lengths");
        QTest::newRow("long line cut") << QByteArray("abcdefghij\r\nxy\r\n") << 4
                                       << Lines {"abcd", "xy"} << QList<quint64> {10, 2};
        QTest::newRow("line exactly at the limit")
            << QByteArray("abcd\nabcde\n") << 4 << Lines {"abcd", "abcd"} << QList<quint64> {4, 5};
        QTest::newRow("long last line without end")
            << QByteArray("x\n") + QByteArray(100, 'z') << 3 << Lines {"x", "zzz"}
            << QList<quint64> {1, 100};
        QTest::newRow("empty lines")
            << QByteArray("\r\n\r\n") << 2 << Lines {"", ""} << QList<quint64> {0, 0};
        QTest::newRow("limit zero")
            << QByteArray("abc\ndef") << 0 << Lines {"", ""} << QList<quint64> {3, 3};
    }
    void keepLimit()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, limit);
        QFETCH(Lines, expected);
        QFETCH(QList<quint64>, lengths);
        for (std::size_t size : BufferSizes) {
            auto reader = open(content, size);
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QCOMPARE(bytes(reader->readLine(std::size_t(limit))), expected[i]);
                QCOMPARE(quint64(reader->lastLength()), lengths[i]);
            }
            QVERIFY(reader->atEnd());
        }
    }

    // A line far longer than the buffer is consumed whole; the next line follows intact.
    void hugeLineConsumedWhole()
    {
        const QByteArray huge(3 * 1024 * 1024 + 17, 'h');
        auto reader = open("#1\n" + huge + "\r\n#2\n", 64 * 1024);
        QCOMPARE(bytes(reader->readLine(300)), QByteArray("#1"));
        QCOMPARE(bytes(reader->readLine(300)), huge.left(300));
        QCOMPARE(quint64(reader->lastLength()), quint64(huge.size()));
        QCOMPARE(bytes(reader->readLine(300)), QByteArray("#2"));
        QVERIFY(reader->atEnd());
    }

    // The scan shows the last line after asking atEnd(), which may refill the buffer.
    void lastLineSurvivesRefill_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Lines>("expected");
        QTest::newRow("line fills the buffer") << QByteArray("abc\ndef\n") << Lines {"abc", "def"};
        QTest::newRow("line crosses the buffer")
            << QByteArray("abcdef\nghijkl") << Lines {"abcdef", "ghijkl"};
        QTest::newRow("CR LF split") << QByteArray("abc\r\nd") << Lines {"abc", "d"};
    }
    void lastLineSurvivesRefill()
    {
        QFETCH(QByteArray, content);
        QFETCH(Lines, expected);
        auto reader = open(content, 4);
        QVERIFY(reader->lastLine().empty());
        for (const QByteArray& line : expected) {
            QVERIFY(!reader->atEnd());
            reader->readLine();
            reader->atEnd();
            QCOMPARE(bytes(reader->lastLine()), line);
        }
        QVERIFY(reader->atEnd());
    }

    // A read that fails once, then succeeds: the lines come out whole and once each, wherever
    // the failure falls against the lines and the buffer's edges.
    void retriedReadLosesNoByte_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("failingRead");

        const QByteArray lines = "#1 alpha\n#2 bravo\n 3/5/26 9:58:00 AM stamp\nlast\n";
        QTest::newRow("after lines inside the buffer") << lines << 64 << 2;
        QTest::newRow("line across the buffer's edge") << lines << 12 << 2;
        QTest::newRow("marker split by the buffer's edge")
            << QByteArray("abc\n#2 bravo\n") << 5 << 2;
        QTest::newRow("line over several buffers, failing in its middle") << lines << 4 << 8;
        QTest::newRow("last line without end") << QByteArray("#1 alpha\n#2 bra") << 12 << 2;
    }
    void retriedReadLosesNoByte()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, bufferSize);
        QFETCH(int, failingRead);

        for (const bool background : {false, true}) {
            // Set before the reader's thread can make its first read.
            rt::testing::failReadAt(failingRead);
            auto reader = open(content, std::size_t(bufferSize), background);
            int failures = 0;
            int others = 0;
            const Lines got = readRetrying(*reader, failures, others);
            rt::testing::failReadAt(0);
            QVERIFY2(got == split(content), background ? "in the background" : "in the foreground");
            QCOMPARE(failures, 1);
            QCOMPARE(others, 0);
        }
    }

    // The reader counts the bytes it read; the size is the file's.
    void bytesReadAndSize()
    {
        const QByteArray content = "one\ntwo\nthree";
        for (const bool background : {false, true}) {
            const std::uint64_t before = rt::testing::bytesRead();
            auto reader = open(content, 4, background);
            while (!reader->atEnd())
                reader->readLine();
            QCOMPARE(reader->bytesRead(), std::uint64_t(content.size()));
            QCOMPARE(reader->fileSize(), std::uint64_t(content.size()));
            QCOMPARE(rt::testing::bytesRead() - before, std::uint64_t(content.size()));
        }
    }

    // A read that is held keeps the reader asking, and the watcher hears of each wait; once
    // the read returns, its bytes follow.
    void heldReadIsWaitedFor()
    {
        const QByteArray content = "first line\nsecond line\nthird line\n";
        m_watcher = {};
        rt::testing::holdReadAt(2);
        auto reader = open(content, 16, true);
        m_watcher.onWait = [&] {
            if (m_watcher.waits == 5)
                rt::testing::releaseHeldRead();
        };
        QCOMPARE(bytes(reader->readLine()), QByteArray("first line"));
        QCOMPARE(m_watcher.waits, 0);
        QCOMPARE(bytes(reader->readLine()), QByteArray("second line"));
        QVERIFY(m_watcher.waits >= 5);
        QCOMPARE(bytes(reader->readLine()), QByteArray("third line"));
        QVERIFY(reader->atEnd());
        rt::testing::holdReadAt(0);
    }

    // A reader that goes between reads has its file closed at once, by its thread, which wakes
    // for it: a server may rotate the log the moment the scan is done (on Windows an open file
    // cannot be replaced).
    void readerClosesItsFileAsItGoes_data()
    {
        QTest::addColumn<bool>("opensOnItsThread");
        QTest::newRow("file opened here") << false;
        QTest::newRow("file opened on the reading thread") << true;
    }
    void readerClosesItsFileAsItGoes()
    {
        QFETCH(bool, opensOnItsThread);
        const QString path = fixture("one\ntwo\n");
        // The readers of earlier cases let go of their files on their threads, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(rt::testing::openFiles(), 0, 1000);
        const int before = 0;
        {
            std::unique_ptr<rt::LineReader> reader;
            if (opensOnItsThread) {
                reader = std::make_unique<rt::LineReader>(path, m_watcher, 4);
            } else {
                reader = std::make_unique<rt::LineReader>(std::make_unique<rt::InputFile>(path), 4);
                reader->readInBackground(m_watcher);
            }
            while (!reader->atEnd())
                reader->readLine();
            QCOMPARE(rt::testing::openFiles(), before + 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(rt::testing::openFiles(), before, 1000);
        const QString fresh = path + QStringLiteral(".new");
        writeFile(fresh, "three\n");
        std::error_code error;
        std::filesystem::rename(fresh.toStdWString(), path.toStdWString(), error);
        QVERIFY2(!error, error.message().c_str());
    }

    // A file the system holds in its cache is read without waiting, as read() reads it: on from
    // the same position, 0 at the end. A read that a test holds or fails is left to read().
    void readyBytesAreReadWithoutWaiting()
    {
        const QByteArray content = "first line\nsecond line\n";
        rt::InputFile file(fixture(content));
        char buffer[64];
        QCOMPARE(file.read(buffer, 6), std::size_t(6));
        const std::size_t got = file.readReady(buffer, sizeof buffer);
        if (got == rt::InputFile::NeverReady)
            QSKIP("this file system cannot read without waiting");
        QCOMPARE(got, std::size_t(content.size() - 6));
        QCOMPARE(QByteArray(buffer, static_cast<qsizetype>(got)), content.mid(6));
        QCOMPARE(file.readReady(buffer, sizeof buffer), std::size_t(0));
        file.seek(0);
        rt::testing::holdReadAt(1);
        QCOMPARE(file.readReady(buffer, sizeof buffer), rt::InputFile::NotReady);
        rt::testing::holdReadAt(0);
        QCOMPARE(file.readReady(buffer, sizeof buffer), std::size_t(content.size()));
    }

    // Given a read that never waits, the reader reads what is ready itself; the thread reads
    // the first chunk (it opens the file), each chunk that would wait, and every chunk once the
    // file can never be read so. No byte is lost or repeated.
    void threadReadsOnlyWhatWouldWait_data()
    {
        QTest::addColumn<QByteArray>("answers");  // R: ready, N: not ready, E: never ready
        QTest::addColumn<QList<int>>("threadReads");
        QTest::newRow("all ready") << QByteArray("R") << QList<int> {0};
        QTest::newRow("some would wait") << QByteArray("RNRE") << QList<int> {0, 8, 16};
        QTest::newRow("never ready") << QByteArray("E") << QList<int> {0, 4, 8, 12, 16};
    }
    void threadReadsOnlyWhatWouldWait()
    {
        QFETCH(QByteArray, answers);
        QFETCH(QList<int>, threadReads);
        const QByteArray content = "abcdefghijklmnopqrst";
        struct Source
        {
            std::mutex mutex;
            qsizetype at = 0;
            QList<int> threadReads;
            qsizetype answered = 0;
        };
        const auto source = std::make_shared<Source>();
        const auto take = [source, content](char* buffer, std::size_t max, bool onThread) {
            const std::lock_guard lock(source->mutex);
            const qsizetype n
                = std::min<qsizetype>(static_cast<qsizetype>(max), content.size() - source->at);
            if (onThread && n > 0)
                source->threadReads.append(static_cast<int>(source->at));
            std::copy_n(content.constData() + source->at, n, buffer);
            source->at += n;
            return static_cast<std::size_t>(n);
        };
        rt::ReadAhead ahead(
            [take](char* buffer, std::size_t max) { return take(buffer, max, true); }, 4,
            [] { return 0.0; },
            [take, source, answers](char* buffer, std::size_t max) {
                const char answer
                    = source->answered < answers.size() ? answers[source->answered++] : 'R';
                if (answer == 'N')
                    return rt::ReadAhead::NotReady;
                if (answer == 'E')
                    return rt::ReadAhead::NeverReady;
                return take(buffer, max, false);
            });
        std::vector<char> buffer;
        QByteArray got;
        for (;;) {
            std::size_t size = 0;
            if (!ahead.take(buffer, size, 5.0))
                continue;
            if (size == 0)
                break;
            got.append(buffer.data(), static_cast<qsizetype>(size));
        }
        QCOMPARE(got, content);
        const std::lock_guard lock(source->mutex);
        QCOMPARE(source->threadReads, threadReads);
    }

    // A reader may go while its read is held: nothing waits for the read.
    void readerGoesWhileReadIsHeld()
    {
        rt::testing::holdReadAt(2);
        {
            auto reader = open("a line longer than the buffer\n", 8, true);
            m_watcher.onWait = [&] {
                if (m_watcher.waits >= 3)
                    throw rt::RuntimeError(rt::DeviceTimeout);
            };
            QCOMPARE(errorOf([&] { reader->readLine(); }), int(rt::DeviceTimeout));
            QVERIFY(rt::testing::readHeld());
        }
        m_watcher.onWait = nullptr;
        rt::testing::holdReadAt(0);
        rt::testing::releaseHeldRead();
    }
};

QTEST_GUILESS_MAIN(TestLineReader)
#include "tst_linereader.moc"
