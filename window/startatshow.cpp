/*
 * Defers the press of Start with a zero timer and first unticks the slots whose log path is empty.
 */
#include "startatshow.h"

#include "vessik_lumbra.h"

#include <QPointer>
#include <QTimer>

void startWhenShown(Vessik_Lumbra_& window)
{
    QTimer::singleShot(0, &window, [w = QPointer<Vessik_Lumbra_>(&window)] {
        // Tested before the loop, so a disabled Start leaves the ticks alone.
        if (!w || !w->Start->isEnabled())
            return;
        for (int n = 1; n <= 8; ++n) {
            if (w->sSlotLog(n).isEmpty())
                w->slotControls(n).check->setValue(0);
        }
        w->Start->click();
    });
}
