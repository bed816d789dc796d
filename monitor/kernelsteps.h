#pragma once

// The steps the search kernels share: whether a line start is wanted, and how a 64-byte block
// or a group of two is taken given its masks of CR, LF and "#" bytes.

#include "searchkernels.h"

#include <bit>
#include <cstdint>

namespace searchkernels::detail {

inline bool isEnd(char c) { return c == '\r' || c == '\n'; }

// Whether the line starting at p (a line start) stops the skip.
inline bool wanted(const char* data, std::size_t p, std::size_t to, Marks marks)
{
    if (marks == Marks::NoneWanted)
        return false;
    if (marks == Marks::LongLine)
        return !isEnd(data[p]) && (p + 1 >= to || !isEnd(data[p + 1]));
    if (data[p] != '#')
        return false;
    if (p + 1 >= to)
        return true;
    return data[p + 1] == '2' || (data[p + 1] == '1' && marks == Marks::OneOrTwo);
}

// Carries between 64-byte blocks: whether the last byte was a CR, and whether it ended a line.
struct Carry
{
    std::uint64_t cr;
    std::uint64_t end;
};

// One block of 64 bytes given its CR, LF and "#" masks (bit i for byte base + i). Adds its
// line ends; returns the block offset of the first wanted line start, or 64.
[[gnu::always_inline]] inline unsigned block(const char* data, std::size_t base, std::size_t to,
    std::uint64_t cr, std::uint64_t lf, std::uint64_t hash, Marks marks, Carry& carry,
    std::uint64_t& ends)
{
    const std::uint64_t ownLf = lf & ~((cr << 1) | carry.cr);
    const std::uint64_t endMask = cr | ownLf;
    if (marks != Marks::NoneWanted) {
        const std::uint64_t anyEnd = cr | lf;
        const std::uint64_t lineStarts = (anyEnd << 1) | carry.end;
        // A long line: neither its first byte nor the next is a line end. For the block's
        // last byte the next lies beyond the masks; wanted() looks at it.
        std::uint64_t starts
            = marks == Marks::LongLine ? lineStarts & ~anyEnd & ~(anyEnd >> 1) : lineStarts & hash;
        while (starts != 0) {
            const unsigned bit = static_cast<unsigned>(std::countr_zero(starts));
            const std::size_t p = base + bit;
            if (wanted(data, p, to, marks)) {
                ends += static_cast<std::uint64_t>(
                    std::popcount(endMask & ((std::uint64_t {1} << bit) - 1)));
                return bit;
            }
            starts &= starts - 1;
        }
    }
    ends += static_cast<std::uint64_t>(std::popcount(endMask));
    carry.cr = cr >> 63;
    carry.end = (cr | lf) >> 63;
    return 64;
}

// The plain loops, for what is left after the last whole block.
SkipResult skipPlain(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks);
std::size_t firstEndPlain(const char* data, std::size_t from, std::size_t to);
std::size_t lastEndPlain(const char* data, std::size_t from, std::size_t to);

// The plain loop goes on from a block boundary with the carries the blocks left.
inline SkipResult finishPlain(const char* data, std::size_t at, std::size_t to, const Carry& carry,
    Marks marks, std::uint64_t ends)
{
    SkipResult rest = skipPlain(data, at, to, carry.end != 0, carry.cr != 0, marks);
    rest.ends += ends;
    return rest;
}

// A group of two 64-byte blocks that holds no CR and no "#": its line ends are its LFs but one
// right after the CR that ended the last group, and it ends in a line start after an LF or in
// none.
[[gnu::always_inline]] inline void lfOnlyGroup(
    std::uint64_t lfA, std::uint64_t lfB, Carry& carry, std::uint64_t& ends)
{
    ends += static_cast<std::uint64_t>(std::popcount(lfA & ~carry.cr) + std::popcount(lfB));
    carry.cr = 0;
    carry.end = lfB >> 63;
}

// A group of two 64-byte blocks whose every CR and "#" is followed at once by an LF of the
// group, the common case of LF and CR LF logs alike: its line ends are its LFs (a CR LF counts
// once, and an LF right after the CR that ended the last group is that CR's), no line of it is
// wanted, and it ends neither in a CR nor in a line start that is not after an LF. special and
// lf hold bit i for byte i of each block. Returns false when the group takes the full path.
[[gnu::always_inline]] inline bool plainGroup(std::uint64_t specialA, std::uint64_t specialB,
    std::uint64_t lfA, std::uint64_t lfB, Carry& carry, std::uint64_t& ends)
{
    const std::uint64_t unfollowed
        = (specialA & ~((lfA >> 1) | (lfB << 63))) | (specialB & ~(lfB >> 1));
    if (unfollowed != 0)
        return false;
    lfOnlyGroup(lfA, lfB, carry, ends);
    return true;
}

}  // namespace searchkernels::detail
