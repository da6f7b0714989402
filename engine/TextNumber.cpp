/*
 * Parses a leading integer in 64 bits, so that long digit runs saturate instead of overflowing.
 */
#include "TextNumber.h"

#include <limits>

namespace lumeth
{

int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // One above the int maximum, so that "-2147483648" reaches the int minimum exactly; a positive
    // 2147483648 is cut to 2147483647 below.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long v = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        if ((v = v * 10 + (c - '0')) > limit)
            v = limit;

    v = negative ? -v : v;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                               (long long) std::numeric_limits<int>::max(), v);
}

} // namespace lumeth
