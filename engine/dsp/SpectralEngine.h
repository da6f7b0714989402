#pragma once

#include "Analysis.h"
#include "BandShare.h"
#include "BinTables.h"
#include "ChannelState.h"
#include "Fft.h"
#include "FrameContext.h"
#include "FrameScratch.h"
#include "KeyFitting.h"
#include "KeyRange.h"
#include "LevelMatch.h"
#include "ModField.h"
#include "Modulation.h"
#include "ParamSnapshot.h"
#include "Synthesis.h"
#include "VectorClones.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <vector>

namespace lumeth::dsp
{

class KeyTracker;

// Short-time Fourier engine. Built twice: order 11 is the full-band engine
// (2048-point frames every 512 samples, the whole spectrum), order 13 the
// low-band engine (8192-point frames every 2048 samples, bins below about
// 1 kHz, only around key mode). Each engine delays its input by exactly its
// frame length.
//
// A plain DSP record: the members are public so that the stages of a frame,
// which live in several source files, and the tests can reach them. The
// state is grouped into records, each declared beside the stage that owns
// it; the declarations of the stages below say which records each reads and
// writes. Every buffer is sized in prepare; a frame allocates nothing.
class SpectralEngine
{
public:
    using Complex = std::complex<float>;
    using Spectrum = std::vector<Complex>;

    // The two engines' transform orders: 2048 and 8192 points.
    static constexpr int fullBandOrder = 11;
    static constexpr int lowBandOrder = 13;

    static constexpr int numBands = BinTables::numBands;
    static constexpr int fieldCurvePoints = 96;
    static constexpr int numRipples = Modulation::numRipples;
    // Pool ripples in a frame of the given density: round(3 D) + 3, 0..numRipples.
    static int rippleCount (float density) noexcept;

    explicit SpectralEngine (int fftOrder);

    SpectralEngine (const SpectralEngine&) = delete;
    SpectralEngine& operator= (const SpectralEngine&) = delete;
    SpectralEngine (SpectralEngine&&) = delete;
    SpectralEngine& operator= (SpectralEngine&&) = delete;

    void prepare (double sampleRate, int numChannels, KeyTracker* tracker);

    // The parameters the next frames glide to; prepare starts on them.
    void setParameters (const ParamSnapshot& snapshot) noexcept { target = snapshot; }

    // Replaces each input sample of the first min(prepared, given) channels by
    // the engine's output; further channels are left as they are.
    void pushSamples (float* const* channels, int numChannels, int numSamples);

    // One frame over the first numChannels channels, run by pushSamples once per hop.
    void processFrame (int numChannels);

    // Brings the range curves up to date with the range edges.
    void updateRangeCurves();

    // Low band: clears the synthesis state when the engine starts again.
    void resetChannels();

    int getFftSize() const noexcept { return fftSize; }

    // Samples still to come before the next frame runs: 1..hopSize.
    int samplesToNextFrame() const noexcept { return hopSize - hopCounter; }

    //==============================================================================
    // Constants of the instance.
    const int fftOrder;
    const int fftSize;
    const int hopSize;
    const int numBins;
    const bool isLowBand;
    // Per-frame smoothing of the parameter copy, the fades and the range edges:
    // 0.25 per 512-sample hop, the same time constant at the low band's 2048.
    const float frameSmoothing;

    //==============================================================================
    // Framing and the parameters (SpectralEngine.cpp, SpectralEngineFraming.cpp).
    KeyTracker* tracker = nullptr;
    int binLimit;
    int magnitudeBins;
    // Bins the output stage mixes: all in the full band; in the low band
    // those below binLimit and the crossover's end, above which its share of
    // every bin is 0.
    int outputBins;
    double sampleRate = 48000.0;
    int numChannels = 2;
    int hopCounter = 0;
    bool active = false;          // low band: running, not idle
    int activeFrames = 0;
    ParamSnapshot target;         // the latest snapshot (setParameters)
    ParamSnapshot current;        // its per-frame smoothed copy
    float muteLowFade = 0.0f, muteHighFade = 0.0f;
    float keyFade = 0.0f;
    Fft fft;

