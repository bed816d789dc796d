#pragma once

#include "monitor/metricsfile.h"

#include <QObject>

class BoardModel;

// Keeps a metrics file of the board up to date: written once when made and again whenever a
// slot's scan facts change (after each scan, at each failure report, at an assignment) or a
// slot is ticked or unticked, and at every end of the program with the board down. A file that
// cannot be written is said once on standard error and shown on the board until a write works.
class MetricsExport : public QObject
{
    Q_OBJECT

public:
    // The board owns it.
    MetricsExport(BoardModel& board, const QString& path);

    // The board as it is now.
    BoardMetrics snapshot() const;
    // Writes the file now; false when it could not, with the reason in lastError().
    bool writeNow();
    QString lastError() const { return m_file.lastError(); }

private:
    // Says the board is down: at every end of the program.
    void writeDown();

    BoardModel& m_board;
    MetricsFile m_file;
    bool m_warned = false;
    bool m_up = true;
};
