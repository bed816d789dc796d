#include "slotscan.h"

#include "logsearch.h"
#include "logtext.h"
#include "platform/fileidentity.h"
#include "platform/inputfile.h"
#include "platform/linereader.h"
#include "platform/processors.h"
#include "platform/readwatcher.h"
#include "platform/textfiles.h"
#include "runtime/conversions.h"
#include "runtime/error.h"
#include "scanhost.h"
#include "splitread.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The status box shows at most this much of a line.
constexpr std::size_t ShowLimit = 4096;
// The longest character of any code page, in bytes.
constexpr std::size_t LongestCharacter = 4;
// The host is served at least every 20 ms while a log is read. The clock is looked at only
// now and then and a pump's own work varies, so the interval leaves room for both.
constexpr double PumpInterval = 0.016;
// A bounded wait for the reading thread lasts some milliseconds; one that seems to have lasted
// longer saw the program stopped or the machine asleep, and counts only this much.
constexpr double LongestWaitStep = 0.25;
// The log is read in chunks of this size: large reads cost the system least, and three of
// them (one searched, one waiting, one being read) keep memory small.
constexpr std::size_t ReadBytes = 4 << 20;
// The search is fed this much at a time; between two feeds the clock is looked at when
// this many lines or bytes went by since the last look. Each feed keeps its last bytes as the
// log's end fingerprint: a feed much larger than that copies little besides the search.
constexpr std::size_t FeedBytes = 64 * 1024;
constexpr std::uint64_t ClockEvery = 64;
constexpr std::uint64_t ClockEveryBytes = 1 << 20;

// Characters in the text, a pair of UTF-16 surrogates counting as one.
qsizetype characters(const QString& text)
{
    qsizetype n = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// True when the line has fewer than two characters of the system code page.
bool isShort(std::string_view line)
{
    if (line.size() < 2)
        return true;
    if (static_cast<unsigned char>(line[0]) < 0x80)
        return false;  // one ASCII byte and at least one more byte: two characters
    // Two characters of any code page fit in two of its longest characters.
    return characters(rt::fromLocal8Bit(line.substr(0, 2 * LongestCharacter))) < 2;
}

// The start of a line as the status box shows it: at most ShowLimit bytes, cut before a
// character that would not fit whole.
QString shownText(std::string_view line, bool utf8)
{
    if (line.size() <= ShowLimit)
        return logText(line, utf8);
    // A character cut in half decodes differently from the same character whole: keep only
    // what both readings agree on.
    const QString cut = logText(line.substr(0, ShowLimit), utf8);
    const QString more = logText(line.substr(0, ShowLimit + LongestCharacter), utf8);
    qsizetype n = 0;
    while (n < cut.size() && n < more.size() && cut[n] == more[n])
        ++n;
    return cut.left(n);
}

LineMark markOf(std::uint64_t number, std::string_view line, bool utf8)
{
    return {number, std::string(line.substr(0, LineMark::StartBytes)), utf8};
}

// What the reader's thread finds before its first read: whether the log only grew since the
// last scan, so that it is read from its old end. Looked at there, so that a file that hangs
// holds only that thread; written there before the first chunk is handed over.
struct Prepared
{
    std::optional<FileFacts> file;
    RescanMemo::Decision decision;
    std::uint64_t probed = 0;
};

}  // namespace

// One run of a slot's scan: the state its steps share, from the open to the facts.
class SlotScan::Run final : public rt::ReadWatcher
{
public:
    Run(SlotScan& scan, ScanHost& host, const ScanFields& fields, bool wholeRead)
        : m_scan(scan)
        , m_host(host)
        , m_f(fields)
        , m_wholeRead(wholeRead)
        , m_started(host.monotonic())
        , m_lastPump(m_started)
    {
        m_facts.logPath = fields.logPath;
    }

    void scan();

