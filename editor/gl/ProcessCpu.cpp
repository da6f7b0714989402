/*
 * Asks the operating system for the CPU time of the whole process, summing kernel and user time on
 * Windows and reading the process clock elsewhere; a failed query gives 0.
 */
#include "ProcessCpu.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <ctime>
#endif

namespace lumeth::gl
{

double processCpuSeconds() noexcept
{
   #if JUCE_WINDOWS
    FILETIME created, ended, kernel, user;
    if (! GetProcessTimes (GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0.0;
    // Joins the two 32-bit halves into one 64-bit tick count.
    auto ticks = [] (const FILETIME& t) { return ((unsigned long long) t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return (double) (ticks (kernel) + ticks (user)) * 1.0e-7;   // 100 ns units
   #else
    timespec t {};
    if (clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return 0.0;
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
   #endif
}

} // namespace lumeth::gl
