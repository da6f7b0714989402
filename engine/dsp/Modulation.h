#pragma once

#include "ModField.h"

#include <array>
#include <vector>

namespace lumeth::dsp
{

// What moves the sound from frame to frame: the modulation fields rendered
// per bin, the pool ripples and the slow time bases. Advanced once per frame
// by the frame start (SpectralEngineAnalysis.cpp), before the channel
// stages, which only read it.
struct Modulation
{
    static constexpr int numRipples = 6;

    ModField sharedField;
    ModField spreadField;
    std::array<ModField, 2> channelField;                     // each channel's own texture field
    std::array<ModField, 2> seedField;                        // each channel's shimmer seed field
    std::vector<float> sharedFieldBins;                       // numBins
    std::vector<float> spreadFieldBins;                       // numBins, the stereo spread's field
    std::array<std::vector<float>, 2> channelFieldBins, seedFieldBins;

    std::vector<float> rippleSum;                             // numBins, pool only
    std::array<float, numRipples> ripplePhase {};
    std::array<float, numRipples> rippleSpeed {};

    float lfoPhase1 = 0.0f, lfoPhase2 = 0.0f;
    float transientEnvelope = 0.0f;
    float transientTime = 1.0f;
    float chorusTime = 0.0f;
};

} // namespace lumeth::dsp
