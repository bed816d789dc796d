#include "monitor/logsearch.h"
#include "runtime/conversions.h"
#include "runtime/fileidentity.h"
#include "runtime/inputfile.h"
#include "runtime/linereader.h"
#include "runtime/readwatcher.h"
#include "runtime/services.h"
#include "runtime/textfiles.h"
#include "vessik_lumbra.h"

#include <QScopedValueRollback>

#include <functional>
#include <optional>

namespace {

// The status box shows at most this much of a line.
constexpr std::size_t ShowLimit = 4096;
// The longest character of any code page, in bytes.
constexpr std::size_t LongestCharacter = 4;
// The window is served at least every 20 ms while a log is read. The clock is looked at only
// now and then and a pump's own work varies, so the interval leaves room for both.
constexpr double PumpInterval = 0.016;
// The log is read in chunks of this size: large reads cost the system least, and three of
// them (one searched, one waiting, one being read) keep memory small.
constexpr std::size_t ReadBytes = 4 << 20;
// The search is fed this much at a time; between two feeds the clock is looked at when
// this many lines or bytes went by since the last look.
constexpr std::size_t FeedBytes = 16 * 1024;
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
QString shownText(std::string_view line)
{
    if (line.size() <= ShowLimit)
        return rt::fromLocal8Bit(line);
    // A character cut in half decodes differently from the same character whole: keep only
    // what both readings agree on.
    const QString cut = rt::fromLocal8Bit(line.substr(0, ShowLimit));
    const QString more = rt::fromLocal8Bit(line.substr(0, ShowLimit + LongestCharacter));
    qsizetype n = 0;
    while (n < cut.size() && n < more.size() && cut[n] == more[n])
        ++n;
    return cut.left(n);
}

LineMark markOf(std::uint64_t number, std::string_view line)
{
    return {number, std::string(line.substr(0, LineMark::StartBytes))};
}

// The identity and size of the file that is open, not of whatever its path names now.
std::optional<FileFacts> factsOfOpen(const rt::InputFile& file)
{
    return fileFactsOfOpen(file.nativeHandle());
}

// Hands a reader's news to the scan's own functions.
struct ScanWatcher final : rt::ReadWatcher
{
    std::function<void()> before;
    std::function<void(bool, bool)> waiting;
    void beforeRead() override { before(); }
    void readWaiting(bool first, bool stalled) override { waiting(first, stalled); }
};

}  // namespace

template <typename Step>
void Vessik_Lumbra_::retryStep(std::int16_t nServr, Step&& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const rt::RuntimeError& error) {
            m_err = error;
            ErrorHandler(sSlotLog(nServr));
        }
    }
}

void Vessik_Lumbra_::paintSlot(std::int16_t nServr)
{
    nMode = nStatus(nServr);
    nSlot = nServr;
    Robot();
}

void Vessik_Lumbra_::showLine(const ScanLine& line)
{
    if (!line.isSet() || line.number == m_shownLine)
        return;
    Text19->setText(shownText(line.bytes));
    m_shownLine = line.number;
}

