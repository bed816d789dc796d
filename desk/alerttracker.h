#pragma once

#include "notice.h"
#include "slotalertstate.h"

#include <QList>

#include <array>
#include <optional>

// Decides what the desktop is told of the board's slots: one notice when a slot turns red, when
// its number box turns red and when it starts failing, not one for every pass that finds the same.
// A slot that goes back (green or yellow, a white number box, read again) may turn again later.
class AlertTracker
{
public:
    static constexpr int Slots = 8;

    // The notices that the slot's state since the last one it had calls for: none, or one that
    // names every change at once. The first state of a slot, or of a slot that watches another
    // server than before, is measured against a green, quiet slot.
    QList<Notice> update(const SlotAlertState& state);

    // Forgets every slot: the next states are measured against green, quiet slots.
    void reset();

private:
    std::array<std::optional<SlotAlertState>, Slots> m_last;
};
