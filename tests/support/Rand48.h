#pragma once

#include <cstdint>
#include <cstdlib>

namespace lumeth::test
{

// The 48-bit linear congruential generator of POSIX erand48: x <- (0x5DEECE66D
// x + 11) mod 2^48, the result x / 2^48. The C library's own where it has one;
// on Windows, which has none, the same recurrence written out.
inline double rand48 (unsigned short x[3])
{
   #if defined(_WIN32)
    std::uint64_t state = (std::uint64_t) x[0] | ((std::uint64_t) x[1] << 16) | ((std::uint64_t) x[2] << 32);
    state = (0x5DEECE66Dull * state + 0xBull) & ((1ull << 48) - 1);
    x[0] = (unsigned short) state;
    x[1] = (unsigned short) (state >> 16);
    x[2] = (unsigned short) (state >> 32);
    return (double) state / 281474976710656.0;
   #else
    return erand48 (x);
   #endif
}

} // namespace lumeth::test
