#pragma once

// The search kernels in x86 vector instructions, each built for its own instruction set and
// called only where the processor has it.

#include "searchkernels.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VL_SEARCH_X86 1
#endif

#ifdef VL_SEARCH_X86

namespace searchkernels::vector {

SkipResult skipSse2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks);
std::size_t firstEndSse2(const char* data, std::size_t from, std::size_t to);
std::size_t lastEndSse2(const char* data, std::size_t from, std::size_t to);

SkipResult skipAvx2(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks);
std::size_t firstEndAvx2(const char* data, std::size_t from, std::size_t to);
std::size_t lastEndAvx2(const char* data, std::size_t from, std::size_t to);

SkipResult skipAvx512(
    const char* data, std::size_t from, std::size_t to, bool lineStart, bool afterCr, Marks marks);

}  // namespace searchkernels::vector

#endif
