#pragma once

#include <QDateTime>
#include <QString>

// What the board shows of one slot after a scan or a failure, as far as the desk's alerts need
// it: the server, the lamp, the number box, the failing sign and the lines behind them.
struct SlotAlertState
{
    int slot = 0;            // 1 to 8
    QString name;            // the server's name as the slot's name box shows it
    bool watched = true;     // the slot is ticked and names a log: it counts for the tray's lamp
    int status = 0;          // the lamp: 0 green, 1 yellow, 2 red
    bool numberRed = false;  // the number box is red: a fresh "#2" on the log's last line
    bool failing = false;    // the log could not be read since the last scan that read it whole
    QString line;            // the line that raised the lamp to its status ("#1 ..." or "#2 ...")
    QString stamp;           // the timestamp line the freshness test read
    QString failure;         // the failure report the status box shows
    QDateTime at;            // when the scan ended or the failure was reported
};
