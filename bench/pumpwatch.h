#pragma once

#include "benchlogs.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace bench {

// A zero-interval timer fires once on every pass of the event pump: the gaps between its
// shots are the gaps between the scan's pumps.
class PumpWatch
{
public:
    PumpWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (m_pumps > 0)
                m_maxGap = std::max(
                    m_maxGap, std::chrono::duration<double, std::milli>(now - m_last).count());
            else
                m_first = std::chrono::duration<double, std::milli>(now - m_start).count();
            m_last = now;
            ++m_pumps;
        });
    }
    void start()
    {
        m_pumps = 0;
        m_maxGap = 0;
        m_first = -1;
        m_start = Clock::now();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        // The time from the last pump to the end of the scan counts as a gap too.
        if (m_pumps > 0)
            m_maxGap = std::max(m_maxGap, msSince(m_last));
    }
    long pumps() const { return m_pumps; }
    double maxGap() const { return m_maxGap; }
    double first() const { return m_first; }

private:
    QTimer m_timer;
    Clock::time_point m_start;
    Clock::time_point m_last;
    long m_pumps = 0;
    double m_maxGap = 0;
    double m_first = -1;
};

}  // namespace bench
