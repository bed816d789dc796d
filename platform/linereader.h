#pragma once

#include <QString>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace rt {

class InputFile;
class ReadAhead;
class ReadCalls;
class ReadWatcher;

// Reads a text file line by line through one large buffer. A line ends at CR LF, CR or LF
// (the line end is dropped), or, when asked, at CR LF only; the last line may have none.
// Memory stays constant in the file's size: a line longer than the keep limit is returned cut,
// with its full length reported.
class LineReader
{
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t {1} << 20;

    // The buffer size matters only to speed; tests pass tiny ones to reach its edges.
    explicit LineReader(
        std::unique_ptr<InputFile> file, std::size_t bufferSize = DefaultBufferSize);
    // Opens the file on a thread of its own and reads it there, as readInBackground() does, in
    // chunks of chunkSize: an open that hangs holds only that thread. A failed open is the
    // first read's failure, and is made again with it.
    LineReader(const QString& path, ReadWatcher& watcher, std::size_t chunkSize,
        std::function<void(InputFile&)> prepare = {});
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // From now on the file is read on a thread of its own, a chunk ahead, in chunks of the
    // given size (0: the buffer's); the watcher hears of every chunk taken and of every wait
    // for one. It must outlive the reader's reads. Called before the first read. The thread
    // first runs prepare on the file, if given (it may look at the file and move its position);
    // its failure is the first read's, and it runs again when that read is asked for again.
    void readInBackground(ReadWatcher& watcher, std::size_t chunkSize = 0,
        std::function<void(InputFile&)> prepare = {});

    // From now on only CR LF ends a line: a lone CR or LF is part of it, as in a file written
    // with CR LF line ends, where a stray one is text. Called before the first read.
    void endLinesAtCrLfOnly() { m_crLfOnly = true; }
    // From now on a line longer than the keep limit is not read to its end: readLine() returns
    // its first bytes as soon as the bytes read show that it is longer, with a length past the
    // limit, and nothing is to be read after it.
    void stopAtLongLines() { m_stopAtLong = true; }

    // True when no line is left; true at once for an empty file. Fails on a read error; after
    // a failure, reading on loses and repeats no byte.
    bool atEnd()
    {
        if (m_begin < m_end && !m_skipLf)
            return false;
        return atEndSlow();
    }

    // The next line's bytes (at most keepLimit of them), valid until the next call.
    // Reading past the end fails with "Input past end of file".
    std::string_view readLine(std::size_t keepLimit = std::numeric_limits<std::size_t>::max())
    {
        // The common case, inline: the whole line lies in the buffer.
        if (m_begin < m_end && !m_skipLf) {
            const std::size_t at = findLineEnd();
            if (at < m_end)
                return takeLine(at, keepLimit);
        }
        return readLineSlow(keepLimit);
    }

    // The next bytes of the file as they come, up to max of them, line ends and all; empty at
    // the end. Valid until the next call. Not to be mixed with readLine() on one reader.
    std::string_view readBytes(std::size_t max)
    {
        if (m_begin == m_end && !fill())
            return {};
        const std::size_t size = m_end - m_begin < max ? m_end - m_begin : max;
        const std::string_view bytes(m_buffer.data() + m_begin, size);
        m_begin += size;
        return bytes;
    }

    // The line last read, as readLine() returned it; stays valid through atEnd() until the
    // next readLine(). Empty before the first line.
    std::string_view lastLine() const { return m_last; }

    // Full length in bytes of the line last read, also when it was cut.
    std::uint64_t lastLength() const { return m_lastLength; }

    // False while the reading thread has not opened the file: a failure until then is the
    // open's.
    bool opened() const { return *m_opened; }

    // Bytes read from the file so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }
    // Whether every byte read so far has been handed out.
    bool drained() const { return m_begin == m_end && !m_skipLf && !m_collecting; }
    // The open file, for reads at offsets of its own (InputFile::readAt()) while this reader
    // does not read; none before the reading thread has opened it.
    std::shared_ptr<InputFile> file() const;
    // The file's size now, as the system reports it; 0 for a file opened on the reading thread.
    std::uint64_t fileSize() const;

private:
    bool fill();
    std::size_t readChunk();
    bool atEndSlow();
    std::string_view readLineSlow(std::size_t keepLimit);
    // Moves the last line out of the way of a refill or of a new long line.
    void keepLast();

    // The position of the first CR or LF in [m_begin, m_end), or m_end when there is none.
    // One pass looks for both, sixteen bytes at a time where the processor allows it.
    std::size_t findLineEnd() const
    {
        if (m_crLfOnly)
            return findCrLf();
        const char* data = m_buffer.data();
        std::size_t i = m_begin;
#if defined(__SSE2__) || defined(_M_X64)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; i + 16 <= m_end; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            if (mask != 0)
                return i + static_cast<std::size_t>(std::countr_zero(mask));
        }
#endif
        for (; i < m_end; ++i)
            if (data[i] == '\r' || data[i] == '\n')
                return i;
        return m_end;
    }

    // The position of the first CR in [m_begin, m_end) that an LF follows there, or m_end.
    std::size_t findCrLf() const
    {
        const char* data = m_buffer.data();
        std::size_t i = m_begin;
        while (i < m_end) {
            const void* lf = std::memchr(data + i, '\n', m_end - i);
            if (!lf)
                break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
            if (at > m_begin && data[at - 1] == '\r')
                return at - 1;
            i = at + 1;
        }
        return m_end;
    }

    // Hands out the line that ends at position at, its bytes left where they lie in the buffer.
    std::string_view takeLine(std::size_t at, std::size_t keepLimit)
    {
        const std::size_t length = at - m_begin;
        const char* start = m_buffer.data() + m_begin;
        consumeLineEnd(at);
        m_lastLength = length;
        m_last = std::string_view(start, length < keepLimit ? length : keepLimit);
        return m_last;
    }

    void consumeLineEnd(std::size_t at)
    {
        m_begin = at + 1;
        if (m_buffer[at] != '\r')
            return;
        if (m_begin < m_end) {
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
        } else {
            m_skipLf = true;
        }
    }

    QString m_path;
    std::shared_ptr<InputFile> m_file;  // none when the reading thread opens it
    // The file the reading thread opened; not owned here, so that it is closed there.
    std::weak_ptr<std::shared_ptr<InputFile>> m_opening;
    std::shared_ptr<std::atomic<bool>> m_opened;
    std::unique_ptr<ReadAhead> m_ahead;
    std::shared_ptr<ReadCalls> m_calls;  // the reading thread's calls, once it has one
    bool m_leftWaiting = false;          // a wait for the thread's chunk was left by a throw
    ReadWatcher* m_watcher = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLf = false;      // a CR ended the buffer: an LF that follows belongs to it
    bool m_crLfOnly = false;    // a lone CR or LF is part of its line
    bool m_pendingCr = false;   // CR LF only: the line being collected ends in a CR so far
    bool m_stopAtLong = false;  // a line past the keep limit ends the reading
    std::string m_spill;        // a line that crosses the buffer's end
    bool m_collecting = false;  // m_spill holds the start of a line not yet ended
    std::uint64_t m_spillLength = 0;
    std::uint64_t m_bytesRead = 0;
    std::string m_kept;  // the last line, saved from the buffer before it is refilled
    std::string_view m_last;
    std::uint64_t m_lastLength = 0;
};

}  // namespace rt
