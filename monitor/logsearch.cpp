#include "logsearch.h"

#include "searchkernels.h"

#include <algorithm>

namespace {

using searchkernels::None;

bool beginsWith(std::string_view line, char digit)
{
    return line.size() >= 2 && line[0] == '#' && line[1] == digit;
}

bool isEnd(char c) { return c == '\r' || c == '\n'; }

// Appends up to what the keep limit still allows.
void keep(std::string& out, std::string_view bytes)
{
    if (out.size() < scanlimits::KeepLimit)
        out.append(bytes.substr(0, scanlimits::KeepLimit - out.size()));
}

}  // namespace

LogSearch::LogSearch(std::int16_t checkNextIn, ShortLineRule isShort)
    : m_isShort(isShort)
{
    m_s.checkNextIn = checkNextIn;
    m_s.checkNext = checkNextIn;
    m_s.headHash = HashSeed;
}

LogSearch::LogSearch(State resumeFrom, ShortLineRule isShort)
    : m_s(std::move(resumeFrom))
    , m_isShort(isShort)
{
    setEncoding(m_s.encoding);
}

void LogSearch::setEncoding(LogEncoding encoding)
{
    m_s.encoding = encoding;
    if (searchesUtf8(encoding))
        m_isShort = isShortUtf8;
    if (encoding == LogEncoding::Utf16Le || encoding == LogEncoding::Utf16Be)
        m_utf16 = Utf16Decoder(encoding == LogEncoding::Utf16Be, m_s.held);
}

