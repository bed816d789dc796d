/*
 * Runs one slot's log scan and carries out in the window what the scan reports. ScanLog clears the
 * failure count, notes the slot in m_scanSlot and hands the window itself to that slot's scan
 * object. paintStatus and factsChanged take the slot from m_scanSlot, so they depend on being
 * called during that run.
 */
#include "runtime/services.h"
#include "vessik_lumbra.h"

#include <QScopedValueRollback>

#include <cstdlib>

void Vessik_Lumbra_::ScanLog(std::int16_t& nServr)
{
    if (nServr == 1) {
        Text19->setText(QString(35, QLatin1Char(' ')));
        Text19->setBackColour(lWhite);
    }
    nErrCount = 0;
    // Looked up once: nServr does not change.
    const ScanFields fields {nStatus(nServr), nFileNo(nServr), nCheckNext, nDateTest, nErrCount,
        nMaxErrors, sSlotLog(nServr), nTimeout};
    // Puts the former slot back on every way out of the function.
    const QScopedValueRollback scanning(m_scanSlot, nServr);
    m_scans[static_cast<std::size_t>(nServr)].run(*this, fields, m_passes.wholeRead(nServr));
}

void Vessik_Lumbra_::showLine(const QString& text) { Text19->setText(text); }

void Vessik_Lumbra_::paintStatus(std::int16_t status, std::int16_t)
{
    // Robot reads nDateTest itself, which the scan keeps current.
    nMode = status;
    nSlot = m_scanSlot;
    Robot();
}

std::int16_t Vessik_Lumbra_::testStamp(const QString& line) { return nTestDate(line); }

void Vessik_Lumbra_::reportFailure(const QString& report)
{
    Text19->setText(report);
    Text19->setBackColour(vRed.toInt());
}

void Vessik_Lumbra_::failureLimitPassed()
{
    rt::Services& services = rt::services();
    services.messageBox(QStringLiteral("File open timeout quitting program"), QString());
    endProgram(1);
}

void Vessik_Lumbra_::pauseAfterFailure()
{
    rt::Services& services = rt::services();
    const double t = services.monotonic();
    services.pumpEvents();
    // t was taken before the events were pumped, so their time counts: 0.3 s of events leaves 0.7
    // s to sleep. A sleep that ends early is followed by another.
    for (double now = services.monotonic(); t + 1 > now; now = services.monotonic())
        services.sleep(t + 1 - now);
}

void Vessik_Lumbra_::factsChanged(const ScanFacts& facts)
{
    if (m_scanSlot < 1 || m_scanSlot > 8)
        return;
    // Stored before the signal, because MetricsExport reads scanFacts when it arrives.
    scanFacts[static_cast<std::size_t>(m_scanSlot)] = facts;
    emit scanFactsChanged(m_scanSlot);
}

void Vessik_Lumbra_::pumpEvents() { rt::services().pumpEvents(); }

double Vessik_Lumbra_::monotonic() { return rt::services().monotonic(); }

QDateTime Vessik_Lumbra_::now() { return rt::services().now(); }
