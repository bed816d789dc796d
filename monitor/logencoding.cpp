/*
 * Tells from a log's first bytes how to read it, and converts between UTF-16 file bytes and the
 * UTF-8 that is searched. Decoding appends to one output buffer in the decoder, and the end of a
 * chunk that makes no whole character is carried over to the next call. The output, its ASCII flag
 * and the position cursor belong together: decode() and flush() reset them, so a view or an offset
 * taken from one call means nothing after the next. fileBytesOf() goes the other way, from UTF-8
 * back to the file's byte order.
 */
#include "logencoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

// Decides as early as it can: EF 41 is Bytes after two bytes, while EF BB stays Unknown until a
// third arrives. Three bytes settle every case, so a caller never has to collect more.
LogEncoding sniffEncoding(std::string_view head)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    if (head.empty())
        return LogEncoding::Unknown;
    if (at(0) == 0xEF) {
        if (head.size() < 2)
            return LogEncoding::Unknown;
        if (at(1) != 0xBB)
            return LogEncoding::Bytes;
        if (head.size() < 3)
            return LogEncoding::Unknown;
        return at(2) == 0xBF ? LogEncoding::Utf8Bom : LogEncoding::Bytes;
    }
    if (at(0) == 0xFF || at(0) == 0xFE) {
        if (head.size() < 2)
            return LogEncoding::Unknown;
        // FF or FE followed by anything but its counterpart falls through to Bytes, as no mark
        // begins that way.
        if (at(0) == 0xFF && at(1) == 0xFE)
            return LogEncoding::Utf16Le;
        if (at(0) == 0xFE && at(1) == 0xFF)
            return LogEncoding::Utf16Be;
    }
    return LogEncoding::Bytes;
}

std::size_t markBytes(LogEncoding encoding)
{
    switch (encoding) {
    case LogEncoding::Utf8Bom:
        return 3;
    case LogEncoding::Utf16Le:
    case LogEncoding::Utf16Be:
        return 2;
    case LogEncoding::Unknown:
    case LogEncoding::Bytes:
        break;
    }
    return 0;
}

// UTF-16 counts too, because its text has been decoded to UTF-8 by the time it is searched.
bool searchesUtf8(LogEncoding encoding) { return markBytes(encoding) > 0; }

const char* encodingName(LogEncoding encoding)
{
    switch (encoding) {
    case LogEncoding::Unknown:
        return "unknown";
    case LogEncoding::Bytes:
        return "8-bit";
    case LogEncoding::Utf8Bom:
        return "UTF-8 with mark";
    case LogEncoding::Utf16Le:
        return "UTF-16 LE";
    case LogEncoding::Utf16Be:
        return "UTF-16 BE";
    }
    return "";
}

namespace {

// Writes the UTF-8 form of c at out (room for 4 bytes) and returns the end.
char* putUtf8(char* out, char32_t c)
{
    // Must come before the length is chosen: a surrogate would otherwise be written as three bytes
    // that are not valid UTF-8, and a value above U+10FFFF could overflow the four-byte form.
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
        c = Replacement;
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// True when the eight code units at p are all below U+0080.
bool eightAscii(const char* p, bool bigEndian)
{
    // Loaded as host words: which byte of a unit is the high one depends on both orders.
    constexpr bool hostLittle = std::endian::native == std::endian::little;
    // Each unit is tested with FF over its high byte and 80 over its low byte. Little-endian text
    // on a little-endian host loads as words with the high byte on top, hence FF80; when the
    // orders differ the pair is swapped to 80FF.
    const std::uint64_t mask
        = bigEndian == hostLittle ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // Copied rather than read through a cast pointer, since p may have any alignment.
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & mask) == 0;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    out.append(bytes, putUtf8(bytes, c));
}

std::size_t unitBytes(LogEncoding encoding)
{
    return encoding == LogEncoding::Utf16Le || encoding == LogEncoding::Utf16Be ? 2 : 1;
}

bool endsLine(const char* p, LogEncoding encoding)
{
    if (unitBytes(encoding) == 1)
        return *p == '\r' || *p == '\n';
    const char low = encoding == LogEncoding::Utf16Be ? p[1] : p[0];
    const char high = encoding == LogEncoding::Utf16Be ? p[0] : p[1];
    // The high byte has to be checked as well: U+010A has the low byte of an LF but is a letter.
    return high == 0 && (low == '\r' || low == '\n');
}

std::string fileBytesOf(std::string_view searched, LogEncoding encoding)
{
    if (unitBytes(encoding) == 1)
        return std::string(searched);
    const bool big = encoding == LogEncoding::Utf16Be;
    std::string out;
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out.push_back(big ? high : low);
        out.push_back(big ? low : high);
    };
    for (std::size_t i = 0; i < searched.size();) {
        const auto lead = static_cast<unsigned char>(searched[i]);
        // Relies on searched starting at a character and being well-formed UTF-8; a continuation
        // byte here would be taken for a two-byte lead.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length > searched.size())
            break;  // a character that the keep limit cut
        // The shift leaves just the lead's payload bits: 1F for two bytes, 0F for three, 07 for
        // four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(searched[i + k]) & 0x3F);
        // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
        i += length;
    }
    return out;
}

