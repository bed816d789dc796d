#pragma once

#include "slotalertstate.h"
#include "traysummary.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The board's tray icon: a lamp in the colour of the board's worst lamp, a tooltip that names
// the yellow, red and failing slots, and a menu with Show and Quit. Quit does what the board's
// own Quit does (it asks first), through the function the board gives.
class BoardTray : public QObject
{
    Q_OBJECT

public:
    explicit BoardTray(std::function<void()> quit, QObject* parent = nullptr);
    ~BoardTray() override;

    // Shows the icon where the desktop has a tray; false where it has none.
    bool show();

    // A slot's latest state; the icon and the tooltip follow at once.
    void slotChanged(const SlotAlertState& state);

    TraySummary summary() const { return m_summary; }
    QSystemTrayIcon& trayIcon() { return *m_tray; }
    QMenu& menu() { return *m_menu; }

    // The lamp icon in a palette colour, 0xRRGGBB.
    static QIcon lampIcon(int rgb);

signals:
    // Show, or a click on the icon.
    void showRequested();

private:
    void refresh();

    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::array<std::optional<SlotAlertState>, 8> m_slots;
    TraySummary m_summary;
    bool m_shown = false;  // m_summary is on the tray
};
