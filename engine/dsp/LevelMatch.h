#pragma once

#include <array>

namespace lumeth::dsp
{

// The level matches of the output stage (SpectralEngineOutput.cpp). The
// input analysis writes the energy ring; the output stage reads it and owns
// everything else; pushSamples applies outputGain to every sample of a hop.
struct LevelMatch
{
    float wetGain = 1.0f;       // brings the wet part to the energy of the input it replaces
    float outputGain = 1.0f;    // makes the output level follow the input level
    float inputEnergySmooth = 0.0f, outputEnergySmooth = 0.0f;
    std::array<float, 4> inputEnergyRing {};   // input energy of the newest hop of the last four frames
    int inputEnergyIndex = 0;

    // Gains back to unity and the energy history cleared; the ring's write
    // position is left where it is.
    void reset() noexcept
    {
        wetGain = 1.0f;
        outputGain = 1.0f;
        inputEnergySmooth = 0.0f;
        outputEnergySmooth = 0.0f;
        inputEnergyRing.fill (0.0f);
    }
};

} // namespace lumeth::dsp
