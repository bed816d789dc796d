/*
 * Counts the processors set in this process's affinity mask.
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
    // Zero means the query failed or gave an empty mask; hardware_concurrency() may return 0 too,
    // hence the floor of 1.
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace rt
