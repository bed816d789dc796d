#pragma once

#include "monitor/logencoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A marker line among the lines a count read: its level (1 for "#1", 2 for "#2"), its 1-based
// number and its first bytes as UTF-8 when utf8, else in the system code page.
struct MarkerLine
{
    int level = 0;
    std::uint64_t number = 0;
    std::string bytes;
    bool utf8 = false;
};

// Counts the lines that begin "#1" and "#2" in bytes of a log read from some offset on, chunk
// by chunk, in the log's encoding (code units of one byte, or UTF-16 after its mark). Line ends
// are CR LF, CR and LF, as the board's scan takes them. A line whose first two characters are
// not yet all there at the end is left for the next count, which starts at its first byte.
class MarkerCount
{
public:
    // How many marker lines a count keeps for the long answer; the rest are only counted.
    static constexpr std::size_t KeptLines = 20;
    static constexpr std::size_t QuoteBytes = 512;

    // Where a count starts: the first line's number, and whether the first bytes go on a line
    // whose start an earlier count judged already (skipped to its end), or follow a CR (an LF
    // first is that CR's).
    struct Start
    {
        std::uint64_t line = 1;
        bool insideLine = false;
        bool afterCr = false;
    };
    MarkerCount(LogEncoding encoding, Start start);

    // Takes the next bytes; start: their offset in the file, for the place where counting stops.
    void feed(std::string_view chunk, std::uint64_t start);
    // The bytes ended at file offset end.
    void finish(std::uint64_t end);

    std::uint64_t ones() const { return m_ones; }
    std::uint64_t twos() const { return m_twos; }
    // Lines read whole or judged by their start; the line left open is not among them.
    std::uint64_t lines() const { return m_lines; }
    const std::vector<MarkerLine>& kept() const { return m_kept; }
    // The last marker line read; level 0 when there was none.
    const MarkerLine& last() const { return m_last; }

    // After finish(): where the next count starts, and how.
    std::uint64_t resumeOffset() const { return m_resumeOffset; }
    Start resumeStart() const { return m_resume; }

private:
    void feedBytes(std::string_view chunk, std::uint64_t start);
    void feedUtf16(std::string_view chunk, std::uint64_t start);
    // One code unit at file offset offset; false when the rest of the line needs no look.
    bool takeUnit(char16_t unit, std::uint64_t offset);
    void endLine();
    void keepMarker();

    LogEncoding m_encoding;
    std::string m_cut;  // the first byte of a UTF-16 unit cut by a chunk's edge
    std::uint64_t m_lineNumber;
    bool m_continued;         // the open line was judged by an earlier count
    bool m_afterCr;           // an LF next belongs to the CR before it
    bool m_inLine = false;    // a line is open
    bool m_skipping = false;  // the rest of the open line needs no look
    int m_level = 0;          // the open line's marker, once it has two characters
    std::uint64_t m_lineStart = 0;
    std::u16string m_head;  // the open line's first units, up to QuoteBytes
    std::uint64_t m_ones = 0, m_twos = 0, m_lines = 0;
    std::vector<MarkerLine> m_kept;
    MarkerLine m_last;
    std::uint64_t m_resumeOffset = 0;
    Start m_resume;
};
