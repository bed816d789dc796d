#include "vectorkernels.h"

#ifdef VL_SEARCH_X86

#include "kernelsteps.h"

#include <array>
#include <immintrin.h>

namespace searchkernels::vector {

using namespace detail;

namespace {

// For each low half of a byte, the one of CR and "#" that has it, else 0xFF; repeated for each
// 16-byte lane, which is how the byte shuffles look a byte up.
constexpr std::array<char, 64> CrOrHashByLowHalf = [] {
    std::array<char, 64> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = i % 16 == 3 ? '#' : i % 16 == 13 ? '\r' : '\xff';
    return table;
}();

}  // namespace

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

// Zero in the bytes that are a CR or "#", as crOrHashZero() below for 64 bytes.
__attribute__((target("avx2"))) inline __m256i crOrHashZero32(__m256i v)
{
    const __m256i table = load32(CrOrHashByLowHalf.data(), 0);
    return _mm256_xor_si256(v, _mm256_shuffle_epi8(table, v));
}

__attribute__((target("avx2,popcnt,bmi"))) SkipResult skipAvx2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i none = _mm256_setzero_si256();
    std::size_t at = from;
    // See skipAvx512().
    bool crSeen = false;
    if (marks != Marks::LongLine) {
        for (; at + 128 <= to; at += 128) {
            const __m256i a0 = load32(data, at);
            const __m256i a1 = load32(data, at + 32);
            const __m256i b0 = load32(data, at + 64);
            const __m256i b1 = load32(data, at + 96);
            const __m256i za0 = crOrHashZero32(a0);
            const __m256i za1 = crOrHashZero32(a1);
            const __m256i zb0 = crOrHashZero32(b0);
            const __m256i zb1 = crOrHashZero32(b1);
            const std::uint64_t lfA = mask32x2(a0, a1, lf);
            const std::uint64_t lfB = mask32x2(b0, b1, lf);
            if (!crSeen) {
                const __m256i least
                    = _mm256_min_epu8(_mm256_min_epu8(za0, za1), _mm256_min_epu8(zb0, zb1));
                if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, none)) == 0) {
                    lfOnlyGroup(lfA, lfB, carry, ends);
                    continue;
                }
            }
            const std::uint64_t specialA = mask32x2(za0, za1, none);
            const std::uint64_t specialB = mask32x2(zb0, zb1, none);
            crSeen = (specialA | specialB) != 0;
            if (plainGroup(specialA, specialB, lfA, lfB, carry, ends))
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
    const __m512i table = _mm512_loadu_si512(CrOrHashByLowHalf.data());
    return _mm512_xor_si512(v, _mm512_shuffle_epi8(table, v));
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi"))) SkipResult skipAvx512(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    Carry carry {afterCr ? 1u : 0u, lineStart ? 1u : 0u};
    std::uint64_t ends = 0;
    const __m512i lf = _mm512_set1_epi8('\n');
    std::size_t at = from;
    // A group with no CR and no "#" at all, the rule in LF logs, is found by one test of both
    // blocks; in CR LF logs that test fails group after group, so it is left out while the
    // groups before held a CR or "#".
    bool crSeen = false;
    // A line that wants two bytes may begin anywhere: the groups pay only for the marks.
    if (marks != Marks::LongLine) {
        for (; at + 128 <= to; at += 128) {
            const __m512i a = _mm512_loadu_si512(data + at);
            const __m512i b = _mm512_loadu_si512(data + at + 64);
            const __m512i za = crOrHashZero(a);
            const __m512i zb = crOrHashZero(b);
            const std::uint64_t lfA = _mm512_cmpeq_epi8_mask(a, lf);
            const std::uint64_t lfB = _mm512_cmpeq_epi8_mask(b, lf);
            if (!crSeen) {
                const __m512i least = _mm512_min_epu8(za, zb);
                if (_mm512_testn_epi8_mask(least, least) == 0) {
                    lfOnlyGroup(lfA, lfB, carry, ends);
                    continue;
                }
            }
            const std::uint64_t specialA = _mm512_testn_epi8_mask(za, za);
            const std::uint64_t specialB = _mm512_testn_epi8_mask(zb, zb);
            crSeen = (specialA | specialB) != 0;
            if (plainGroup(specialA, specialB, lfA, lfB, carry, ends))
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

}  // namespace searchkernels::vector

#endif
