// Reads arbitrary bytes line by line with several buffer sizes and keep limits, and checks
// every line against a plain split of the same bytes.

#include "filefaults.h"
#include "memoryfile.h"
#include "platform/inputfile.h"
#include "platform/linereader.h"
#include "platform/readwatcher.h"
#include "runtime/error.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Lines as CR LF, CR and LF end them; the last line may have no line end.
std::vector<std::string_view> expectedLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t at = begin;
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
            ++at;
        lines.push_back(bytes.substr(begin, at - begin));
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size()
            && bytes[at + 1] == '\n')
            ++at;
        begin = at + 1;
    }
    return lines;
}

// Lines as only CR LF ends them: a lone CR or LF is part of its line.
std::vector<std::string_view> expectedCrLfLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t at = bytes.find("\r\n", begin);
        if (at == std::string_view::npos) {
            lines.push_back(bytes.substr(begin));
            break;
        }
        lines.push_back(bytes.substr(begin, at - begin));
        begin = at + 2;
    }
    return lines;
}

struct Setting
{
    std::size_t bufferSize;
    std::size_t keepLimit;
    bool background = false;  // read on a thread of its own
    bool failOnce = false;    // one read fails, at a place the input picks; the step is retried
    bool crLfOnly = false;    // only CR LF ends a line
};

struct QuietWatcher final : rt::ReadWatcher
{
    void beforeRead() override { }
    void readWaiting(bool) override { }
};

// Tiny buffers put line ends and CR LF pairs across a refill; small keep limits cut lines.
constexpr std::size_t All = std::numeric_limits<std::size_t>::max();
constexpr Setting Settings[] = {
    {rt::LineReader::DefaultBufferSize, All},
    {1, All},
    {2, 1},
    {3, 0},
    {7, 5},
    {64, 16},
    {rt::LineReader::DefaultBufferSize, All, true},
    {5, 3, true, true},
    {16, All, false, true},
    {1, All, false, false, true},
    {2, 1, false, false, true},
    {7, 5, true, true, true},
    {rt::LineReader::DefaultBufferSize, All, false, false, true},
};

// Runs a step of the reading again after a read that failed, as the scan does.
template <typename Step>
auto retried(Step&& step)
{
    for (;;) {
        try {
            return step();
        } catch (const rt::RuntimeError& e) {
            FUZZ_CHECK(e.number() == rt::DeviceIoError);
        }
    }
}

void readAll(const MemoryFile& file, const std::vector<std::string_view>& expected, Setting s)
{
    if (s.failOnce)
        rt::testing::failReadAt(1 + static_cast<int>(expected.size() % 5));
    QuietWatcher watcher;
    rt::LineReader reader(std::make_unique<rt::InputFile>(file.path()), s.bufferSize);
    if (s.crLfOnly)
        reader.endLinesAtCrLfOnly();
    if (s.background)
        reader.readInBackground(watcher);
    FUZZ_CHECK(reader.lastLine().empty());
    std::size_t n = 0;
    while (!retried([&] { return reader.atEnd(); })) {
        FUZZ_CHECK(n < expected.size());
        const std::string_view line = retried([&] { return reader.readLine(s.keepLimit); });
        const std::string_view whole = expected[n];
        FUZZ_CHECK(reader.lastLength() == whole.size());
        FUZZ_CHECK(line == whole.substr(0, s.keepLimit));
        FUZZ_CHECK(reader.lastLine() == line);
        ++n;
    }
    FUZZ_CHECK(n == expected.size());
    rt::testing::failReadAt(0);
    // The last line stays readable after the end was found, whatever refills that took.
    if (n > 0)
        FUZZ_CHECK(reader.lastLine() == expected.back().substr(0, s.keepLimit));
    FUZZ_CHECK(reader.atEnd());
    try {
        reader.readLine(s.keepLimit);
        fail("a line read past the end");
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == rt::InputPastEndOfFile);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    file.write(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> expected = expectedLines(bytes);
    const std::vector<std::string_view> expectedCrLf = expectedCrLfLines(bytes);
    for (const Setting& s : Settings) {
        // A tiny buffer costs a system call every few bytes; short inputs reach its edges enough.
        if (s.bufferSize < 16 && size > 1024)
            continue;
        readAll(file, s.crLfOnly ? expectedCrLf : expected, s);
    }
    return 0;
}
