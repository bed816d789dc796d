#include "markercount.h"

#include <cstring>

void MarkerCount::level(char c)
{
    if (c == '1')
        ++m_level1;
    else if (c == '2')
        ++m_level2;
}

// Finds the '#' bytes with memchr(), which is far faster than looking at every byte, and
// counts those at a line's start that a '1' or '2' follows.
void MarkerCount::countIn(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (m_pending) {
        level(bytes[0]);
        m_pending = false;
    }
    std::size_t from = 0;
    while (from < bytes.size()) {
        const void* hit = std::memchr(bytes.data() + from, '#', bytes.size() - from);
        if (!hit)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
        const bool lineStart
            = at == 0 ? m_atLineStart : bytes[at - 1] == '\n' || bytes[at - 1] == '\r';
        if (lineStart) {
            if (at + 1 < bytes.size())
                level(bytes[at + 1]);
            else
                m_pending = true;
        }
        from = at + 1;
    }
    m_atLineStart = bytes.back() == '\n' || bytes.back() == '\r';
}

void MarkerCount::searched(const FileFacts& file, std::uint64_t offset, std::string_view bytes)
{
    if (m_identity != file.identity || file.size < m_counted) {
        m_identity = file.identity;
        m_counted = 0;
        m_atLineStart = true;
        m_pending = false;
    }
    // What an earlier scan counted is not counted again.
    if (offset + bytes.size() <= m_counted)
        return;
    if (offset < m_counted) {
        bytes.remove_prefix(static_cast<std::size_t>(m_counted - offset));
        offset = m_counted;
    }
    if (offset > m_counted) {
        // Bytes no scan searched (none should be): counted from here as from a line's start.
        m_atLineStart = true;
        m_pending = false;
    }
    countIn(bytes);
    m_counted = offset + bytes.size();
}
