#pragma once

#include "markercount.h"
#include "monitor/logencoding.h"
#include "platform/fileidentity.h"

#include <cstdint>
#include <string>

// What a check that judges only new lines keeps between its runs: which file it read and how
// far, fingerprints of the bytes it read to tell an append from a rewrite, and the last marker
// line it saw, with when.
struct NewLinesState
{
    std::string path;  // the log's path as the check was given it
    FileIdentity identity;
    std::uint64_t offset = 0;  // where the next run goes on counting
    MarkerCount::Start start;  // and how
    LogEncoding encoding = LogEncoding::Unknown;
    // Hashes (LogSearch::hashBytes) of the first headLength bytes of the file and of the
    // tailLength bytes before offset.
    std::uint64_t headHash = 0;
    std::uint64_t headLength = 0;
    std::uint64_t tailHash = 0;
    std::uint64_t tailLength = 0;
    // The last marker line any run saw (level 0: none yet), and when, in ms since 1970 UTC.
    MarkerLine lastMarker;
    std::int64_t lastMarkerSeen = 0;
    std::string lastMarkerFile;    // the file name it stood in
    std::int64_t baselineSet = 0;  // when the first run set the baseline

    // Bytes of each fingerprint window.
    static constexpr std::uint64_t WindowBytes = 4096;
};
