#include "rescanmemo.h"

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
    const LogSearch::State& state, std::int64_t modified)
{
    m_kept = Kept {path, identity, state, LogSearch::hashBytes(state.tail), modified};
}
