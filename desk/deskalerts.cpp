#include "deskalerts.h"

#include "notifier.h"

DeskAlerts::DeskAlerts(Notifier* notifier, bool notify, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_notify(notify)
{
    if (m_notifier)
        connect(m_notifier, &Notifier::showRequested, this, &DeskAlerts::showRequested);
}

void DeskAlerts::slotChanged(const SlotAlertState& state)
{
    // The tracker follows the slots even with notices off, so that nothing is told late.
    const QList<Notice> notices = m_tracker.update(state);
    if (!notifying())
        return;
    for (const Notice& notice : notices)
        m_notifier->notify(notice);
}
