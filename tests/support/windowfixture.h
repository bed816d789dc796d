#pragma once

#include "desktop/controlarray.h"
#include "desktop/controls.h"
#include "window/slotcontrols.h"
#include "window/vessik_lumbra.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Writes the table file into the data folder and starts a main window on it, as the program
// does before it shows the window.
std::unique_ptr<Vessik_Lumbra_> loadedWindow(const QString& dataFolder, const QByteArray& table);

// The lamp indices of slots 1 to 8, written out here rather than taken from the window.
constexpr int RedIndex[] = {1, 4, 7, 10, 12, 15, 18, 21};
constexpr int YellowIndex[] = {2, 5, 8, 0, 13, 16, 19, 22};
constexpr int GreenIndex[] = {3, 6, 9, 11, 14, 17, 20, 23};

// The window's control of that object name (Text19, Start, Filemnuqt...); fails the program
// when there is none of that type.
QObject* windowControl(const QObject& window, const QString& name, const QMetaObject& type);
template <typename Control>
Control* windowControl(const QObject& window, const QString& name)
{
    return static_cast<Control*>(windowControl(window, name, Control::staticMetaObject));
}

// The controls of slot n by their names; other numbers fail with "Subscript out of range".
SlotControls slotControls(const Vessik_Lumbra_& w, int n);
// The lamps of one colour ("red", "yellow", "green") by their names' indices, red(12) as 12.
rt::ControlArray<rt::Shape> lamps(const Vessik_Lumbra_& w, const QString& colour);

// The controls of slots 1 to 8 by their names, in slot order.
QList<rt::TextBox*> nameBoxes(const Vessik_Lumbra_& w);
QList<rt::TextBox*> numberBoxes(const Vessik_Lumbra_& w);
QList<rt::CheckBox*> checkBoxes(const Vessik_Lumbra_& w);
QList<rt::VScrollBar*> slotBars(const Vessik_Lumbra_& w);
QList<rt::Shape*> busyMarks(const Vessik_Lumbra_& w);