    // The records of the stages, each declared beside the stage that owns it.
    BinTables tables;             // built by prepare
    KeyRange range;               // edges from the smoothing, curves while key mode is on
    BandShare share;              // this engine's share of each bin while the low band is in force
    Modulation modulation;        // advanced by the frame start
    Analysis analysis;            // the analysis spectra, the input level and the onset detector
    KeyFitting keyFit;            // peaks, owners and shifts of the channel in progress
    Synthesis synthesis;          // texture, placement and the synthesis spectra
    LevelMatch levelMatch;        // the output stage
    FrameScratch scratch;         // working buffers, nothing kept between frames
    std::array<ChannelState, 2> channels;   // what each channel keeps from frame to frame

    // Published for other threads (the full band only): the analysis band
    // levels in dB and channel 0's texture field from 30 Hz to 19 kHz.
    std::array<std::atomic<float>, numBands> bandLevels {};
    std::array<std::atomic<float>, fieldCurvePoints> fieldCurve {};

    //==============================================================================
    // Seeds and rates fixed for every preparation.
    static constexpr std::uint32_t sharedFieldSeed = 0xC2B2AE35u;
    static constexpr std::uint32_t spreadFieldSeed = 668265263u;
    static constexpr float seedFieldRateScale = 2.5f;

    static std::uint32_t noiseSeed (int channel) noexcept;
    static std::uint32_t channelFieldSeed (int channel) noexcept;
    static std::uint32_t seedFieldSeed (int channel) noexcept;

private:
    // Preparation steps.
    void computeBinLimits();
    void computeWindow();
    void computeBands();
    void computeBinTables();

    // Frame stages, in the order a frame runs them. Each line says what the
    // stage reads (besides the instance constants, `frame` and `tables`) and
    // what it writes; "ch" is the channel's ChannelState.
    bool runLowBandGate (int numChannelsInFrame);   // false: idle frame. reads target, keyFade; writes active, channels on a restart
    void smoothFades();                             // reads target; writes current, the fades, range
    void handOverLowBand();                         // reads the tracker's low fade; writes frame.kL, share.upperWeight
    void analyseChannels (int numChannelsInFrame);  // reads ch.inputFrame; writes analysis.spectrum, ch.analysis, frame energies
    void analyseChannelReal (int channel);
    void analysePackedPair();
    void measureMagnitudes (int channel);           // reads analysis.spectrum, share.upperWeight; writes ch.analysis magnitudes, frame.P, Pu
    void publishInputAnalysis (int numChannelsInFrame);   // writes levelMatch's energy ring, analysis.inputLevel, bandLevels
    void synthesiseChannel (int channel);           // the per-channel stages below, in order
    bool mixChannel (int channel, Complex* mixed) noexcept;   // false: the mix is zero in every bin
    void resynthesiseChannelReal (int channel);
    void resynthesisePackedPair();
    void updateOutputGain (int numChannelsInFrame); // reads ch.outputAccumulator; writes levelMatch

    void shiftInputFrame (int channel) noexcept;
    void shiftOutputAccumulator (int channel) noexcept;

public:
    //==============================================================================
    // The stages of a full frame. processFrame runs them in this order; each
    // channel's stages run for channel 0 to completion, then channel 1.
    FrameContext frame;   // per-frame quantities of the frame in progress

    // Frame start (SpectralEngineAnalysis.cpp).
    void computeFrameContext (int numChannelsInFrame);   // reads current, keyFade; writes frame
    void detectOnset (int numChannelsInFrame);           // reads ch.analysis.magnitude; writes analysis onset
    void advanceFields (int numChannelsInFrame);         // reads analysis.inputLevel; writes modulation fields
    void updateRipples();                                // writes modulation ripples
    void advanceTimeBases();                             // reads analysis.onset; writes modulation time bases
    void publishFieldCurve();                            // reads synthesis.channel0Texture; writes fieldCurve

