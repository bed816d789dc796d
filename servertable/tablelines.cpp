#include "tablelines.h"

#include "platform/inputfile.h"
#include "runtime/error.h"
#include "tablefile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace table {

namespace {

constexpr std::size_t ChunkSize = std::size_t {64} << 10;

// Whether the file holds CR LF within its first limit bytes. A table whose first CR LF lies
// further on could not be read by CR LF lines anyway: its first line would be too long.
bool holdsCrLf(rt::InputFile& file, std::size_t limit)
{
    std::vector<char> buffer(ChunkSize);
    std::uint64_t offset = 0;
    bool crBefore = false;
    while (offset < limit) {
        const std::size_t want = std::min<std::uint64_t>(buffer.size(), limit - offset);
        const std::size_t got = file.readAt(offset, buffer.data(), want);
        if (got == 0)
            return false;
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n' && crBefore)
                return true;
            crBefore = buffer[i] == '\r';
        }
        offset += got;
    }
    return false;
}

}  // namespace

TableLines::TableLines(const QString& path, std::size_t maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes)
{
    auto file = std::make_unique<rt::InputFile>(path);
    const bool crLf = holdsCrLf(*file, maxBytes + 2);
    m_reader = std::make_unique<rt::LineReader>(std::move(file), ChunkSize);
    if (crLf)
        m_reader->endLinesAtCrLfOnly();
    // A line too long fails at once, however much of it the file holds.
    m_reader->stopAtLongLines();
}

QByteArray TableLines::next()
{
    if (m_reader->atEnd())
        rt::raise(rt::InputPastEndOfFile, m_path);
    ++m_lineNo;
    // One byte more than a line may hold tells a line that is too long.
    const std::string_view line = m_reader->readLine(m_maxBytes + 1);
    if (m_reader->lastLength() > m_maxBytes)
        throw rt::RuntimeError(LineTooLong,
            QStringLiteral("Line %1 of the server table is longer than %2 bytes; no name or "
                           "path is that long, so the file is not a server table")
                .arg(m_lineNo)
                .arg(m_maxBytes),
            m_path);
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace table
