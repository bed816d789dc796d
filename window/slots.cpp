/*
 * Gives a slot the table entry its scroll bar points to; the eight change handlers pass their slot
 * number to assignSlot().
 */
#include "runtime/conversions.h"
#include "vessik_lumbra.h"

void Vessik_Lumbra_::assignSlot(int n)
{
    const SlotControls c = slotControls(n);
    // An unticked slot ignores its bar and keeps the entry it had.
    if (c.check->value() != 1)
        return;
    c.number->setText(rt::str(c.bar->value()));
    sSlotName(n) = sServerName(c.bar->value());
    sSlotLog(n) = sLogFile(c.bar->value());
    c.name->setText(sServerName(c.bar->value()));
    // Comes last, because SlotBoard renders from the name, log and number box set above.
    emit scanFactsChanged(n);
}

void Vessik_Lumbra_::VScroll1_Change() { assignSlot(1); }
void Vessik_Lumbra_::VScroll2_Change() { assignSlot(2); }
void Vessik_Lumbra_::VScroll3_Change() { assignSlot(3); }
void Vessik_Lumbra_::VScroll4_Change() { assignSlot(4); }
void Vessik_Lumbra_::VScroll5_Change() { assignSlot(5); }
void Vessik_Lumbra_::VScroll6_Change() { assignSlot(6); }
void Vessik_Lumbra_::VScroll7_Change() { assignSlot(7); }
void Vessik_Lumbra_::VScroll8_Change() { assignSlot(8); }
