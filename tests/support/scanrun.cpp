/*
 * Feeds the same bytes in chosen chunks to different scans and tells in words where their results
 * differ. One template drives the plain search, the reference scan and the search fed by
 * stretches, and gathers the events, the outcome and the recent line as it changed from chunk to
 * chunk. Random logs supply the input, and the last function repeats the comparison for each
 * search kernel that can be used.
 */
#include "scanrun.h"

#include "monitor/logsearch.h"
#include "monitor/referencescan.h"
#include "monitor/searchkernels.h"
#include "monitor/stretchsummary.h"

#include <QStringList>

#include <algorithm>

namespace {

// Scan needs feed(), finish(), recentLine(), events() and outcome(). Empty input feeds nothing and
// leaves recent empty, but finish() still runs.
template <typename Scan>
ScanRun run(Scan& scan, std::string_view bytes, const Chunking& chunks)
{
    ScanRun result;
    std::size_t at = 0;
    std::size_t turn = 0;
    while (at < bytes.size()) {
        // Sizes are taken in turn, over and over; a size of 0, or no sizes at all, means
        // everything that is left. Sizes 3 and 5 on 10 bytes feed 3, 5 and then 2, as substr()
        // cuts the last chunk short.
        const std::size_t size = chunks.empty() || chunks[turn % chunks.size()] == 0
            ? bytes.size()
            : chunks[turn % chunks.size()];
        ++turn;
        scan.feed(bytes.substr(at, size));
        at += std::min(size, bytes.size() - at);
        ++result.chunks;
        // A line's bytes never change once its end was seen: its number tells it apart.
        const ScanLine& recent = scan.recentLine();
        // An entry is added only when the recent line changes, with the number of the chunk after
        // which it was first seen, counted from 1. The first chunk always adds one, even if no
        // line has ended yet.
        if (result.recent.empty() || result.recent.back().second.number != recent.number
            || result.recent.back().second.offset != recent.offset)
            result.recent.emplace_back(result.chunks, recent);
    }
    // Events and outcome are read only after finish(), so they include what the end of the input
    // settles.
    scan.finish();
    result.events = scan.events();
    result.outcome = scan.outcome();
    return result;
}

QString shown(const std::string& bytes)
{
    // Latin-1 turns each byte into one character, so broken UTF-8 can be shown too. The cut at 40
    // bytes comes before the escapes, and a line of 45 bytes ends in "..." with its full length
    // behind it.
    QString text = QString::fromLatin1(bytes.substr(0, 40).c_str());
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + text
        + (bytes.size() > 40 ? QStringLiteral("...\"") : QStringLiteral("\""))
        + QStringLiteral("(%1 bytes)").arg(bytes.size());
}

QString describe(const ScanLine& line)
{
    return QStringLiteral("line %1 at %2 %3")
        .arg(line.number)
        .arg(line.offset)
        .arg(shown(line.bytes));
}

// The search fed each chunk as a stretch read apart: summed up alone, then fed in order.
class StretchFed
{
public:
    explicit StretchFed(std::int16_t checkNextIn)
        : m_search(checkNextIn)
    {
    }
    void feed(std::string_view stretch)
    {
        feedStretch(m_search, stretch, summarizeStretch(stretch));
    }
    void finish() { m_search.finish(); }
    const ScanLine& recentLine() const { return m_search.recentLine(); }
    const std::vector<ScanEvent>& events() const { return m_search.events(); }
    const ScanOutcome& outcome() const { return m_search.outcome(); }

private:
    LogSearch m_search;
};

}  // namespace