std::uint64_t LogSearch::hashBytes(std::string_view bytes, std::uint64_t seed)
{
    // FNV-1a: streams, so the head's hash grows with the bytes fed.
    std::uint64_t h = seed;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

const char* LogSearch::vectorKind() { return searchkernels::kind(); }

void LogSearch::feed(std::string_view chunk)
{
    if (chunk.empty() || m_finished)
        return;
    std::uint64_t start = m_s.offset;
    updateFingerprints(chunk);
    m_s.offset += chunk.size();
    // The common case first: an 8-bit log (or UTF-8 after its mark) is searched as it is read.
    if (m_s.encoding == LogEncoding::Bytes || m_s.encoding == LogEncoding::Utf8Bom) {
        searchAt(chunk, start);
        return;
    }
    if (m_s.encoding == LogEncoding::Unknown && !sniff(chunk, start))
        return;
    if (m_s.encoding == LogEncoding::Utf16Le || m_s.encoding == LogEncoding::Utf16Be)
        searchUtf16(chunk);
    else
        searchAt(chunk, start);
}

bool LogSearch::sniff(std::string_view& chunk, std::uint64_t& start)
{
    const std::size_t earlier = m_s.held.size();
    m_s.held.append(chunk.substr(0, 3 - earlier));
    const LogEncoding found = sniffEncoding(m_s.held);
    if (found == LogEncoding::Unknown)
        return false;  // the chunk was too short to tell: all of it is held
    const std::string head = std::move(m_s.held);
    m_s.held.clear();
    setEncoding(found);
    if (found == LogEncoding::Bytes) {
        // What came before this chunk is no mark but the log's first bytes.
        searchAt(std::string_view(head).substr(0, earlier), 0);
        return true;
    }
    // The mark belongs to no line.
    const std::size_t rest = markBytes(found) - earlier;
    chunk.remove_prefix(rest);
    start += rest;
    return true;
}

void LogSearch::searchAt(std::string_view bytes, std::uint64_t base)
{
    if (bytes.empty())
        return;
    m_base = base;
    m_decoded = false;
    search(bytes);
}

void LogSearch::searchUtf16(std::string_view chunk)
{
    // The decoded bytes begin with what was held back from the chunk before.
    const std::uint64_t base = m_s.offset - chunk.size() - m_s.held.size();
    const std::string_view text = m_utf16.decode(chunk);
    m_s.held = m_utf16.held();
    searchDecoded(text, base);
}

void LogSearch::searchDecoded(std::string_view text, std::uint64_t base)
{
    if (text.empty())
        return;
    m_base = base;
    m_decoded = true;
    search(text);
}

void LogSearch::search(std::string_view chunk)
{
    const std::size_t n = chunk.size();
    const char* data = chunk.data();
    std::size_t pos = 0;
    // The LF of a CR LF whose CR ended the last chunk.
    if (m_s.afterCr && data[0] == '\n')
        pos = 1;
    const std::size_t skipped = pos;
    m_captureStart = None;

    while (pos < n) {
        if (m_s.capturing) {
            const std::size_t end = searchkernels::firstEnd(data, pos, n);
            if (end == None) {
                m_s.atLineStart = false;
                pos = n;
                break;
            }
            ++m_s.lineEnds;
            completeCapture(chunk, end);
            pos = end + 1;
            if (data[end] == '\r' && pos < n && data[pos] == '\n')
                ++pos;
            m_s.atLineStart = true;
            continue;
        }
        // Skip to the next line that matters: while the test is armed, a line of two bytes or
        // more (one of fewer is short whatever the code page); else a line whose "#" is
        // followed by a digit that can still raise the status.
        const searchkernels::Marks marks = wanted();
        const bool afterCr = pos > 0 && data[pos - 1] == '\r';
        const searchkernels::SkipResult r
            = searchkernels::skipLines(data, pos, n, m_s.atLineStart, afterCr, marks);
        m_s.lineEnds += r.ends;
        if (r.stop == n) {
            m_s.atLineStart = isEnd(data[n - 1]);
            break;
        }
        // It is read to its end, also when the chunk ends before the bytes that decide.
        pos = r.stop;
        m_s.capturing = true;
        m_captureStart = pos;
        m_captureLine = {m_s.lineEnds + 1, fileAt(pos), {}};
    }
    m_s.afterCr = data[n - 1] == '\r';
    updateLines(chunk, skipped);
}

searchkernels::Marks LogSearch::wanted() const
{
    using searchkernels::Marks;
    return m_s.checkNext != 0 ? Marks::LongLine
        : m_s.status == 0     ? Marks::OneOrTwo
        : m_s.status == 1     ? Marks::TwoOnly
                              : Marks::NoneWanted;
}

bool LogSearch::atWholeLine() const
{
    const bool plainBytes
        = m_s.encoding == LogEncoding::Bytes || m_s.encoding == LogEncoding::Utf8Bom;
    return plainBytes && !m_finished && m_s.held.empty() && !m_s.capturing && m_s.atLineStart;
}

void LogSearch::skipWholeLines(std::string_view lines, std::uint64_t ends)
{
    if (lines.empty())
        return;
    // What search() does when no line stops it.
    m_base = m_s.offset;
    m_decoded = false;
    updateFingerprints(lines);
    m_s.offset += lines.size();
    const std::size_t skipped = m_s.afterCr && lines.front() == '\n' ? 1 : 0;
    m_s.lineEnds += ends;
    m_s.atLineStart = true;
    m_s.afterCr = lines.back() == '\r';
    updateLines(lines, skipped);
}

void LogSearch::completeCapture(std::string_view chunk, std::size_t end)
{
    // The line began in this chunk, or it is the open line carried over from earlier ones.
    ScanLine line;
    if (m_captureStart != None) {
        line = m_captureLine;
        line.bytes.assign(
            chunk.substr(m_captureStart, std::min(end - m_captureStart, scanlimits::KeepLimit)));
    } else {
        line = m_s.open;
        keep(line.bytes, chunk.substr(0, end));
    }
    m_s.capturing = false;
    m_captureStart = None;
    applyLine(line);
}

// The rule of one line read, for the lines the search did not skip: a skipped line would leave
// the status and nCheckNext as they are.
void LogSearch::applyLine(const ScanLine& line)
{
    if (m_isShort(line.bytes))
        return;
    ScanEvent event;
    if (m_s.checkNext != 0) {
        event.test = true;
        m_s.checkNext = 0;
        m_s.lastTested = line;
        m_s.lastTestArmedBefore = !m_s.armedHere;
    }
    if (m_s.status == 1 && beginsWith(line.bytes, '2')) {
        m_s.checkNext = 1;
        m_s.armedHere = true;
        m_s.status = 2;
        event.rise = 2;
    } else if (m_s.status == 0 && beginsWith(line.bytes, '1')) {
        m_s.status = 1;
        event.rise = 1;
    } else if (m_s.status == 0 && beginsWith(line.bytes, '2')) {
        m_s.status = 2;
        event.rise = 2;
    }
    if (!event.test && event.rise == 0)
        return;
    event.line = line.number;
    event.offset = line.offset;
    event.bytes = line.bytes.substr(0, event.test ? scanlimits::KeepLimit : scanlimits::MarkBytes);
    event.checkNextAfter = m_s.checkNext;
    m_s.events.push_back(std::move(event));
}

// Keeps the last complete line and the line in progress from the end of the chunk, found from
// the back: only the chunk's last two lines are looked at.
void LogSearch::updateLines(std::string_view chunk, std::size_t from)
{
    const char* data = chunk.data();
    const std::size_t n = chunk.size();
    const std::size_t last = searchkernels::lastEnd(data, from, n);
    if (last == None) {
        appendOpen(chunk, from);
        return;
    }
    const std::size_t contentEnd
        = data[last] == '\n' && last > from && data[last - 1] == '\r' ? last - 1 : last;
    const std::size_t before = searchkernels::lastEnd(data, from, contentEnd);
    ScanLine& complete = m_s.lastComplete;
    complete.number = m_s.lineEnds;
    if (before != None) {
        complete.offset = fileAt(before + 1);
        complete.bytes.assign(
            chunk.substr(before + 1, std::min(contentEnd - before - 1, scanlimits::KeepLimit)));
    } else {
        complete.offset = m_s.openLength > 0 ? m_s.open.offset : fileAt(from);
        if (m_s.openLength > 0)
            complete.bytes.swap(m_s.open.bytes);
        else
            complete.bytes.clear();
        keep(complete.bytes, chunk.substr(from, contentEnd - from));
    }
    m_s.open = {};
    m_s.openLength = 0;
    appendOpen(chunk, last + 1);
}

void LogSearch::appendOpen(std::string_view chunk, std::size_t from)
{
    if (from >= chunk.size())
        return;
    if (m_s.openLength == 0) {
        m_s.open.number = m_s.lineEnds + 1;
        m_s.open.offset = fileAt(from);
        m_s.open.bytes.clear();
    }
    keep(m_s.open.bytes, chunk.substr(from));
    m_s.openLength += chunk.size() - from;
}

void LogSearch::updateFingerprints(std::string_view chunk)
{
    if (m_s.headLength < FingerprintBytes) {
        const std::string_view head = chunk.substr(0, FingerprintBytes - m_s.headLength);
        m_s.headHash = hashBytes(head, m_s.headHash);
        m_s.headLength += head.size();
    }
    if (chunk.size() >= FingerprintBytes) {
        m_s.tail.assign(chunk.substr(chunk.size() - FingerprintBytes));
    } else {
        m_s.tail.append(chunk);
        if (m_s.tail.size() > FingerprintBytes)
            m_s.tail.erase(0, m_s.tail.size() - FingerprintBytes);
    }
}

void LogSearch::finish()
{
    if (m_finished)
        return;
    if (m_s.encoding == LogEncoding::Unknown) {
        // Fewer bytes than a mark: an 8-bit log.
        const std::string head = std::move(m_s.held);
        m_s.held.clear();
        setEncoding(LogEncoding::Bytes);
        searchAt(head, 0);
    } else if (!m_s.held.empty()) {
        const std::uint64_t base = m_s.offset - m_s.held.size();
        m_s.held.clear();
        searchDecoded(m_utf16.flush(), base);
    }
    // A line that matters and runs to the end of the log has no line end to wait for.
    if (m_s.capturing) {
        m_captureStart = None;
        completeCapture({}, 0);
    }
    m_finished = true;
    ScanOutcome& o = m_outcome;
    o.status = m_s.status;
    o.checkNext = m_s.checkNext;
    o.size = m_s.offset;
    o.lineCount = m_s.lineEnds + (m_s.openLength > 0 ? 1 : 0);
    o.lastLine = m_s.openLength > 0 ? m_s.open : m_s.lastComplete;
    o.lastTested = m_s.lastTested;
    o.lastTestedIsLast = o.lastTested.isSet() && o.lastTested.number == o.lineCount;
    o.lastTestArmedBefore = m_s.lastTestArmedBefore;
    o.encoding = m_s.encoding;
    o.dateTest = o.lineCount == 0 ? DateTestEnd::Unchanged
        : o.lastTestedIsLast      ? DateTestEnd::TestResult
                                  : DateTestEnd::Zero;
}