    // The reader's news, on this thread: between its chunks, inside a long line too, and while
    // a read waits, the host is served at the same pace. Each whole second in which no byte came
    // counts as a failure; only the reader's own bounded waits count towards it, so time in the
    // host's handlers (a modal box) does not, nor does a jump of the clock while the program was
    // stopped or the machine suspended.
    void beforeRead() override
    {
        afterFailures();
        if (m_host.monotonic() - m_lastPump >= PumpInterval)
            pump();
        m_resumedAt = m_host.monotonic();
    }
    void readWaiting(bool first) override;

private:
    // Runs one step; a failure is reported, the host pauses and the step runs again.
    template <typename Step>
    void retry(Step&& step)
    {
        for (;;) {
            try {
                step();
                return;
            } catch (const rt::RuntimeError& error) {
                report(error);
                m_host.pauseAfterFailure();
            }
        }
    }
    // Counts and reports a failure, and notes it in the slot's facts; past the limit the host
    // ends the program. No pause.
    void report(const rt::RuntimeError& error);
    // Measured from the pump's start, so the host is served at this pace however long its
    // handlers take.
    void pump()
    {
        m_lastPump = m_host.monotonic();
        m_pumpDue = false;
        if (m_search)
            show(m_search->recentLine());
        m_host.pumpEvents();
    }
    // A failure's report and pause has served the host: the pace starts again from there.
    void afterFailures()
    {
        if (m_f.errCount != m_failuresSeen) {
            m_failuresSeen = m_f.errCount;
            m_lastPump = m_host.monotonic();
        }
    }
    // Shows a line unless it is the one shown last, also when a failure report took its place.
    void show(const ScanLine& line)
    {
        if (!line.isSet() || line.number == m_shownLine)
            return;
        m_host.showLine(shownText(line.bytes, utf8()));
        m_shownLine = line.number;
    }
    void paint() { m_host.paintStatus(m_f.status, m_f.dateTest); }
    // Feeds the search, telling the host what it searched.
    void feed(std::string_view bytes)
    {
        const std::uint64_t at = m_search->state().offset;
        m_search->feed(bytes);
        searched(at, bytes);
    }
    void searched(std::uint64_t at, std::string_view bytes)
    {
        const Prepared& prepared = *m_prepared;
        m_host.bytesSearched(prepared.file ? *prepared.file : FileFacts {}, at, bytes);
    }
    // The lines the search hands on are UTF-8: the log began with a byte order mark.
    bool utf8() const { return searchesUtf8(m_search->encoding()); }
    void open();
    void readSplit();
    void act();
    void finish();

    SlotScan& m_scan;
    ScanHost& m_host;
    const ScanFields& m_f;
    const bool m_wholeRead;
    const double m_started;

    ScanFacts m_facts;
    bool m_armedHere = false;  // this scan's own "#2" armed the freshness test
    rt::LineReader* m_reader = nullptr;
    std::optional<LogSearch> m_search;
    std::size_t m_acted = 0;  // the search's events acted on
    std::string m_path;
    std::int16_t m_checkNextIn = 0;
    std::shared_ptr<Prepared> m_prepared = std::make_shared<Prepared>();
    std::string_view m_bytes;  // the chunk read last
    bool m_splitTried = false;
    std::uint64_t m_splitBytes = 0;  // read by the split read

    // The status box shows a line only when the host can show it: at each pump and at the
    // end. A failure report written meanwhile stays until a line read after it replaces it.
    std::uint64_t m_shownLine = 0;
    // The first bytes are always preceded by a pump; a clock reading set back by the interval
    // would not do, as the subtraction can round to just under it.
    bool m_pumpDue = true;
    double m_lastPump;
    double m_stalled = 0;    // seconds waited since the last chunk came
    double m_resumedAt = 0;  // when the reader's current bounded wait began
    int m_waitReports = 0;
    std::int16_t m_failuresSeen = 0;
};

void SlotScan::Run::readWaiting(bool first)
{
    if (first) {
        m_stalled = 0;
        m_waitReports = 0;
    }
    m_stalled += std::clamp(m_host.monotonic() - m_resumedAt, 0.0, LongestWaitStep);
    afterFailures();
    if (m_host.monotonic() - m_lastPump >= PumpInterval)
        pump();
    while (m_stalled >= m_waitReports + 1) {
        ++m_waitReports;
        report(rt::RuntimeError(rt::DeviceTimeout, QString(), m_f.logPath));
    }
    // Reports made here neither served the host nor paused.
    m_failuresSeen = m_f.errCount;
    m_resumedAt = m_host.monotonic();
}

