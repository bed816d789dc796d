#pragma once

#include "slotalertstate.h"

#include <QList>
#include <QString>

// The board as its tray icon tells it: the worst lamp of the watched slots and a tooltip that
// names the slots that are yellow, red or failing.
struct TraySummary
{
    int worstLamp = 0;  // 0 green, 1 yellow, 2 red
    bool anyFailing = false;
    QString toolTip;
};

// The summary of the slots' latest states (at most one per slot; slots not watched are left
// out of the lamp and the tooltip).
TraySummary traySummary(const QList<SlotAlertState>& states);
