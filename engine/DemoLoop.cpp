/*
 * Synthesises a drum and pad loop sample by sample and writes the same value to every channel.
 * Envelopes are computed from the running time, while the oscillator phases, the pad's smoothing
 * level and the noise state advance once per sample. All of these carry over between calls, so
 * consecutive blocks join without a seam whatever their length. demoSampleRate must be above zero
 * before render is called.
 */
#include "DemoLoop.h"

#include <cmath>

namespace lumeth
{

namespace
{
    constexpr std::array<double, 5> padFrequencies { 220.0, 261.63, 329.63, 392.0, 493.88 };
    constexpr double twoPi = 6.283185307179586;
}

// 48-bit linear congruential generator (multiplier 0x5DEECE66D, increment 11),
// kept in the loop's own state so nothing global is touched.
float DemoLoop::nextNoise()
{
    constexpr std::uint64_t mask48 = (std::uint64_t (1) << 48) - 1;
    demoNoise = (demoNoise * 25214903917ull + 11ull) & mask48;
    const auto bits = (std::uint32_t) (demoNoise >> 16);
    float r = (float) ((double) bits * 0x1p-32);
    // The largest values of bits round to exactly 1 as a float; the cap keeps the result below 1.
    if (r > 0.99999988f)
        r = 0.99999988f;
    return 2.0f * r - 1.0f;
}

void DemoLoop::render (float* const* channels, int numChannels, int numSamples)
{
    const double sr = demoSampleRate;
    const double b = beat;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = demoTime + (double) i / sr;
        const double tb = std::fmod (t, b);

        // Adding up the frequency per sample keeps the sine continuous while its pitch falls from
        // 165 Hz at the beat towards 45 Hz.
        kickPhase += twoPi * (45.0 + 120.0 * std::exp (-30.0 * tb)) / sr;
        const float kick = 0.7f * (float) (std::exp (-7.0 * tb) * std::sin (kickPhase));

        float s = 0.0f;
        for (size_t k = 0; k < padPhases.size(); ++k)
        {
            padPhases[k] += padFrequencies[k] / sr;
            padPhases[k] -= std::floor (padPhases[k]);
            s += (float) (2.0 * padPhases[k] - 1.0);
        }
        padLevel += (s - padLevel) * 0.15f;
        const float pad = (float) (0.35 + 0.65 * std::exp (-1.6 * std::fmod (t, 2.0 * b))) * (padLevel * 0.09f);

        const float n = nextNoise();
        // The shifted time is zero at b / 2, so the hat peaks between beats; the snare's is zero
        // at b, 3b and so on.
        const float hat = (float) std::exp (-60.0 * std::fmod (t + b / 2.0, b)) * n * 0.22f;
        const float snare = (float) std::exp (-16.0 * std::fmod (t + b, 2.0 * b)) * n * 0.25f;

        const float out = (hat + (pad + kick)) + snare;
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = out;
    }

    demoTime += (double) numSamples / sr;
}

} // namespace lumeth
