/*
 * Keeps the latest state of each slot and shows their summary as one tray icon with a tooltip and
 * a menu. slotChanged() stores a state and calls refresh(), which summarises the slots heard from
 * so far and passes on only what differs from the summary shown last. Clicks go the other way:
 * Show and a click on the icon become showRequested(), while Quit calls the function given to the
 * constructor.
 */
#include "boardtray.h"

#include "runtime/palette.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// The board's lamp colours, by status: green, yellow, red.
constexpr std::array<int, 3> LampEntries {10, 14, 12};
constexpr std::array<int, 4> IconSizes {16, 22, 32, 64};

QColor colourOf(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

BoardTray::BoardTray(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
    , m_menu(std::make_unique<QMenu>())
    , m_tray(std::make_unique<QSystemTrayIcon>())
{
    QAction* showAction = m_menu->addAction(QStringLiteral("&Show"));
    showAction->setObjectName(QStringLiteral("trayShow"));
    connect(showAction, &QAction::triggered, this, &BoardTray::showRequested);
    QAction* quitAction = m_menu->addAction(QStringLiteral("&Quit"));
    quitAction->setObjectName(QStringLiteral("trayQuit"));
    connect(quitAction, &QAction::triggered, this, [this] {
        if (m_quit)
            m_quit();
    });
    // The tray icon does not take ownership of the menu. m_menu is declared before m_tray, so it
    // is destroyed after it.
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit showRequested();
        });
    refresh();
}

// Defined here because the unique_ptr members need the complete QMenu and QSystemTrayIcon to
// delete them.
BoardTray::~BoardTray() = default;

bool BoardTray::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_tray->show();
    return true;
}

void BoardTray::slotChanged(const SlotAlertState& state)
{
    if (state.slot < 1 || state.slot > static_cast<int>(m_slots.size()))
        return;
    m_slots[static_cast<std::size_t>(state.slot - 1)] = state;
    refresh();
}

QIcon BoardTray::lampIcon(int rgb)
{
    QIcon icon;
    for (const int size : IconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the ellipse's edge, so the rectangle is inset by half its width:
        // at size 64 the pen is 4 and the ellipse runs from 2 to 62, which keeps the outline
        // inside the pixmap.
        const qreal pen = std::max(1.0, size / 16.0);
        painter.setPen(QPen(Qt::black, pen));
        painter.setBrush(colourOf(rgb));
        painter.drawEllipse(QRectF(pen / 2, pen / 2, size - pen, size - pen));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void BoardTray::refresh()
{
    QList<SlotAlertState> states;
    for (const auto& slot : m_slots) {
        if (slot)
            states << *slot;
    }
    // Slots are told of at every turn of every pass: the icon is drawn, and the tray told, only
    // when what it shows changes.
    const TraySummary summary = traySummary(states);
    // Until the first call m_summary is a default that was never on the tray, so icon and tooltip
    // are both set then, even if the new summary equals it.
    const bool first = !m_shown;
    m_shown = true;
    if (first || summary.worstLamp != m_summary.worstLamp) {
        const int entry = LampEntries[static_cast<std::size_t>(summary.worstLamp)];
        m_tray->setIcon(lampIcon(rt::paletteColour(entry)));
    }
    if (first || summary.toolTip != m_summary.toolTip)
        m_tray->setToolTip(summary.toolTip);
    m_summary = summary;
}
