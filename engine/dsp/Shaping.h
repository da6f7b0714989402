#pragma once

#include "Refill.h"

#include <cstdint>
#include <vector>

namespace lumeth::dsp
{

// What the shaping of a channel's synthesis spectrum carries from frame to
// frame: haze's gap-fill phases and its noise, the shimmer buffer
// (SpectralEngineShimmer.cpp, ShimmerBuffer) and the envelope limit's
// decaying level (SpectralEngineToneLaws.cpp).
struct ShapingChannel
{
    std::vector<float> fillPhase;
    std::uint32_t noiseState = 1;                // xorshift state of the fill's phase jitter, never 0
    std::vector<float> shimmerMagnitude, shimmerPhase, shimmerFrequency;
    std::vector<float> envelope;

    void prepare (int numBins, std::uint32_t noiseSeed)
    {
        for (auto* v : { &fillPhase, &shimmerMagnitude, &shimmerPhase, &shimmerFrequency, &envelope })
            refill (*v, numBins, 0.0f);
        noiseState = noiseSeed;
    }

    // A new start of the low band: no shimmer left, no envelope, the fill
    // phases from 0; the noise runs on.
    void restart() noexcept
    {
        for (auto* v : { &fillPhase, &shimmerMagnitude, &shimmerPhase, &shimmerFrequency, &envelope })
            clearTo (*v, 0.0f);
    }
};

} // namespace lumeth::dsp
