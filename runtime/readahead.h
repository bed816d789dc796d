#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

// Reads a file on a thread of its own, one chunk ahead of its reader, and hands the chunks
// over in order. A read that blocks holds only that thread: the reader asks with a time limit
// and can serve its window meanwhile. Memory stays at a few chunks whatever the file's size.
class ReadAhead
{
public:
    // Reads up to max bytes into a buffer; 0 at the end. May throw; may block.
    using ReadFunction = std::function<std::size_t(char* buffer, std::size_t max)>;

    // Seconds on a clock that the thread may read; it times the reads.
    using Clock = std::function<double()>;

    // Starts the thread, which begins reading at once.
    ReadAhead(ReadFunction read, std::size_t chunkSize, Clock clock);
    // Never waits for the thread, which lets go of the read function (and so closes the file)
    // on its own: at once between reads, or once a read that still blocks returns; the program
    // may end meanwhile.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits up to the given real time for the next chunk. On true, buffer holds it (size bytes
    // of chunkSize; size 0 at the end of the file) and the buffer given back is reused. On
    // false, no chunk came in time; ask again. The end is told only after a read made
    // since this call asked, so bytes appended while the reader was behind are read too. A failed
    // read throws here, once; the next take() has the read made again where it failed, so no byte
    // is lost or repeated.
    bool take(std::vector<char>& buffer, std::size_t& size, double seconds);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace rt
