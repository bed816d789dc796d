#pragma once

#include "rescancadence.h"

#include <cstdint>

// Which scans of a scan cycle read their log whole although they could resume: the passes the
// cadence picks. A pass begins with a slot not above the one scanned last, and the first pass
// after each Start reads whole. One for all slots.
class ScanPasses
{
public:
    // Start was pressed: the next pass reads every log whole.
    void startPressed() { m_startPending = true; }

    // Called as the scan of slot (1 to 8) begins; true when its pass reads every log whole.
    bool wholeRead(std::int16_t slot)
    {
        if (m_startPending) {
            m_startPending = false;
            m_cadence.start();
            m_lastScanned = 0;
        }
        if (m_lastScanned == 0 || slot <= m_lastScanned)
            m_whole = m_cadence.beginPass();
        m_lastScanned = slot;
        return m_whole;
    }

private:
    RescanCadence m_cadence;
    bool m_startPending = true;
    std::int16_t m_lastScanned = 0;
    bool m_whole = true;
};
