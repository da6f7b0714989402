#pragma once

#include <array>

namespace lumeth::dsp
{

// Quantities computed once per frame, before the channel loop, and read by
// every later stage of the frame. Rebuilt from the engine's members each frame.
//
// Stage boundaries:
// - kL, lowBandInForce and weightedByCrossover are set by the low-band
//   hand-over right after the parameter smoothing; computeFrameContext keeps
//   them and fills the rest.
// - In the full band kL is the low band's fade as read at the start of the
//   frame and the crossover weights apply only while it is above 0. In the
//   low band kL is the fade it has just published and the weights always
//   apply (upperWeight = kL × crossover, ownerWeight = kL × crossover[owner]).
// - ownerWeight is written by computeOwnerWeights right after fitKeys has
//   built `owner`; measureOutputEnergy adds each channel's weighted energy to
//   outputEnergy after addHarmony. The output stage reads P, Pu and
//   outputEnergy after the stereo spread and the tracker update.
struct FrameContext
{
    int numChannels = 1;        // channels processed by this frame (1 or 2)
    int tone = 0;               // tone of `current` as a Tone index: 0 haze, 1 prism, 2 pool

    // Low-band hand-over: the low band's published fade and whether it is in force.
    float kL = 0.0f;
    bool lowBandInForce = false;       // kL > 0
    bool weightedByCrossover = false;  // low band: always; full band: lowBandInForce

    float H = 0.0f;             // smoothed heat
    float d = 0.0f;             // smoothed density
    float D = 0.0f;             // density, held at 0.5 while keyFade > 0
    float L = 0.0f;             // smoothstep (0.55, 1, H)
    float Sd = 0.0f;            // texture depth (1 - 0.3 L) H
    float R = 0.0f;             // field and oscillator rate 0.35 + 2.4 D sqrt(D)
    float dt = 0.0f;            // hop / sample rate, seconds
    double binHz = 0.0;         // sample rate / fftSize

    std::array<float, 4> fieldWeights {};
    std::array<float, 4> coarseFieldWeights {};

    float fillJitter = 0.0f;
    float glideCoefficient = 0.0f;
    float pitchSmoothing = 0.0f;
    float chorusAmount = 0.0f;
    float chorusDepth = 0.0f;   // cents
    float thirdLevel = 0.0f;
    float fifthLevel = 0.0f;
    bool harmonyOn = false;
    float ownedBinExponent = 0.0f;
    float poolSwell = 0.0f;     // 0.75 D + 0.25
    float poolDip = 0.0f;       // 1 - 0.6 D
    float ceilingFactor = 0.0f; // 10^0.325

    bool keyOn = false;         // keyFade > 0 in this frame

    // Sums carried between stages.
    float inputEnergy = 0.0f;   // E, newest hop of every channel (after the crossover scaling)
    float P = 0.0f;             // spectral energy of the input, all channels and bins
    float Pu = 0.0f;            // the same weighted by upperWeight², while the crossover weights apply
    float outputEnergy = 0.0f;  // Eout, summed over the channel passes

    // Output stage: wet amounts of bins owned by a prominent peak (Wk) and of
    // the others (Wo), and whether the mute panes are applied.
    float wetProminent = 0.0f;
    float wetOther = 0.0f;
    bool mutePanes = false;
};

} // namespace lumeth::dsp