    // Per channel: texture and resynthesis (SpectralEngineTexture.cpp).
    void phaseVocoder (int channel);            // reads analysis.spectrum; writes ch.analysis phases and frequencies
    void computeTexture (int channel);          // reads modulation; writes ch.synthesis.texture, synthesis textureCents
                                                // and channel0Texture; clears keyFit.shiftBins
    void computeChorusShifts (int channel);     // reads keyFit owners, shifts, ch.keyFit.shiftRatio; writes synthesis.chorusShift
    void advanceSynthesisPhases (int channel);  // reads keyFit, synthesis.chorusShift; writes ch.synthesis phases
    void placeBins (int channel);               // reads analysis, ch.analysis, keyFit, synthesis.chorusShift, ch.synthesis
                                                // phases; writes synthesis.outSpectrum, the key-mode max-hold
                                                // (keyMagnitude, keyFrequency), ch.synthesis.harmonySpectrum
    void computeKeyReference (int channel);     // key mode: reads the max-hold, ch.analysis; writes synthesis.keyReference

    // Per channel: key fitting (SpectralEngineKeyFit.cpp). Reads ch.analysis,
    // synthesis.textureCents, range, current; writes keyFit, ch.keyFit, and
    // feeds the key tracker.
    void fitKeys (int channel);
    void pickPeaks (int channel);                     // keyFit.peaks and keyFit.owner
    bool isProminent (int channel, int bin) const noexcept;
    void feedTracker (int channel, float maxPeakMagnitude, float binHz, float lowKeyFade);

    // Per channel: tone laws, shimmer, envelope limit (SpectralEngineToneLaws.cpp,
    // SpectralEngineShimmer.cpp). shapeSpectrum runs the five in a frame's
    // order: tone law, shimmer, envelope limit, prism tilt, harmony. Each
    // changes synthesis.outSpectrum of the channel.
    void shapeSpectrum (int channel);
    void applyToneLaw (int channel);     // reads modulation, ch.analysis, the max-hold; writes ch.shaping fill phases and noise
    void runShimmer (int channel);       // reads ch.analysis, ch.synthesis.texture, ch.keyFit.shiftRatio, keyFit,
                                         // synthesis.keyReference, modulation; writes ch.shaping shimmer
    void limitEnvelope (int channel);    // reads synthesis.keyReference or ch.analysis.meanMagnitude; writes ch.shaping.envelope
    void applyPrismTilt (int channel);
    void addHarmony (int channel);       // reads ch.synthesis.harmonySpectrum

    // Per channel and after the channels: output stage (SpectralEngineOutput.cpp).
    void computeOwnerWeights (int channel);   // reads keyFit.owner; writes share.ownerWeight
    void measureOutputEnergy (int channel);   // reads synthesis.outSpectrum, share; adds to frame.outputEnergy
    void outputStage (int numChannelsInFrame);   // level match, mix, inverse transform, output gain:
                                                 // reads analysis, synthesis, keyFit, share, range; writes
                                                 // ch.outputAccumulator, levelMatch

    // After both channels.
    void spreadStereo();          // SpectralEngineToneLaws.cpp: reads modulation; changes both outSpectrum
    void updateTracker();         // SpectralEngineKeyFit.cpp: reads current, target; updates the key tracker
private:
    // The two forms of each stage above with per-bin loops (VectorClones.h).
    LUMETH_VECTOR_LOOP_MEMBERS (void, measureMagnitudes, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, detectOnset, (int numChannelsInFrame))
    LUMETH_VECTOR_LOOP_MEMBERS (void, updateRipples, ())
    LUMETH_VECTOR_LOOP_MEMBERS (void, analysePackedPair, ())
    LUMETH_VECTOR_LOOP_MEMBERS (void, resynthesisePackedPair, ())
    LUMETH_VECTOR_LOOP_MEMBERS (void, pickPeaks, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, computeOwnerWeights, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, measureOutputEnergy, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (bool, mixChannel, (int channel, Complex* mixed), noexcept)
    LUMETH_VECTOR_LOOP_MEMBERS (void, phaseVocoder, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, computeTexture, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, computeChorusShifts, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, advanceSynthesisPhases, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, placeBins, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, computeKeyReference, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, limitEnvelope, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, applyPrismTilt, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, addHarmony, (int channel))
    LUMETH_VECTOR_LOOP_MEMBERS (void, spreadStereo, ())
};

} // namespace lumeth::dsp
