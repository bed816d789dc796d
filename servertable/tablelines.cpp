#include "tablelines.h"

#include "runtime/error.h"
#include "tablefile.h"

#include <algorithm>

namespace table {

namespace {
constexpr std::size_t ChunkSize = std::size_t {64} << 10;
}

TableLines::TableLines(const QString& path, std::size_t maxBytes)
    : m_file(path)
    , m_maxBytes(maxBytes)
    , m_buffer(ChunkSize)
{
}

bool TableLines::fill()
{
    m_begin = 0;
    m_end = 0;
    if (m_eof)
        return false;
    m_end = m_file.read(m_buffer.data(), m_buffer.size());
    m_eof = m_end == 0;
    return !m_eof;
}

bool TableLines::atEnd()
{
    for (;;) {
        if (m_begin < m_end) {
            if (!m_skipLf)
                return false;
            m_skipLf = false;
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
            continue;
        }
        if (!fill())
            return true;
    }
}

QByteArray TableLines::next()
{
    if (atEnd())
        rt::raise(rt::InputPastEndOfFile, m_file.path());
    ++m_lineNo;
    QByteArray line;
    for (;;) {
        if (m_begin == m_end && !fill())
            return line;  // the last line has no line end
        const char* data = m_buffer.data();
        const char* end = std::find_if(
            data + m_begin, data + m_end, [](char c) { return c == '\r' || c == '\n'; });
        const auto at = static_cast<std::size_t>(end - data);
        if (line.size() + (at - m_begin) > m_maxBytes)
            throw rt::RuntimeError(LineTooLong,
                QStringLiteral("Line %1 of the server table is longer than %2 bytes; no name or "
                               "path is that long, so the file is not a server table")
                    .arg(m_lineNo)
                    .arg(m_maxBytes),
                m_file.path());
        line.append(data + m_begin, static_cast<qsizetype>(at - m_begin));
        if (at == m_end) {
            m_begin = m_end;
            continue;
        }
        m_begin = at + 1;
        if (data[at] == '\r') {
            if (m_begin < m_end) {
                if (data[m_begin] == '\n')
                    ++m_begin;
            } else {
                m_skipLf = true;
            }
        }
        return line;
    }
}

}  // namespace table
