#pragma once

#include "VectorClones.h"

#include <complex>
#include <vector>

namespace lumeth::dsp
{

// One channel's shimmer buffer, seen through its three per-bin vectors: at
// each bin at most one partial, with its magnitude, its frequency in bins
// (fractional) and its running phase. Strong partials of the input seed the
// buffer an octave and a twelfth above themselves; the buffer decays, may
// climb further by octaves, and is added to the synthesis spectrum.
//
// Seeding and climbing hold the maximum at a bin; they never add. A view:
// it owns nothing and allocates nothing.
class ShimmerBuffer
{
public:
    // binLimit: the exclusive upper bin of the partials' bins (held to the
    // vectors' length).
    ShimmerBuffer (std::vector<float>& magnitude, std::vector<float>& frequency,
                   std::vector<float>& phase, int binLimit) noexcept;

    // Every entry, also those at and above binLimit, falls by exp(-dt / tau),
    // tau held to at least 10 ms.
    void decay (float dt, float tau) noexcept;

    // Each partial feeds feedback times its magnitude one octave up. Walked
    // downward, so a partial climbs at most one octave per call.
    void climbOctaves (float feedback) noexcept;

    // A partial of `level` at `frequency` bins seeds its octave and its
    // twelfth, scaled by the two gains.
    void seed (float frequency, float level, float octaveGain, float twelfthGain) noexcept;

    // Turns every partial's phase by its frequency over one hop (phaseStep per
    // bin, times the bin's ratio 1 + shiftRatio when given: the shimmer then
    // follows the detune of the bin it sits in) and adds it to out, its
    // magnitude held to 1.2 times the bin's reference level. The buffer
    // itself keeps its full magnitude.
    void addTo (std::vector<std::complex<float>>& out, const std::vector<float>& reference,
                const std::vector<float>* shiftRatio, float phaseStep) noexcept;

private:
    // Holds the maximum of level at the nearest bin to position; positions
    // whose nearest bin is not in 1..binLimit-1 (or not finite) are dropped.
    void holdAt (float position, float level) noexcept;

    std::vector<float>& magnitude;
    std::vector<float>& frequency;
    std::vector<float>& phase;
    int limit;

    // The two forms of the functions with per-bin loops (VectorClones.h).
    LUMETH_VECTOR_LOOP_MEMBERS (void, decay, (float dt, float tau), noexcept)
    LUMETH_VECTOR_LOOP_MEMBERS (void, addTo, (std::vector<std::complex<float>>& out, const std::vector<float>& reference,
                                             const std::vector<float>* shiftRatio, float phaseStep), noexcept)
};

} // namespace lumeth::dsp
