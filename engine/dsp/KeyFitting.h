#pragma once

#include "KeyFitNotes.h"
#include "Refill.h"

#include <array>
#include <vector>

namespace lumeth::dsp
{

// What the key fitting (SpectralEngineKeyFit.cpp, KeyPeakFitter) carries
// from one frame of a channel to the next: each bin's shift and, through
// the bins a peak owned, the peak's note, pitch and glide.
struct KeyFitChannel
{
    std::vector<float> shiftRatio;                                // ratio - 1 of each bin's shift
    std::vector<float> previousTarget, previousNote, previousPitch;   // noNote for none
    std::vector<float> glide, glideVel;                           // glide position (cents) and velocity

    void prepare (int numBins)
    {
        for (auto* v : { &shiftRatio, &glide, &glideVel })
            refill (*v, numBins, 0.0f);
        for (auto* v : { &previousTarget, &previousNote, &previousPitch })
            refill (*v, numBins, noNote);
    }

    // A new start of the low band: no glide and no note remembered; the
    // shifts are all rewritten by the next frame.
    void restart() noexcept
    {
        clearTo (glide, 0.0f);
        clearTo (glideVel, 0.0f);
        for (auto* v : { &previousTarget, &previousNote, &previousPitch })
            clearTo (*v, noNote);
    }
};

// The key fitting of the channel in progress. pickPeaks finds the peaks and
// the bins each owns; the peak fitter writes the per-peak values at each
// peak's bin; distribute turns them into one shift per bin and the harmony
// voices' shifts. The resynthesis of the same channel reads them; channel 1's
// pass rewrites them.
struct KeyFitting
{
    // detuneFrom: the peak's own landing place, or a value already set.
    static constexpr int detuneOwn = -1;
    static constexpr int detuneGiven = -2;

    std::vector<int> peaks;                      // ascending; capacity numBins, so frames never allocate
    std::vector<int> owner;                      // the peak owning each bin, -1 for none

    // Per peak, at the peak's bin.
    std::vector<float> targetNote, nominalNote, smoothedPitch;
    std::vector<float> prominentFlag;            // 1 for a prominent peak
    std::vector<float> snapCents;                // whole-semitone key move, scaled by the key fade
    std::vector<int> snapSemitones;
    std::vector<float> keyDetune;                // limited texture detune at the destination
    std::vector<int> detuneFrom;                 // where keyDetune comes from: detuneOwn, detuneGiven or a fundamental's bin
    std::vector<float> glideCents, glideVelocity;
    std::vector<float> thirdLevel, fifthLevel;   // harmony voices of a strong peak
    std::vector<float> thirdInterval, fifthInterval;   // their intervals in semitones

    // Per bin.
    std::vector<float> shiftBins;                // the shift of each bin, in bins
    std::vector<float> thirdShift, fifthShift;   // the harmony voices' shifts, in bins
    std::array<std::vector<float>, 2> ownerProminent;   // per channel: 1 where the owner peak is prominent

    void prepare (int numBins)
    {
        for (auto* v : { &targetNote, &nominalNote, &smoothedPitch, &prominentFlag, &snapCents, &keyDetune,
                         &glideCents, &glideVelocity, &thirdLevel, &fifthLevel, &thirdInterval, &fifthInterval,
                         &shiftBins, &thirdShift, &fifthShift, &ownerProminent[0], &ownerProminent[1] })
            refill (*v, numBins, 0.0f);
        refill (snapSemitones, numBins, 0);
        refill (detuneFrom, numBins, detuneOwn);
        refill (owner, numBins, -1);
        peaks.clear();
        peaks.reserve ((size_t) numBins);
    }
};

} // namespace lumeth::dsp
