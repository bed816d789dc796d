#include "conversions.h"
#include "linereader.h"
#include "services.h"
#include "textfiles.h"
#include "vessik_lumbra.h"

namespace {

// A line is kept up to this many bytes; the markers and the timestamp lie at its start, and
// memory stays bounded however long a line is.
constexpr std::size_t KeepLimit = 64 * 1024;
// The status box shows at most this much of a line.
constexpr std::size_t ShowLimit = 4096;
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

// True when the line has fewer than two characters of the system code page.
bool isShort(std::string_view line)
{
    if (line.size() < 2)
        return true;
    if (static_cast<unsigned char>(line[0]) < 0x80)
        return false;  // one ASCII byte and at least one more byte: two characters
    // Eight bytes hold at least two characters of any multi-byte code page.
    return rt::fromLocal8Bit(line.substr(0, 8)).size() < 2;
}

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
    Text19->setText(rt::fromLocal8Bit(reader.lastLine().substr(0, ShowLimit)));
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
    rt::LineReader* reader = nullptr;
    // Looked up once: the line loop reads it for every line, and nServr does not change.
    std::int16_t& status = nStatus(nServr);
    retryStep(nServr, [&] { nFileNo(nServr) = rt::freeFile(); });
    retryStep(nServr, [&] { rt::openInput(nFileNo(nServr), sSlotLog(nServr)); });
    retryStep(nServr, [&] { reader = &rt::reader(nFileNo(nServr)); });

    // The status box is updated only when the window can show it: before each pump and at
    // the end. Until then the line read last waits in the reader; a failure report written
    // meanwhile takes its place.
    m_linePending = false;
    // The first line is always preceded by a pump; a clock reading set back by the interval
    // would not do, as the subtraction can round to just under it.
    bool pumpDue = true;
    double lastPump = 0;
    unsigned sinceClock = 0;
    std::uint64_t bytesSinceClock = 0;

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
        if (pumpDue) {
            // Measured from the pump's start, so the window is served at this pace however
            // long its handlers take.
            lastPump = services.monotonic();
            retryStep(nServr, [&] {
                showPendingLine(*reader);
                services.pumpEvents();
            });
            pumpDue = false;
        }

        std::string_view sLine;
        retryStep(nServr, [&] { sLine = reader->readLine(KeepLimit); });
        m_linePending = true;
        bytesSinceClock += reader->lastLength();
        nDateTest = 0;
        if (isShort(sLine))
            continue;

        if (nCheckNext != 0) {
            const QString text = rt::fromLocal8Bit(sLine);
            retryStep(nServr, [&] { nDateTest = nTestDate(text); });
            nCheckNext = 0;
        }
        if (status == 1 && beginsWith(sLine, '2')) {
            nCheckNext = 1;
            status = 2;
            retryStep(nServr, [&] { paintSlot(nServr); });
        }
        if (status == 0) {
            if (beginsWith(sLine, '1')) {
                status = 1;
                retryStep(nServr, [&] { paintSlot(nServr); });
            }
            if (beginsWith(sLine, '2')) {
                status = 2;
                retryStep(nServr, [&] { paintSlot(nServr); });
            }
        }
    }

    retryStep(nServr, [&] { showPendingLine(*reader); });
    retryStep(nServr, [&] { paintSlot(nServr); });
    retryStep(nServr, [&] { rt::close(nFileNo(nServr)); });
}

void Vessik_Lumbra_::ErrorHandler(const QString& sFileName)
{
    const rt::RuntimeError error = m_err.value_or(rt::RuntimeError(0));
    Text19->setText(QStringLiteral("Opening Input File  Error ") + sFileName + QLatin1Char(' ')
        + rt::plainNumber(error.number()) + QLatin1Char(' ') + error.description()
        + QStringLiteral(" Program will timeout in 5 minutes"));
    Text19->setBackColour(vRed.toInt());
    m_linePending = false;
    ++nErrCount;
    rt::Services& services = rt::services();
    if (nErrCount > nMaxErrors) {
        services.messageBox(QStringLiteral("File open timeout quitting program"), QString());
        services.end(1);
    }
    const double t = services.monotonic();
    services.pumpEvents();
    for (double now = services.monotonic(); t + 1 > now; now = services.monotonic())
        services.sleep(t + 1 - now);
}
