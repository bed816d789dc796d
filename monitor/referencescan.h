#pragma once

#include "logencoding.h"
#include "scanevents.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The plain line-by-line scan of a log, byte by byte, as the reference that the fast search
// must agree with: every line is split off and goes through the per-line rule in order. Same
// use as LogSearch: feed() the chunks, finish(), then events(), recentLine() and outcome().
// A log with a byte order mark is decoded here too, one code unit at a time.
class ReferenceScan
{
public:
    explicit ReferenceScan(std::int16_t checkNextIn, ShortLineRule isShort = isShortUtf8);

    void feed(std::string_view chunk);
    void finish();

    const std::vector<ScanEvent>& events() const { return m_events; }
    // The last line whose end was seen (the last line once finished); unset when none was.
    const ScanLine& recentLine() const { return m_recent; }
    const ScanOutcome& outcome() const { return m_outcome; }

private:
    void fileByte(char c, std::uint64_t at);
    void utf16Byte(char c, std::uint64_t at);
    void character(char32_t c, std::uint64_t at);
    // One byte of the text the lines are made of; at: the file offset of its character.
    void textByte(char c, std::uint64_t at);
    void endLine(std::uint64_t at);

    ShortLineRule m_isShort;
    std::int16_t m_status = 0;
    std::int16_t m_checkNext = 0;
    std::uint64_t m_offset = 0;  // file bytes fed
    LogEncoding m_encoding = LogEncoding::Unknown;
    std::string m_head;  // the first bytes while they could begin a mark
    std::string m_unit;  // a UTF-16 code unit's first byte
    std::uint64_t m_unitAt = 0;
    char16_t m_high = 0;  // a high surrogate waiting for its partner
    std::uint64_t m_highAt = 0;
    bool m_afterCr = false;
    ScanLine m_line;  // the line being read
    std::uint64_t m_lineLength = 0;
    std::uint64_t m_lines = 0;
    ScanLine m_recent;
    ScanLine m_lastTested;
    bool m_lastTestArmedBefore = false;
    bool m_armedHere = false;
    std::vector<ScanEvent> m_events;
    bool m_finished = false;
    ScanOutcome m_outcome;
};
