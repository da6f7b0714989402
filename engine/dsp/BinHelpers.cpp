#include "BinHelpers.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // Held to 0..1, with a value that is not a number reading as 0.
    inline float clamp01 (float x) noexcept
    {
        return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
    }

    // The splats never write past the spectrum, whatever bound they are given.
    inline int splatBound (const std::vector<std::complex<float>>& spectrum, int binLimit) noexcept
    {
        return std::min (binLimit, (int) spectrum.size());
    }
}

float smoothstep (float x) noexcept
{
    const float t = clamp01 (x);
    return (3.0f - 2.0f * t) * t * t;
}

float smoothstep (float edge0, float edge1, float x) noexcept
{
    return smoothstep ((x - edge0) / (edge1 - edge0));
}

float wrapPhase (float x) noexcept
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    return x - std::floor ((x + pi) / twoPi) * twoPi;
}

void splatLinear (std::vector<std::complex<float>>& spectrum, float position,
                  std::complex<float> value, int binLimit) noexcept
{
    const int bound = splatBound (spectrum, binLimit);

    if (! std::isfinite (position) || position < 1.0f || position >= (float) (bound - 1))
        return;

    const int i = (int) position;
    const float f = position - (float) i;
    spectrum[(size_t) i] += value * (1.0f - f);
    spectrum[(size_t) i + 1] += value * f;
}

void splatNearest (std::vector<std::complex<float>>& spectrum, float position,
                   std::complex<float> value, int binLimit) noexcept
{
    const int bound = splatBound (spectrum, binLimit);

    if (! std::isfinite (position))
        return;

    const float nearest = std::round (position);   // halves away from zero
    if (nearest <= 0.0f || nearest >= (float) (bound - 1))
        return;

    spectrum[(size_t) nearest] += value;
}

void splat (std::vector<std::complex<float>>& spectrum, float position, std::complex<float> value,
            bool nearestAllowed, int binLimit, bool keyFadeActive) noexcept
{
    if (keyFadeActive && nearestAllowed)
        splatNearest (spectrum, position, value, binLimit);
    else
        splatLinear (spectrum, position, value, binLimit);
}

void computeRangeCurves (double sampleRate, int fftSize, float logLow, float logHigh,
                         std::vector<float>& inRange, std::vector<float>& lowPane,
                         std::vector<float>& highPane) noexcept
{
    constexpr float sixth = 0.16666667f;
    const size_t n = std::min ({ inRange.size(), lowPane.size(), highPane.size() });
    const float rate = (float) sampleRate;
    const float size = (float) fftSize;

    // Position of a bin inside the third-octave transition centred on an edge.
    const auto edge = [sixth] (float c, float e)
    {
        const float from = e - sixth;
        const float to = e + sixth;
        return (c - from) / (to - from);
    };

    for (size_t k = 0; k < n; ++k)
    {
        const float f = rate * (float) k / size;
        const float c = std::log2 (std::max (f, 1.0f));   // bin 0 counts as 1 Hz
        const float sLow = smoothstep (edge (c, logLow));
        const float sHigh = smoothstep (edge (c, logHigh));
        inRange[k] = (1.0f - sHigh) * sLow;
        lowPane[k] = 1.0f - sLow;
        highPane[k] = sHigh;
    }
}

} // namespace lumeth::dsp
