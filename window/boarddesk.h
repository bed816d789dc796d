#pragma once

#include "desk/boardtray.h"
#include "desk/deskalerts.h"
#include "desk/notifier.h"

#include <memory>

class Vessik_Lumbra_;

// What the board tells outside its window: the tray icon (its lamp, tooltip, Show and Quit) and
// the desktop notices of the slots' changes, unless notices are off. Show, a click on the icon
// or on a notice brings the window to the front; Quit asks as File, Quit does.
class BoardDesk
{
public:
    BoardDesk(Vessik_Lumbra_& window, bool notify);
    ~BoardDesk();
    BoardDesk(const BoardDesk&) = delete;
    BoardDesk& operator=(const BoardDesk&) = delete;

    BoardTray& tray() { return m_tray; }
    const DeskAlerts& alerts() const { return m_alerts; }

private:
    BoardTray m_tray;
    std::unique_ptr<Notifier> m_notifier;
    DeskAlerts m_alerts;
};
