// Plays a history of changes to one log (appends that may end inside a line, truncations,
// replacements, rotations, rewrites near the end, another nCheckNext coming in), rescans it
// after each change through the rescan memory and checks the result against a whole scan by
// the reference, and that a resumed scan read no more than the bytes appended and the
// fingerprint windows.
//
// Input: a sequence of steps, each one byte of operation followed by its bytes.

#include "memoryfile.h"
#include "monitor/referencescan.h"
#include "monitor/rescanmemo.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Log
{
    std::string bytes;
    FileIdentity identity {1, 1};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Log log;
    RescanMemo memo;
    std::int16_t checkNextIn = 0;
    std::uint64_t nextIndex = 2;
    std::size_t at = 0;
    int steps = 0;
    while (at < size && steps++ < 64) {
        const unsigned op = data[at++];
        const std::size_t length = std::min<std::size_t>(op >> 3, size - at);
        const std::string_view bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::uint64_t oldSize = log.bytes.size();
        switch (op & 7) {
        case 0:
        case 1:
        case 2:
            log.bytes += bytes;
            break;
        case 3:
            log.bytes.resize(log.bytes.size() * length / 32);
            break;
        case 4:
            log.bytes.assign(bytes);
            log.identity.index = nextIndex++;
            break;
        case 5:
            if (!log.bytes.empty())
                log.bytes[log.bytes.size() - 1 - length % log.bytes.size()] ^= 1;
            break;
        case 6:
            checkNextIn = static_cast<std::int16_t>(1 - checkNextIn);
            break;
        default:
            // Appended in pieces the size of the input's next steps, or not at all.
            log.bytes += std::string(length * 97, length % 2 ? '\n' : 'a');
            break;
        }

        std::uint64_t read = 0;
        const RescanMemo::ReadAt readAt = [&](std::uint64_t offset, char* buffer, std::size_t n) {
            if (offset >= log.bytes.size())
                return std::size_t {0};
            const std::size_t got = std::min<std::size_t>(n, log.bytes.size() - offset);
            std::copy_n(log.bytes.data() + offset, got, buffer);
            read += got;
            return got;
        };
        const FileFacts facts {log.identity, log.bytes.size()};
        const RescanMemo::Decision decision
            = memo.decide("log", checkNextIn, facts, steps % 10 == 1, readAt);
        LogSearch search = memo.search(decision, checkNextIn);
        char buffer[37];
        for (std::uint64_t offset = decision.offset;;) {
            const std::size_t n = readAt(offset, buffer, sizeof buffer);
            if (n == 0)
                break;
            search.feed(std::string_view(buffer, n));
            offset += n;
        }
        memo.remember("log", log.identity, search.state());
        search.finish();

        ReferenceScan whole(checkNextIn);
        whole.feed(log.bytes);
        whole.finish();
        FUZZ_CHECK(search.events() == whole.events());
        FUZZ_CHECK(search.outcome() == whole.outcome());
        if (decision.resumes()) {
            FUZZ_CHECK(decision.offset == oldSize);
            FUZZ_CHECK(read <= log.bytes.size() - oldSize + RescanMemo::MaxProbeBytes);
        }
    }
    return 0;
}
