#pragma once

#include "Refill.h"

#include <array>
#include <vector>

namespace lumeth::dsp
{

// This engine's share of each bin while the low band is in force (see
// FrameContext: weightedByCrossover). The low-band hand-over
// (SpectralEngineFraming.cpp) writes upperWeight, the share of the input's
// own bins: kL × crossover in the low band, the rest in the full band.
// computeOwnerWeights (SpectralEngineOutput.cpp) writes ownerWeight, the
// share of each moved bin by the frequency of its owner peak. The analysis
// energies and the output stage read them.
struct BandShare
{
    std::vector<float> upperWeight;
    std::array<std::vector<float>, 2> ownerWeight;   // per channel

    void prepare (int numBins)
    {
        refill (upperWeight, numBins, 0.0f);
        for (auto& w : ownerWeight)
            refill (w, numBins, 1.0f);
    }
};

} // namespace lumeth::dsp
