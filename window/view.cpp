/*
 * Links the board model and the window's controls in both directions. Signals of the board lead to
 * the show functions, which read the current state back from the model and put it into the
 * controls. Ticks, Start, Stop and the slot bars go the other way, as calls on the model.
 * followModel() makes the connections and needs the controls to exist; a second call would connect
 * everything twice.
 */
#include "vessik_lumbra.h"

#include <QAbstractButton>

void Vessik_Lumbra_::followModel()
{
    BoardModel& m = m_model;
    connect(&m, &BoardModel::slotAssigned, this, &Vessik_Lumbra_::showAssignment);
    connect(&m, &BoardModel::namesShown, this, &Vessik_Lumbra_::showNames);
    connect(&m, &BoardModel::slotPainted, this, &Vessik_Lumbra_::showPaint);
    connect(&m, &BoardModel::slotBusyChanged, this, &Vessik_Lumbra_::showBusy);
    connect(&m, &BoardModel::slotTickedChanged, this,
        [this](int n) { slotControls(n).check->setValue(m_model.slotTicked(n) ? 1 : 0); });
    connect(&m, &BoardModel::statusLineChanged, this, &Vessik_Lumbra_::showStatusLine);
    connect(&m, &BoardModel::commandsChanged, this, &Vessik_Lumbra_::showCommands);
    connect(&m, &BoardModel::continuousChanged, this,
        [this] { m_continuous->setValue(m_model.continuous() ? 1 : 0); });
    connect(&m, &BoardModel::soundChanged, this,
        [this] { m_sound->setValue(m_model.sound() ? 1 : 0); });
    // The cycle reads the Stop button's pressed state at the start of every turn.
    m.setStopHeld([this] { return m_stop->value(); });
    // Comes last, so that a change the board signals while it takes in the first ticks already
    // reaches the controls.
    reportTicks();
}

void Vessik_Lumbra_::reportTicks()
{
    for (int n = 1; n <= 8; ++n) {
        rt::CheckBox* check = slotControls(n).check;
        // The present value is handed over before the connection is made, because toggled reports
        // only later changes. Only the value 1 counts as ticked.
        m_model.setSlotTicked(n, check->value() == 1);
        connect(check, &QAbstractButton::toggled, this,
            [this, n, check] { m_model.setSlotTicked(n, check->value() == 1); });
    }
    m_model.setContinuous(m_continuous->value() == 1);
    connect(m_continuous, &QAbstractButton::toggled, this,
        [this] { m_model.setContinuous(m_continuous->value() == 1); });
    m_model.setSound(m_sound->value() == 1);
    connect(m_sound, &QAbstractButton::toggled, this,
        [this] { m_model.setSound(m_sound->value() == 1); });
}

void Vessik_Lumbra_::showAssignment(int n)
{
    const SlotControls c = slotControls(n);
    const BoardSlot& s = m_model.slot(n);
    c.number->setText(s.entryText);
    c.name->setText(s.name);
}

void Vessik_Lumbra_::showNames()
{
    // The signal carries no slot number, so all eight names are read again.
    for (int n = 1; n <= 8; ++n)
        slotControls(n).name->setText(m_model.slotName(n));
}

void Vessik_Lumbra_::showPaint(int n)
{
    const SlotControls c = slotControls(n);
    // The paint is dereferenced here, so slot n must have one before slotPainted is emitted.
    const SlotPaint& p = *m_model.slot(n).paint;
    c.name->setBackColour(p.name);
    c.redLamp->setBackColour(p.redLamp);
    c.yellowLamp->setBackColour(p.yellowLamp);
    c.greenLamp->setBackColour(p.greenLamp);
    c.number->setBackColour(p.number);
}

void Vessik_Lumbra_::showBusy(int n)
{
    const BoardColours& colours = m_model.colours();
    slotControls(n).busy->setBackColour(m_model.slot(n).busy ? colours.green : colours.black);
}

void Vessik_Lumbra_::showStatusLine()
{
    m_statusLine->setText(m_model.statusText());
    // The line changes with every log line read; its colour seldom does.
    const std::optional<rt::Colour> colour = m_model.statusColour();
    // Without a colour from the board, the box keeps the one it has.
    if (colour && *colour != m_statusLine->backColour())
        m_statusLine->setBackColour(*colour);
}

void Vessik_Lumbra_::showCommands(int which)
{
    // Only the commands the change set: the editor keeps m_start and Modify disabled meanwhile.
    using W = BoardCommands::Which;
    const BoardCommands& now = m_model.commands();
    // The argument is a set of bits: with Stop and Start set, those two buttons are updated while
    // Modify and the slot bars stay as they are.
    if (which & W::Stop)
        m_stop->setEnabled(now.stop);
    if (which & W::Modify)
        m_modify->setEnabled(now.modify);
    if (which & W::Start)
        m_start->setEnabled(now.start);
    if (which & W::SlotBars)
        for (int n = 1; n <= 8; ++n)
            slotControls(n).bar->setEnabled(now.slotBars);
}

void Vessik_Lumbra_::startClicked() { m_model.start(); }

void Vessik_Lumbra_::stopClicked() { m_model.stop(); }

void Vessik_Lumbra_::slotBarMoved(int n) { m_model.assignSlot(n, slotControls(n).bar->value()); }

void Vessik_Lumbra_::pickEntry(int n, int entry)
{
    // With the bar at 5, picking 5 calls slotBarMoved() directly, while picking 9 moves the bar
    // and leaves the report to its change event.
    rt::VScrollBar* bar = slotControls(n).bar;
    // A bar set to the value it has reports no change, so the move is reported here.
    if (bar->value() == entry)
        slotBarMoved(n);
    else
        bar->setValue(entry);
}

// Clicks the button instead of calling startClicked(), so whatever is connected to the click runs
// too.
void Vessik_Lumbra_::pressStart() { m_start->click(); }

bool Vessik_Lumbra_::isStartEnabled() const { return m_start->isEnabled(); }
