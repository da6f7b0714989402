#pragma once

#include "ModField.h"
#include "Refill.h"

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

    // The per-bin curves sized and cleared, the ripples and the time bases
    // at their start; the fields are built by the engine with its seeds.
    void prepare (int numBins)
    {
        for (auto* v : { &sharedFieldBins, &spreadFieldBins, &rippleSum,
                         &channelFieldBins[0], &channelFieldBins[1], &seedFieldBins[0], &seedFieldBins[1] })
            refill (*v, numBins, 0.0f);

        static constexpr std::array<float, numRipples> speeds { 0.06f, -0.085f, 0.11f, -0.045f, 0.075f, -0.12f };
        for (int i = 0; i < numRipples; ++i)
            ripplePhase[(size_t) i] = 0.05f + (float) i / 6.0f;
        rippleSpeed = speeds;

        lfoPhase1 = 0.0f;
        lfoPhase2 = 0.0f;
        transientEnvelope = 0.0f;
        transientTime = 1.0f;
        chorusTime = 0.0f;
    }
};

} // namespace lumeth::dsp
