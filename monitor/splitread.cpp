/*
 * Reads a large log on several threads while the owner's thread alone feeds the search, in file
 * order. The reader's threads fill stretches and store a summary of each piece in a table shared
 * with this object; feedNext takes the next stretch and passes each piece on with its summary. The
 * static functions judge whether and how widely to split, and the constructor does not check their
 * answers.
 */
#include "splitread.h"

#include "logsearch.h"
#include "platform/filehooks.h"
#include "platform/inputfile.h"
#include "platform/readservices.h"
#include "platform/readwatcher.h"
#include "platform/stretchreader.h"

#include <algorithm>

namespace {

// One wait for a stretch: as the plain reader's, half the pace at which a window is served.
constexpr double WaitSlice = 0.008;

// Tells the hooks that a reader waits, for as long as it lives.
struct Waiting
{
    Waiting() { rt::fileHooks().readerWaits(true); }
    ~Waiting() { rt::fileHooks().readerWaits(false); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

}  // namespace

bool SplitRead::pays(std::uint64_t bytes, unsigned processors)
{
    if (processors < 2)
        return false;
    return bytes >= (processors == 2 ? SmallestSplitOnTwo : SmallestSplit);
}

// One probe that is not ready is enough for false. Over 64 MiB the sixteen probes lie 4 MiB apart,
// the last at 60 MiB, so true is a sample's answer.
bool SplitRead::looksCached(rt::InputFile& file, std::uint64_t from, std::uint64_t to)
{
    constexpr int Probes = 16;
    char byte = 0;
    for (int i = 0; i < Probes; ++i) {
        const std::uint64_t at = from + (to - from) / Probes * static_cast<std::uint64_t>(i);
        const std::size_t got = file.readyAt(at, &byte, 1);
        if (got == rt::InputFile::NotReady || got == rt::InputFile::NeverReady)
            return false;
    }
    return true;
}

unsigned SplitRead::threadsFor(std::uint64_t bytes, unsigned processors)
{
    // One thread per 8 MiB, four stretches: 64 MiB on four processors gives min(8, 3) = 3 threads.
    // Less than 8 MiB gives 0, which the clamp raises to 1.
    const std::uint64_t enough = bytes / (std::uint64_t {8} << 20);
    // One processor is left to the thread that feeds the search and serves the window.
    const unsigned most = processors > 2 ? processors - 1 : std::max(processors, 1u);
    return static_cast<unsigned>(std::clamp<std::uint64_t>(enough, 1, most));
}

SplitRead::SplitRead(std::shared_ptr<rt::InputFile> file, std::uint64_t from, std::uint64_t to,
    unsigned threads, rt::ReadWatcher& watcher)
    : m_watcher(watcher)
    , m_summaries(std::make_shared<std::vector<StretchSummary>>(
          std::size_t {rt::StretchReader::BuffersPerThread} * threads * PiecesPerStretch))
{
    // Both callbacks hold shared pointers, so the file and the table live as long as they do. Slot
    // 3, piece 2 has entry 3 * 4 + 2 = 14.
    m_reader = std::make_unique<rt::StretchReader>(
        [file](std::uint64_t offset, char* buffer, std::size_t max) {
            return file->readAt(offset, buffer, max);
        },
        [summaries = m_summaries](std::size_t slot, std::size_t piece, std::string_view bytes) {
            (*summaries)[slot * PiecesPerStretch + piece] = summarizeStretch(bytes);
        },
        from, to, threads, StretchBytes, PieceBytes);
}

SplitRead::~SplitRead() = default;

bool SplitRead::feedNext(
    LogSearch& search, const std::function<void(std::string_view bytes)>& searched)
{
    m_watcher.beforeRead();
    rt::StretchReader::Stretch stretch;
    rt::ReadServices& services = rt::readServices();
    const auto take = [&](double seconds) { return m_reader->take(stretch, seconds); };
    // The hooks and the watcher hear of a wait only when this first slice passes without a
    // stretch.
    if (!services.waitFor(WaitSlice, take)) {
        const Waiting waiting;
        bool first = true;
        do {
            m_watcher.readWaiting(first);
            first = false;
        } while (!services.waitFor(WaitSlice, take));
    }
    if (stretch.bytes.empty())
        return false;
    // The last piece may be short: 1.25 MiB is fed as 512, 512 and 256 KiB.
    for (std::size_t piece = 0; piece * PieceBytes < stretch.bytes.size(); ++piece)
        feedStretch(search, stretch.bytes.substr(piece * PieceBytes, PieceBytes),
            (*m_summaries)[stretch.slot * PiecesPerStretch + piece]);
    m_bytesRead += stretch.bytes.size();
    if (searched)
        searched(stretch.bytes);
    return true;
}
