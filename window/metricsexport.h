#pragma once

#include "monitor/metricsfile.h"

#include <QObject>

#include <array>

class Vessik_Lumbra_;

// Keeps a metrics file of the board up to date: written once when made and again whenever a
// slot's scan facts change (after each scan, at each failure report, at an assignment).
class MetricsExport : public QObject
{
    Q_OBJECT

public:
    // The window owns it.
    MetricsExport(Vessik_Lumbra_& window, const QString& path);

    // The board as it is now.
    BoardMetrics snapshot() const;
    // Writes the file now; false when it could not, with the reason in lastError().
    bool writeNow();
    QString lastError() const { return m_file.lastError(); }

private:
    void slotChanged(int n);
    // Says the board is down: at every end of the program.
    void writeDown();

    Vessik_Lumbra_& m_w;
    MetricsFile m_file;
    // Failures counted in each slot's last scan; the window counts one scan's at a time.
    std::array<int, 9> m_failures {};
    bool m_warned = false;
    bool m_up = true;
};
