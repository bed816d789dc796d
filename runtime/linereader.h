#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class InputFile;

// Reads a text file line by line through one large buffer. A line ends at CR LF, CR or LF
// (the line end is dropped); the last line may have none. Memory stays constant in the file's
// size: a line longer than the keep limit is returned cut, with its full length reported.
class LineReader
{
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t { 1 } << 20;

    // The buffer size matters only to speed; tests pass tiny ones to reach its edges.
    explicit LineReader(
        std::unique_ptr<InputFile> file, std::size_t bufferSize = DefaultBufferSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no line is left; true at once for an empty file. Fails on a read error.
    bool atEnd();

    // The next line's bytes (at most keepLimit of them), valid until the next call.
    // Reading past the end fails with "Input past end of file".
    std::string_view readLine(std::size_t keepLimit = std::numeric_limits<std::size_t>::max());

    // The line last read, as readLine() returned it; stays valid through atEnd() until the
    // next readLine(). Empty before the first line.
    std::string_view lastLine() const { return m_last; }

    // Full length in bytes of the line last read, also when it was cut.
    std::uint64_t lastLength() const { return m_lastLength; }

private:
    bool fill();
    std::size_t findLineEnd();
    void consumeLineEnd(std::size_t at);

    std::unique_ptr<InputFile> m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_nextCr; // where the next CR / LF at or after m_begin is (m_end: none);
    std::size_t m_nextLf; // searched for again only once passed, so each byte is seen once
    bool m_eof = false;
    bool m_skipLf = false; // a CR ended the buffer: an LF that follows belongs to it
    std::string m_spill; // a line that crosses the buffer's end
    std::string m_kept; // the last line, saved from the buffer before it is refilled
    std::string_view m_last;
    std::uint64_t m_lastLength = 0;
};

} // namespace rt
