#include "searchkernels.h"

#include <bit>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VL_SEARCH_X86 1
#include <immintrin.h>
#endif

namespace searchkernels {

namespace {

bool isEnd(char c) { return c == '\r' || c == '\n'; }

// Whether the line starting at p (a line start) stops the skip.
bool wanted(const char* data, std::size_t p, std::size_t to, Marks marks)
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

SkipResult skipPlain(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    std::uint64_t ends = 0;
    for (std::size_t p = from; p < to; ++p) {
        const char c = data[p];
        if (lineStart && wanted(data, p, to, marks))
            return {p, ends};
        if (c == '\r') {
            ++ends;
            lineStart = afterCr = true;
        } else if (c == '\n') {
            ends += afterCr ? 0 : 1;
            lineStart = true;
            afterCr = false;
        } else {
            lineStart = afterCr = false;
        }
    }
    return {to, ends};
}

std::size_t firstEndPlain(const char* data, std::size_t from, std::size_t to)
{
    for (std::size_t p = from; p < to; ++p)
        if (data[p] == '\r' || data[p] == '\n')
            return p;
    return None;
}

std::size_t lastEndPlain(const char* data, std::size_t from, std::size_t to)
{
    for (std::size_t p = to; p > from; --p)
        if (data[p - 1] == '\r' || data[p - 1] == '\n')
            return p - 1;
    return None;
}

// The plain loop goes on from a block boundary with the carries the blocks left.
SkipResult finishPlain(const char* data, std::size_t at, std::size_t to, const Carry& carry,
    Marks marks, std::uint64_t ends)
{
    SkipResult rest = skipPlain(data, at, to, carry.end != 0, carry.cr != 0, marks);
    rest.ends += ends;
    return rest;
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
    ends += static_cast<std::uint64_t>(std::popcount(lfA & ~carry.cr) + std::popcount(lfB));
    carry.cr = 0;
    carry.end = lfB >> 63;
    return true;
}

#ifdef VL_SEARCH_X86

// ---- SSE2: four 16-byte loads make a 64-byte block --------------------------------------

__attribute__((target("sse2"))) inline std::uint64_t mask16x4(const __m128i* v, __m128i needle)
{
    std::uint64_t m = 0;
    for (int i = 0; i < 4; ++i)
        m |= static_cast<std::uint64_t>(
                 static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], needle))))
            << (16 * i);
    return m;
}

__attribute__((target("sse2"))) SkipResult skipSse2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i hash = _mm_set1_epi8('#');
    std::size_t at = from;
    for (; at + 64 <= to; at += 64) {
        __m128i v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at) + i);
        const std::uint64_t h
            = marks == Marks::NoneWanted || marks == Marks::LongLine ? 0 : mask16x4(v, hash);
        const unsigned stop
            = block(data, at, to, mask16x4(v, cr), mask16x4(v, lf), h, marks, carry, ends);
        if (stop < 64)
            return {at + stop, ends};
    }
    return finishPlain(data, at, to, carry, marks, ends);
}

__attribute__((target("sse2"))) std::size_t firstEndSse2(
    const char* data, std::size_t from, std::size_t to)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t at = from;
    for (; at + 16 <= to; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (m != 0)
            return at + static_cast<std::size_t>(std::countr_zero(m));
    }
    return firstEndPlain(data, at, to);
}

__attribute__((target("sse2"))) std::size_t lastEndSse2(
    const char* data, std::size_t from, std::size_t to)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t at = to;
    for (; at >= from + 16; at -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 16));
        const unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (m != 0)
            return at - 16 + 15 - static_cast<std::size_t>(std::countl_zero(m) - 16);
    }
    return lastEndPlain(data, from, at);
}

// ---- AVX2: two 32-byte loads make a 64-byte block ---------------------------------------

__attribute__((target("avx2,popcnt,bmi"))) inline std::uint64_t mask32x2(
    __m256i a, __m256i b, __m256i needle)
{
    const std::uint64_t low
        = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, needle)));
    const std::uint64_t high
        = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, needle)));
    return low | (high << 32);
}