// Events in short: "<line>:" then t (tested), y or r (rise), + (nCheckNext set after it).
QString brief(const std::vector<ScanEvent>& events)
{
    QStringList out;
    for (const ScanEvent& e : events) {
        QString text = QString::number(e.line) + QLatin1Char(':');
        if (e.test)
            text += QLatin1Char('t');
        if (e.rise == 1)
            text += QLatin1Char('y');
        if (e.rise == 2)
            text += QLatin1Char('r');
        if (e.checkNextAfter != 0)
            text += QLatin1Char('+');
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// The chunk bounds are the stretch bounds here, so the sizes decide where a line or a marker is
// split between two summaries.
ScanRun runStretches(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks)
{
    StretchFed scan(checkNextIn);
    return run(scan, bytes, chunks);
}

ScanRun runReference(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks)
{
    ReferenceScan scan(checkNextIn);
    return run(scan, bytes, chunks);
}

ScanRun runSearch(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks)
{
    LogSearch scan(checkNextIn);
    return run(scan, bytes, chunks);
}

QString describe(const ScanEvent& e)
{
    return QStringLiteral("{line %1 at %2%3 rise %4 checkNext %5 %6}")
        .arg(e.line)
        .arg(e.offset)
        .arg(e.test ? QStringLiteral(" test") : QString())
        .arg(e.rise)
        .arg(e.checkNextAfter)
        .arg(shown(e.bytes));
}

QString describe(const ScanOutcome& o)
{
    return QStringLiteral(
        "{status %1 checkNext %2 dateTest %3 lines %4 size %5 last [%6] tested [%7]%8}")
        .arg(o.status)
        .arg(o.checkNext)
        .arg(static_cast<int>(o.dateTest))
        .arg(o.lineCount)
        .arg(o.size)
        .arg(describe(o.lastLine), describe(o.lastTested))
        .arg(QString(o.lastTestedIsLast ? QStringLiteral(" is last") : QString())
            + (o.lastTestArmedBefore ? QStringLiteral(" armed before") : QString())
            + QStringLiteral(" read as ") + QLatin1String(encodingName(o.encoding)));
}

// Empty when both runs agree. The runs must have used the same chunking, because the recent lines
// are compared together with their chunk numbers.
QString differences(const ScanRun& expected, const ScanRun& actual)
{
    QStringList out;
    // Both descriptions go in by a single arg() call, so a "%2" inside the first is not taken for
    // the place of the second.
    if (expected.outcome != actual.outcome)
        out << QStringLiteral("outcome %1, expected %2")
                   .arg(describe(actual.outcome), describe(expected.outcome));
    if (expected.events != actual.events) {
        QStringList a;
        QStringList e;
        for (const ScanEvent& ev : actual.events)
            a << describe(ev);
        for (const ScanEvent& ev : expected.events)
            e << describe(ev);
        out << QStringLiteral("events %1, expected %2")
                   .arg(a.join(QLatin1Char(' ')), e.join(QLatin1Char(' ')));
    }
    // Runs to the end of the longer list, so an entry that one side lacks is told as "nothing".
    for (std::size_t i = 0; i < std::max(expected.recent.size(), actual.recent.size()); ++i) {
        if (i < expected.recent.size() && i < actual.recent.size()
            && expected.recent[i] == actual.recent[i])
            continue;
        const auto told
            = [](const std::vector<std::pair<std::size_t, ScanLine>>& list, std::size_t at) {
                  return at < list.size() ? QStringLiteral("from chunk %1 %2")
                                                .arg(list[at].first)
                                                .arg(describe(list[at].second))
                                          : QStringLiteral("nothing");
              };
        out << QStringLiteral("recent line %1, expected %2")
                   .arg(told(actual.recent, i), told(expected.recent, i));
        // Only the first differing entry is told, since one missing entry shifts all that follow
        // it.
        break;
    }
    return out.join(QStringLiteral("; "));
}

std::string randomLog(std::mt19937_64& rng, std::size_t pieces)
{
    // Line ends listed twice are drawn twice as often. "#" and "1" can meet to form "#1" across
    // two pieces, and "\xE2\x82" is a UTF-8 character cut short, which a following "\x80"
    // completes.
    static const char* const Pieces[] = {"#1", "#2", "#", "#3", "1", "2", "\r", "\n", "\r\n",
        "\r\n", "\n", "x", "job done", " 3/5/26 9:58:00 AM job 17 ended", "\xC3\xA9",
        "\xF0\x9F\x98\x80", "\xE2\x82", "\x80", " #1", "##2", "\r\r\n", "\n\r"};
    constexpr std::size_t Count = sizeof Pieces / sizeof Pieces[0];
    std::string log;
    for (std::size_t i = 0; i < pieces; ++i) {
        // One draw decides everything about a piece, so the same generator state and count give
        // the same log.
        const std::uint64_t r = rng();
        // About one piece in 97 is a long run of one letter: 70,000 bytes when r divides by 3,
        // otherwise 200 to 1099. A draw of 97 gives 297 times 't'.
        if (r % 97 == 0)
            log.append(static_cast<std::size_t>(r % 3 == 0 ? 70'000 : 200 + r % 900), 'a' + r % 26);
        else
            log += Pieces[(r >> 8) % Count];
    }
    return log;
}

QString differencesOnEveryKernel(
    std::string_view bytes, std::int16_t checkNextIn, const Chunking* chunkings, std::size_t count)
{
    for (const char* kernel : Kernels) {
        // A kernel that cannot be used is passed over, so an empty result speaks only for those
        // that ran.
        if (!searchkernels::use(kernel))
            continue;
        for (std::size_t i = 0; i < count; ++i) {
            const Chunking& chunks = chunkings[i];
            // The reference runs anew for each chunking, as its chunk numbers depend on it.
            const QString diff = differences(
                runReference(bytes, checkNextIn, chunks), runSearch(bytes, checkNextIn, chunks));
            // Stops at the first difference. The report names a chunking by its first size, so
            // each one needs at least one; sizes 3 and 5 appear as "chunks of 3".
            if (!diff.isEmpty())
                return QStringLiteral("%1, chunks of %2: %3")
                    .arg(QLatin1String(kernel))
                    .arg(chunks.front())
                    .arg(diff);
        }
    }
    return {};
}
