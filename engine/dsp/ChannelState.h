#pragma once

#include "Analysis.h"
#include "KeyFitting.h"
#include "Refill.h"
#include "Shaping.h"
#include "Synthesis.h"

#include <cstdint>
#include <vector>

namespace lumeth::dsp
{

// Everything an engine keeps of one channel from frame to frame, grouped by
// the stage that owns it; every engine holds exactly two, whatever the count.
// The framing buffers are the channel's own (SpectralEngineFraming.cpp).
struct ChannelState
{
    std::vector<float> inputFrame;          // last fftSize input samples, newest hop at the end
    std::vector<float> outputAccumulator;   // overlap-add; its first hopSize samples are the next output

    AnalysisChannel analysis;
    SynthesisChannel synthesis;
    KeyFitChannel keyFit;
    ShapingChannel shaping;

    // Every vector refilled with its length and start value (no reallocation
    // when the sizes are unchanged).
    void prepare (int fftSize, int numBins, std::uint32_t noiseSeed)
    {
        refill (inputFrame, fftSize, 0.0f);
        refill (outputAccumulator, fftSize, 0.0f);
        analysis.prepare (numBins);
        synthesis.prepare (numBins);
        keyFit.prepare (numBins);
        shaping.prepare (numBins, noiseSeed);
    }

    // The low band starting again: nothing of its last run is heard or
    // carried on. The input frame is kept current while it idles.
    void restart() noexcept
    {
        clearTo (outputAccumulator, 0.0f);
        analysis.restart();
        synthesis.restart();
        keyFit.restart();
        shaping.restart();
    }
};

} // namespace lumeth::dsp
