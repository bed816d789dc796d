#include "linereader.h"

#include "closeinturn.h"
#include "filehooks.h"
#include "inputfile.h"
#include "keptbytes.h"
#include "leftreads.h"
#include "readahead.h"
#include "readservices.h"
#include "readwatcher.h"
#include "runtime/error.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace rt {

namespace {

// Appends up to what the keep limit still allows; the rest of a long line is only counted.
void keep(std::string& out, const char* bytes, std::size_t size, std::size_t keepLimit)
{
    if (out.size() < keepLimit)
        out.append(bytes, std::min(size, keepLimit - out.size()));
}

// A read asked for less than this is one the reading thread made small because reads were
// slow: the system's own read-ahead is turned off for it (see InputFile::readAheadBySystem).
constexpr std::size_t SmallRead = 64 * 1024;

// How long one wait for a chunk lasts before the watcher hears of it: half the pace at which a
// window is served, so that the watcher's own clock finds it due in time.
constexpr double WaitSlice = 0.008;

static_assert(ReadAhead::NotReady == InputFile::NotReady);
static_assert(ReadAhead::NeverReady == InputFile::NeverReady);

// Reads on the reader's thread what the system holds ready, once the thread has opened the file.
ReadAhead::ReadyFunction readyFunction(std::shared_ptr<std::shared_ptr<InputFile>> held)
{
    return [held = std::move(held)](char* buffer, std::size_t max) {
        return *held ? (*held)->readReady(buffer, max) : ReadAhead::NotReady;
    };
}

// Tells the hooks that a reader waits, for as long as it lives.
struct WaitingReader
{
    WaitingReader() { fileHooks().readerWaits(true); }
    ~WaitingReader() { fileHooks().readerWaits(false); }
    WaitingReader(const WaitingReader&) = delete;
    WaitingReader& operator=(const WaitingReader&) = delete;
};

// Opens a log whose close goes to its path's closing thread (see closeinturn.h), from whichever
// thread lets go of it last. While too many of its closes, or of the reads earlier readers left
// behind (leftreads.h), have not returned, a moment after it asked, the open fails as a device
// that does not answer, and is made again with the read.
std::shared_ptr<InputFile> openClosedInTurn(
    const QString& path, const std::function<std::unique_ptr<InputFile>(const QString&)>& open)
{
    if (!closesLeaveRoom(path, [&path] { return readsLeftBehind(path); })) {
        const int left = readsLeftBehind(path);
        throw RuntimeError(DeviceTimeout,
            QStringLiteral("%1 (%2 %3 of the file have not returned)")
                .arg(standardDescription(DeviceTimeout))
                .arg(MaxUnreturnedCloses)
                .arg(left > 0 ? QStringLiteral("reads or closes") : QStringLiteral("closes")),
            path);
    }
    return {open(path).release(),
        [](InputFile* file) { closeInTurn(std::unique_ptr<InputFile>(file)); }};
}

}  // namespace

LineReader::LineReader(std::unique_ptr<InputFile> file, std::size_t bufferSize)
    : m_path(file->path())
    , m_file(std::move(file))
    , m_opened(std::make_shared<std::atomic<bool>>(true))
    , m_buffer(takeKeptBytes(std::max<std::size_t>(bufferSize, 1)))
{
}

LineReader::LineReader(const QString& path, ReadWatcher& watcher, std::size_t chunkSize,
    std::function<void(InputFile&)> prepare)
    : m_path(path)
    , m_opened(std::make_shared<std::atomic<bool>>(false))
    , m_watcher(&watcher)
{
    // No buffer of its own yet: the thread's first chunk becomes it, so that no second one is
    // made (and its fresh pages touched) before the first bytes come.
    // The file, once the thread has opened it, is shared with reads on the reader's thread.
    const auto held = std::make_shared<std::shared_ptr<InputFile>>();
    m_opening = held;
    m_calls = std::make_shared<ReadCalls>(path);
    m_ahead = std::make_unique<ReadAhead>(
        [path, opened = m_opened, open = readServices().inputOpener(), held, calls = m_calls,
            prepare = std::move(prepare), prepared = false](char* buffer, std::size_t max) mutable {
            const ReadCall call(*calls);
            std::shared_ptr<InputFile>& file = *held;
            if (!file) {
                file = openClosedInTurn(path, open);
                *opened = true;
            }
            file->readAheadBySystem(max >= SmallRead);
            if (!prepared && prepare)
                prepare(*file);
            prepared = true;
            return file->read(buffer, max);
        },
        std::max<std::size_t>(chunkSize, 1), readServices().threadClock(), readyFunction(held));
}

LineReader::~LineReader()
{
    // Given up while waiting for the reading thread: its open or read that has not returned is
    // left behind from now on. A reader let go after its last chunk leaves none (a read the
    // thread makes meanwhile ends at once).
    if (m_calls && m_leftWaiting)
        m_calls->drop();
    keepBytes(std::move(m_buffer));
}

