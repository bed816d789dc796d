/*
 * Serves the clocks, pauses and event pumping from Qt Core and the standard library; monotonic
 * time counts in seconds from the construction of the object.
 */
#include "plainservices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace rt {

PlainServices::PlainServices() { m_clock.start(); }

QDateTime PlainServices::now() { return QDateTime::currentDateTime(); }

double PlainServices::monotonic() { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }

void PlainServices::sleep(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void PlainServices::pumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PlainServices::pumpEventsFor(double seconds)
{
    pumpEvents();
    // The cap of 2.0e9 ms keeps the cast within int; 0.0004 s truncates to 0 ms and returns after
    // the one pump above.
    const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 2.0e9));
    if (ms <= 0)
        return;
    // A nested loop rests between events instead of spinning, and wakes for each one.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace rt
