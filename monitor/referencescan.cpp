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
    for (const char c : chunk) {
        const std::uint64_t at = m_offset++;
        if (m_afterCr) {
            m_afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            m_afterCr = c == '\r';
            endLine();
            continue;
        }
        if (m_lineLength++ == 0)
            m_line.offset = at;
        if (m_line.bytes.size() < scanlimits::KeepLimit)
            m_line.bytes.push_back(c);
    }
}

void ReferenceScan::finish()
{
    if (m_finished)
        return;
    // The last line may have no line end.
    if (m_lineLength > 0)
        endLine();
    m_finished = true;
    m_outcome.status = m_status;
    m_outcome.checkNext = m_checkNext;
    m_outcome.size = m_offset;
    m_outcome.lineCount = m_lines;
    m_outcome.lastLine = m_recent;
    m_outcome.lastTested = m_lastTested;
    m_outcome.lastTestedIsLast = m_lastTested.isSet() && m_lastTested.number == m_lines;
    m_outcome.lastTestArmedBefore = m_lastTestArmedBefore;
    m_outcome.dateTest = m_lines == 0 ? DateTestEnd::Unchanged
        : m_outcome.lastTestedIsLast  ? DateTestEnd::TestResult
                                      : DateTestEnd::Zero;
}

// One line read: nDateTest falls to 0, a short line is skipped, an armed test runs, then the
// markers raise the status.
void ReferenceScan::endLine()
{
    m_line.number = ++m_lines;
    if (m_lineLength == 0)
        m_line.offset = m_offset - 1;  // an empty line begins where its line end is
    const std::string_view sLine = m_line.bytes;
    ScanEvent event;
    if (!m_isShort(sLine)) {
        if (m_checkNext != 0) {
            event.test = true;
            m_lastTested = m_line;
            m_lastTestArmedBefore = !m_armedHere;
            m_checkNext = 0;
        }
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
        event.bytes = sLine.substr(0, event.test ? scanlimits::KeepLimit : scanlimits::MarkBytes);
        event.checkNextAfter = m_checkNext;
        m_events.push_back(std::move(event));
    }
    m_recent = m_line;
    m_line = {};
    m_lineLength = 0;
}
