#include "runtime/dates.h"
#include "runtime/services.h"
#include "vessik_lumbra.h"

#include <QScopedValueRollback>

#include <utility>

namespace {

constexpr std::int16_t EndHour = 20;
constexpr std::int16_t PauseSeconds = 2;

}  // namespace

void Vessik_Lumbra_::Start_Click()
{
    StopProg->setEnabled(true);
    Command1->setEnabled(false);
    nStop = 0;
    Start->setEnabled(false);
    // Start after Stop while the stopped pass still runs: one cycle at a time, so this
    // withdraws the stop request and asks the running cycle for a whole pass after this one.
    if (m_cycleRunning) {
        m_passAsked = true;
        m_wholeAsked = true;
        return;
    }
    startPressed();
    m_wholeAsked = false;
    const QScopedValueRollback running(m_cycleRunning, true);
    for (int n = 1; n <= 8; ++n)
        slotControls(n).bar->setEnabled(false);

    for (;;) {
        if (nStop == 1) {
            Start->setEnabled(true);
            for (int n = 1; n <= 8; ++n)
                slotControls(n).bar->setEnabled(true);
            nStop = 0;
            return;
        }

        m_passAsked = false;
        // Every Start counts: the pass after it reads whole, not the rest of the running one.
        if (std::exchange(m_wholeAsked, false))
            startPressed();
        for (int turn = 1; turn <= 8; ++turn) {
            if (StopProg->value()) {
                turn = 8;
                Continious->setValue(0);
            }
            rt::services().pumpEvents();
            const SlotControls c = slotControls(turn);
            if (c.check->value() == 1) {
                c.busy->setBackColour(vGreen.toInt());
                std::int16_t nServr = static_cast<std::int16_t>(turn);
                ScanLog(nServr);
                c.busy->setBackColour(vBlack.toInt());
            }
            wait(PauseSeconds);
        }

        // The end hour ends the program even when another pass was asked for.
        if (nExpire(EndHour) == 1) {
            Continious->setValue(0);
            m_passAsked = false;
        }

        if (Continious->value() != 1 && !m_passAsked) {
            Start->setEnabled(true);
            StopProg->setEnabled(false);
            if (nExpire(EndHour) == 1)
                endProgram(0);
            Command1->setEnabled(true);
            return;
        }
    }
}

void Vessik_Lumbra_::StopProg_Click()
{
    nStop = 1;
    m_passAsked = false;
    StopProg->setEnabled(false);
    Start->setEnabled(true);
    Command1->setEnabled(true);
}

void Vessik_Lumbra_::wait(std::int16_t nSeconds)
{
    // Measured on the monotonic clock, so a pause lasts as long across midnight.
    rt::Services& s = rt::services();
    const double until = s.monotonic() + nSeconds;
    for (double now = s.monotonic(); now < until; now = s.monotonic())
        s.pumpEventsFor(until - now);
}

std::int16_t Vessik_Lumbra_::nExpire(std::int16_t nHours)
{
    return rt::hourOf(rt::timeNow()) >= nHours ? 1 : 0;
}
