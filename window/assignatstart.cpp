#include "assignatstart.h"

#include "vessik_lumbra.h"

void assignAtStart(Vessik_Lumbra_& window, const AssignList& list)
{
    if (!list.ok())
        return;
    for (int n = 1; n <= 8; ++n) {
        const int entry = list.entry[static_cast<std::size_t>(n - 1)];
        // A slot the list leaves empty has no log to open: it is left out of the scan.
        if (entry == 0)
            window.model().setSlotTicked(n, false);
        else {
            // A slot the list names is watched, also on a new table that starts unticked.
            window.model().setSlotTicked(n, true);
            window.pickEntry(n, entry);
        }
    }
}
