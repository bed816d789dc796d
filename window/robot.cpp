/*
 * Redraws the signal from shared state: nMode picks the colour, nSlot the panel and nDateTest the
 * number box, so a caller such as paintSlot sets them first.
 */
#include "runtime/services.h"
#include "vessik_lumbra.h"

void Vessik_Lumbra_::Robot()
{
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setText(sSlotName(n));

    // All three go dark first, or a lamp lit by the last call would stay lit.
    lLamp(0) = vBlack.toInt();
    lLamp(1) = vBlack.toInt();
    lLamp(2) = vBlack.toInt();

    if (nMode > 2 || nSlot > 8)
        return;

    if (nMode > 0 && Sound->value() == 1)
        rt::services().beep();

    if (nMode == 0)
        lLamp(0) = vGreen.toInt();
    else if (nMode == 1)
        lLamp(1) = vYellow.toInt();
    else if (nMode == 2)
        lLamp(2) = vRed.toInt();

    if (nSlot < 1)
        return;

    const SlotControls c = slotControls(nSlot);
    if (c.check->value() == 1) {
        // In mode 1 the name box and the yellow lamp turn yellow, and the other two lamps stay
        // black.
        c.name->setBackColour(lLamp(nMode));
        c.redLamp->setBackColour(lLamp(2));
        c.yellowLamp->setBackColour(lLamp(1));
        c.greenLamp->setBackColour(lLamp(0));
    } else {
        c.name->setBackColour(lWhite);
        c.redLamp->setBackColour(vBlack.toInt());
        c.yellowLamp->setBackColour(vBlack.toInt());
        c.greenLamp->setBackColour(vBlack.toInt());
    }

    // This follows the date test alone, whether or not the slot is ticked.
    c.number->setBackColour(nDateTest == 1 ? vRed.toInt() : lWhite);
}
