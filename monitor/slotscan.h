#pragma once

#include "rescanmemo.h"
#include "scanfacts.h"

#include <QString>

#include <cstdint>
#include <utility>

class ScanHost;

// The fields one scan reads and writes, owned by whoever runs it. The window keeps them as its
// own (nStatus(n), nFileNo(n), sSlotLog(n), and nCheckNext, nDateTest, nErrCount, nMaxErrors,
// nTimeout, one each for all slots); the scan changes them as it goes, so the host sees them
// current at each of its calls.
struct ScanFields
{
    std::int16_t& status;           // the slot's status: 0 green, 1 yellow, 2 red
    std::int16_t& fileNo;           // the file number the log is open under
    std::int16_t& checkNext;        // nonzero: the next line of two characters or more is tested
    std::int16_t& dateTest;         // the freshness code of the last test; 0 after any other line
    std::int16_t& errCount;         // failures counted in this scan
    const std::int16_t& maxErrors;  // one failure more in a scan: host.failureLimitPassed()
    const QString& logPath;         // read again each time the open is retried
    const std::int16_t& timeout;    // the limit in minutes the host's test uses, for the facts
};

// The scan of one slot's log, from its first line to its last: opens the log through the input
// layer and reads it on a thread of its own, finds the marker lines with the log search, has
// the host test the timestamp after a "#2" met in yellow, and paints the slot at the start, at
// each rise and at the end. When the log only grew since this slot's last scan, it reads just
// what was appended (the rescan memo), unless the pass reads whole. A failed step is reported,
// counted and made again; while a read waits, the host's events are served at a steady pace and
// every second of waiting counts as a failure. Depends on Qt Core and the runtime's files only.
// One per slot; not re-entered while it runs.
class SlotScan
{
public:
    // Scans the log at fields.logPath once; wholeRead: read it whole even if it only grew.
    // A failure of the first paint, before the log is opened, passes to the caller, as does
    // whatever host.failureLimitPassed() throws; the log then stays open under fields.fileNo,
    // for the program's end to close.
    void run(ScanHost& host, const ScanFields& fields, bool wholeRead);

    // What the scans of this slot found out: the last scan that reached its log's end, and the
    // last failure reported since.
    const ScanFacts& facts() const { return m_facts; }
    // What the last scan knew at its log's end, for the next one to resume from.
    const RescanMemo& memo() const { return m_memo; }
    // Takes what a scan of this slot knew at its log's end from elsewhere: a program that runs
    // one scan and ends keeps the memo between its runs itself.
    void resumeFrom(RescanMemo memo) { m_memo = std::move(memo); }

    // The report of a failure of the scan of path, as the status box shows it.
    static QString failureReport(
        const QString& path, std::int32_t number, const QString& description);

private:
    class Run;

    RescanMemo m_memo;
    ScanFacts m_facts;
};
