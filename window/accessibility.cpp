/*
 * Sets shortcuts on two menu actions, gives the window's controls accessible names and puts a
 * focus frame on the central widget. The eight slots are named in a loop, where busy marks and
 * lamps also get a description that follows their back colour through a signal. The controls and
 * menu actions are dereferenced here, so they must have been created first.
 */
#include "desktop/focusframe.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QKeySequence>

namespace {

// A lamp or busy mark is off while it is black.
void describeOnOff(rt::Shape* shape)
{
    // Captures the pointer by value, since the connection runs this after describeOnOff has
    // returned.
    auto describe = [shape] {
        shape->setAccessibleDescription(
            shape->backColour() == 0 ? QStringLiteral("off") : QStringLiteral("on"));
    };
    // Run once now, because the connection made next acts only on later signals.
    describe();
    QObject::connect(shape, &rt::Shape::backColourChanged, shape, describe);
}

void name(QWidget* control, const QString& text) { control->setAccessibleName(text); }

}  // namespace

void Vessik_Lumbra_::equipForKeyboardAndReaders()
{
    // Written out rather than the platform's standard keys, which on Windows have no Quit.
    m_fileQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_helpIndex->setShortcut(QKeySequence(Qt::Key_F1));

    for (int n = 1; n <= 8; ++n) {
        const SlotControls c = slotControls(n);
        // For n = 5 this is "Slot 5 " with its trailing blank, so the red lamp becomes "Slot 5 red
        // lamp".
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
    }

    name(m_start, QStringLiteral("Start"));
    name(m_stop, QStringLiteral("Stop"));
    name(m_quit, QStringLiteral("Quit"));
    name(m_sound, QStringLiteral("Sound"));
    name(m_continuous, QStringLiteral("Continious"));
    name(m_browserName, QStringLiteral("Table browser server name"));
    name(m_browserEntry, QStringLiteral("Table browser entry number"));
    name(m_browserBar, QStringLiteral("Table browser entry picker"));
    name(m_modify, QStringLiteral("Modify"));
    name(m_statusLine, QStringLiteral("Status"));

    // The styles' own focus marks can be faint; this frame is not.
    new rt::FocusFrame(centralWidget());
}
