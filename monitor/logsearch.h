#pragma once

#include "logencoding.h"
#include "scanevents.h"
#include "searchkernels.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A streaming scan of one log that splits only the lines that matter. It is fed the log's bytes
// in consecutive chunks of any size (a chunk may end inside a line or between the CR and the LF
// of a line end) and finds, over wide vectors, the lines that begin "#1" or "#2" while they can
// still raise the status, every line after an armed "#2" up to the first one of at least two
// characters, and the last line; everything else is only counted. Its events and outcome are
// exactly those of a line-by-line scan of the same bytes (see ReferenceScan). Line ends are
// CR LF, CR and LF. Memory stays bounded whatever the log's size: a few lines' first bytes.
// A log that begins with a byte order mark is searched as the text it announces (see
// LogEncoding): without the mark, UTF-16 turned into UTF-8 first; its lines' bytes are then
// UTF-8, and every offset, the size and the fingerprints stay those of the file.
//
// Use: construct (or resume from a saved State), feed() every chunk, act on the new entries of
// events() after each feed and after finish() (they are in file order and stay in the list; a
// resumed search starts with the earlier scan's, to be acted on again), show recentLine() at
// pump points, then read outcome(). Take state() before finish() to resume later.
class LogSearch
{
public:
    // The first bytes of the log and the bytes just before the end that was reached: a rescan
    // compares them with the file to tell an append from a rewrite.
    static constexpr std::size_t FingerprintBytes = 4096;

    // Everything the search knew after the bytes fed so far; copied to resume later.
    struct State
    {
        std::int16_t checkNextIn = 0;  // nCheckNext when the scan began
        std::int16_t status = 0;
        std::int16_t checkNext = 0;
        std::uint64_t offset = 0;                     // bytes fed
        LogEncoding encoding = LogEncoding::Unknown;  // told by the log's first bytes
        // The last bytes fed when they make no whole character yet (the start of a mark, a cut
        // UTF-16 code unit, a high surrogate without its partner): the next bytes complete
        // them, so a resume goes on from a character's start.
        std::string held;
        std::uint64_t lineEnds = 0;  // line ends seen (a CR LF is one)
        bool afterCr = false;        // the last byte was a CR: an LF next belongs to it
        bool atLineStart = true;     // the next byte begins a line
        bool capturing = false;      // the line in progress matters and is read to its end
        ScanLine lastComplete;       // the last line whose end was seen
        ScanLine open;               // the line begun after it; set once it has a byte
        std::uint64_t openLength = 0;
        std::vector<ScanEvent> events;
        ScanLine lastTested;
        bool lastTestArmedBefore = false;
        bool armedHere = false;      // a "#2" of this log armed the test
        std::uint64_t headHash = 0;  // of the first headLength bytes
        std::uint64_t headLength = 0;
        std::string tail;  // up to FingerprintBytes bytes just before offset

        bool operator==(const State&) const = default;
    };

    // checkNextIn: nCheckNext as the scan starts (a "#2" at the end of the previous scan arms the
    // test of this log's first line of at least two characters).
    explicit LogSearch(std::int16_t checkNextIn, ShortLineRule isShort = isShortUtf8);
    // Goes on from where an earlier search stopped; events() starts with its events, which the
    // caller acts on again as a whole scan would.
    explicit LogSearch(State resumeFrom, ShortLineRule isShort = isShortUtf8);

    // Takes the next bytes of the log. Chunks of 64 KiB to 1 MiB keep the searched bytes in
    // cache behind the read that brought them.
    void feed(std::string_view chunk);
    // The log ended: settles its last line and the outcome. No feed() after it.
    void finish();

    // A stretch read apart from the rest (see stretchsummary.h) takes the place of feed() for
    // the lines that matter to no state the search can be in. Which lines would stop the
    // search now: the armed test's, the markers' that can still raise the status, or none.
    searchkernels::Marks wanted() const;
    // Whether skipWholeLines() may be given bytes now: an 8-bit or UTF-8 log, a line start, no
    // bytes held back.
    bool atWholeLine() const;
    // Takes whole lines, the last one with its line end, of which none is one that wanted()
    // wants, and their line ends counted already: as feed() would, without searching them.
    void skipWholeLines(std::string_view lines, std::uint64_t ends);

    // The lines the caller acts on, in file order, since the scan began.
    const std::vector<ScanEvent>& events() const { return m_s.events; }
    // A real recent line for the status box: the last line whose end was seen (the last line
    // once finished); unset when none was.
    const ScanLine& recentLine() const
    {
        return m_finished ? m_outcome.lastLine : m_s.lastComplete;
    }
    // Valid after finish().
    const ScanOutcome& outcome() const { return m_outcome; }
    // The state to resume from; take it before finish().
    const State& state() const { return m_s; }
    bool finished() const { return m_finished; }
    // How the log's bytes are read; its lines' bytes are UTF-8 when searchesUtf8() says so.
    LogEncoding encoding() const { return m_s.encoding; }

    // The hash the fingerprints use, for comparing a file's bytes with a saved state.
    static std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed = HashSeed);
    static constexpr std::uint64_t HashSeed = 0xcbf29ce484222325ull;

    // Which vector width the search runs with on this processor: "avx512", "avx2", "sse2" or
    // "plain".
    static const char* vectorKind();

private:
    void setEncoding(LogEncoding encoding);
    // Tells the encoding from the first bytes and takes its mark off the chunk, which begins
    // at file offset start; false while the bytes seen could still begin a mark.
    bool sniff(std::string_view& chunk, std::uint64_t& start);
    // Searches file bytes that begin at file offset base, or a UTF-16 log's bytes decoded.
    void searchAt(std::string_view bytes, std::uint64_t base);
    void searchUtf16(std::string_view chunk);
    void searchDecoded(std::string_view text, std::uint64_t base);
    void search(std::string_view bytes);
    // The file offset of a character that begins at pos in the bytes being searched.
    std::uint64_t fileAt(std::size_t pos) const
    {
        return m_decoded ? m_base + m_utf16.fileBytesBefore(pos) : m_base + pos;
    }
    void completeCapture(std::string_view chunk, std::size_t end);
    void applyLine(const ScanLine& line);
    void updateLines(std::string_view chunk, std::size_t from);
    void appendOpen(std::string_view chunk, std::size_t from);
    void updateFingerprints(std::string_view chunk);

    State m_s;
    ShortLineRule m_isShort;
    bool m_finished = false;
    ScanOutcome m_outcome;
    std::uint64_t m_base = 0;  // file offset of the bytes being searched
    bool m_decoded = false;    // they are decoded UTF-16, not the file's own
    Utf16Decoder m_utf16;
    // Where in the chunk being fed the captured line began; None: in an earlier chunk, so it
    // is the open line.
    std::size_t m_captureStart = static_cast<std::size_t>(-1);
    ScanLine m_captureLine;
};
