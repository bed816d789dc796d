#include "vessik_lumbra.h"

#include <QScopedValueRollback>

void Vessik_Lumbra_::load()
{
    // No change handler may run while the scroll bars get their ranges.
    const QScopedValueRollback loading(m_loading, true);

    m_model.load();
    const BoardColours& colours = m_model.colours();

    for (int n = 1; n <= 8; ++n) {
        rt::VScrollBar* bar = slotControls(n).bar;
        bar->setMaximum(40);
        bar->setMinimum(1);
        bar->setValue(n);
    }
    m_browserBar->setMaximum(40);
    m_browserBar->setMinimum(1);
    m_browserBar->setValue(1);

    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setText(m_model.slotName(n));
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setBackColour(colours.white);
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setEnabled(false);
    for (int n = 1; n <= 8; ++n)
        slotControls(n).number->setEnabled(false);

    for (int n = 1; n <= 8; ++n)
        slotControls(n).busy->setBackColour(colours.black);

    for (int n = 1; n <= 8; ++n) {
        const SlotControls c = slotControls(n);
        c.redLamp->setBackColour(colours.black);
        c.yellowLamp->setBackColour(colours.black);
        c.greenLamp->setBackColour(colours.black);
    }

    // Every slot ticked, unless the board made a new table whose entries name no log yet.
    for (int n = 1; n <= 8; ++n)
        slotControls(n).check->setValue(m_model.slotTicked(n) ? 1 : 0);
}
