#pragma once

// The byte loops of the log search, in the widest vectors the processor has: AVX-512 (with its
// byte compares) or AVX2 when it reports them, SSE2 otherwise on x86, a plain loop elsewhere.
// Chosen once, at the first call.

#include <cstddef>
#include <cstdint>

namespace searchkernels {

constexpr std::size_t None = static_cast<std::size_t>(-1);

// Which lines stop a skip.
enum class Marks : std::uint8_t {
    NoneWanted,  // none: only count line ends
    OneOrTwo,    // lines beginning "#1" and "#2"
    TwoOnly,     // lines beginning "#2"
    LongLine,    // lines of two bytes or more
};

struct SkipResult
{
    std::size_t stop;    // the first wanted line start, or the end of the range
    std::uint64_t ends;  // line ends in [from, stop); a CR LF counts once, at its CR
};

// Counts the line ends in data[from, to) and stops at the first line start p that the marks
// want: "#" followed by a wanted digit, or two bytes that are no line end. A line start whose
// second byte lies beyond the range (p + 1 == to) stops it too, when its first byte can begin
// a wanted line.
// lineStart: from begins a line. afterCr: the byte before from is a CR, so an LF at from
// belongs to it.
SkipResult skipLines(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks);

// The first CR or LF in data[from, to), or None.
std::size_t firstEnd(const char* data, std::size_t from, std::size_t to);

// The last CR or LF in data[from, to), or None.
std::size_t lastEnd(const char* data, std::size_t from, std::size_t to);

// Every kernel's name, the narrowest first.
inline constexpr const char* Names[] = {"plain", "sse2", "avx2", "avx512"};

// One of Names.
const char* kind();

// Tests run every kernel against the plain loops: picks one by name for this process ("avx512"
// and "avx2" only where the processor has them; "best" goes back to the widest). Returns false when
// it is not available.
bool use(const char* name);

}  // namespace searchkernels
