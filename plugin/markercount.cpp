/*
 * Counts the lines of a log and those that begin with "#1" or "#2", from chunks that may cut a
 * line or a character anywhere. feed() splits a chunk into units for takeUnit(), which judges a
 * line by its first two units and skips the rest; endLine() books the line. finish() comes once,
 * after the last chunk, and works out where the next count starts; a second call could book an
 * open line twice.
 */
#include "markercount.h"

#include "monitor/searchkernels.h"

#include <QString>

#include <algorithm>

// A start inside a line means an earlier count has booked it: its rest is skipped and m_continued
// keeps it out of m_lines.
MarkerCount::MarkerCount(LogEncoding encoding, Start start)
    : m_encoding(encoding)
    , m_lineNumber(start.line)
    , m_continued(start.insideLine)
    , m_afterCr(start.afterCr)
    , m_inLine(start.insideLine)
    , m_skipping(start.insideLine)
{
}

void MarkerCount::feed(std::string_view chunk, std::uint64_t start)
{
    if (unitBytes(m_encoding) == 2)
        feedUtf16(chunk, start);
    else
        feedBytes(chunk, start);
}

void MarkerCount::feedBytes(std::string_view chunk, std::uint64_t start)
{
    std::size_t pos = 0;
    while (pos < chunk.size()) {
        if (m_skipping) {
            // Only the line's end matters now: found by the search's kernel, not byte by byte.
            const std::size_t end = searchkernels::firstEnd(chunk.data(), pos, chunk.size());
            if (end == searchkernels::None)
                return;
            pos = end;
        }
        // Through unsigned char, so byte 0xE9 becomes 0x00E9 and not 0xFFE9.
        takeUnit(static_cast<unsigned char>(chunk[pos]), start + pos);
        ++pos;
    }
}

void MarkerCount::feedUtf16(std::string_view chunk, std::uint64_t start)
{
    const bool bigEndian = m_encoding == LogEncoding::Utf16Be;
    std::size_t pos = 0;
    std::uint64_t at = start;
    if (!m_cut.empty() && !chunk.empty()) {
        // The unit began in the chunk before: after 5 bytes from offset 0, byte 4 waits in m_cut,
        // and the next chunk, at 5, completes the unit at 4.
        const std::string unit = m_cut + chunk[0];
        const auto a = static_cast<unsigned char>(unit[0]), b = static_cast<unsigned char>(unit[1]);
        takeUnit(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a), start - 1);
        m_cut.clear();
        pos = 1;
        at = start + 1;
    }
    for (; pos + 1 < chunk.size(); pos += 2, at += 2) {
        const auto a = static_cast<unsigned char>(chunk[pos]);
        const auto b = static_cast<unsigned char>(chunk[pos + 1]);
        takeUnit(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a), at);
    }
    if (pos < chunk.size())
        m_cut.assign(1, chunk[pos]);
}

bool MarkerCount::takeUnit(char16_t unit, std::uint64_t offset)
{
    // The CR has already ended the line, so an LF right after it is swallowed, even across chunks
    // or runs.
    if (m_afterCr) {
        m_afterCr = false;
        if (unit == u'\n')
            return true;
    }
    if (unit == u'\r' || unit == u'\n') {
        m_afterCr = unit == u'\r';
        endLine();
        return true;
    }
    if (m_skipping)
        return false;
    if (!m_inLine) {
        m_inLine = true;
        m_lineStart = offset;
        m_head.clear();
        m_level = 0;
    }
    if (m_head.size() < QuoteBytes)
        m_head.push_back(unit);
    if (m_head.size() == 2) {
        // The start alone decides, so "#10" counts as "#1".
        if (m_head[0] == u'#' && (m_head[1] == u'1' || m_head[1] == u'2'))
            m_level = m_head[1] == u'1' ? 1 : 2;
        // A line that is no marker needs nothing more; a marker's start is kept for the quote.
        m_skipping = m_level == 0;
    }
    return !m_skipping;
}

void MarkerCount::keepMarker()
{
    MarkerLine line;
    line.level = m_level;
    line.number = m_lineNumber;
    const auto units = std::min<std::size_t>(m_head.size(), QuoteBytes);
    if (unitBytes(m_encoding) == 2) {
        line.bytes = QString::fromUtf16(m_head.data(), qsizetype(units)).toStdString();
        line.utf8 = true;
    } else {
        for (std::size_t i = 0; i < units; ++i)
            line.bytes += static_cast<char>(m_head[i]);
        line.utf8 = searchesUtf8(m_encoding);
    }
    (m_level == 1 ? m_ones : m_twos) += 1;
    // The last marker is always updated, the kept list stops at KeptLines.
    m_last = std::move(line);
    if (m_kept.size() < KeptLines)
        m_kept.push_back(m_last);
}

void MarkerCount::endLine()
{
    if (m_level != 0)
        keepMarker();
    // Empty lines count too; a continued one only moves the line number on.
    if (!m_continued)
        ++m_lines;
    ++m_lineNumber;
    m_continued = false;
    m_inLine = false;
    m_skipping = false;
    m_level = 0;
}

void MarkerCount::finish(std::uint64_t end)
{
    // An odd byte of UTF-16 at the end is read again with the unit it begins.
    m_resumeOffset = end - std::min<std::uint64_t>(end, m_cut.size());
    m_resume = {m_lineNumber, false, m_afterCr};
    if (!m_inLine)
        return;
    if (m_continued || m_skipping || m_level != 0) {
        // A line judged by its start: counted now, and gone on with next time.
        if (m_level != 0)
            keepMarker();
        if (!m_continued)
            ++m_lines;
        m_resume.insideLine = true;
        return;
    }
    // Fewer than two characters so far: the next count reads the line from its start.
    m_resumeOffset = m_lineStart;
}
