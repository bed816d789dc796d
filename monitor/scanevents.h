#pragma once

// What a scan of one log tells its caller, whichever way it reads the log: the few lines that
// matter, in file order, and the outcome at the end. Qt-free; shared by the fast search and the
// plain line-by-line reference scan, which must agree on every file.

#include "logencoding.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scanlimits {
// A line is kept up to this many bytes; the markers and the timestamp lie at its start.
constexpr std::size_t KeepLimit = 64 * 1024;
// The first bytes of a line that raised the status, kept for the board's explanations.
constexpr std::size_t MarkBytes = 512;
}  // namespace scanlimits

// True when a line counts as shorter than two characters. It is given the line's bytes up to
// the keep limit. The searches rely on this contract: a line of fewer than 2 bytes is short and
// a line of 2 or more bytes whose first byte is ASCII (below 0x80) is not; only the answer for
// a line of 2 or more bytes that begins with a byte of 0x80 or above is the rule's own.
using ShortLineRule = bool (*)(std::string_view line);

// UTF-8 logs: a line is short when it is one well-formed multi-byte character; a byte that
// begins no well-formed character counts as one character, as a decoder's replacement would.
bool isShortUtf8(std::string_view line);
// Single-byte code pages: every byte is a character.
bool isShortSingleByte(std::string_view line);

// One line of the log that the caller must act on, in the order a line-by-line scan meets them.
// For each one the caller first sets nDateTest to 0, then, in this order:
//  - test: sets nDateTest to nTestDate(bytes) (the test needs the clock, so the caller runs it);
//  - checkNextAfter: sets nCheckNext to it (also when it is unchanged);
//  - rise: sets the slot's status to rise and paints the slot (1 yellow, 2 red; 0 none).
struct ScanEvent
{
    std::uint64_t line = 0;    // 1-based line number
    std::uint64_t offset = 0;  // byte offset of the line's first byte in the log
    std::string bytes;  // the line's first bytes: up to KeepLimit when tested, else MarkBytes
    bool test = false;
    std::int16_t rise = 0;
    std::int16_t checkNextAfter = 0;

    bool operator==(const ScanEvent&) const = default;
};

// A line of the log with its place: what the status box shows, and the last line.
struct ScanLine
{
    std::uint64_t number = 0;  // 1-based; 0: no such line
    std::uint64_t offset = 0;
    std::string bytes;  // up to KeepLimit bytes of the line, without its line end

    bool isSet() const { return number != 0; }
    bool operator==(const ScanLine&) const = default;
};

// How nDateTest ends after the scan.
enum class DateTestEnd : std::uint8_t {
    Unchanged,   // the log has no lines: nDateTest keeps what the scan before left
    TestResult,  // the last line was tested: nDateTest keeps that test's result
    Zero,        // a line was read after the last test (or none was tested): nDateTest is 0
};

// The result of a whole scan, once the last byte was seen.
struct ScanOutcome
{
    std::int16_t status = 0;     // 0 green, 1 yellow, 2 red
    std::int16_t checkNext = 0;  // nCheckNext as the scan leaves it
    DateTestEnd dateTest = DateTestEnd::Unchanged;
    std::uint64_t lineCount = 0;
    std::uint64_t size = 0;  // bytes of the log, from its first byte to its last
    ScanLine lastLine;       // shown in the status box at the end; unset for an empty log
    // The line the freshness test last ran on, and whether no line followed it.
    ScanLine lastTested;
    bool lastTestedIsLast = false;
    // That test was armed by a "#2" at the end of the scan before (nCheckNext came in as 1).
    bool lastTestArmedBefore = false;
    // How the log was read; its lines' bytes above are UTF-8 when searchesUtf8() says so.
    LogEncoding encoding = LogEncoding::Bytes;

    bool operator==(const ScanOutcome&) const = default;
};
