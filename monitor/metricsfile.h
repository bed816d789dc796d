#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// One slot of the board as the metrics file shows it.
struct SlotMetrics
{
    int slot = 0;           // 1 to 8
    int entry = 0;          // the table entry the slot watches; 0: none
    QString server;         // the slot's server name
    QString log;            // the slot's log path
    bool watching = false;  // ticked and watching a log; false: it watches nothing
    // The rest is known once the slot was scanned.
    bool scanned = false;
    bool failing = false;   // its last scan of this log failed; only the failures are known then
    std::int16_t lamp = 0;  // 0 green, 1 yellow, 2 red
    bool numberBoxRed = false;  // a fresh "#2" stamp ended the log
    QDateTime scanEnd;
    int failures = 0;  // failures counted in the last scan
    std::uint64_t logBytes = 0;
    std::uint64_t logLines = 0;
    double scanSeconds = 0;
};

// What the board writes after each scan.
struct BoardMetrics
{
    QDateTime written;
    bool up = true;  // false: the board has ended
    std::vector<SlotMetrics> perSlot;
};

// The board's state in the Prometheus text exposition format, for a node exporter's textfile
// collector: each metric family once, with its HELP and TYPE lines; per slot the labels slot,
// entry, server and log. The lamp and the scan's figures appear only for slots that watch a log
// and were scanned, so a query of the lamp sees nothing for a slot that watches nothing; the
// failures appear too for a slot whose log failed before any scan read it.
class MetricsFile
{
public:
    explicit MetricsFile(const QString& path);

    static QByteArray text(const BoardMetrics& metrics);

    // Writes the text through the runtime's replacement of a file (rt::openOutput()): to a
    // temporary file beside the target, synced, then renamed over it, so a reader sees the old
    // file or the new one, never a part, also when the disk is full. False on failure, with the
    // reason in lastError(); the old file then stays.
    bool write(const BoardMetrics& metrics);
    // Why the last write failed, as the runtime describes the failure ("Device I/O error (No
    // space left on device)"); the file is path(). Empty after a write that worked.
    QString lastError() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
};
