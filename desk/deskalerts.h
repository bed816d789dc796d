#pragma once

#include "alerttracker.h"
#include "slotalertstate.h"

#include <QObject>

class Notifier;

// The board's alerts outside its window: it hands every slot's state after a scan or a failure
// to slotChanged(), which tells the notifier what turned (nothing when notices are off); a click
// on a notice comes back as showRequested().
class DeskAlerts : public QObject
{
    Q_OBJECT

public:
    // notifier may be null (no desktop to tell); notify false is the board's --no-notify.
    DeskAlerts(Notifier* notifier, bool notify, QObject* parent = nullptr);

    bool notifying() const { return m_notify && m_notifier; }

public slots:
    void slotChanged(const SlotAlertState& state);

signals:
    void showRequested();

private:
    Notifier* m_notifier;
    bool m_notify;
    AlertTracker m_tracker;
};
