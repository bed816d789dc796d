#pragma once

#include "logsearch.h"
#include "platform/fileidentity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the scan of one slot knew at the old end of its log, so that the next scan of a log
// that only grew reads just the bytes appended: the file's identity, the search's state at that
// offset (status and the events of its rises and tests, nCheckNext, line count, the last line's
// start and first bytes, the line tested last) and fingerprints of the file's first bytes and of
// the bytes just before the offset. A rescan resumes only when the file is the same one, was
// not written since without growing (neither its time of writing nor its inode's change time
// moved on, so a time of writing put back does not hide a rewrite), still holds both
// fingerprints, and still has every line that made the kept state where it stood, each after a
// line end. Qt-free; one per slot.
//
// Use, per scan: take the facts from the open file (fileFactsOfOpen, so that
// they describe the file that is read), decide(), start search() from the decision, read from
// decision.offset to the end and feed it, remember() the state before finish(). A scan that
// did not reach the end of its log should forget().
class RescanMemo
{
public:
    // Why a scan resumes or reads whole.
    enum class Verdict : std::uint8_t {
        Resume,          // same file, grown or unchanged: read from the old end
        NothingKept,     // no earlier scan to resume
        WholePass,       // this pass reads every log whole
        OtherPath,       // the slot's log path changed
        OtherCheckNext,  // nCheckNext came in from the slot before with another value
        UnknownFile,     // the file's facts could not be read
        OtherFile,       // another file under the path: rotated or replaced
        Shorter,         // truncated below the old end
        HeadChanged,     // its first bytes differ: rewritten
        TailChanged,     // the bytes before the old end differ: rewritten
        Rewritten,       // written or changed since, yet no longer: rewritten in place
        LineMoved,       // a line that made the state no longer stands where it stood
    };

    struct Decision
    {
        Verdict verdict = Verdict::NothingKept;
        std::uint64_t offset = 0;  // where reading starts: the old end, or 0
        bool resumes() const { return verdict == Verdict::Resume; }
    };

    // Reads up to size bytes at offset into buffer and returns how many it read (fewer only at
    // the end of the file). A failure may throw; it passes to the caller.
    using ReadAt = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

    // decide() compares this much of the start of each line that made the kept state.
    static constexpr std::size_t MarkCompareBytes = 512;
    // The lines that make a state: at most two rises, a test armed by the slot before and one
    // armed in the log, and the line tested last.
    static constexpr std::uint64_t MaxMarks = 5;
    // decide() reads at most this many bytes: the two fingerprint windows and those lines'
    // starts, each with the code unit before it (two bytes in a UTF-16 log).
    static constexpr std::uint64_t MaxProbeBytes
        = 2 * LogSearch::FingerprintBytes + MaxMarks * (MarkCompareBytes + 2);

    // Whether the scan of path, with nCheckNext coming in as checkNextIn, may resume. facts:
    // the file as it is now (none when it could not be looked at). wholePass: the cadence asks
    // for a whole read. Reads the fingerprint windows through readAt only when all else matches.
    Decision decide(const std::string& path, std::int16_t checkNextIn,
        const std::optional<FileFacts>& facts, bool wholePass, const ReadAt& readAt) const;

    // The search for this scan: resumed from the kept state, or from the log's first byte.
    LogSearch search(const Decision& decision, std::int16_t checkNextIn,
        ShortLineRule isShort = isShortUtf8) const;

    // Keeps what the scan of path knew at the end it reached; state as taken before finish().
    // modified, changed: FileFacts::modified and FileFacts::changed of the file as the scan
    // opened it.
    void remember(const std::string& path, const FileIdentity& identity,
        const LogSearch::State& state, std::int64_t modified = 0, std::int64_t changed = 0);
    void forget() { m_kept.reset(); }

    bool holds() const { return m_kept.has_value(); }
    // The kept state, for a look at what the last scan knew; only while holds().
    const LogSearch::State& state() const { return m_kept->state; }
    // The path, the file and its time of writing that state belongs to, for keeping it beyond
    // the program; only while holds().
    const std::string& path() const { return m_kept->path; }
    const FileIdentity& identity() const { return m_kept->identity; }
    std::int64_t modified() const { return m_kept->modified; }
    std::int64_t changed() const { return m_kept->changed; }

private:
    struct Kept
    {
        std::string path;
        FileIdentity identity;
        LogSearch::State state;
        std::uint64_t tailHash = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
    };
    std::optional<Kept> m_kept;
};