void LineReader::readInBackground(
    ReadWatcher& watcher, std::size_t chunkSize, std::function<void(InputFile&)> prepare)
{
    m_watcher = &watcher;
    if (m_ahead)
        return;
    if (chunkSize > 0 && m_end == 0) {
        keepBytes(std::move(m_buffer));
        m_buffer = takeKeptBytes(chunkSize);
    }
    // The thread shares the file, so a read that never returns keeps it open, not the reader.
    std::shared_ptr<InputFile> file = m_file;
    m_calls = std::make_shared<ReadCalls>(m_path);
    m_ahead = std::make_unique<ReadAhead>(
        [file, calls = m_calls, prepare = std::move(prepare), prepared = false](
            char* buffer, std::size_t max) mutable {
            const ReadCall call(*calls);
            file->readAheadBySystem(max >= SmallRead);
            if (!prepared && prepare)
                prepare(*file);
            prepared = true;
            return file->read(buffer, max);
        },
        m_buffer.size(), readServices().threadClock(),
        readyFunction(std::make_shared<std::shared_ptr<InputFile>>(file)));
}

std::shared_ptr<InputFile> LineReader::file() const
{
    if (m_file)
        return m_file;
    const std::shared_ptr<std::shared_ptr<InputFile>> opening = m_opening.lock();
    return opening && *m_opened ? *opening : nullptr;
}

std::uint64_t LineReader::fileSize() const { return m_file ? m_file->size() : 0; }

void LineReader::keepLast()
{
    const std::less<const char*> before;
    const char* at = m_last.data();
    const bool inBuffer = !m_last.empty() && !before(at, m_buffer.data())
        && before(at, m_buffer.data() + m_buffer.size());
    if (inBuffer || (!m_last.empty() && at == m_spill.data())) {
        m_kept.assign(m_last);
        m_last = m_kept;
    }
}

std::size_t LineReader::readChunk()
{
    if (m_watcher)
        m_watcher->beforeRead();
    std::size_t got = 0;
    if (!m_ahead)
        return m_file->read(m_buffer.data(), m_buffer.size());
    // The waits go through the services, whose clock measures them.
    ReadServices& s = readServices();
    const auto take = [&](double seconds) { return m_ahead->take(m_buffer, got, seconds); };
    if (!s.waitFor(WaitSlice, take)) {
        const WaitingReader waiting;
        // Stays set should the watcher leave the wait by throwing: the thread is then left
        // behind inside its call.
        m_leftWaiting = true;
        bool first = true;
        do {
            m_watcher->readWaiting(first);
            first = false;
        } while (!s.waitFor(WaitSlice, take));
        m_leftWaiting = false;
    }
    return got;
}

bool LineReader::fill()
{
    // The last line may still be looked at after atEnd(); it must outlive the buffer's bytes.
    keepLast();
    m_begin = 0;
    m_end = 0;
    if (m_eof)
        return false;
    // Should the read fail, the buffer stays empty and the next call reads on from there.
    const std::size_t got = readChunk();
    m_bytesRead += got;
    m_end = got;
    if (m_end == 0)
        m_eof = true;
    return m_end != 0;
}

bool LineReader::atEndSlow()
{
    if (m_collecting)
        return false;  // a line was begun before a read failed
    for (;;) {
        if (m_begin < m_end) {
            if (m_skipLf) {
                m_skipLf = false;
                if (m_buffer[m_begin] == '\n') {
                    ++m_begin;
                    continue;
                }
            }
            return false;
        }
        if (!fill())
            return true;
    }
}

std::string_view LineReader::readLineSlow(std::size_t keepLimit)
{
    if (!m_collecting) {
        if (atEnd())
            raise(InputPastEndOfFile, m_path);
        const std::size_t at = findLineEnd();
        if (at < m_end)
            return takeLine(at, keepLimit);
        // The line runs past the buffer's end: collect it piece by piece. The line before it
        // stays readable meanwhile, for whoever shows it while this one is read.
        keepLast();
        m_spill.clear();
        m_spillLength = 0;
        m_pendingCr = false;
        m_collecting = true;
    }
    for (;;) {
        // CR LF split by the buffer's end: the CR collected last is the line's end.
        if (m_pendingCr && m_begin < m_end && m_buffer[m_begin] == '\n') {
            ++m_begin;
            if (m_spill.size() == m_spillLength)
                m_spill.pop_back();
            --m_spillLength;
            break;
        }
        const std::size_t at = findLineEnd();
        const std::size_t piece = at - m_begin;
        keep(m_spill, m_buffer.data() + m_begin, piece, keepLimit);
        m_spillLength += piece;
        if (at < m_end) {
            consumeLineEnd(at);
            break;
        }
        if (m_crLfOnly && piece > 0)
            m_pendingCr = m_buffer[m_end - 1] == '\r';
        // Taken before the refill, which may fail: a retry must not take the piece again.
        m_begin = m_end;
        if (m_stopAtLong && m_spillLength > keepLimit + (m_pendingCr ? 1 : 0)) {
            m_eof = true;  // the rest of the file is never read
            break;
        }
        if (!fill())
            break;  // the last line has no line end
    }
    m_collecting = false;
    // A huge line once read need not hold its memory for the rest of the file.
    if (m_spill.capacity() > 4 * m_buffer.size() && m_spill.size() <= m_buffer.size())
        m_spill.shrink_to_fit();
    m_lastLength = m_spillLength;
    m_last = m_spill;
    return m_last;
}

}  // namespace rt
