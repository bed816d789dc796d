#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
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
    explicit LineReader(std::unique_ptr<InputFile> file);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no line is left; true at once for an empty file. Fails on a read error.
    bool atEnd();

    // The next line's bytes (at most keepLimit of them), valid until the next call.
    // Reading past the end fails with "Input past end of file".
    std::string_view readLine(std::size_t keepLimit = std::numeric_limits<std::size_t>::max());

    // Full length in bytes of the line last read, also when it was cut.
    std::uint64_t lastLength() const { return m_lastLength; }

private:
    bool fill();

    std::unique_ptr<InputFile> m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLf = false;  // a CR ended the buffer: an LF that follows belongs to it
    std::string m_spill;    // a line that crosses the buffer's end
    std::uint64_t m_lastLength = 0;
};

} // namespace rt
