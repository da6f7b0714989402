#pragma once

#include "Refill.h"

#include <array>
#include <complex>
#include <vector>

namespace lumeth::dsp
{

// The analysis of one channel's input frame: the forward transform's
// magnitudes and local means (SpectralEngineAnalysis.cpp) and the phase
// vocoder's frequencies (phaseVocoder). Read by every later stage.
struct AnalysisChannel
{
    std::vector<float> magnitude;        // |X| of the first magnitudeBins bins
    std::vector<float> magnitudeSum;     // numBins + 1 prefix sums of magnitude
    std::vector<float> meanMagnitude;    // local mean of magnitude, bins 1 to binLimit - 1
    std::vector<float> previousPhase;    // phase of each bin in the last frame
    std::vector<float> trueFrequency;    // in bins, held to one bin either side of the centre

    void prepare (int numBins)
    {
        for (auto* v : { &magnitude, &meanMagnitude, &previousPhase, &trueFrequency })
            refill (*v, numBins, 0.0f);
        refill (magnitudeSum, numBins + 1, 0.0f);
    }

    // A new start of the low band: the phase history goes; the magnitudes are
    // measured afresh by the next frame anyway.
    void restart() noexcept
    {
        clearTo (previousPhase, 0.0f);
        clearTo (trueFrequency, 0.0f);
    }
};

// What the analysis keeps for the whole frame: the analysis spectrum of each
// channel (written by the forward transforms of SpectralEngineFraming.cpp and
// never changed after), the input level and the onset detector.
struct Analysis
{
    using Spectrum = std::vector<std::complex<float>>;

    std::array<Spectrum, 2> spectrum;
    float inputLevel = 0.0f;                  // 0 at -55 dB, 1 at -15 dB mean bin power
    std::vector<float> previousMagnitudeSum;  // the last frame's channel sum of magnitudes
    float onset = 0.0f;
    float onsetHold = 0.0f;

    void prepare (int numBins)
    {
        for (auto& s : spectrum)
            refill (s, numBins, std::complex<float> {});
        refill (previousMagnitudeSum, numBins, 0.0f);
        onset = 0.0f;
        onsetHold = 0.0f;
    }

    void restart() noexcept
    {
        clearTo (previousMagnitudeSum, 0.0f);
        onsetHold = 0.0f;
    }
};

} // namespace lumeth::dsp
