#pragma once

#include "Refill.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumeth::dsp
{

// The key range of an engine: its smoothed edges, written by the frame's
// parameter smoothing, and the per-bin curves that updateRangeCurves
// (SpectralEngine.cpp) recomputes from them while key mode is on. The key
// fitting reads inRange; the output stage's mute panes read the panes.
struct KeyRange
{
    float logLow = 7.0f, logHigh = 13.0f;               // log2 of the edges in Hz
    float curveLogLow = -100.0f, curveLogHigh = -100.0f;  // the edges the curves were last computed for
    std::vector<float> inRange;                         // numBins: 1 inside the range, soft edges
    std::vector<float> lowPane, highPane;               // numBins: below and above it

    // Edges at the given ones (held to 10 Hz at least), the curves cleared
    // and due for the first key-mode frame.
    void prepare (int numBins, float loHz, float hiHz)
    {
        for (auto* v : { &inRange, &lowPane, &highPane })
            refill (*v, numBins, 0.0f);
        logLow = std::log2 (std::max (loHz, 10.0f));
        logHigh = std::log2 (std::max (hiHz, 10.0f));
        curveLogLow = -100.0f;
        curveLogHigh = -100.0f;
    }
};

} // namespace lumeth::dsp
