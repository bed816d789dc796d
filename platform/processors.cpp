/*
 * Reads and narrows the processor affinity, once through the Windows API and once through sched.h.
 * The count is taken afresh at each call, so it follows an earlier narrowing, while the narrowing
 * picks from a set saved at its first call.
 */
#include "processors.h"

#include <thread>

#ifdef _WIN32
#include "winapi.h"

#include <bit>
#else
#include <sched.h>
#endif

namespace rt {

unsigned usableProcessors()
{
    unsigned n = 0;
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        n = static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // Still 0 when the query failed; hardware_concurrency() may return 0 too, hence the floor of
    // 1.
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

#ifdef _WIN32

bool keepToProcessors(unsigned count)
{
    // Saved before the first narrowing: a mask read later would lack the processors already
    // dropped, and 0 could not restore them.
    static DWORD_PTR allowed = [] {
        DWORD_PTR process = 0;
        DWORD_PTR system = 0;
        return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) ? process : 0;
    }();
    DWORD_PTR mask = 0;
    unsigned kept = 0;
    for (unsigned bit = 0; bit < 8 * sizeof mask; ++bit) {
        const DWORD_PTR one = DWORD_PTR {1} << bit;
        // With allowed 0b1101 and count 2, bits 0 and 2 are kept, giving 0b0101.
        if ((allowed & one) != 0 && (count == 0 || kept < count)) {
            mask |= one;
            ++kept;
        }
    }
    return mask != 0 && SetProcessAffinityMask(GetCurrentProcess(), mask);
}

#else

bool keepToProcessors(unsigned count)
{
    // If the query fails the set stays empty, so kept is 0 and the result false.
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && (count == 0 || kept < count)) {
            CPU_SET(cpu, &set);
            ++kept;
        }
    }
    return kept > 0 && sched_setaffinity(0, sizeof set, &set) == 0;
}

#endif

}  // namespace rt
