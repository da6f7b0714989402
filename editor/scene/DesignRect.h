#pragma once

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <cmath>

namespace lumeth
{

// A whole-number value converted to int, held to the int range (NaN gives 0).
inline int saturatingInt (double v) noexcept
{
    if (! (v == v))
        return 0;
    if (v <= (double) INT_MIN)
        return INT_MIN;
    if (v >= (double) INT_MAX)
        return INT_MAX;
    return (int) v;
}

// The smallest integer rectangle that contains a design rectangle: left and
// top rounded down, right and bottom rounded up, in single precision.
inline juce::Rectangle<int> outerIntRect (juce::Rectangle<float> r) noexcept
{
    const float right = r.getX() + r.getWidth();
    const float bottom = r.getY() + r.getHeight();
    const int x0 = saturatingInt (std::floor (r.getX()));
    const int y0 = saturatingInt (std::floor (r.getY()));
    const int x1 = saturatingInt (std::ceil (right));
    const int y1 = saturatingInt (std::ceil (bottom));
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, juce::jmax (x0, x1), juce::jmax (y0, y1));
}

} // namespace lumeth
