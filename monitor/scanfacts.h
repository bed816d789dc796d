#pragma once

#include "stamprule.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

// A line of a log as the board shows it: its 1-based number and its first bytes.
struct LineMark
{
    std::uint64_t number = 0;  // 0: no such line
    std::string start;         // at most StartBytes bytes of the line, in the log's encoding
    bool utf8 = false;         // start is UTF-8, not the code page's (markText() decodes it)

    static constexpr std::size_t StartBytes = 512;
    bool isSet() const { return number != 0; }
};

// What the scans of one slot found out beyond the status the lamps show. The scan fills it;
// the board's explanations only read it.
struct ScanFacts
{
    // The last scan that reached the end of its log.
    bool scanned = false;
    QDateTime endedAt;
    std::uint64_t bytesRead = 0;  // bytes this scan read from the log
    std::uint64_t fileSize = 0;   // size of the log at the end of the scan
    std::uint64_t lineCount = 0;
    double seconds = 0;  // how long the scan took, on the monotonic clock
    QString logPath;     // the path that scan read
    // The scan went on from where the one before ended, as the log had only grown: it read
    // from resumedAt on, besides a few bytes to tell that the log was the same.
    bool resumed = false;
    std::uint64_t resumedAt = 0;

    // The lines that raised the status to yellow and to red in that scan.
    LineMark yellow;
    LineMark red;

    // The timestamp line of the freshness test, when that scan made one.
    bool tested = false;
    LineMark testedLine;           // start holds the bytes that went to the test
    bool testedIsLast = false;     // no line followed it in the log
    bool armedByPrevious = false;  // the "#2" that armed the test ended the slot scanned before
    std::int16_t dateTest = 2;     // the freshness code the test gave
    std::int16_t timeout = 7;      // the freshness limit in minutes that test used
    StampRule stampRule = StampRule::Locale;  // the timestamps that test read

    // The number box as that scan's final paint left it: red, and whether the red is not the
    // scan's own result but the freshness code an earlier scan left, which this scan (with no
    // line to clear it) passed on.
    bool numberRed = false;
    bool redCarried = false;

    // The last failure report of a scan of this slot; cleared when a scan ends without one.
    QString failure;
    QDateTime failureAt;
    // A failure was reported since the last scan that read the log to its end: the slot's lamps
    // show what a scan that cannot read its log painted, not the log.
    bool failing = false;
};
