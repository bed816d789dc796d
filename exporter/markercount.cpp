#include "markercount.h"

#include <QFile>

#include <algorithm>
#include <array>

MarkerCount::Added MarkerCount::countNew(
    const QString& path, const FileIdentity& identity, std::uint64_t size)
{
    if (m_identity != identity || size < m_counted) {
        m_identity = identity;
        m_counted = 0;
        m_atLineStart = true;
        m_pending = 0;
    }
    Added added;
    if (size == m_counted)
        return added;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(m_counted)))
        return added;
    std::array<char, 64 * 1024> buffer {};
    while (m_counted < size) {
        const auto want
            = static_cast<qint64>(std::min<std::uint64_t>(buffer.size(), size - m_counted));
        const qint64 got = file.read(buffer.data(), want);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (m_pending) {
                if (c == '1')
                    ++added.level1;
                else if (c == '2')
                    ++added.level2;
                m_pending = 0;
            } else if (m_atLineStart && c == '#') {
                m_pending = c;
            }
            m_atLineStart = c == '\n' || c == '\r';
        }
        m_counted += static_cast<std::uint64_t>(got);
    }
    return added;
}
