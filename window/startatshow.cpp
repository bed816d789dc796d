/*
 * Queues one zero-delay call that unticks the slots without a log and then presses Start.
 */
#include "startatshow.h"

#include "vessik_lumbra.h"

#include <QPointer>
#include <QTimer>

void startWhenShown(Vessik_Lumbra_& window)
{
    QTimer::singleShot(0, &window, [w = QPointer<Vessik_Lumbra_>(&window)] {
        // The guarded pointer is null once the window is destroyed.
        if (!w || !w->isStartEnabled())
            return;
        BoardModel& board = w->model();
        for (int n = 1; n <= 8; ++n) {
            if (board.slotLog(n).isEmpty())
                board.setSlotTicked(n, false);
        }
        w->pressStart();
    });
}
