#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace rt {

// Reads a range of a file in stretches of a fixed size on several threads at once, each
// thread running a job on the stretch it read, and hands the stretches over in file order.
// Memory stays at BuffersPerThread stretches per thread whatever the file's size; the buffers of
// the last read are kept for the next. A read that
// blocks holds only its thread: the reader asks with a time limit.
class StretchReader
{
public:
    // Reads up to max bytes at offset; 0 past the end. Called on several threads at once. May
    // throw; may block.
    using ReadAt = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t max)>;
    // Runs on the reading thread on each piece of a stretch as soon as it is read, while its
    // bytes are still in the processor's cache: slot tells where in the caller's own results (one
    // per buffer()) to keep what it finds, piece which piece of the stretch it is.
    using Job = std::function<void(std::size_t slot, std::size_t piece, std::string_view bytes)>;

    // Stretches read ahead of the one handed over: enough that a thread the system keeps
    // waiting for a moment seldom holds up the others.
    static constexpr unsigned BuffersPerThread = 2;
    // The buffers a thread may hold, which the next read takes again: a stretch is at most a
    // quarter of it.
    static constexpr std::size_t MostBytesPerThread = std::size_t {8} << 20;

    struct Stretch
    {
        std::uint64_t offset = 0;
        std::string_view bytes;  // shorter than the stretch size only at the file's end
        std::size_t slot = 0;
    };

    // Starts the threads, which begin reading [from, to) at once, in stretches of stretchBytes
    // read in pieces of pieceBytes.
    StretchReader(ReadAt read, Job job, std::uint64_t from, std::uint64_t to, unsigned threads,
        std::size_t stretchBytes, std::size_t pieceBytes);
    // Never waits for a read: the threads let go of the read function, and so of the file, as
    // soon as their read returns.
    ~StretchReader();
    StretchReader(const StretchReader&) = delete;
    StretchReader& operator=(const StretchReader&) = delete;

    // How many results the job's slots range over.
    std::size_t buffers() const;

    // Waits up to the given real time for the next stretch. On true, out holds it until the
    // next call; the stretch is empty once all are handed over (past the range's end, or after
    // a stretch cut short by the file's end), its offset where their bytes end. On false nothing
    // came in time: ask again. A failed read throws here, once; the next call has it made again.
    bool take(Stretch& out, double seconds);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace rt
