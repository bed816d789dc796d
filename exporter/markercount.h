#pragma once

#include "platform/fileidentity.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// Counts the marker lines ("#1", "#2" at a line's start) of the part of a log that an earlier
// count has not seen, so the exporter's counters grow by what was appended, whatever the scan
// read. It follows one file: another file under the path, or a shorter one, is counted from
// its start. Counts bytes in an ASCII-compatible encoding (a UTF-16 log's markers are not
// counted). One per log.
class MarkerCount
{
public:
    struct Added
    {
        std::uint64_t level1 = 0;
        std::uint64_t level2 = 0;
    };

    // Counts up to size bytes of the file at path, which is the file of the identity given
    // (compared with the one counted before); nothing when it cannot be read.
    Added countNew(const QString& path, const FileIdentity& identity, std::uint64_t size);

private:
    void countIn(std::string_view bytes, Added& added);

    std::optional<FileIdentity> m_identity;
    std::uint64_t m_counted = 0;  // bytes of that file counted
    bool m_atLineStart = true;    // the next byte begins a line
    char m_pending = 0;           // '#' at the end of the bytes counted, at a line's start
};