void SlotScan::Run::report(const rt::RuntimeError& error)
{
    const QString text = failureReport(m_f.logPath, error.number(), error.description());
    ++m_f.errCount;
    m_host.reportError(error);
    m_host.reportFailure(text);
    // The lines read so far came before the report: none of them may replace it.
    if (m_search)
        m_shownLine = m_search->recentLine().number;
    ScanFacts& kept = m_scan.m_facts;
    kept.failure = text;
    kept.failureAt = m_host.now();
    kept.failing = true;
    m_host.factsChanged(kept);
    if (m_f.errCount > m_f.maxErrors)
        m_host.failureLimitPassed();
}

// Acts on the lines the search found, in file order, as a line-by-line scan would.
void SlotScan::Run::act()
{
    const std::vector<ScanEvent>& events = m_search->events();
    for (; m_acted < events.size(); ++m_acted) {
        const ScanEvent& e = events[m_acted];
        m_f.dateTest = 0;
        if (e.test) {
            const QString text = logText(e.bytes, utf8());
            retry([&] { m_f.dateTest = m_host.testStamp(text); });
            m_facts.tested = true;
            m_facts.testedLine = markOf(e.line, e.bytes, utf8());
            m_facts.armedByPrevious = !m_armedHere;
            m_facts.dateTest = m_f.dateTest;
            m_facts.timeout = m_f.timeout;
        }
        m_f.checkNext = e.checkNextAfter;
        if (e.rise == 0)
            continue;
        m_f.status = e.rise;
        (e.rise == 1 ? m_facts.yellow : m_facts.red) = markOf(e.line, e.bytes, utf8());
        m_armedHere = m_armedHere || e.checkNextAfter != 0;
        retry([&] { paint(); });
    }
}

// Opens the log on the reading thread, so that an open that hangs is waited for like a read,
// and takes its first chunk. A failed open is made again with the slot's path as it is then; a
// failed read reads again from the open file.
void SlotScan::Run::open()
{
    const auto prepare
        = [prepared = m_prepared, memo = m_scan.m_memo, path = m_path, checkNextIn = m_checkNextIn,
              whole = m_wholeRead](rt::InputFile& file) {
              Prepared& p = *prepared;
              p.file = fileFactsOfOpen(file.nativeHandle());
              p.probed = 0;
              p.decision = memo.decide(path, checkNextIn, p.file, whole,
                  [&](std::uint64_t offset, char* buffer, std::size_t size) {
                      const std::size_t got = file.readAt(offset, buffer, size);
                      p.probed += got;
                      return got;
                  });
              file.seek(p.decision.offset);
          };
    retry([&] { m_f.fileNo = rt::freeFile(); });
    retry([&] {
        if (!m_reader) {
            rt::openInputInBackground(m_f.fileNo, m_f.logPath, *this, ReadBytes, prepare);
            m_reader = &rt::reader(m_f.fileNo);
        }
        try {
            m_bytes = m_reader->readBytes(FeedBytes);
        } catch (const rt::RuntimeError&) {
            if (!m_reader->opened()) {
                rt::discard(m_f.fileNo);
                m_reader = nullptr;
            }
            throw;
        }
    });
}

void SlotScan::Run::scan()
{
    m_path = m_f.logPath.toStdString();
    m_checkNextIn = m_f.checkNext;
    open();
    const Prepared& prepared = *m_prepared;
    m_search.emplace(m_scan.m_memo.search(prepared.decision, m_checkNextIn, &isShort));
    m_facts.resumed = prepared.decision.resumes();
    m_facts.resumedAt = prepared.decision.offset;
    act();

    std::uint64_t endsAtLook = m_search->state().lineEnds;
    std::uint64_t fedSinceLook = 0;
    while (!m_bytes.empty()) {
        if (m_pumpDue)
            retry([&] { pump(); });
        feed(m_bytes);
        act();
        fedSinceLook += m_bytes.size();
        const std::uint64_t ends = m_search->state().lineEnds;
        if (ends - endsAtLook >= ClockEvery || fedSinceLook >= ClockEveryBytes) {
            endsAtLook = ends;
            fedSinceLook = 0;
            m_pumpDue = m_host.monotonic() - m_lastPump >= PumpInterval;
        }
        if (!m_splitTried)
            readSplit();
        retry([&] { m_bytes = m_reader->readBytes(FeedBytes); });
    }
    finish();
}

