#include "logscan.h"

#include "monitor/rescanmemo.h"
#include "runtime/inputfile.h"
#include "runtime/textfiles.h"

#include <vector>

namespace {

// Read in chunks this big: few system calls, and the searched bytes stay in cache.
constexpr std::size_t ReadBytes = 1 << 20;
// The longest character of any code page, in bytes.
constexpr std::size_t LongestCharacter = 4;

// True when the line has fewer than two characters of the system code page, as the board
// counts them.
bool isShortLocal(std::string_view line)
{
    if (line.size() < 2)
        return true;
    if (static_cast<unsigned char>(line[0]) < 0x80)
        return false;
    const QString start = rt::fromLocal8Bit(line.substr(0, 2 * LongestCharacter));
    qsizetype n = 0;
    for (const QChar c : start)
        if (!c.isLowSurrogate())
            ++n;
    return n < 2;
}

std::optional<FileFacts> factsOfOpen(const rt::InputFile& file)
{
#ifdef _WIN32
    return fileFactsOfHandle(reinterpret_cast<void*>(file.nativeHandle()));
#else
    return fileFactsOfFd(static_cast<int>(file.nativeHandle()));
#endif
}

FoundLine found(const ScanLine& line) { return {line.number, line.bytes}; }

}  // namespace

LogScanResult scanLog(const LogScanRequest& request)
{
    LogScanResult result;
    rt::InputFile file(request.path);
    const std::optional<FileFacts> facts = factsOfOpen(file);
    const std::string path = request.path.toStdString();

    RescanMemo memo;
    if (request.resumeFrom)
        memo.remember(
            request.resumeFrom->path, request.resumeFrom->identity, request.resumeFrom->state);
    const RescanMemo::Decision decision = memo.decide(path, 0, facts, request.wholeRead,
        [&](std::uint64_t offset, char* buffer, std::size_t size) {
            const std::size_t got = file.readAt(offset, buffer, size);
            result.bytesRead += got;
            return got;
        });
    LogSearch search = memo.search(decision, 0, &isShortLocal);
    result.resumed = decision.resumes();
    file.seek(decision.offset);

    std::vector<char> buffer(ReadBytes);
    for (;;) {
        const std::size_t got = file.read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        result.bytesRead += got;
        search.feed(std::string_view(buffer.data(), got));
    }
    const LogSearch::State reached = search.state();
    search.finish();

    for (const ScanEvent& e : search.events()) {
        if (e.rise == 1)
            result.yellow = {e.line, e.bytes};
        else if (e.rise == 2)
            result.red = {e.line, e.bytes};
    }
    const ScanOutcome& outcome = search.outcome();
    result.status = outcome.status;
    if (outcome.lastTested.isSet()) {
        result.tested = found(outcome.lastTested);
        result.testedIsLast = outcome.lastTestedIsLast;
    }
    result.lines = outcome.lineCount;
    result.size = outcome.size;
    if (facts)
        result.toSave = SavedScan {path, facts->identity, reached};
    return result;
}
