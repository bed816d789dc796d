#pragma once

// Runs the log search and the reference scan over the same bytes cut into chunks, and says how
// their results differ, for the tests of both and of the rescan memory.

#include "monitor/scanevents.h"
#include "monitor/searchkernels.h"

#include <QString>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a scan reported: its events, the line shown after each chunk and its outcome.
struct ScanRun
{
    std::vector<ScanEvent> events;
    // recentLine() after each chunk where it changed, with the number of chunks fed by then.
    std::vector<std::pair<std::size_t, ScanLine>> recent;
    std::size_t chunks = 0;
    ScanOutcome outcome;
};

// Chunk sizes cycled through while feeding: {0} feeds the bytes whole.
using Chunking = std::vector<std::size_t>;

ScanRun runReference(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks);
ScanRun runSearch(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks);
// The search fed every chunk as a stretch summed up apart (see stretchsummary.h).
ScanRun runStretches(std::string_view bytes, std::int16_t checkNextIn, const Chunking& chunks);

// The search's kernels, each of which a test runs where the processor has it.
inline constexpr const auto& Kernels = searchkernels::Names;

// Events in short: "<line>:" then t (tested), y or r (rise), + (nCheckNext set after it).
QString brief(const std::vector<ScanEvent>& events);

// Empty when the search agrees with the reference scan on every kernel the processor has and
// every chunking, else the first difference, naming the kernel and the first chunk size.
template <std::size_t N>
QString differencesOnEveryKernel(
    std::string_view bytes, std::int16_t checkNextIn, const Chunking (&chunkings)[N]);

// Empty when equal, else the first difference in words.
QString differences(const ScanRun& expected, const ScanRun& actual);
QString describe(const ScanEvent& event);
QString describe(const ScanOutcome& outcome);

// A random log from pieces that matter to the scan: markers, line ends of every kind, empty
// lines, short lines, timestamps, multi-byte characters and now and then a long line.
std::string randomLog(std::mt19937_64& rng, std::size_t pieces);

QString differencesOnEveryKernel(
    std::string_view bytes, std::int16_t checkNextIn, const Chunking* chunkings, std::size_t count);

template <std::size_t N>
QString differencesOnEveryKernel(
    std::string_view bytes, std::int16_t checkNextIn, const Chunking (&chunkings)[N])
{
    return differencesOnEveryKernel(bytes, checkNextIn, chunkings, N);
}
