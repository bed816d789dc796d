#pragma once

#include "services.h"

#include <QElapsedTimer>

namespace rt {

// What every program's services share on Qt Core alone: the wall clock, a monotonic clock,
// pauses and the event pump. The desktop's services (desktopservices.h) and those of a program
// without a window (coreservices.h) add the boxes, the beep, documents and the end.
class PlainServices : public Services
{
public:
    PlainServices();

    QDateTime now() override;
    double monotonic() override;
    void sleep(double seconds) override;
    void pumpEvents() override;
    void pumpEventsFor(double seconds) override;

private:
    QElapsedTimer m_clock;
};

}  // namespace rt
