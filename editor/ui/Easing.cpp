/*
 * Easing curves for timed moves, plus one exponential approach that is stepped frame by frame.
 */
#include "Easing.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    // NaN fails the first comparison and becomes 0.
    float held01 (float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }
}

float easeBezier (float x)
{
    x = held01 (x);
    float lo = 0.0f, hi = 1.0f, t = x;
    // The curve gives x and y as functions of t, so t is found by halving: 22 rounds narrow it to
    // about 2^-22.
    for (int i = 0; i < 22; ++i)
    {
        const float u = 1.0f - t;
        const float X = 3.0f * u * u * t * 0.5f + 3.0f * u * t * t * 0.2f + t * t * t;
        if (x > X)
            lo = t;
        else
            hi = t;
        t = (lo + hi) * 0.5f;
    }
    return 3.0f * (1.0f - t) * t * t + t * t * t;
}

float easeInOutCubic (float x)
{
    x = held01 (x);
    if (x < 0.5f)
        return 4.0f * x * x * x;
    // Mirrors the first half; at x = 0.5 both give 0.5.
    const float r = 2.0f - 2.0f * x;
    return 1.0f - r * r * r * 0.5f;
}

float smoothstep01 (float x)
{
    x = held01 (x);
    return x * x * (3.0f - 2.0f * x);
}

float easeToward (float v, float target, float dt, float tau)
{
    // One step of dt = tau covers about 63% of the gap. Two half steps land in the same place, so
    // the frame rate does not matter; tau must not be 0.
    return v + (target - v) * (1.0f - std::exp (-dt / tau));
}

} // namespace lumeth::ui
