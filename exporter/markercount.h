#pragma once

#include "platform/fileidentity.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Counts the marker lines ("#1", "#2" at a line's start) of the bytes a log's scans searched
// that no earlier scan had, so the exporter's counters grow by what was appended, whether a
// scan read the log whole or only its new bytes. It follows one file: another file under the
// path, or one shorter than the bytes counted, is counted from its start. Counts bytes in an
// ASCII-compatible encoding (a UTF-16 log's markers are not counted). One per log.
class MarkerCount
{
public:
    // Bytes a scan searched at offset in the file of the facts given (those at the open).
    void searched(const FileFacts& file, std::uint64_t offset, std::string_view bytes);

    std::uint64_t level1() const { return m_level1; }
    std::uint64_t level2() const { return m_level2; }

private:
    void countIn(std::string_view bytes);
    void level(char c);

    std::uint64_t m_level1 = 0;
    std::uint64_t m_level2 = 0;
    std::optional<FileIdentity> m_identity;
    std::uint64_t m_counted = 0;  // bytes of that file counted
    bool m_atLineStart = true;    // the next byte begins a line
    bool m_pending = false;       // '#' at the end of the bytes counted, at a line's start
};
