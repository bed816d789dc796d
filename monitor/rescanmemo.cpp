#include "rescanmemo.h"

#include <algorithm>
#include <vector>

namespace {

// Reads exactly size bytes at offset, or tells that the file holds fewer.
bool readExactly(const RescanMemo::ReadAt& readAt, std::uint64_t offset, std::vector<char>& buffer,
    std::size_t size)
{
    buffer.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = readAt(offset + got, buffer.data() + got, size - got);
        if (n == 0)
            return false;
        got += n;
    }
    return true;
}

// True when every line that made the kept state (the lines that raised it, the lines tested)
// still begins at its offset with its first bytes: a rewrite that moved or changed one of
// them would leave the resumed state wrong.
bool linesStand(const RescanMemo::ReadAt& readAt, const LogSearch::State& state)
{
    std::vector<char> read;
    // Compared in the file's own encoding; the first line begins after a byte order mark.
    const LogEncoding encoding = state.encoding;
    const std::uint64_t firstLine = markBytes(encoding);
    const auto stands = [&](std::uint64_t offset, const std::string& searched) {
        const std::string bytes = fileBytesOf(searched, encoding);
        const std::size_t n = std::min(bytes.size(), RescanMemo::MarkCompareBytes);
        // The code unit before, when there is one, must end a line.
        const std::size_t before = offset > firstLine ? unitBytes(encoding) : 0;
        if (!readExactly(readAt, offset - before, read, before + n))
            return false;
        if (before > 0 && !endsLine(read.data(), encoding))
            return false;
        return std::equal(
            read.begin() + static_cast<std::ptrdiff_t>(before), read.end(), bytes.begin());
    };
    for (const ScanEvent& e : state.events)
        if (!stands(e.offset, e.bytes))
            return false;
    return !state.lastTested.isSet() || stands(state.lastTested.offset, state.lastTested.bytes);
}

}  // namespace

RescanMemo::Decision RescanMemo::decide(const std::string& path, std::int16_t checkNextIn,
    const std::optional<FileFacts>& facts, bool wholePass, const ReadAt& readAt) const
{
    const auto whole = [](Verdict verdict) { return Decision {verdict, 0}; };
    if (!m_kept)
        return whole(Verdict::NothingKept);
    if (wholePass)
        return whole(Verdict::WholePass);
    const Kept& kept = *m_kept;
    const LogSearch::State& state = kept.state;
    if (path != kept.path)
        return whole(Verdict::OtherPath);
    if (checkNextIn != state.checkNextIn)
        return whole(Verdict::OtherCheckNext);
    if (!facts)
        return whole(Verdict::UnknownFile);
    if (facts->identity != kept.identity)
        return whole(Verdict::OtherFile);
    if (facts->size < state.offset)
        return whole(Verdict::Shorter);
    // Written since, yet no longer than it was: only a rewrite does that. The time of writing
    // can be set back; the inode's change time cannot, and an append changes the size anyway.
    if (facts->size == state.offset
        && (facts->modified != kept.modified || facts->changed != kept.changed))
        return whole(Verdict::Rewritten);

    std::vector<char> head;
    if (!readExactly(readAt, 0, head, static_cast<std::size_t>(state.headLength))
        || LogSearch::hashBytes({head.data(), head.size()}) != state.headHash)
        return whole(Verdict::HeadChanged);
    // The tail window lies inside the head when the old end is that near the start.
    const std::uint64_t tailStart = state.offset - state.tail.size();
    std::string_view tail;
    std::vector<char> read;
    if (state.offset <= head.size()) {
        tail = std::string_view(head.data() + tailStart, state.tail.size());
    } else {
        if (!readExactly(readAt, tailStart, read, state.tail.size()))
            return whole(Verdict::TailChanged);
        tail = std::string_view(read.data(), read.size());
    }
    if (LogSearch::hashBytes(tail) != kept.tailHash)
        return whole(Verdict::TailChanged);
    if (!linesStand(readAt, state))
        return whole(Verdict::LineMoved);
    return {Verdict::Resume, state.offset};
}

LogSearch RescanMemo::search(
    const Decision& decision, std::int16_t checkNextIn, ShortLineRule isShort) const
{
    if (decision.resumes() && m_kept)
        return LogSearch(m_kept->state, isShort);
    return LogSearch(checkNextIn, isShort);
}

void RescanMemo::remember(const std::string& path, const FileIdentity& identity,
    const LogSearch::State& state, std::int64_t modified, std::int64_t changed)
{
    m_kept = Kept {path, identity, state, LogSearch::hashBytes(state.tail), modified, changed};
}
