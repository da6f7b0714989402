#pragma once

// Small helpers shared by the spectral-engine tests.

#include "KeyTracker.h"
#include "SpectralEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumeth::dsp::enginetest
{

using Channels = std::vector<std::vector<float>>;

inline std::vector<float> noise (int length, std::uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> s ((size_t) length);
    std::uint32_t x = seed * 2654435761u + 1u;
    for (auto& v : s)
    {
        x = x * 1664525u + 1013904223u;
        v = amplitude * ((float) (x >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

// Random signal with nothing near the crossover of the two engines (599 Hz):
// Gaussian pulses of random height, one every half pulse width. A pulse of
// width s = 2 ms has the spectrum exp(-(2 pi f s)^2 / 2), below 1e-12 from
// 599 Hz on, so the low band's crossover share of it is all of it. The first
// pulse peaks six widths in: the signal rises from silence. Scaled to the
// given peak.
inline std::vector<float> lowNoise (int length, std::uint32_t seed, double sampleRate, float peak = 0.5f)
{
    const double width = 0.002 * sampleRate;
    const int reach = (int) std::ceil (6.0 * width);
    const int spacing = std::max (1, (int) (width / 2.0));
    std::vector<double> pulse ((size_t) (2 * reach + 1));
    for (int i = -reach; i <= reach; ++i)
        pulse[(size_t) (i + reach)] = std::exp (-0.5 * (i / width) * (i / width));

    const auto heights = noise (std::max (length, 0) / spacing + 2, seed, 1.0f);
    std::vector<double> sum ((size_t) std::max (length, 0), 0.0);
    size_t p = 0;
    for (int centre = reach; centre < length + reach; centre += spacing, ++p)
        for (int t = std::max (0, centre - reach); t < std::min (length, centre + reach + 1); ++t)
            sum[(size_t) t] += heights[p] * pulse[(size_t) (t - centre + reach)];

    double largest = 1e-30;
    for (double v : sum)
        largest = std::max (largest, std::abs (v));
    std::vector<float> s (sum.size());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) (sum[i] * peak / largest);
    return s;
}

// With mix 0 a frame plays its analysis spectrum: the full band all of it,
// the low band its crossover share kL x crossover. The low band publishes
// kL = 0 in its first two active frames, and its fade reaches exactly 1 in
// the ninth (1 - 0.31640625^8 is still below the snap at 0.9999). The first
// output sample from which every frame that overlaps it plays the whole
// spectrum (low band: of low frequencies), for an engine activated by its
// prepare.
inline int wholeShareFrom (const SpectralEngine& e)
{
    constexpr int firstWholeFrame = 9;
    return e.isLowBand ? (firstWholeFrame - 1) * e.hopSize + e.fftSize : e.fftSize;
}

// A signal that an engine at mix 0 passes on unchanged, delayed by one frame,
// from wholeShareFrom on: white noise for the full band, low-passed noise for
// the low band.
inline std::vector<float> passingSignal (const SpectralEngine& e, int length, std::uint32_t seed)
{
    return e.isLowBand ? lowNoise (length, seed, e.sampleRate) : noise (length, seed);
}

// Pushes the signal through the engine in calls whose lengths cycle through
// chunkPattern (which must hold a non-zero length), with callChannels
// channel pointers per call. Returns the processed signal.
inline Channels run (SpectralEngine& engine, Channels signal, const std::vector<int>& chunkPattern,
                     int callChannels = -1)
{
    if (callChannels < 0)
        callChannels = (int) signal.size();

    const int length = signal.empty() ? 0 : (int) signal[0].size();
    std::vector<float*> pointers (signal.size());
    int position = 0;
    size_t p = 0;

    while (position < length)
    {
        const int n = std::min (chunkPattern[p++ % chunkPattern.size()], length - position);
        for (size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + position;
        engine.pushSamples (pointers.data(), callChannels, n);
        position += n;
    }

    return signal;
}

inline Channels run (SpectralEngine& engine, Channels signal)
{
    return run (engine, std::move (signal), { 512 });
}

// An engine with its tracker, prepared. The snapshot is set before prepare,
// which copies it into the smoothed copy: a mix of 0 holds from the first frame.
struct PreparedEngine
{
    PreparedEngine (int order, double rate, int channels, bool key = false, float mix = 1.0f) : engine (order)
    {
        engine.target.key = key;
        engine.target.mix = mix;
        engine.prepare (rate, channels, &tracker);
    }

    KeyTracker tracker;
    SpectralEngine engine;
};

} // namespace lumeth::dsp::enginetest
