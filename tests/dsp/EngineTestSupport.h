#pragma once

// Small helpers shared by the spectral-engine tests.

#include "KeyTracker.h"
#include "SpectralEngine.h"

#include <algorithm>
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

// An engine with its tracker, prepared.
struct PreparedEngine
{
    PreparedEngine (int order, double rate, int channels, bool key = false) : engine (order)
    {
        engine.target.key = key;
        engine.prepare (rate, channels, &tracker);
    }

    KeyTracker tracker;
    SpectralEngine engine;
};

} // namespace lumeth::dsp::enginetest
