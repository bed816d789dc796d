#include "markercount.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

// Finds the '#' bytes with memchr(), which is far faster than looking at every byte, and
// counts those at a line's start that a '1' or '2' follows.
void MarkerCount::countIn(std::string_view bytes, Added& added)
{
    const auto level = [&added](char c) {
        if (c == '1')
            ++added.level1;
        else if (c == '2')
            ++added.level2;
    };
    std::size_t from = 0;
    if (m_pending && !bytes.empty()) {
        level(bytes[0]);
        m_pending = false;
    }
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
    if (!bytes.empty())
        m_atLineStart = bytes.back() == '\n' || bytes.back() == '\r';
}

MarkerCount::Added MarkerCount::countNew(
    const QString& path, const FileIdentity& identity, std::uint64_t size)
{
    if (m_identity != identity || size < m_counted) {
        m_identity = identity;
        m_counted = 0;
        m_atLineStart = true;
        m_pending = false;
    }
    Added added;
    if (size == m_counted)
        return added;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(m_counted)))
        return added;
    std::array<char, 64 * 1024> buffer;  // filled by each read before it is looked at
    while (m_counted < size) {
        const auto want
            = static_cast<qint64>(std::min<std::uint64_t>(buffer.size(), size - m_counted));
        const qint64 got = file.read(buffer.data(), want);
        if (got <= 0)
            break;
        countIn(std::string_view(buffer.data(), static_cast<std::size_t>(got)), added);
        m_counted += static_cast<std::uint64_t>(got);
    }
    return added;
}
