#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace lumeth::dsp
{

// These run per bin in every frame: they are inline so the frame's loops
// keep them in registers.

// (3 - 2t) t² with t = x held to 0..1: the soft edge used throughout the
// engine. A value that is not a number reads as 0.
// x held to 0..1; a value that is not a number reads as 0.
inline float clamp01 (float x) noexcept
{
    return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
}

inline float smoothstep (float x) noexcept
{
    const float t = clamp01 (x);
    return (3.0f - 2.0f * t) * t * t;
}

// smoothstep of (x - edge0) / (edge1 - edge0).
inline float smoothstep (float edge0, float edge1, float x) noexcept
{
    return smoothstep ((x - edge0) / (edge1 - edge0));
}

// A phase brought into [-pi, pi).
inline float wrapPhase (float x) noexcept
{
    return fast::wrapPhase (x);
}

// e^(i phase).
inline std::complex<float> unitRotation (float phase) noexcept
{
    float s, c;
    fast::sinCos (phase, s, c);
    return { c, s };
}

// a b: the products of std::complex's multiplication, without its infinity
// recovery (the spectra here are finite), so that loops of it vectorise.
inline std::complex<float> times (std::complex<float> a, std::complex<float> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// The modulus of a bin value, without the overflow guards of std::hypot
// (spectral values stay far below where they would matter).
inline float magnitudeOf (std::complex<float> z) noexcept
{
    return std::sqrt (z.real() * z.real() + z.imag() * z.imag());
}

// Adds value at a fractional bin position, shared linearly between the two
// neighbouring bins. Writes bins 1..binLimit-1 only; positions below 1, at or
// above binLimit - 1, or not finite are ignored. Never past the spectrum,
// whatever bound it is given.
inline void splatLinear (std::vector<std::complex<float>>& spectrum, float position,
                         std::complex<float> value, int binLimit) noexcept
{
    const int bound = std::min (binLimit, (int) spectrum.size());
    if (! std::isfinite (position) || position < 1.0f || position >= (float) (bound - 1))
        return;

    const int i = (int) position;
    const float f = position - (float) i;
    spectrum[(size_t) i] += value * (1.0f - f);
    spectrum[(size_t) i + 1] += value * f;
}

// Adds value to the nearest bin (halves away from zero). Writes bins
// 1..binLimit-2 only; other positions and non-finite ones are ignored.
inline void splatNearest (std::vector<std::complex<float>>& spectrum, float position,
                          std::complex<float> value, int binLimit) noexcept
{
    const int bound = std::min (binLimit, (int) spectrum.size());
    if (! std::isfinite (position))
        return;

    const float nearest = std::round (position);
    if (nearest <= 0.0f || nearest >= (float) (bound - 1))
        return;

    spectrum[(size_t) nearest] += value;
}

// The nearest-bin splat while the key mode is fading in or on (keyFadeActive,
// i.e. keyFade > 0) and the caller allows it; the linear splat otherwise.
inline void splat (std::vector<std::complex<float>>& spectrum, float position, std::complex<float> value,
                   bool nearestAllowed, int binLimit, bool keyFadeActive) noexcept
{
    if (keyFadeActive && nearestAllowed)
        splatNearest (spectrum, position, value, binLimit);
    else
        splatLinear (spectrum, position, value, binLimit);
}

// The three soft range curves for range edges at log2 frequencies logLow and
// logHigh (Hz): each edge fades over a third of an octave centred on it.
// Bin k lies at sampleRate * k / fftSize Hz; every bin of the three vectors is
// written (the shortest of them sets the count).
void computeRangeCurves (double sampleRate, int fftSize, float logLow, float logHigh,
                         std::vector<float>& inRange, std::vector<float>& lowPane,
                         std::vector<float>& highPane) noexcept;

} // namespace lumeth::dsp