__attribute__((target("avx2,popcnt,bmi"))) inline unsigned blockAvx2(const char* data,
    std::size_t at, std::size_t to, __m256i a, __m256i b, Marks marks, Carry& carry,
    std::uint64_t& ends)
{
    const std::uint64_t h = marks == Marks::NoneWanted || marks == Marks::LongLine
        ? 0
        : mask32x2(a, b, _mm256_set1_epi8('#'));
    return block(data, at, to, mask32x2(a, b, _mm256_set1_epi8('\r')),
        mask32x2(a, b, _mm256_set1_epi8('\n')), h, marks, carry, ends);
}

__attribute__((target("avx2"))) inline __m256i load32(const char* data, std::size_t at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
}

// The bytes of a and b that are a CR or "#", found as crOrHashZero() below finds them.
__attribute__((target("avx2,popcnt,bmi"))) inline std::uint64_t crOrHash32x2(__m256i a, __m256i b)
{
    const __m256i table = _mm256_setr_epi8(-1, -1, -1, '#', -1, -1, -1, -1, -1, -1, -1, -1, -1,
        '\r', -1, -1, -1, -1, -1, '#', -1, -1, -1, -1, -1, -1, -1, -1, -1, '\r', -1, -1);
    const __m256i none = _mm256_setzero_si256();
    return mask32x2(_mm256_xor_si256(a, _mm256_shuffle_epi8(table, a)),
        _mm256_xor_si256(b, _mm256_shuffle_epi8(table, b)), none);
}

__attribute__((target("avx2,popcnt,bmi"))) SkipResult skipAvx2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t at = from;
    if (marks != Marks::LongLine) {
        for (; at + 128 <= to; at += 128) {
            const __m256i a0 = load32(data, at);
            const __m256i a1 = load32(data, at + 32);
            const __m256i b0 = load32(data, at + 64);
            const __m256i b1 = load32(data, at + 96);
            if (plainGroup(crOrHash32x2(a0, a1), crOrHash32x2(b0, b1), mask32x2(a0, a1, lf),
                    mask32x2(b0, b1, lf), carry, ends))
                continue;
            unsigned stop = blockAvx2(data, at, to, a0, a1, marks, carry, ends);
            if (stop < 64)
                return {at + stop, ends};
            stop = blockAvx2(data, at + 64, to, b0, b1, marks, carry, ends);
            if (stop < 64)
                return {at + 64 + stop, ends};
        }
    }
    for (; at + 64 <= to; at += 64) {
        const unsigned stop
            = blockAvx2(data, at, to, load32(data, at), load32(data, at + 32), marks, carry, ends);
        if (stop < 64)
            return {at + stop, ends};
    }
    return finishPlain(data, at, to, carry, marks, ends);
}

__attribute__((target("avx2,popcnt,bmi"))) std::size_t firstEndAvx2(
    const char* data, std::size_t from, std::size_t to)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t at = from;
    for (; at + 32 <= to; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const unsigned m = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf))));
        if (m != 0)
            return at + static_cast<std::size_t>(std::countr_zero(m));
    }
    return firstEndPlain(data, at, to);
}

__attribute__((target("avx2,popcnt,bmi"))) std::size_t lastEndAvx2(
    const char* data, std::size_t from, std::size_t to)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t at = to;
    for (; at >= from + 32; at -= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at - 32));
        const unsigned m = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf))));
        if (m != 0)
            return at - 1 - static_cast<std::size_t>(std::countl_zero(m));
    }
    return lastEndPlain(data, from, at);
}

// ---- AVX-512: one 64-byte load makes a block, and its compares give the masks ---------------

__attribute__((target("avx512f,avx512bw,popcnt,bmi"))) inline unsigned blockAvx512(const char* data,
    std::size_t at, std::size_t to, __m512i v, Marks marks, Carry& carry, std::uint64_t& ends)
{
    const std::uint64_t h = marks == Marks::NoneWanted || marks == Marks::LongLine
        ? 0
        : _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('#'));
    return block(data, at, to, _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')),
        _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')), h, marks, carry, ends);
}

