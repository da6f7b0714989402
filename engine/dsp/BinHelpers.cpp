/*
 * Computes per-bin weights below, inside and above a frequency range, on a log2 axis so that an
 * edge spans the same musical interval at any frequency.
 */
#include "BinHelpers.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

void computeRangeCurves (double sampleRate, int fftSize, float logLow, float logHigh,
                         std::vector<float>& inRange, std::vector<float>& lowPane,
                         std::vector<float>& highPane) noexcept
{
    constexpr float sixth = 0.16666667f;
    const size_t n = std::min ({ inRange.size(), lowPane.size(), highPane.size() });
    const float rate = (float) sampleRate;
    const float size = (float) fftSize;

    // Position of a bin inside the third-octave transition centred on an edge.
    const auto edge = [sixth] (float c, float e)
    {
        const float from = e - sixth;
        const float to = e + sixth;
        // For an edge at 10 (1024 Hz), c = 10 gives 0.5, about 9.833 gives 0 and 10.167 gives 1.
        return (c - from) / (to - from);
    };

    for (size_t k = 0; k < n; ++k)
    {
        const float f = rate * (float) k / size;
        const float c = std::log2 (std::max (f, 1.0f));   // bin 0 counts as 1 Hz
        const float sLow = smoothstep (edge (c, logLow));
        const float sHigh = smoothstep (edge (c, logHigh));
        // The three weights sum to 1 while the edges are at least a third of an octave apart;
        // closer edges can push the sum above 1.
        inRange[k] = (1.0f - sHigh) * sLow;
        lowPane[k] = 1.0f - sLow;
        highPane[k] = sHigh;
    }
}

} // namespace lumeth::dsp