// Once the first bytes are searched, the rest of a large log is read on every processor; the
// plain reader then goes on from where that read ended, should the log have grown meanwhile.
void SlotScan::Run::readSplit()
{
    m_splitTried = true;
    const std::shared_ptr<rt::InputFile> file = m_reader->file();
    const Prepared& prepared = *m_prepared;
    const std::uint64_t from = m_search->state().offset;
    const std::uint64_t to = prepared.file ? prepared.file->size : 0;
    const unsigned processors = rt::usableProcessors();
    if (!file || !m_reader->drained() || to <= from || !SplitRead::pays(to - from, processors)
        || !SplitRead::looksCached(*file, from, to))
        return;
    std::optional<SplitRead> made;
    try {
        made.emplace(file, from, to, SplitRead::threadsFor(to - from, processors), *this);
    } catch (const std::system_error&) {
        return;  // no thread to be had: the plain read goes on
    } catch (const std::bad_alloc&) {
        return;
    }
    SplitRead& split = *made;
    for (bool more = true; more;) {
        if (m_pumpDue)
            retry([&] { pump(); });
        const std::uint64_t at = m_search->state().offset;
        retry([&] {
            more = split.feedNext(*m_search, [&](std::string_view bytes) { searched(at, bytes); });
        });
        act();
        m_pumpDue = m_host.monotonic() - m_lastPump >= PumpInterval;
    }
    m_splitBytes = split.bytesRead();
    retry([&] { file->seek(m_search->state().offset); });
}

// The end of the log: the last line shown, the last paint, the memo and the facts.
void SlotScan::Run::finish()
{
    // The state a rescan resumes from is the one before finish() settles the last line.
    const LogSearch::State reached = m_search->state();
    m_search->finish();
    act();
    const ScanOutcome& outcome = m_search->outcome();
    if (outcome.dateTest == DateTestEnd::Zero)
        m_f.dateTest = 0;
    m_f.checkNext = outcome.checkNext;
    retry([&] { show(outcome.lastLine); });
    retry([&] { paint(); });
    const Prepared& prepared = *m_prepared;
    if (prepared.file)
        m_scan.m_memo.remember(m_path, prepared.file->identity, reached, prepared.file->modified,
            prepared.file->changed);
    else
        m_scan.m_memo.forget();
    m_facts.bytesRead = m_reader->bytesRead() + prepared.probed + m_splitBytes;
    m_facts.fileSize = outcome.size;
    m_facts.lineCount = outcome.lineCount;
    retry([&] { rt::close(m_f.fileNo); });

    m_facts.scanned = true;
    m_facts.seconds = m_host.monotonic() - m_started;
    m_facts.endedAt = m_host.now();
    m_facts.testedIsLast = m_facts.tested && m_facts.testedLine.number == m_facts.lineCount;
    m_facts.numberRed = m_f.dateTest == 1;
    m_facts.redCarried = m_facts.numberRed && !(m_facts.testedIsLast && m_facts.dateTest == 1);
    ScanFacts& kept = m_scan.m_facts;
    if (m_f.errCount > 0) {
        m_facts.failure = kept.failure;
        m_facts.failureAt = kept.failureAt;
    }
    kept = std::move(m_facts);
    m_host.factsChanged(kept);
}

void SlotScan::run(ScanHost& host, const ScanFields& fields, bool wholeRead)
{
    fields.errCount = 0;
    fields.status = 0;
    host.paintStatus(fields.status, fields.dateTest);
    Run(*this, host, fields, wholeRead).scan();
}

QString SlotScan::failureReport(
    const QString& path, std::int32_t number, const QString& description)
{
    return QStringLiteral("Opening Input File  Error ") + path + QLatin1Char(' ')
        + rt::plainNumber(number) + QLatin1Char(' ') + description
        + QStringLiteral(" Program will timeout in 5 minutes");
}
