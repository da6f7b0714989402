#pragma once

#include "DspConstants.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumeth::dsp::fast
{

// Branch-free float functions for the per-bin loops of a frame. They use only
// basic IEEE operations and selects, so the compiler can run a loop of them
// several bins at a time and a loop gives the same values however it is
// compiled. Accuracy: a few units in the last place over the ranges the
// frame uses (tests/dsp/FastMathTest.cpp measures it); a NaN stays a NaN.

inline float fromBits (std::int32_t i) noexcept
{
    float f;
    std::memcpy (&f, &i, sizeof f);
    return f;
}

inline std::int32_t toBits (float f) noexcept
{
    std::int32_t i;
    std::memcpy (&i, &f, sizeof i);
    return i;
}

// std::floor for every float (floats of 2^23 and more are whole already):
// adding and taking away 2^23 rounds to a whole number, which is then
// corrected downwards where it rounded up.
inline float floor (float v) noexcept
{
    const float magic = v < 0.0f ? -8388608.0f : 8388608.0f;
    const float r = (v + magic) - magic;
    const float f = r > v ? r - 1.0f : r;
    return std::fabs (v) < 8388608.0f ? f : v;
}

// A phase brought into [-pi, pi): the same value as x - floor((x + pi) / 2pi) 2pi.
inline float wrapPhase (float x) noexcept
{
    return x - fast::floor ((x + pi) / twoPi) * twoPi;
}

// sin and cos of x. Exact for x = 0 (0 and 1); accurate for |x| up to about
// 1e4, NaN for a non-finite x.
inline void sinCos (float x, float& s, float& c) noexcept
{
    // Quadrant q and the remainder r in [-pi/4, pi/4], with pi/2 in three parts.
    const float qf = fast::floor (x * 0.63661977f + 0.5f);
    const float q = std::fabs (qf) < 8388608.0f ? qf : 0.0f;
    const float r = ((x - q * 1.5703125f) - q * 4.837512969970703125e-4f) - q * 7.549789954891882e-8f;
    const float z = r * r;

    const float sr = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
    const float cr = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z
                   - 0.5f * z + 1.0f;

    const std::int32_t iq = (std::int32_t) q;
    const bool swap = (iq & 1) != 0;
    const std::int32_t sinSign = (iq & 2) << 30;
    const std::int32_t cosSign = ((iq + 1) & 2) << 30;
    s = fromBits (toBits (swap ? cr : sr) ^ sinSign);
    c = fromBits (toBits (swap ? sr : cr) ^ cosSign);
}

inline float sin (float x) noexcept
{
    float s, c;
    sinCos (x, s, c);
    return s;
}

// The angle of (x, y) in [-pi, pi], as std::atan2 for finite values.
inline float atan2 (float y, float x) noexcept
{
    const float ax = std::fabs (x), ay = std::fabs (y);
    const float lo = ax < ay ? ax : ay;
    const float hi = ax < ay ? ay : ax;
    const float t = hi > 0.0f ? lo / hi : 0.0f;

    // Above tan(pi/8) the argument moves to (t - 1) / (t + 1) around pi/4.
    const bool upper = t > 0.41421356f;
    const float u = upper ? (t - 1.0f) / (t + 1.0f) : t;
    const float z = u * u;
    float a = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * u
            + u + (upper ? 0.78539819f : 0.0f);

    a = ay > ax ? halfPi - a : a;
    a = std::signbit (x) ? pi - a : a;
    return std::signbit (y) ? -a : a;
}

// 2^x: 0 below -126, infinity above 127.
inline float exp2 (float x) noexcept
{
    const float xc = x < -126.0f ? -126.0f : (x > 127.0f ? 127.0f : x);
    const float n = fast::floor (xc + 0.5f);
    const float f = xc - n;
    const float p = ((((((1.535336188319500e-4f * f + 1.339887440266574e-3f) * f + 9.618437357674640e-3f) * f
                         + 5.550332471162809e-2f) * f + 2.402264791363012e-1f) * f + 6.931472028550421e-1f) * f)
                  + 1.0f;
    const float scaled = p * fromBits (((std::int32_t) n + 127) << 23);
    const float result = x < -126.0f ? 0.0f : (x > 127.0f ? HUGE_VALF : scaled);
    return x != x ? x : result;
}

// e^x.
inline float exp (float x) noexcept
{
    return fast::exp2 (x * 1.44269504f);
}

// log2 x for x >= 0 (-infinity at 0, NaN below 0). Denormal inputs read as
// 0, as they do on the audio thread, where denormals are flushed.
inline float log2 (float x) noexcept
{
    const std::int32_t bits = toBits (x);
    const float exponent = (float) (((bits >> 23) & 0xff) - 127);

    // x = m 2^exponent with m moved into [sqrt(1/2), sqrt(2)).
    const float m1 = fromBits ((bits & 0x007fffff) | 0x3f800000);
    const bool high = m1 > 1.41421356f;
    const float m = high ? 0.5f * m1 : m1;
    const float e = high ? exponent + 1.0f : exponent;

    const float f = m - 1.0f;
    const float z = f * f;
    const float y = ((((((((7.0376836292e-2f * f - 1.1514610310e-1f) * f + 1.1676998740e-1f) * f
                          - 1.2420140846e-1f) * f + 1.4249322787e-1f) * f - 1.6668057665e-1f) * f
                       + 2.0000714765e-1f) * f - 2.4999993993e-1f) * f + 3.3333331174e-1f) * f * z;
    const float ln = f + (y - 0.5f * z);
    const float result = ln * 1.44269504f + e;

    const bool zero = (bits & 0x7f800000) == 0;
    return x != x || x < 0.0f ? NAN : (zero ? -HUGE_VALF : (x == HUGE_VALF ? x : result));
}

// x^y for x >= 0 and finite y (0^y is 0 for y > 0).
inline float pow (float x, float y) noexcept
{
    return fast::exp2 (y * fast::log2 (x));
}

// tanh x, to an absolute error of about 1e-7.
inline float tanh (float x) noexcept
{
    const float held = x < -20.0f ? -20.0f : (x > 20.0f ? 20.0f : x);
    const float e = fast::exp (2.0f * held);
    const float t = 1.0f - 2.0f / (e + 1.0f);
    return x != x ? x : t;
}

} // namespace lumeth::dsp::fast
