#pragma once

#include "markercount.h"
#include "newlinesstate.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The count of the marker lines appended to a log since the check's last run: from where that
// run stopped when the file only grew; after a rotation, the rest of the old file first (found by
// its identity among its rotated copies) and then the new file whole; after a truncation, the
// rest of a copy of the old file when one holds it (logrotate's copytruncate) and then the file
// whole. A first run, or one whose state cannot be used, reads the log to set the baseline and
// judges nothing.

// How the count began, which the long answer tells.
enum class NewLinesStart : std::uint8_t {
    FirstRun,       // no state: the baseline is set
    StateUnusable,  // a state file that cannot be used (damaged, another version's): baseline
    OtherLog,       // the state was kept for another log path: baseline
    Resumed,        // the same file, grown or not: counted from where the last run stopped
    Rotated,        // another file under the path
    Truncated,      // the same file, shorter than where the last run stopped
    Rewritten,      // the same file, its bytes before that point changed
    UnknownFile,    // the file's identity could not be told: read whole
};

struct NewLinesRequest
{
    QString path;
    QString archiveGlob;  // --archive: more places of rotated copies
    std::optional<NewLinesState> saved;
    bool stateUnusable = false;  // a state file stood there but could not be taken
    std::int64_t now = 0;        // ms since 1970 UTC, for the state's times
};

struct NewLinesScan
{
    NewLinesStart start = NewLinesStart::FirstRun;
    bool baseline() const
    {
        return start == NewLinesStart::FirstRun || start == NewLinesStart::StateUnusable
            || start == NewLinesStart::OtherLog;
    }
    std::uint64_t resumedAt = 0;  // Resumed: the byte the count went on from

    // After a rotation or truncation: the old file whose rest was read first (empty when
    // none was found), from which byte, and what it held.
    QString oldFile;
    std::uint64_t oldFrom = 0;
    std::uint64_t oldLines = 0;
    std::vector<MarkerLine> oldKept;
    int compressedArchives = 0;  // compressed copies seen and not read

    std::uint64_t ones = 0;        // new "#1" lines (old file's rest included)
    std::uint64_t twos = 0;        // new "#2" lines
    std::uint64_t newLines = 0;    // new lines read (old file's rest included)
    std::vector<MarkerLine> kept;  // the first marker lines of the log itself
    std::uint64_t lines = 0;       // lines of the log as far as it was counted
    std::uint64_t size = 0;        // where the count ended in the log
    std::uint64_t bytesRead = 0;   // bytes read of both files, fingerprints included

    NewLinesState toSave;  // identity 0 when the file's could not be told
};

// Counts what is new in the log at request.path. A log that cannot be opened or read fails
// with the runtime's error.
NewLinesScan scanNewLines(const NewLinesRequest& request);