// Zero in the bytes that are a CR or "#": each byte against the one of the two that shares its
// low half (none for the other halves, nor for bytes whose high bit clears the lookup).
__attribute__((target("avx512f,avx512bw"))) inline __m512i crOrHashZero(__m512i v)
{
    const __m512i table = _mm512_broadcast_i32x4(
        _mm_setr_epi8(-1, -1, -1, '#', -1, -1, -1, -1, -1, -1, -1, -1, -1, '\r', -1, -1));
    return _mm512_xor_si512(v, _mm512_shuffle_epi8(table, v));
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi"))) SkipResult skipAvx512(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m512i lf = _mm512_set1_epi8('\n');
    std::size_t at = from;
    // A line that wants two bytes may begin anywhere: the groups pay only for the marks.
    if (marks != Marks::LongLine) {
        for (; at + 128 <= to; at += 128) {
            const __m512i a = _mm512_loadu_si512(data + at);
            const __m512i b = _mm512_loadu_si512(data + at + 64);
            const __m512i za = crOrHashZero(a);
            const __m512i zb = crOrHashZero(b);
            if (plainGroup(_mm512_testn_epi8_mask(za, za), _mm512_testn_epi8_mask(zb, zb),
                    _mm512_cmpeq_epi8_mask(a, lf), _mm512_cmpeq_epi8_mask(b, lf), carry, ends))
                continue;
            unsigned stop = blockAvx512(data, at, to, a, marks, carry, ends);
            if (stop < 64)
                return {at + stop, ends};
            stop = blockAvx512(data, at + 64, to, b, marks, carry, ends);
            if (stop < 64)
                return {at + 64 + stop, ends};
        }
    }
    for (; at + 64 <= to; at += 64) {
        const unsigned stop
            = blockAvx512(data, at, to, _mm512_loadu_si512(data + at), marks, carry, ends);
        if (stop < 64)
            return {at + stop, ends};
    }
    return finishPlain(data, at, to, carry, marks, ends);
}

#endif  // VL_SEARCH_X86

struct Kernels
{
    const char* name;
    SkipResult (*skip)(const char*, std::size_t, std::size_t, bool, bool, Marks);
    std::size_t (*first)(const char*, std::size_t, std::size_t);
    std::size_t (*last)(const char*, std::size_t, std::size_t);
};

constexpr Kernels Plain {"plain", skipPlain, firstEndPlain, lastEndPlain};
#ifdef VL_SEARCH_X86
constexpr Kernels Sse2 {"sse2", skipSse2, firstEndSse2, lastEndSse2};
constexpr Kernels Avx2 {"avx2", skipAvx2, firstEndAvx2, lastEndAvx2};
// A line's end is looked for only once per line: 32-byte steps find it as soon.
constexpr Kernels Avx512 {"avx512", skipAvx512, firstEndAvx2, lastEndAvx2};
#endif

bool hasAvx2()
{
#ifdef VL_SEARCH_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
        && __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

bool hasAvx512()
{
#ifdef VL_SEARCH_X86
    __builtin_cpu_init();
    return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

bool hasSse2()
{
#ifdef VL_SEARCH_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

const Kernels& best()
{
#ifdef VL_SEARCH_X86
    if (hasAvx512())
        return Avx512;
    if (hasAvx2())
        return Avx2;
    if (hasSse2())
        return Sse2;
#endif
    return Plain;
}

const Kernels*& chosen()
{
    static const Kernels* kernels = &best();
    return kernels;
}

}  // namespace

SkipResult skipLines(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    return chosen()->skip(data, from, to, lineStart, afterCr, marks);
}

std::size_t firstEnd(const char* data, std::size_t from, std::size_t to)
{
    return chosen()->first(data, from, to);
}

std::size_t lastEnd(const char* data, std::size_t from, std::size_t to)
{
    return chosen()->last(data, from, to);
}

const char* kind() { return chosen()->name; }

bool use(const char* name)
{
    if (std::strcmp(name, "best") == 0) {
        chosen() = &best();
        return true;
    }
    if (std::strcmp(name, "plain") == 0) {
        chosen() = &Plain;
        return true;
    }
#ifdef VL_SEARCH_X86
    if (std::strcmp(name, "sse2") == 0 && hasSse2()) {
        chosen() = &Sse2;
        return true;
    }
    if (std::strcmp(name, "avx2") == 0 && hasAvx2()) {
        chosen() = &Avx2;
        return true;
    }
    if (std::strcmp(name, "avx512") == 0 && hasAvx512()) {
        chosen() = &Avx512;
        return true;
    }
#endif
    return false;
}

}  // namespace searchkernels
