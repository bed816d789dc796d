// The reading of a range in stretches on several threads, handed over in file order.
#include "platform/stretchreader.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string sampleBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return bytes;
}

// Reads from a copy of the string, as a file whose size it is; the copy lives as long as the
// threads that read it.
rt::StretchReader::ReadAt readFrom(const std::string& bytes)
{
    const auto file = std::make_shared<const std::string>(bytes);
    return [file](std::uint64_t offset, char* buffer, std::size_t max) -> std::size_t {
        if (offset >= file->size())
            return 0;
        // Short reads, as a system may make them.
        const std::size_t n = std::min<std::size_t>({max, file->size() - offset, 1000});
        file->copy(buffer, n, offset);
        return n;
    };
}

// Takes every stretch, waiting as long as it takes; the bytes in order, and the job's
// results checked against each stretch.
std::string takeAll(
    rt::StretchReader& reader, const std::vector<std::string>& jobSaw, std::uint64_t& endAt)
{
    std::string got;
    for (;;) {
        rt::StretchReader::Stretch s;
        while (!reader.take(s, 1.0)) { }
        if (s.bytes.empty()) {
            endAt = s.offset;
            return got;
        }
        if (jobSaw[s.slot] != s.bytes)
            return "job saw other bytes at " + std::to_string(s.offset);
        got.append(s.bytes);
    }
}

// A job that puts a stretch's pieces together again, in the order it is given them.
rt::StretchReader::Job collect(const std::shared_ptr<std::vector<std::string>>& jobSaw)
{
    return [jobSaw](std::size_t slot, std::size_t piece, std::string_view b) {
        std::string& whole = (*jobSaw)[slot];
        if (piece == 0)
            whole.clear();
        whole.append(b);
    };
}

}  // namespace

class TestStretchReader : public QObject
{
    Q_OBJECT

private slots:
    void handsOverInOrder_data();
    void handsOverInOrder();
    void failedReadIsMadeAgain();
    void fileEndingEarlyEndsTheStretches();
    void blockedReadHoldsOnlyItsThread();
};

void TestStretchReader::handsOverInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("stretch");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("piece");
    QTest::newRow("one thread") << 1 << 4096 << 0 << 100'000 << 4096;
    QTest::newRow("two threads, range not a whole number of stretches")
        << 2 << 4096 << 5 << 99'999 << 1000;
    QTest::newRow("more threads than stretches") << 8 << 65'536 << 0 << 100'000 << 8192;
    QTest::newRow("many tiny stretches") << 7 << 3 << 1 << 20'000 << 1;
    QTest::newRow("pieces that do not divide the stretch") << 3 << 5000 << 0 << 60'000 << 3000;
    QTest::newRow("empty range") << 3 << 4096 << 500 << 500 << 1024;
}

void TestStretchReader::handsOverInOrder()
{
    QFETCH(int, threads);
    QFETCH(int, stretch);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, piece);
    const std::string bytes = sampleBytes(100'000);
    auto jobSaw
        = std::make_shared<std::vector<std::string>>(rt::StretchReader::BuffersPerThread * threads);
    rt::StretchReader reader(readFrom(bytes), collect(jobSaw), static_cast<std::uint64_t>(from),
        static_cast<std::uint64_t>(to), static_cast<unsigned>(threads),
        static_cast<std::size_t>(stretch), static_cast<std::size_t>(piece));
    QCOMPARE(reader.buffers(), jobSaw->size());
    std::uint64_t endAt = 0;
    const std::string got = takeAll(reader, *jobSaw, endAt);
    QCOMPARE(got, bytes.substr(from, to - from));
    QCOMPARE(endAt, static_cast<std::uint64_t>(to));
}

void TestStretchReader::failedReadIsMadeAgain()
{
    const std::string bytes = sampleBytes(50'000);
    std::atomic<int> failures {0};
    const rt::StretchReader::ReadAt plain = readFrom(bytes);
    auto jobSaw
        = std::make_shared<std::vector<std::string>>(3 * rt::StretchReader::BuffersPerThread);
    rt::StretchReader reader(
        [&](std::uint64_t offset, char* buffer, std::size_t max) {
            // The stretch at 20000 fails twice before it reads.
            if (offset == 20'000 && failures.fetch_add(1) < 2)
                throw std::runtime_error("device");
            return plain(offset, buffer, max);
        },
        collect(jobSaw), 0, bytes.size(), 3, 5'000, 1'000);
    std::string got;
    int thrown = 0;
    for (;;) {
        rt::StretchReader::Stretch s;
        try {
            while (!reader.take(s, 1.0)) { }
        } catch (const std::runtime_error&) {
            ++thrown;
            continue;
        }
        if (s.bytes.empty())
            break;
        got.append(s.bytes);
    }
    QCOMPARE(thrown, 2);
    QCOMPARE(got, bytes);
}

void TestStretchReader::fileEndingEarlyEndsTheStretches()
{
    // The range was taken when the file was larger; it has been cut to 12345 bytes since.
    const std::string bytes = sampleBytes(12'345);
    auto jobSaw
        = std::make_shared<std::vector<std::string>>(2 * rt::StretchReader::BuffersPerThread);
    rt::StretchReader reader(readFrom(bytes), collect(jobSaw), 0, 40'000, 2, 4'096, 1'024);
    std::uint64_t endAt = 0;
    QCOMPARE(takeAll(reader, *jobSaw, endAt), bytes);
    QCOMPARE(endAt, std::uint64_t(12'345));
}

void TestStretchReader::blockedReadHoldsOnlyItsThread()
{
    const std::string bytes = sampleBytes(10'000);
    const rt::StretchReader::ReadAt plain = readFrom(bytes);
    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto open = std::make_shared<bool>(false);
    auto jobSaw
        = std::make_shared<std::vector<std::string>>(2 * rt::StretchReader::BuffersPerThread);
    {
        rt::StretchReader reader(
            [plain, gate, open](std::uint64_t offset, char* buffer, std::size_t max) {
                std::unique_lock lock(gate->first);
                gate->second.wait(lock, [&] { return *open; });
                return plain(offset, buffer, max);
            },
            collect(jobSaw), 0, bytes.size(), 2, 4'096, 4'096);
        rt::StretchReader::Stretch s;
        // The caller is not held: it hears that nothing came in time.
        QVERIFY(!reader.take(s, 0.01));
        QVERIFY(!reader.take(s, 0.0));
        {
            const std::lock_guard lock(gate->first);
            *open = true;
        }
        gate->second.notify_all();
        std::uint64_t endAt = 0;
        QCOMPARE(takeAll(reader, *jobSaw, endAt), bytes);
    }
    // Ended while a read blocks: the reader goes at once; the thread lets go later.
    {
        const std::lock_guard lock(gate->first);
        *open = false;
    }
    rt::StretchReader blocked(
        [plain, gate, open](std::uint64_t offset, char* buffer, std::size_t max) {
            std::unique_lock lock(gate->first);
            gate->second.wait(lock, [&] { return *open; });
            return plain(offset, buffer, max);
        },
        collect(jobSaw), 0, bytes.size(), 2, 4'096, 4'096);
    rt::StretchReader::Stretch s;
    QVERIFY(!blocked.take(s, 0.01));
    {
        const std::lock_guard lock(gate->first);
        *open = true;
    }
    gate->second.notify_all();
}

QTEST_GUILESS_MAIN(TestStretchReader)
#include "tst_stretchreader.moc"
