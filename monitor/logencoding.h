#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// How a log's bytes become the bytes the search reads, told by its first bytes. A log that
// begins with a byte order mark is read as the text the mark announces; any other log is read
// byte for byte in the system code page. Qt-free.
enum class LogEncoding : std::uint8_t {
    Unknown,  // too few bytes seen yet to tell
    Bytes,    // no mark: 8-bit text of the system code page
    Utf8Bom,  // UTF-8 after its 3-byte mark
    Utf16Le,  // UTF-16 after its 2-byte mark, little endian
    Utf16Be,  // the same, big endian
};

// The encoding the first bytes of a log announce; Unknown while they could still begin a mark.
LogEncoding sniffEncoding(std::string_view head);
// Bytes of the mark at the start of such a log.
std::size_t markBytes(LogEncoding encoding);
// The search's bytes, and so the lines it hands on, are UTF-8 rather than the code page's.
bool searchesUtf8(LogEncoding encoding);
const char* encodingName(LogEncoding encoding);

// The UTF-8 form of a code point (U+FFFD stands in for a surrogate or a value out of range).
void appendUtf8(std::string& out, char32_t codePoint);

// The bytes that a line's start, as the search handed it on, has in the file: the same bytes,
// or for UTF-16 its whole characters encoded back (a lone surrogate read as U+FFFD does not
// come back as itself, so such a line never matches the file).
std::string fileBytesOf(std::string_view searched, LogEncoding encoding);
// True when the code unit at p (1 byte, or 2 for UTF-16) is a CR or an LF.
bool endsLine(const char* p, LogEncoding encoding);
// Bytes of one code unit.
std::size_t unitBytes(LogEncoding encoding);

// Turns the complete characters of a UTF-16 log into UTF-8 for the search, chunk by chunk: a
// code unit cut by a chunk's edge, and a high surrogate still waiting for its partner, are held
// back for the next chunk. A lone surrogate, and an odd byte at the log's end, read as U+FFFD.
// Line ends stay CR and LF bytes, and no other character yields a byte below 0x80 that the
// search would take for one.
class Utf16Decoder
{
public:
    // held: bytes held back by an earlier decoder of the same log, to go on where it stopped.
    explicit Utf16Decoder(bool bigEndian = false, std::string held = {})
        : m_bigEndian(bigEndian)
        , m_held(std::move(held))
    {
    }

    // Decodes what was held back and then chunk, up to the last complete character. The bytes
    // stay valid until the next call; fileBytesBefore() describes them.
    std::string_view decode(std::string_view chunk);
    // The log ended: what was held back, as replacement characters.
    std::string_view flush();

    // The bytes held back after the last call (at most 3).
    const std::string& held() const { return m_held; }
    // File bytes behind the decoded bytes before pos, a character's first byte in the last
    // call's output: the map from the search's offsets back to the file's.
    std::uint64_t fileBytesBefore(std::size_t pos) const;

private:
    char16_t unitAt(const char* bytes) const;
    // Decodes whole code units of bytes into m_out; returns the bytes used (never a cut unit, a
    // high surrogate at the end only when final).
    std::size_t decodeUnits(std::string_view bytes, bool final);

    bool m_bigEndian;
    std::string m_held;
    std::string m_out;
    bool m_ascii = true;  // every character of m_out came from one unit and is one byte
    // Where fileBytesBefore() last counted to, so that later positions count on from there.
    mutable std::size_t m_cursorPos = 0;
    mutable std::uint64_t m_cursorBytes = 0;
};