char16_t Utf16Decoder::unitAt(const char* bytes) const
{
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return static_cast<char16_t>(m_bigEndian ? (first << 8) | second : (second << 8) | first);
}

std::size_t Utf16Decoder::decodeUnits(std::string_view bytes, bool final)
{
    const std::size_t n = bytes.size();
    const char* data = bytes.data();
    // A unit yields at most three bytes, a pair four, an odd byte three.
    const std::size_t start = m_out.size();
    // Sized for the worst case up front, so the loop writes through a raw pointer without checks.
    // Five bytes reserve 2 * 3 + 3 = 9. Writing begins at start because decode() may call this
    // several times for one output.
    m_out.resize(start + n / 2 * 3 + 3);
    char* out = m_out.data() + start;
    const std::size_t lowByte = m_bigEndian ? 1 : 0;
    std::size_t i = 0;
    while (i + 2 <= n) {
        // Logs are mostly ASCII: eight units at a time while they are.
        while (i + 16 <= n && eightAscii(data + i, m_bigEndian)) {
            for (std::size_t k = 0; k < 8; ++k)
                out[k] = data[i + 2 * k + lowByte];
            out += 8;
            i += 16;
        }
        // The fast loop may have used up the input, as with exactly 16 ASCII bytes; reading a unit
        // now would run past the end.
        if (i + 2 > n)
            break;
        const char16_t unit = unitAt(data + i);
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            i += 2;
            continue;
        }
        // Cleared even if this unit ends up held back without output; that merely sends
        // fileBytesBefore() down its counting path.
        m_ascii = false;
        if (!isHigh(unit)) {
            out = putUtf8(out, unit);  // a lone low surrogate becomes U+FFFD there
            i += 2;
            continue;
        }
        if (i + 4 > n) {
            if (!final)
                break;  // its partner may come with the next chunk
            out = putUtf8(out, Replacement);
            i += 2;
            continue;
        }
        const char16_t low = unitAt(data + i + 2);
        if (isLow(low)) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            out = putUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
            i += 4;
        } else {
            // Uses up the high surrogate alone. The unit after it is decoded in its own right, so
            // a line end there is not swallowed.
            out = putUtf8(out, Replacement);
            i += 2;
        }
    }
    if (final && i < n) {
        out = putUtf8(out, Replacement);  // an odd byte at the end
        m_ascii = false;
        i = n;
    }
    m_out.resize(static_cast<std::size_t>(out - m_out.data()));
    return i;
}

std::string_view Utf16Decoder::decode(std::string_view chunk)
{
    m_out.clear();
    m_ascii = true;
    m_cursorPos = 0;
    m_cursorBytes = 0;
    std::size_t from = 0;
    // What was held back is completed with the chunk's first bytes: at most a surrogate pair.
    while (!m_held.empty() && from < chunk.size()) {
        // Tops the held bytes up to four, enough for a pair.
        const std::size_t take = std::min(chunk.size() - from, 4 - m_held.size());
        const std::string joined = m_held + std::string(chunk.substr(from, take));
        const std::size_t used = decodeUnits(joined, false);
        // Only bytes beyond the held ones came from chunk. With one byte held and three taken,
        // used = 2 moves from by 1, and the rest is decoded again from chunk below. If less than
        // the held part was used, the remainder stays held and the loop goes on.
        if (used >= m_held.size()) {
            from += used - m_held.size();
            m_held.clear();
        } else {
            m_held = joined.substr(used);
            from += take;
        }
    }
    // Otherwise the chunk ran out while completing a character, and m_held already has what is
    // left.
    if (m_held.empty()) {
        const std::size_t used = decodeUnits(chunk.substr(from), false);
        m_held.assign(chunk.substr(from + used));
    }
    return m_out;
}

std::string_view Utf16Decoder::flush()
{
    m_out.clear();
    m_ascii = true;
    m_cursorPos = 0;
    m_cursorBytes = 0;
    // Three held bytes, a high surrogate and half a unit, come out as two U+FFFD.
    decodeUnits(m_held, true);
    m_held.clear();
    return m_out;
}

std::uint64_t Utf16Decoder::fileBytesBefore(std::size_t pos) const
{
    if (m_ascii)
        return 2 * static_cast<std::uint64_t>(pos);
    // The cursor only moves forward, so an earlier position recounts from the start; asking in
    // rising order keeps the whole walk linear.
    if (pos < m_cursorPos) {
        m_cursorPos = 0;
        m_cursorBytes = 0;
    }
    // A character of four UTF-8 bytes came from a surrogate pair, any other from one unit
    // (the odd byte at a log's end is the last character, so no position lies behind it).
    for (; m_cursorPos < pos; ++m_cursorPos) {
        const auto b = static_cast<unsigned char>(m_out[m_cursorPos]);
        // Counts at lead bytes and skips continuation bytes. For "A" and U+1F600, pos 5 gives 2 +
        // 4 = 6.
        if ((b & 0xC0) != 0x80)
            m_cursorBytes += b >= 0xF0 ? 4 : 2;
    }
    return m_cursorBytes;
}