void Vessik_Lumbra_::ScanLog(std::int16_t& nServr)
{
    if (nServr == 1) {
        Text19->setText(QString(35, QLatin1Char(' ')));
        Text19->setBackColour(lWhite);
    }
    nErrCount = 0;
    nStatus(nServr) = 0;
    paintSlot(nServr);

    rt::Services& services = rt::services();
    const QScopedValueRollback scanning(m_scanSlot, nServr);
    // Looked up once: the events change it, and nServr does not change.
    std::int16_t& status = nStatus(nServr);
    ScanFacts facts;
    facts.logPath = sSlotLog(nServr);
    const double started = services.monotonic();
    bool armedHere = false;  // this scan's own "#2" armed the freshness test

    // A pass begins with a slot not above the one scanned last; the cadence says which passes
    // read every log whole.
    if (m_cadenceStart != m_startCount) {
        m_cadenceStart = m_startCount;
        m_cadence.start();
        m_lastScanned = 0;
    }
    if (m_lastScanned == 0 || nServr <= m_lastScanned)
        m_wholePass = m_cadence.beginPass();
    m_lastScanned = nServr;

    rt::LineReader* reader = nullptr;
    std::optional<LogSearch> search;
    // The status box shows a line only when the window can show it: at each pump and at the
    // end. A failure report written meanwhile stays until a later line replaces it.
    m_shownLine = 0;
    // The first bytes are always preceded by a pump; a clock reading set back by the interval
    // would not do, as the subtraction can round to just under it.
    bool pumpDue = true;
    double lastPump = started;
    // Measured from the pump's start, so the window is served at this pace however long its
    // handlers take.
    const auto pump = [&] {
        lastPump = services.monotonic();
        pumpDue = false;
        if (search)
            showLine(search->recentLine());
        services.pumpEvents();
    };

    // The log is read on a thread of its own. Between its chunks, inside a long line too, and
    // while a read waits, the window is served at the same pace; a read still waiting after a
    // second counts as a failure for every second it waits.
    double waitStart = 0;
    int waitReports = 0;
    ScanWatcher watcher;
    // A failure's report has served the window and paused: the pace starts again from there.
    std::int16_t failuresSeen = 0;
    const auto afterFailures = [&] {
        if (nErrCount != failuresSeen) {
            failuresSeen = nErrCount;
            lastPump = services.monotonic();
        }
    };
    watcher.before = [&] {
        afterFailures();
        if (services.monotonic() - lastPump >= PumpInterval)
            pump();
    };
    watcher.waiting = [&](bool first, bool stalled) {
        afterFailures();
        if (first) {
            waitStart = services.monotonic();
            waitReports = 0;
        }
        if (stalled || services.monotonic() - lastPump >= PumpInterval)
            pump();
        while (services.monotonic() - waitStart >= waitReports + 1) {
            ++waitReports;
            m_err = rt::RuntimeError(rt::DeviceTimeout, QString(), sSlotLog(nServr));
            reportFailure(sSlotLog(nServr));
        }
    };

    // Acts on the lines the search found, in file order, as a line-by-line scan would.
    std::size_t acted = 0;
    const auto act = [&] {
        const std::vector<ScanEvent>& events = search->events();
        for (; acted < events.size(); ++acted) {
            const ScanEvent& e = events[acted];
            nDateTest = 0;
            if (e.test) {
                const QString text = rt::fromLocal8Bit(e.bytes);
                retryStep(nServr, [&] { nDateTest = nTestDate(text); });
                facts.tested = true;
                facts.testedLine = markOf(e.line, e.bytes);
                facts.armedByPrevious = !armedHere;
                facts.dateTest = nDateTest;
                facts.timeout = nTimeout;
            }
            nCheckNext = e.checkNextAfter;
            if (e.rise == 0)
                continue;
            status = e.rise;
            (e.rise == 1 ? facts.yellow : facts.red) = markOf(e.line, e.bytes);
            armedHere = armedHere || e.checkNextAfter != 0;
            retryStep(nServr, [&] { paintSlot(nServr); });
        }
    };

    RescanMemo& memo = m_rescan[static_cast<std::size_t>(nServr)];
    const std::string path = sSlotLog(nServr).toStdString();
    const std::int16_t checkNextIn = nCheckNext;
    // What the reader's thread finds before its first read: whether the log only grew since
    // the last scan, so that it is read from its old end. Looked at there, so that a file that
    // hangs holds only that thread; written there before the first chunk is handed over.
    struct Prepared
    {
        std::optional<FileFacts> file;
        RescanMemo::Decision decision;
        std::uint64_t probed = 0;
    };
    const auto prepared = std::make_shared<Prepared>();
    const auto prepare
        = [prepared, memo, path, checkNextIn, whole = m_wholePass](rt::InputFile& file) {
              Prepared& p = *prepared;
              p.file = factsOfOpen(file);
              p.probed = 0;
              p.decision = memo.decide(path, checkNextIn, p.file, whole,
                  [&](std::uint64_t offset, char* buffer, std::size_t size) {
                      const std::size_t got = file.readAt(offset, buffer, size);
                      p.probed += got;
                      return got;
                  });
              file.seek(p.decision.offset);
          };
    retryStep(nServr, [&] { nFileNo(nServr) = rt::freeFile(); });
    // Opened on the reading thread too, so an open that hangs is waited for like a read. A
    // failed open is made again with the slot's path as it is then; a failed read reads again
    // from the open file.
    std::string_view bytes;
    retryStep(nServr, [&] {
        if (!reader) {
            rt::openInputInBackground(
                nFileNo(nServr), sSlotLog(nServr), watcher, ReadBytes, prepare);
            reader = &rt::reader(nFileNo(nServr));
        }
        try {
            bytes = reader->readBytes(FeedBytes);
        } catch (const rt::RuntimeError&) {
            if (!reader->opened()) {
                rt::discard(nFileNo(nServr));
                reader = nullptr;
            }
            throw;
        }
    });
    search.emplace(memo.search(prepared->decision, checkNextIn, &isShort));
    facts.resumed = prepared->decision.resumes();
    facts.resumedAt = prepared->decision.offset;
    act();

    std::uint64_t endsAtLook = search->state().lineEnds;
    std::uint64_t fedSinceLook = 0;
    while (!bytes.empty()) {
        if (pumpDue)
            retryStep(nServr, pump);
        search->feed(bytes);
        act();
        fedSinceLook += bytes.size();
        const std::uint64_t ends = search->state().lineEnds;
        if (ends - endsAtLook >= ClockEvery || fedSinceLook >= ClockEveryBytes) {
            endsAtLook = ends;
            fedSinceLook = 0;
            pumpDue = services.monotonic() - lastPump >= PumpInterval;
        }
        retryStep(nServr, [&] { bytes = reader->readBytes(FeedBytes); });
    }

    const LogSearch::State reached = search->state();
    search->finish();
    act();
    const ScanOutcome& outcome = search->outcome();
    if (outcome.dateTest == DateTestEnd::Zero)
        nDateTest = 0;
    nCheckNext = outcome.checkNext;
    retryStep(nServr, [&] { showLine(outcome.lastLine); });
    retryStep(nServr, [&] { paintSlot(nServr); });
    if (prepared->file)
        memo.remember(path, prepared->file->identity, reached);
    else
        memo.forget();
    facts.bytesRead = reader->bytesRead() + prepared->probed;
    facts.fileSize = outcome.size;
    facts.lineCount = outcome.lineCount;
    retryStep(nServr, [&] { rt::close(nFileNo(nServr)); });

    facts.scanned = true;
    facts.seconds = services.monotonic() - started;
    facts.endedAt = services.now();
    facts.testedIsLast = facts.tested && facts.testedLine.number == facts.lineCount;
    facts.numberRed = nDateTest == 1;
    facts.redCarried = facts.numberRed && !(facts.testedIsLast && facts.dateTest == 1);
    ScanFacts& kept = scanFacts[static_cast<std::size_t>(nServr)];
    if (nErrCount > 0) {
        facts.failure = kept.failure;
        facts.failureAt = kept.failureAt;
    }
    kept = std::move(facts);
    emit scanFactsChanged(nServr);
}

