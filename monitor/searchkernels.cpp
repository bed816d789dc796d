/*
 * Finds line ends and wanted line starts in raw log bytes, through one table of function pointers
 * that fits the processor. The public functions at the end forward to the table held by chosen(),
 * which best() fills on first use and use() can replace. The plain loops work on any processor and
 * give the results the vector versions are tested against. Nothing is kept between searches, so
 * the caller passes in the line state at the start of each range.
 */
#include "searchkernels.h"

#include "kernelsteps.h"
#include "vectorkernels.h"

#include <cstring>

namespace searchkernels {

namespace detail {

// Walks byte by byte, carrying two flags: whether p begins a line and whether the byte before it
// was a CR. For "a\r\n#2" with OneOrTwo it counts one end at the CR, none at the LF, and stops at
// 3.
SkipResult skipPlain(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks)
{
    std::uint64_t ends = 0;
    for (std::size_t p = from; p < to; ++p) {
        const char c = data[p];
        // Tested before the byte is counted, so ends covers only what lies before stop.
        if (lineStart && wanted(data, p, to, marks))
            return {p, ends};
        if (c == '\r') {
            ++ends;
            lineStart = afterCr = true;
        } else if (c == '\n') {
            // "\r\n" adds one in total, "\n\n" adds two.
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
    // p stays one past the byte looked at, so the unsigned index cannot wrap below zero when from
    // is 0.
    for (std::size_t p = to; p > from; --p)
        if (data[p - 1] == '\r' || data[p - 1] == '\n')
            return p - 1;
    return None;
}

}  // namespace detail

namespace {

using namespace detail;
#ifdef VL_SEARCH_X86
using namespace vector;
#endif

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
    // AVX2 is required too, because the Avx512 table borrows the AVX2 end searches.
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
    // Returned by reference so that use() can swap the whole table with one assignment.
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
    // An unknown or unsupported name leaves the current choice in place.
    return false;
}

}  // namespace searchkernels
