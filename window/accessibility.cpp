/*
 * Goes over the window's controls in one pass: shortcuts first, then the eight slots, then the
 * remaining controls, and last the focus frame. Each slot's controls come from slotControls, so
 * the names follow slot numbers rather than member names. Only the on or off descriptions change
 * later, through signal connections made here. The controls must exist before the call, as their
 * pointers are used unchecked.
 */
#include "accessibility.h"

#include "runtime/focusframe.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QKeySequence>

namespace {

// A lamp or busy mark is off while it is black.
void describeOnOff(rt::Shape* shape)
{
    // The pointer is captured by value, because the connection below runs this after the function
    // has returned.
    auto describe = [shape] {
        shape->setAccessibleDescription(
            shape->backColour() == 0 ? QStringLiteral("off") : QStringLiteral("on"));
    };
    // The signal reports only later changes, so the starting colour is described here.
    describe();
    // Passing the shape as context too ends the connection when the shape is destroyed.
    QObject::connect(shape, &rt::Shape::backColourChanged, shape, describe);
}

void name(QWidget* control, const QString& text) { control->setAccessibleName(text); }

}  // namespace

void equipForKeyboardAndReaders(Vessik_Lumbra_& w)
{
    // Written out rather than the platform's standard keys, which on Windows have no Quit.
    w.Filemnuqt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    w.HelpmnuNdx->setShortcut(QKeySequence(Qt::Key_F1));

    // The order matters: four lines in a row belong to one slot, slot 1 first.
    rt::Line* const frames[] = {w.Line1, w.Line2, w.Line3, w.Line4, w.Line5, w.Line6, w.Line7,
        w.Line8, w.Line9, w.Line10, w.Line11, w.Line12, w.Line13, w.Line14, w.Line15, w.Line16,
        w.Line17, w.Line18, w.Line19, w.Line20, w.Line21, w.Line22, w.Line23, w.Line24, w.Line25,
        w.Line26, w.Line27, w.Line28, w.Line29, w.Line30, w.Line31, w.Line32};
    for (int n = 1; n <= 8; ++n) {
        const Vessik_Lumbra_::SlotControls c = w.slotControls(n);
        const QString slot = QStringLiteral("Slot %1 ").arg(n);
        name(c.name, slot + QStringLiteral("server name"));
        name(c.number, slot + QStringLiteral("table entry"));
        name(c.check, slot + QStringLiteral("watched"));
        name(c.bar, slot + QStringLiteral("table entry picker"));
        name(c.busy, slot + QStringLiteral("busy mark"));
        name(c.redLamp, slot + QStringLiteral("red lamp"));
        name(c.yellowLamp, slot + QStringLiteral("yellow lamp"));
        name(c.greenLamp, slot + QStringLiteral("green lamp"));
        for (rt::Shape* shape : {c.busy, c.redLamp, c.yellowLamp, c.greenLamp})
            describeOnOff(shape);
        // Slot 3 takes indexes 8 to 11, which are Line9 to Line12.
        for (int edge = 0; edge < 4; ++edge)
            name(frames[(n - 1) * 4 + edge], slot + QStringLiteral("lamp frame"));
    }

    name(w.Start, QStringLiteral("Start"));
    name(w.StopProg, QStringLiteral("Stop"));
    name(w.Quit, QStringLiteral("Quit"));
    name(w.Sound, QStringLiteral("Sound"));
    name(w.Continious, QStringLiteral("Continious"));
    name(w.Text17, QStringLiteral("Table browser server name"));
    name(w.Text18, QStringLiteral("Table browser entry number"));
    name(w.VScroll9, QStringLiteral("Table browser entry picker"));
    name(w.Command1, QStringLiteral("Modify"));
    name(w.Text19, QStringLiteral("Status"));
    name(w.Shape1, QStringLiteral("Decoration"));

    // The styles' own focus marks can be faint; this frame is not.
    new rt::FocusFrame(w.centralWidget());
}
