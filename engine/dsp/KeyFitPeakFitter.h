#pragma once

#include "KeyFitGlide.h"
#include "KeyTracker.h"
#include "SpectralEngine.h"

#include <array>

namespace lumeth::dsp
{

// The key fitting of one channel's peaks, one call per peak in ascending
// order: which note the peak is (tracked with smoothing and hysteresis for a
// prominent peak), where the key sends it, the glide of its correction, and
// whether it is a harmonic of a note already fitted (in this channel's frame,
// or in the low band's latest frame), in which case it moves with that note.
// The results go to the per-peak vectors of KeyFitting at the peak's bin; the low
// band also hands its prominent low notes to the tracker.
//
// Lives for one channel's stage; holds the fundamentals found so far in
// fixed arrays, so it allocates nothing.
class KeyPeakFitter
{
public:
    static constexpr int maxFundamentals = 32;

    // maxPeak: the largest magnitude among the channel's peaks; lowKeyFade:
    // the tracker's low-band fade as the frame found it.
    KeyPeakFitter (SpectralEngine& engine, int channel, float maxPeak, float lowKeyFade);

    void fit (int peakBin);

    // After the last peak: the texture detune of every fitted peak, in one
    // pass over the peaks (a harmonic takes its fundamental's), then the low
    // band's hand-over of its low notes, in the order of the peaks.
    void finish();

private:
    // A low-band fundamental as the full band matches its harmonics against
    // it: the frequency (refined on the full band's own spectrum when a peak
    // of the full band confirms it) and the relative tolerance of a match.
    struct LowReference
    {
        float frequency = 0.0f;
        float tolerance = 0.0f;
        const LowFundamental* note = nullptr;
    };

    void returnToRest (int k);
    void fitToKey (int k);
    void landedDetunes (const int* bin, int count, float* out) const noexcept;
    bool takeOverFundamental (int k, float trueBin, float s);
    bool takeOverLowNote (int k, float f, float s);
    void markHarmonic (int k);
    void buildLowReferences();

    SpectralEngine& e;
    ChannelState& ch;
    const int c;
    const float A;
    const float binHz;
    const float keyFade;
    const float tuning;
    const KeyMask mask;
    const GlideLaw glide;
    const bool lowBandActive;   // full band, reading the low band's notes
    const float harmonicLimit;

    std::array<int, maxFundamentals> fundamentals {};
    int numFundamentals = 0;
    std::array<LowReference, KeyTracker::maxLowFundamentals> lows {};
    int numLows = 0;
    // Low band: the peaks to hand over, as many as the tracker takes.
    std::array<int, KeyTracker::maxLowFundamentals> handOvers {};
    int numHandOvers = 0;
    bool anyFitted = false;
};

} // namespace lumeth::dsp
