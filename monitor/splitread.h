#pragma once

#include "platform/stretchreader.h"
#include "stretchsummary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class LogSearch;

namespace rt {
class InputFile;
class ReadWatcher;
}  // namespace rt

// The rest of a whole read of a large log, split over the processors: stretches of the file
// are read and summed up on threads of their own (see stretchsummary.h) and fed to the one
// search in file order, so its events, lines and state are those of reading the bytes in one
// go. Memory stays at a few stretches per thread. The owner's thread only feeds: while a
// stretch has not come it waits in short steps, telling the watcher, so a window is served at
// its usual pace and a read that hangs is counted as one of the plain reader's is.
class SplitRead
{
public:
    // The stretch each thread reads at a time (each holds two), and the pieces it reads it in:
    // each piece is summed up while the copy the read made is still in the processor's own
    // cache, and the search is handed a whole stretch's pieces at a time.
    static constexpr std::size_t StretchBytes = std::size_t {2} << 20;
    static constexpr std::size_t PieceBytes = std::size_t {512} << 10;
    static constexpr std::size_t PiecesPerStretch = StretchBytes / PieceBytes;
    static_assert(StretchBytes * rt::StretchReader::BuffersPerThread
        <= rt::StretchReader::MostBytesPerThread);

    // A log smaller than this is read faster by one thread than threads can be started and fed,
    // and their buffers made in a program that has not split a read before (as the check never
    // has). On two processors the reading threads share them with the one that feeds, which
    // gains less: there the split pays from a larger log.
    static constexpr std::uint64_t SmallestSplit = std::uint64_t {64} << 20;
    static constexpr std::uint64_t SmallestSplitOnTwo = std::uint64_t {192} << 20;

    // Whether a split read beats the plain one for this many bytes on this many processors:
    // threads cost more than they save on a small log or a single processor.
    static bool pays(std::uint64_t bytes, unsigned processors);
    // Whether the bytes [from, to) of the file look held in the system's cache, by a few small
    // reads that do not wait: only then may several threads read it at once. A file the system
    // cannot tell of (a share, Windows) is read the plain way, whose reads adapt to a slow file.
    static bool looksCached(rt::InputFile& file, std::uint64_t from, std::uint64_t to);
    // How many threads read this many bytes: fewer than the processors (but two on two), and
    // few enough that each has several stretches to read, as a thread's start costs time too.
    static unsigned threadsFor(std::uint64_t bytes, unsigned processors);

    // Starts reading [from, to) of the open file on the given number of threads; the file's
    // own position is left alone.
    SplitRead(std::shared_ptr<rt::InputFile> file, std::uint64_t from, std::uint64_t to,
        unsigned threads, rt::ReadWatcher& watcher);
    ~SplitRead();
    SplitRead(const SplitRead&) = delete;
    SplitRead& operator=(const SplitRead&) = delete;

    // Feeds the search the next stretch, which begins at the search's offset; false once the
    // range is read (or the file ended before it). A failed read throws, the search untouched;
    // the next call has it made again. The stretch's bytes are handed to searched once fed.
    bool feedNext(
        LogSearch& search, const std::function<void(std::string_view bytes)>& searched = {});

    // Bytes handed to the search so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    rt::ReadWatcher& m_watcher;
    std::shared_ptr<std::vector<StretchSummary>> m_summaries;
    std::unique_ptr<rt::StretchReader> m_reader;
    std::uint64_t m_bytesRead = 0;
};
