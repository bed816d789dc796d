/*
 * Splits a log into lines one byte at a time and derives the status, the freshness tests and the
 * events from them. A byte passes through encoding detection, then UTF-16 decoding where needed,
 * then line splitting, and each completed line goes through the rule once. What is pending is kept
 * in members, so a chunk may end anywhere, even inside a character or a CR LF pair. finish() must
 * follow the last chunk, as it flushes the pending parts and fills the outcome.
 */
#include "referencescan.h"

namespace {

bool beginsWith(std::string_view line, char digit)
{
    return line.size() >= 2 && line[0] == '#' && line[1] == digit;
}

}  // namespace

ReferenceScan::ReferenceScan(std::int16_t checkNextIn, ShortLineRule isShort)
    : m_isShort(isShort)
    , m_checkNext(checkNextIn)
{
}

void ReferenceScan::feed(std::string_view chunk)
{
    for (const char c : chunk)
        fileByte(c, m_offset++);
}

void ReferenceScan::fileByte(char c, std::uint64_t at)
{
    switch (m_encoding) {
    case LogEncoding::Bytes:
    case LogEncoding::Utf8Bom:
        textByte(c, at);
        return;
    case LogEncoding::Utf16Le:
    case LogEncoding::Utf16Be:
        utf16Byte(c, at);
        return;
    case LogEncoding::Unknown:
        break;
    }
    m_head.push_back(c);
    m_encoding = sniffEncoding(m_head);
    if (m_encoding == LogEncoding::Unknown)
        return;
    // Such lines reach the rule as UTF-8, so the rule given to the constructor no longer fits.
    if (searchesUtf8(m_encoding))
        m_isShort = isShortUtf8;
    const std::string head = std::move(m_head);
    // The held bytes end at offset at: with three held and at = 2, start is 0. They are replayed
    // without the mark, and since the encoding is now known, the nested call does not reach this
    // point again.
    const std::uint64_t start = at + 1 - head.size();
    for (std::size_t i = markBytes(m_encoding); i < head.size(); ++i)
        fileByte(head[i], start + i);
}

void ReferenceScan::utf16Byte(char c, std::uint64_t at)
{
    if (m_unit.empty()) {
        m_unit.push_back(c);
        m_unitAt = at;
        return;
    }
    const auto first = static_cast<unsigned char>(m_unit[0]);
    const auto second = static_cast<unsigned char>(c);
    m_unit.clear();
    const auto unit = static_cast<char16_t>(
        m_encoding == LogEncoding::Utf16Be ? (first << 8) | second : (second << 8) | first);
    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. With any other unit
    // the waiting surrogate becomes U+FFFD, and that unit is still handled below.
    if (m_high != 0) {
        const char16_t high = m_high;
        m_high = 0;
        if (unit >= 0xDC00 && unit < 0xE000) {
            character(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00), m_highAt);
            return;
        }
        character(0xFFFD, m_highAt);
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_high = unit;
        m_highAt = m_unitAt;
        return;
    }
    character(unit, m_unitAt);  // a lone low surrogate turns into U+FFFD there
}

void ReferenceScan::character(char32_t c, std::uint64_t at)
{
    std::string bytes;
    appendUtf8(bytes, c);
    // All bytes of a character carry the offset of its first file byte, so line offsets point into
    // the file, not the decoded text.
    for (const char b : bytes)
        textByte(b, at);
}

void ReferenceScan::textByte(char c, std::uint64_t at)
{
    // The CR already ended the line, so an LF right after it is dropped; otherwise CR LF would
    // count an extra empty line.
    if (m_afterCr) {
        m_afterCr = false;
        if (c == '\n')
            return;
    }
    if (c == '\r' || c == '\n') {
        m_afterCr = c == '\r';
        endLine(at);
        return;
    }
    if (m_lineLength++ == 0)
        m_line.offset = at;
    // Bytes past the limit are dropped but still counted in m_lineLength.
    if (m_line.bytes.size() < scanlimits::KeepLimit)
        m_line.bytes.push_back(c);
}

void ReferenceScan::finish()
{
    if (m_finished)
        return;
    // Fewer bytes than a mark: an 8-bit log.
    if (m_encoding == LogEncoding::Unknown) {
        m_encoding = LogEncoding::Bytes;
        const std::string head = std::move(m_head);
        for (std::size_t i = 0; i < head.size(); ++i)
            textByte(head[i], i);
    }
    // A high surrogate without its partner, then an odd byte, at the end.
    if (m_high != 0) {
        m_high = 0;
        character(0xFFFD, m_highAt);
    }
    if (!m_unit.empty()) {
        m_unit.clear();
        character(0xFFFD, m_unitAt);
    }
    // The last line may have no line end.
    if (m_lineLength > 0)
        endLine(m_offset);
    m_finished = true;
    m_outcome.status = m_status;
    m_outcome.checkNext = m_checkNext;
    m_outcome.size = m_offset;
    m_outcome.lineCount = m_lines;
    m_outcome.lastLine = m_recent;
    m_outcome.lastTested = m_lastTested;
    m_outcome.lastTestedIsLast = m_lastTested.isSet() && m_lastTested.number == m_lines;
    m_outcome.lastTestArmedBefore = m_lastTestArmedBefore;
    m_outcome.encoding = m_encoding;
    m_outcome.dateTest = m_lines == 0 ? DateTestEnd::Unchanged
        : m_outcome.lastTestedIsLast  ? DateTestEnd::TestResult
                                      : DateTestEnd::Zero;
}

// One line read: nDateTest falls to 0, a short line is skipped, an armed test runs, then the
// markers raise the status.
void ReferenceScan::endLine(std::uint64_t at)
{
    m_line.number = ++m_lines;
    if (m_lineLength == 0)
        m_line.offset = at;  // an empty line begins where its line end is
    const std::string_view sLine = m_line.bytes;
    ScanEvent event;
    if (!m_isShort(sLine)) {
        // The first line that is not short uses up the arming, whatever it holds. This runs before
        // the rise below, so a "#2" line is never tested by the arming it sets itself.
        if (m_checkNext != 0) {
            event.test = true;
            m_lastTested = m_line;
            // Until this scan arms a test itself, the arming can only have come in through the
            // constructor.
            m_lastTestArmedBefore = !m_armedHere;
            m_checkNext = 0;
        }
        // Only a rise from yellow arms a test: "#1" and later "#2" does, while "#2" at status 0
        // goes straight to red and leaves m_checkNext alone.
        if (m_status == 1 && beginsWith(sLine, '2')) {
            m_checkNext = 1;
            m_armedHere = true;
            m_status = 2;
            event.rise = 2;
        }
        if (m_status == 0) {
            if (beginsWith(sLine, '1')) {
                m_status = 1;
                event.rise = 1;
            }
            if (beginsWith(sLine, '2')) {
                m_status = 2;
                event.rise = 2;
            }
        }
    }
    if (event.test || event.rise != 0) {
        event.line = m_line.number;
        event.offset = m_line.offset;
        // Copies the text, because sLine only views m_line, which is reset below.
        event.bytes = sLine.substr(0, event.test ? scanlimits::KeepLimit : scanlimits::MarkBytes);
        event.checkNextAfter = m_checkNext;
        m_events.push_back(std::move(event));
    }
    m_recent = m_line;
    m_line = {};
    m_lineLength = 0;
}
