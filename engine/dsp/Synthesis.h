#pragma once

#include "Refill.h"

#include <array>
#include <complex>
#include <vector>

namespace lumeth::dsp
{

// One channel's texture and resynthesis state (SpectralEngineTexture.cpp):
// the texture field, the running phases of the moved bins and of their
// voices, and the harmony voices placed for addHarmony.
struct SynthesisChannel
{
    std::vector<float> texture;                       // the channel's texture field per bin
    std::vector<float> phaseAccumulator;              // running synthesis phase per bin
    std::array<std::vector<float>, 2> chorusPhase;    // chorus voices A and B
    std::array<std::vector<float>, 2> harmonyPhase;   // third and fifth
    std::vector<std::complex<float>> harmonySpectrum; // placed by placeBins, added after the envelope limit

    void prepare (int numBins)
    {
        for (auto* v : { &texture, &phaseAccumulator, &chorusPhase[0], &chorusPhase[1],
                         &harmonyPhase[0], &harmonyPhase[1] })
            refill (*v, numBins, 0.0f);
        refill (harmonySpectrum, numBins, std::complex<float> {});
    }

    // A new start of the low band: the running phases start from 0.
    void restart() noexcept
    {
        for (auto* v : { &phaseAccumulator, &chorusPhase[0], &chorusPhase[1], &harmonyPhase[0], &harmonyPhase[1] })
            clearTo (*v, 0.0f);
    }
};

// The per-bin values of the texture and the resynthesis of the channel in
// progress, and the synthesis spectra. Channel 0's pass runs to completion
// before channel 1's, so one set of per-bin values serves both; only the
// synthesis spectra are kept per channel, for the stereo spread and the
// output stage.
struct Synthesis
{
    using Spectrum = std::vector<std::complex<float>>;

    std::vector<float> textureCents;                  // computeTexture: each bin's own detune
    std::array<std::vector<float>, 2> chorusShift;    // computeChorusShifts: voice shifts in bins
    std::vector<float> channel0Texture;               // channel 0's texture field, for the published curve
    std::array<Spectrum, 2> outSpectrum;              // placeBins, then shaped up to the output stage
    std::vector<float> keyFrequency, keyMagnitude;    // key mode: the strongest contribution landing on each bin
    std::vector<float> keyReference;                  // key mode: the envelope limit's reference level

    void prepare (int numBins)
    {
        for (auto* v : { &textureCents, &chorusShift[0], &chorusShift[1], &channel0Texture,
                         &keyFrequency, &keyMagnitude, &keyReference })
            refill (*v, numBins, 0.0f);
        for (auto& s : outSpectrum)
            refill (s, numBins, std::complex<float> {});
    }
};

} // namespace lumeth::dsp
