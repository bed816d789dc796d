#include "assignatstart.h"

#include "vessik_lumbra.h"

void assignAtStart(Vessik_Lumbra_& window, const AssignList& list)
{
    using Handler = void (Vessik_Lumbra_::*)();
    static constexpr Handler handlers[]
        = {&Vessik_Lumbra_::VScroll1_Change, &Vessik_Lumbra_::VScroll2_Change,
            &Vessik_Lumbra_::VScroll3_Change, &Vessik_Lumbra_::VScroll4_Change,
            &Vessik_Lumbra_::VScroll5_Change, &Vessik_Lumbra_::VScroll6_Change,
            &Vessik_Lumbra_::VScroll7_Change, &Vessik_Lumbra_::VScroll8_Change};

    if (!list.ok())
        return;
    for (int n = 1; n <= 8; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const int entry = list.entry[i];
        // A slot the list leaves empty has no log to open: it is left out of the scan.
        if (entry == 0) {
            window.slotControls(n).check->setValue(0);
            continue;
        }
        rt::VScrollBar* bar = window.slotControls(n).bar;
        // A bar set to the value it has reports no change, so its handler is called here.
        if (bar->value() == entry)
            (window.*handlers[i])();
        else
            bar->setValue(entry);
    }
}
