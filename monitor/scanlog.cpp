#include "conversions.h"
#include "linereader.h"
#include "readwatcher.h"
#include "services.h"
#include "textfiles.h"
#include "vessik_lumbra.h"

#include <QScopedValueRollback>

#include <functional>

namespace {

// A line is kept up to this many bytes; the markers and the timestamp lie at its start, and
// memory stays bounded however long a line is.
constexpr std::size_t KeepLimit = 64 * 1024;
// The status box shows at most this much of a line.
constexpr std::size_t ShowLimit = 4096;
// The longest character of any code page, in bytes.
constexpr std::size_t LongestCharacter = 4;
// The window is served at least every 20 ms while a log is read. The clock is looked at only
// now and then and a pump's own work varies, so the interval leaves room for both.
constexpr double PumpInterval = 0.016;
// How many lines, or bytes of long lines, go by between two looks at the clock.
constexpr unsigned ClockEvery = 64;
constexpr std::uint64_t ClockEveryBytes = 1 << 20;

bool beginsWith(std::string_view line, char digit)
{
    return line.size() >= 2 && line[0] == '#' && line[1] == digit;
}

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

// Hands a reader's news to the scan's own functions.
struct ScanWatcher final : rt::ReadWatcher
{
    std::function<void()> before;
    std::function<void(bool)> waiting;
    void beforeRead() override { before(); }
    void readWaiting(bool first) override { waiting(first); }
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

void Vessik_Lumbra_::showPendingLine(const rt::LineReader& reader)
{
    if (!m_linePending)
        return;
    Text19->setText(shownText(reader.lastLine()));
    m_linePending = false;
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
    rt::LineReader* reader = nullptr;
    // Looked up once: the line loop reads it for every line, and nServr does not change.
    std::int16_t& status = nStatus(nServr);
    ScanFacts facts;
    facts.logPath = sSlotLog(nServr);
    const double started = services.monotonic();
    bool armedHere = false;  // this scan's own "#2" armed the freshness test

    // The status box is updated only when the window can show it: before each pump and at
    // the end. Until then the line read last waits in the reader; a failure report written
    // meanwhile takes its place.
    m_linePending = false;
    // The first line is always preceded by a pump; a clock reading set back by the interval
    // would not do, as the subtraction can round to just under it.
    bool pumpDue = true;
    double lastPump = started;
    unsigned sinceClock = 0;
    std::uint64_t bytesSinceClock = 0;
    // Measured from the pump's start, so the window is served at this pace however long its
    // handlers take.
    const auto pump = [&] {
        lastPump = services.monotonic();
        pumpDue = false;
        if (reader)
            showPendingLine(*reader);
        services.pumpEvents();
    };

    // The log is read on a thread of its own. Between its chunks, inside a long line too, and
    // while a read waits, the window is served at the same pace as between lines; a read still
    // waiting after a second counts as a failure for every second it waits.
    double waitStart = 0;
    int waitReports = 0;
    ScanWatcher watcher;
    watcher.before = [&] {
        if (services.monotonic() - lastPump >= PumpInterval)
            pump();
    };
    watcher.waiting = [&](bool first) {
        if (first) {
            waitStart = services.monotonic();
            waitReports = 0;
        }
        // The reader has waited a slice of the pace already.
        pump();
        while (services.monotonic() - waitStart >= waitReports + 1) {
            ++waitReports;
            m_err = rt::RuntimeError(rt::DeviceTimeout, QString(), sSlotLog(nServr));
            reportFailure(sSlotLog(nServr));
        }
    };

    retryStep(nServr, [&] { nFileNo(nServr) = rt::freeFile(); });
    retryStep(nServr, [&] { rt::openInput(nFileNo(nServr), sSlotLog(nServr)); });
    retryStep(nServr, [&] {
        reader = &rt::reader(nFileNo(nServr));
        reader->readInBackground(watcher);
    });

    for (;;) {
        bool atEnd = false;
        retryStep(nServr, [&] { atEnd = reader->atEnd(); });
        if (atEnd)
            break;

        if (!pumpDue && (++sinceClock >= ClockEvery || bytesSinceClock >= ClockEveryBytes)) {
            sinceClock = 0;
            bytesSinceClock = 0;
            pumpDue = services.monotonic() - lastPump >= PumpInterval;
        }
        if (pumpDue)
            retryStep(nServr, pump);

        std::string_view sLine;
        retryStep(nServr, [&] { sLine = reader->readLine(KeepLimit); });
        m_linePending = true;
        ++facts.lineCount;
        bytesSinceClock += reader->lastLength();
        nDateTest = 0;
        if (isShort(sLine))
            continue;

        if (nCheckNext != 0) {
            const QString text = rt::fromLocal8Bit(sLine);
            retryStep(nServr, [&] { nDateTest = nTestDate(text); });
            nCheckNext = 0;
            facts.tested = true;
            facts.testedLine = markOf(facts.lineCount, sLine);
            facts.armedByPrevious = !armedHere;
            facts.dateTest = nDateTest;
        }
        if (status == 1 && beginsWith(sLine, '2')) {
            nCheckNext = 1;
            armedHere = true;
            status = 2;
            facts.red = markOf(facts.lineCount, sLine);
            retryStep(nServr, [&] { paintSlot(nServr); });
        }
        if (status == 0) {
            if (beginsWith(sLine, '1')) {
                status = 1;
                facts.yellow = markOf(facts.lineCount, sLine);
                retryStep(nServr, [&] { paintSlot(nServr); });
            }
            if (beginsWith(sLine, '2')) {
                status = 2;
                facts.red = markOf(facts.lineCount, sLine);
                retryStep(nServr, [&] { paintSlot(nServr); });
            }
        }
    }

    retryStep(nServr, [&] { showPendingLine(*reader); });
    retryStep(nServr, [&] { paintSlot(nServr); });
    facts.bytesRead = reader->bytesRead();
    facts.fileSize = reader->fileSize();
    retryStep(nServr, [&] { rt::close(nFileNo(nServr)); });

    facts.scanned = true;
    facts.seconds = services.monotonic() - started;
    facts.endedAt = services.now();
    facts.testedIsLast = facts.tested && facts.testedLine.number == facts.lineCount;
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
    m_linePending = false;
    ++nErrCount;
    rt::Services& services = rt::services();
    if (m_scanSlot >= 1 && m_scanSlot <= 8) {
        ScanFacts& facts = scanFacts[static_cast<std::size_t>(m_scanSlot)];
        facts.failure = Text19->text();
        facts.failureAt = services.now();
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
