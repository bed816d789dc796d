/*
 * Brings the window to its starting state: it loads the server table, sets limits and colours, and
 * then prepares the slots' bars, boxes and lamps. The colours are set before the controls that are
 * painted with them.
 */
#include "monitor/firstrun.h"
#include "runtime/conversions.h"
#include "vessik_lumbra.h"

#include <QScopedValueRollback>

void Vessik_Lumbra_::Form_Load()
{
    // No change handler may run while the scroll bars get their ranges.
    const QScopedValueRollback loading(m_loading, true);

    // A missing table may be made new first; declined, the load fails as it always has.
    firstrun::offerNewTable(tableFilePath());
    LoadCFG();

    nDateTest = 0;
    nCheckNext = 0;
    nTimeout = 7;
    nMaxErrors = 300;

    vRed = QVariant(std::int32_t(rt::paletteColour(12)));
    vGreen = QVariant(std::int32_t(rt::paletteColour(10)));
    vYellow = QVariant(std::int32_t(rt::paletteColour(14)));
    vBlack = QVariant(std::int32_t(rt::paletteColour(0)));
    lWhite = rt::paletteColour(15);

    for (int n = 1; n <= 8; ++n) {
        sSlotName(n) = QStringLiteral("Server ") + rt::str(n);
        nStatus(n) = 0;
    }

    for (int n = 1; n <= 8; ++n) {
        rt::VScrollBar* bar = slotControls(n).bar;
        bar->setMaximum(40);
        bar->setMinimum(1);
        // Bar n starts at entry n, but with the change handlers held back nothing is assigned: the
        // slot keeps its start-up name and has no log until its bar is moved.
        bar->setValue(n);
    }
    VScroll9->setMaximum(40);
    VScroll9->setMinimum(1);
    VScroll9->setValue(1);

    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setText(sSlotName(n));
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setBackColour(lWhite);
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setEnabled(false);
    for (int n = 1; n <= 8; ++n)
        slotControls(n).number->setEnabled(false);

    for (int n = 1; n <= 8; ++n)
        slotControls(n).busy->setBackColour(vBlack.toInt());

    for (int n = 1; n <= 8; ++n) {
        const SlotControls c = slotControls(n);
        c.redLamp->setBackColour(vBlack.toInt());
        c.yellowLamp->setBackColour(vBlack.toInt());
        c.greenLamp->setBackColour(vBlack.toInt());
    }

    // A toggled check box makes SlotBoard render its slot, so the ticks follow the names and lamps
    // it reads.
    for (int n = 1; n <= 8; ++n)
        slotControls(n).check->setValue(1);

    nStop = 0;
}
