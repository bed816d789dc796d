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

__attribute__((target("avx2,popcnt,bmi"))) SkipResult skipAvx2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i hash = _mm256_set1_epi8('#');
    std::size_t at = from;
    for (; at + 64 <= to; at += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
        const std::uint64_t h
            = marks == Marks::NoneWanted || marks == Marks::LongLine ? 0 : mask32x2(a, b, hash);
        const unsigned stop
            = block(data, at, to, mask32x2(a, b, cr), mask32x2(a, b, lf), h, marks, carry, ends);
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

__attribute__((target("avx512f,avx512bw,popcnt,bmi"))) SkipResult skipAvx512(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i hash = _mm512_set1_epi8('#');
    std::size_t at = from;
    for (; at + 64 <= to; at += 64) {
        const __m512i v = _mm512_loadu_si512(data + at);
        const std::uint64_t h = marks == Marks::NoneWanted || marks == Marks::LongLine
            ? 0
            : _mm512_cmpeq_epi8_mask(v, hash);
        const unsigned stop = block(data, at, to, _mm512_cmpeq_epi8_mask(v, cr),
            _mm512_cmpeq_epi8_mask(v, lf), h, marks, carry, ends);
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
