#include "linereader.h"

#include "error.h"
#include "inputfile.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace rt {

namespace {

// Appends up to what the keep limit still allows; the rest of a long line is only counted.
void keep(std::string& out, const char* bytes, std::size_t size, std::size_t keepLimit)
{
    if (out.size() < keepLimit)
        out.append(bytes, std::min(size, keepLimit - out.size()));
}

}  // namespace

LineReader::LineReader(std::unique_ptr<InputFile> file, std::size_t bufferSize)
    : m_file(std::move(file))
    , m_buffer(std::max<std::size_t>(bufferSize, 1))
{
}

LineReader::~LineReader() = default;

bool LineReader::fill()
{
    // The last line may still be looked at after atEnd(); it must outlive the buffer's bytes.
    const std::less<const char*> before;
    if (!m_last.empty() && !before(m_last.data(), m_buffer.data())
        && before(m_last.data(), m_buffer.data() + m_buffer.size())) {
        m_kept.assign(m_last);
        m_last = m_kept;
    }
    m_begin = 0;
    m_end = 0;
    if (m_eof)
        return false;
    m_end = m_file->read(m_buffer.data(), m_buffer.size());
    if (m_end == 0)
        m_eof = true;
    return m_end != 0;
}

bool LineReader::atEndSlow()
{
    for (;;) {
        if (m_begin < m_end) {
            if (m_skipLf) {
                m_skipLf = false;
                if (m_buffer[m_begin] == '\n') {
                    ++m_begin;
                    continue;
                }
            }
            return false;
        }
        if (!fill())
            return true;
    }
}

std::string_view LineReader::readLineSlow(std::size_t keepLimit)
{
    if (atEnd())
        raise(InputPastEndOfFile, m_file->path());
    m_last = {};

    std::size_t at = findLineEnd();
    if (at < m_end)
        return takeLine(at, keepLimit);

    // The line runs past the buffer's end: collect it piece by piece.
    m_spill.clear();
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t piece = at - m_begin;
        keep(m_spill, m_buffer.data() + m_begin, piece, keepLimit);
        total += piece;
        if (at < m_end) {
            consumeLineEnd(at);
            break;
        }
        if (!fill())
            break;  // the last line has no line end
        at = findLineEnd();
    }
    // A huge line once read need not hold its memory for the rest of the file.
    if (m_spill.capacity() > 4 * m_buffer.size() && m_spill.size() <= m_buffer.size())
        m_spill.shrink_to_fit();
    m_lastLength = total;
    m_last = m_spill;
    return m_last;
}

}  // namespace rt