void Vessik_Lumbra_::reportFailure(const QString& sFileName)
{
    const rt::RuntimeError error = m_err.value_or(rt::RuntimeError(0));
    Text19->setText(QStringLiteral("Opening Input File  Error ") + sFileName + QLatin1Char(' ')
        + rt::plainNumber(error.number()) + QLatin1Char(' ') + error.description()
        + QStringLiteral(" Program will timeout in 5 minutes"));
    Text19->setBackColour(vRed.toInt());
    ++nErrCount;
    rt::Services& services = rt::services();
    if (m_scanSlot >= 1 && m_scanSlot <= 8) {
        ScanFacts& facts = scanFacts[static_cast<std::size_t>(m_scanSlot)];
        facts.failure = Text19->text();
        facts.failureAt = services.now();
        facts.failing = true;
        emit scanFactsChanged(m_scanSlot);
    }
    if (nErrCount > nMaxErrors) {
        services.messageBox(QStringLiteral("File open timeout quitting program"), QString());
        services.end(1);
    }
}

void Vessik_Lumbra_::ErrorHandler(const QString& sFileName)
{
    reportFailure(sFileName);
    rt::Services& services = rt::services();
    const double t = services.monotonic();
    services.pumpEvents();
    for (double now = services.monotonic(); t + 1 > now; now = services.monotonic())
        services.sleep(t + 1 - now);
}
