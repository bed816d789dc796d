#pragma once

#include "notice.h"

#include <QObject>

// Shows notices on the desktop, outside the board's window; a click on one asks for the window.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Shows the notice; returns at once, whatever the desktop does with it.
    virtual void notify(const Notice& notice) = 0;

signals:
    // The operator clicked a notice (or its "Show the window" action).
    void showRequested();
};
