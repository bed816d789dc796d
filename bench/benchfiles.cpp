/*
 * Reads log files in chunks for the benchmarks, either counting newlines or feeding a log search.
 * A rescan asks the memo where to begin, feeds the search from there and hands its state back for
 * a later scan. Both read loops borrow one static buffer, so they must not overlap.
 */
#include "benchfiles.h"

#include "benchlogs.h"
#include "monitor/logsearch.h"
#include "platform/fileidentity.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// One buffer for every pass, so that no pass pays for fresh pages.
std::vector<char>& buffer(std::size_t size)
{
    static std::vector<char> b;
    b.resize(size);
    return b;
}

}  // namespace

void die(const std::string& what)
{
    std::perror(what.c_str());
    std::exit(2);
}

std::uint64_t memchrCount(const std::string& path, std::size_t chunk)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    std::vector<char>& b = buffer(chunk);
    std::uint64_t count = 0;
    for (ssize_t got; (got = ::read(fd, b.data(), b.size())) > 0;)
        count += countNewlines(b.data(), b.data() + got);
    ::close(fd);
    return count;
}

std::uint64_t feedFile(int fd, std::uint64_t offset, LogSearch& search, std::size_t chunk)
{
    std::vector<char>& b = buffer(chunk);
    std::uint64_t read = 0;
    // pread() takes its position from the arguments and leaves the descriptor's own alone. From
    // offset 100 in a 200-byte file with 64-byte chunks, it reads 64 bytes at 100 and 36 at 164,
    // gets 0 at 200 and returns 100.
    for (ssize_t got;
         (got = ::pread(fd, b.data(), b.size(), static_cast<off_t>(offset + read))) > 0;) {
        search.feed(std::string_view(b.data(), static_cast<std::size_t>(got)));
        read += static_cast<std::uint64_t>(got);
    }
    return read;
}

Rescanned rescan(RescanMemo& memo, const std::string& path, bool wholePass, std::size_t chunk)
{
    Rescanned r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    // Taken from the open descriptor, so the facts belong to the file being read even if the path
    // is renamed meanwhile.
    const std::optional<FileFacts> facts = fileFactsOfFd(fd);
    const RescanMemo::ReadAt readAt = [&](std::uint64_t offset, char* to, std::size_t size) {
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(offset));
        const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
        // Bytes read while deciding count too, so the total covers the whole cost of the rescan.
        r.bytesRead += n;
        return n;
    };
    r.decision = memo.decide(path, 0, facts, wholePass, readAt);
    LogSearch search = memo.search(r.decision, 0);
    r.bytesRead += feedFile(fd, r.decision.offset, search, chunk);
    ::close(fd);
    memo.remember(path, facts ? facts->identity : FileIdentity {}, search.state());
    search.finish();
    r.outcome = search.outcome();
    return r;
}

}  // namespace bench
