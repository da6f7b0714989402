#pragma once

#include <array>
#include <complex>
#include <vector>

namespace lumeth::dsp
{

// Working buffers of a frame, sized at construction (cumulativeScratch in
// prepare) so that frames allocate nothing and the per-bin arithmetic runs
// in whole-spectrum passes. None carries anything from one frame to the
// next; within a frame each is handed from stage to stage only as written here.
struct FrameScratch
{
    using Spectrum = std::vector<std::complex<float>>;

    // 2 x fftSize floats: the in-place buffer of the real transforms. The
    // analysis transforms each channel's frame in it; the output stage
    // mixes a channel straight into it and transforms it back.
    std::vector<float> fftBuffer;
    // Low band only (fftSize each, empty in the full band): both channels
    // packed into one complex transform, in the analysis and again in the
    // resynthesis.
    Spectrum pairBuffer, pairSpectrum;

    // numBins each. placeBins turns a channel's running phases (synthesis,
    // chorus A, chorus B) into these rotations and places with them; haze's
    // gap fill, later in the same channel pass, reuses rotation[0] for its
    // fill phases.
    std::array<Spectrum, 3> rotation;
    // The chorus voices of one placement (placeBins).
    Spectrum voiceSpectrum;
    // The chorus pitch factors: computeChorusShifts of channel 0 computes
    // them, channel 1's reuses them (they are the same in both channels).
    std::array<std::vector<float>, 2> chorusFactor;
    // Per-bin values of a tone law that are the same in both channels,
    // computed in channel 0's pass and reused in channel 1's: pool's pitch
    // ripple in cents (computeTexture) and its swell and ripple gain
    // (applyToneLaw).
    std::vector<float> poolRippleCents, poolSwellGain;
    // Plain per-bin values of one stage at a time: the peak fitter's landed
    // detunes and their positions (one per peak), the key fitting's pitch factors, the phase
    // steps of advanceSynthesisPhases, the skirt gains of placeBins, the gap
    // fill's magnitudes and levels.
    std::array<std::vector<float>, 3> binScratch;
    // The peak candidates of pickPeaks.
    std::vector<int> peakScratch;
    // numBins + 1 prefix sums: of the landed magnitudes in computeKeyReference,
    // then of the synthesis magnitudes in haze's gap fill, later in the same
    // channel pass (the key reference is computed from them before).
    std::vector<float> cumulativeScratch;
};

} // namespace lumeth::dsp
