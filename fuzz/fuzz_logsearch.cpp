// Scans arbitrary bytes with the log search (every vector width, several chunkings, fed as
// stretches summed up apart, and resumed from a saved state at a cut) and checks its events, recent
// lines and outcome against the plain line-by-line reference.
//
// Input: one byte of settings (bit 0: nCheckNext coming in; bits 1-7 pick the chunk sizes
// and the cut), then the log.

#include "memoryfile.h"
#include "monitor/logsearch.h"
#include "monitor/referencescan.h"
#include "monitor/searchkernels.h"
#include "monitor/stretchsummary.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

struct Result
{
    std::vector<ScanEvent> events;
    std::vector<ScanLine> recent;
    ScanOutcome outcome;
};

// The search fed every chunk as a stretch read apart.
struct Stretches
{
    LogSearch search;
    void feed(std::string_view stretch) { feedStretch(search, stretch, summarizeStretch(stretch)); }
    void finish() { search.finish(); }
    const ScanLine& recentLine() const { return search.recentLine(); }
    const std::vector<ScanEvent>& events() const { return search.events(); }
    const ScanOutcome& outcome() const { return search.outcome(); }
};

template <typename Scan>
Result run(Scan& scan, std::string_view log, std::size_t chunk)
{
    Result r;
    for (std::size_t at = 0; at < log.size(); at += chunk) {
        scan.feed(log.substr(at, chunk));
        r.recent.push_back(scan.recentLine());
    }
    scan.finish();
    r.events = scan.events();
    r.outcome = scan.outcome();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::int16_t checkNextIn = data[0] & 1;
    const unsigned pick = data[0] >> 1;
    const std::string_view log(reinterpret_cast<const char*>(data + 1), size - 1);
    // Tiny chunks put every edge inside a line or a CR LF; the last one is the whole log.
    const std::size_t chunks[] = {1 + pick % 7, 1 + pick % 64 + 60, log.size() + 1};

    for (const std::size_t chunk : chunks) {
        ReferenceScan reference(checkNextIn);
        const Result expected = run(reference, log, chunk);
        FUZZ_CHECK(expected.outcome.size == log.size());
        for (const char* kernel : searchkernels::Names) {
            if (!searchkernels::use(kernel))
                continue;
            LogSearch search(checkNextIn);
            const Result got = run(search, log, chunk);
            FUZZ_CHECK(got.events == expected.events);
            FUZZ_CHECK(got.recent == expected.recent);
            FUZZ_CHECK(got.outcome == expected.outcome);
            Stretches stretches {LogSearch(checkNextIn)};
            const Result split = run(stretches, log, chunk);
            FUZZ_CHECK(split.events == expected.events);
            FUZZ_CHECK(split.recent == expected.recent);
            FUZZ_CHECK(split.outcome == expected.outcome);
            // Also the state a rescan resumes from, as the same chunks fed plainly leave it.
            LogSearch plain(checkNextIn);
            LogSearch apart(checkNextIn);
            for (std::size_t at = 0; at < log.size(); at += chunk) {
                const std::string_view stretch = log.substr(at, chunk);
                plain.feed(stretch);
                feedStretch(apart, stretch, summarizeStretch(stretch));
            }
            FUZZ_CHECK(apart.state() == plain.state());
        }
        searchkernels::use("best");
        // Saved at a cut and resumed: the same as one scan.
        const std::size_t cut = log.empty() ? 0 : (pick * 131 + chunk) % (log.size() + 1);
        LogSearch first(checkNextIn);
        first.feed(log.substr(0, cut));
        LogSearch resumed(first.state());
        for (std::size_t at = cut; at < log.size(); at += chunk)
            resumed.feed(log.substr(at, chunk));
        resumed.finish();
        FUZZ_CHECK(resumed.events() == expected.events);
        FUZZ_CHECK(resumed.outcome() == expected.outcome);
    }
    return 0;
}
