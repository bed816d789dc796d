#pragma once

#include "monitor/logsearch.h"
#include "monitor/stamprule.h"
#include "platform/fileidentity.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The check's one way into the board's scan: what it asks, what it gets back, and what it keeps
// to resume. Everything else of the check is independent of how the scan is built.

// Where a scan of a log stopped: enough for the next one to read only what was appended.
struct SavedScan
{
    std::string path;  // the log's path as the scan was given it
    FileIdentity identity;
    LogSearch::State state;
    std::int64_t modified = 0;  // FileFacts::modified as the scan opened the file
    std::int64_t changed = 0;   // FileFacts::changed as the scan opened the file
};

// A line of the log the verdict names: its 1-based number and its first bytes.
struct FoundLine
{
    std::uint64_t number = 0;  // 0: none
    std::string bytes;
    bool utf8 = false;  // bytes are UTF-8 (a log with a mark), not the system code page's
    bool isSet() const { return number != 0; }
};

struct LogScanRequest
{
    QString path;
    std::optional<SavedScan> resumeFrom;  // what a scan of this log kept last time
    bool wholeRead = true;                // read whole even when it could resume
    // The freshness test's clock, limit in minutes, locale and the stamps it reads.
    QDateTime now;
    int freshMinutes = 7;
    QLocale locale;
    StampRule stamps = StampRule::Locale;
};

// What a scan from a fresh start (no "#2" carried in from another slot) finds, as the board's
// scan of a slot watching the log finds it.
struct LogScanResult
{
    std::int16_t status = 0;  // the lamp: 0 green, 1 yellow, 2 red
    FoundLine yellow;         // the line that raised it to yellow
    FoundLine red;            // the line that raised it to red
    // The freshness test's line, when the scan ran the test; the caller runs the test itself,
    // as it needs the clock and the limit.
    std::optional<FoundLine> tested;
    bool testedIsLast = false;  // no line followed it
    std::uint64_t lines = 0;
    std::uint64_t size = 0;           // bytes of the log, as far as the scan read it
    std::uint64_t bytesRead = 0;      // bytes this scan read from the file
    bool resumed = false;             // it went on from the saved end
    std::uint64_t resumeAt = 0;       // the byte it went on from
    std::optional<SavedScan> toSave;  // none when the file's identity could not be told
};

// Runs the board's scan of one slot on the log (from where resumeFrom stopped, when the board's
// rules allow it) and returns what it found. A log that cannot be opened or read fails at once
// with the runtime's error; a read that waits is waited for (the caller's deadline ends it).
LogScanResult scanLog(const LogScanRequest& request);
