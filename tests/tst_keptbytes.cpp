// The byte buffers a read leaves for the next: handed back again, within their bounds.
#include "platform/keptbytes.h"

#include <QTest>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t Chunk = std::size_t {4} << 20;

// Takes every buffer kept so far, so that each test starts with none.
void takeAllKept()
{
    for (int i = 0; i < 8; ++i)
        (void)rt::takeKeptBytes(1);
}

}  // namespace

class TestKeptBytes : public QObject
{
    Q_OBJECT

private slots:
    void init() { takeAllKept(); }
    void aKeptBufferIsHandedBack_data();
    void aKeptBufferIsHandedBack();
    void onlyTheLargestFewAreKept();
    void anOutsizedBufferIsLetGo();
};

void TestKeptBytes::aKeptBufferIsHandedBack_data()
{
    QTest::addColumn<qsizetype>("asked");
    QTest::addColumn<bool>("same");
    QTest::newRow("the same size") << qsizetype(Chunk) << true;
    QTest::newRow("a smaller size") << qsizetype(Chunk / 4) << true;
    QTest::newRow("a larger size: a fresh one") << qsizetype(2 * Chunk) << false;
}

void TestKeptBytes::aKeptBufferIsHandedBack()
{
    QFETCH(qsizetype, asked);
    QFETCH(bool, same);

    std::vector<char> first = rt::takeKeptBytes(Chunk);
    QCOMPARE(first.size(), Chunk);
    first.back() = 'z';
    const char* const storage = first.data();
    rt::keepBytes(std::move(first));

    const std::vector<char> again = rt::takeKeptBytes(static_cast<std::size_t>(asked));
    QCOMPARE(again.size(), static_cast<std::size_t>(asked));
    QCOMPARE(again.data() == storage, same);
}

void TestKeptBytes::onlyTheLargestFewAreKept()
{
    // Four given back: the smallest is the one let go. A buffer is told by its capacity.
    for (const std::size_t size : {Chunk / 8, Chunk, Chunk / 2, Chunk / 4})
        rt::keepBytes(std::vector<char>(size));
    std::vector<std::vector<char>> handedBack;
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 4; ++i) {
        handedBack.push_back(rt::takeKeptBytes(Chunk / 8));
        capacities.push_back(handedBack.back().capacity());
    }
    std::sort(capacities.begin(), capacities.end());
    // The last is a fresh one: none is left.
    const std::vector<std::size_t> expected {Chunk / 8, Chunk / 4, Chunk / 2, Chunk};
    QCOMPARE(capacities, expected);
    QCOMPARE(handedBack.back().capacity(), Chunk / 8);
}

void TestKeptBytes::anOutsizedBufferIsLetGo()
{
    // A line's spill may grow far past a chunk: it is not held on to.
    rt::keepBytes(std::vector<char>(64 * Chunk));
    QCOMPARE(rt::takeKeptBytes(Chunk).capacity(), Chunk);
}

QTEST_GUILESS_MAIN(TestKeptBytes)
#include "tst_keptbytes.moc"
