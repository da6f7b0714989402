#pragma once

#include "BinTables.h"
#include "Fft.h"
#include "FrameContext.h"
#include "FrameScratch.h"
#include "KeyRange.h"
#include "LevelMatch.h"
#include "ModField.h"
#include "Modulation.h"
#include "ParamSnapshot.h"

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
// which live in several source files, and the tests can reach them. Every
// buffer is sized in prepare; a frame allocates nothing.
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

    // Per-channel state; every engine holds exactly two, whatever the count.
    struct ChannelState
    {
        std::vector<float> inputFrame;          // last fftSize input samples, newest hop at the end
        std::vector<float> outputAccumulator;   // overlap-add; its first hopSize samples are the next output
        std::vector<float> phaseAccumulator;
        std::vector<float> previousPhase;
        std::vector<float> trueFrequency;
        std::vector<float> texture;
        std::vector<float> shiftRatio;
        std::vector<float> shimmerMagnitude, shimmerPhase, shimmerFrequency;
        std::vector<float> fillPhase;
        std::vector<float> envelope;
        std::vector<float> scratchSum;          // numBins + 1
        std::vector<float> magnitude;
        std::vector<float> magnitudeSum;        // numBins + 1
        std::vector<float> meanMagnitude;
        std::vector<float> previousTarget, previousNote, previousPitch;   // -1000 for none
        std::vector<float> glide, glideVel;
        std::array<std::vector<float>, 2> chorusPhase;
        std::array<std::vector<float>, 2> harmonyPhase;
        Spectrum harmonySpectrum;
        std::uint32_t noiseState = 1;
        ModField channelField;
        ModField seedField;

        // Every vector refilled with its length and start value (no
        // reallocation when the sizes are unchanged).
        void prepare (int fftSize, int numBins);
    };

    explicit SpectralEngine (int fftOrder);

    SpectralEngine (const SpectralEngine&) = delete;
    SpectralEngine& operator= (const SpectralEngine&) = delete;
    SpectralEngine (SpectralEngine&&) = delete;
    SpectralEngine& operator= (SpectralEngine&&) = delete;

    void prepare (double sampleRate, int numChannels, KeyTracker* tracker);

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
    double sampleRate = 48000.0;
    int numChannels = 2;
    int hopCounter = 0;
    bool active = false;          // low band: running, not idle
    int activeFrames = 0;
    ParamSnapshot target;         // the latest snapshot, written by the container
    ParamSnapshot current;        // its per-frame smoothed copy
    float muteLowFade = 0.0f, muteHighFade = 0.0f;
    float keyFade = 0.0f;
    Fft fft;

    // The records of the stages, each declared beside the stage that owns it.
    BinTables tables;             // built by prepare
    KeyRange range;               // edges from the smoothing, curves while key mode is on
    Modulation modulation;        // advanced by the frame start
    LevelMatch levelMatch;        // the output stage
    FrameScratch scratch;         // working buffers, nothing kept between frames

    // Analysis (SpectralEngineAnalysis.cpp): the spectra, the onset detector,
    // and what the full band publishes.
    std::array<ChannelState, 2> channels;
    std::array<Spectrum, 2> spectrum;      // analysis spectrum per channel
    std::array<Spectrum, 2> outSpectrum;   // synthesis spectrum per channel
    float inputLevel = 0.0f;
    std::vector<float> previousMagnitudeSum;
    float onset = 0.0f;
    float onsetHold = 0.0f;
    std::vector<float> upperWeight;        // this engine's share of each bin while the low band is in force
    std::array<std::atomic<float>, numBands> bandLevels {};
    std::array<std::atomic<float>, fieldCurvePoints> fieldCurve {};
    std::vector<float> channel0Texture;    // the published field curve's source

    // Per bin, from the texture and the key fitting to the placement and the
    // shimmer (SpectralEngineTexture.cpp, SpectralEngineKeyFit.cpp).
    std::vector<float> textureCents;
    std::array<std::vector<float>, 2> chorusShift;
    std::vector<float> thirdShift, fifthShift;
    std::vector<float> glideCents, glideVelocity;
    std::vector<float> targetNote;
    std::vector<float> thirdLevel, fifthLevel;
    std::vector<float> thirdInterval, fifthInterval;
    std::vector<float> snapCents;
    std::vector<float> keyDetune;
    std::vector<float> nominalNote, smoothedPitch;
    std::vector<float> prominentFlag;
    std::vector<float> keyFrequency, keyMagnitude;
    std::vector<float> keyReference;
    std::array<std::vector<float>, 2> ownerWeight;
    std::array<std::vector<float>, 2> ownerProminent;
    std::vector<int> owner;
    std::vector<int> peaks;
    std::vector<int> snapSemitones;
    std::vector<float> shiftBins;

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

    // Frame stages, in the order a frame runs them.
    bool runLowBandGate (int numChannelsInFrame);   // false: idle frame, nothing more to do
    void smoothFades();
    void handOverLowBand();
    void analyseChannels (int numChannelsInFrame);
    void analyseChannelReal (int channel);
    void analysePackedPair();
    void measureMagnitudes (int channel);
    void publishInputAnalysis (int numChannelsInFrame);
    void synthesiseChannel (int channel);
    bool mixChannel (int channel, Complex* mixed) noexcept;   // false: the mix is zero in every bin
    void resynthesiseChannelReal (int channel);
    void resynthesisePackedPair();
    void updateOutputGain (int numChannelsInFrame);

    void shiftInputFrame (int channel) noexcept;
    void shiftOutputAccumulator (int channel) noexcept;

public:
    //==============================================================================
    // The stages of a full frame. processFrame runs them in this order; each
    // channel's stages run for channel 0 to completion, then channel 1.
    FrameContext frame;   // per-frame quantities of the frame in progress

    // Frame start (SpectralEngineAnalysis.cpp).
    void computeFrameContext (int numChannelsInFrame);
    void detectOnset (int numChannelsInFrame);
    void advanceFields (int numChannelsInFrame);
    void updateRipples();
    void advanceTimeBases();
    void publishFieldCurve();

    // Per channel: texture and resynthesis (SpectralEngineTexture.cpp).
    void phaseVocoder (int channel);
    void computeTexture (int channel);
    void computeChorusShifts (int channel);
    void advanceSynthesisPhases (int channel);
    void placeBins (int channel);
    void computeKeyReference (int channel);

    // Per channel: key fitting (SpectralEngineKeyFit.cpp). Builds peaks and
    // owners, feeds the key tracker, fills shiftBins, shiftRatio and the
    // harmony buffers.
    void fitKeys (int channel);
    void pickPeaks (int channel);                     // peaks and owner regions
    bool isProminent (int channel, int bin) const noexcept;
    void feedTracker (int channel, float maxPeakMagnitude, float binHz, float lowKeyFade);

    // Per channel: tone laws, shimmer, envelope limit (SpectralEngineToneLaws.cpp,
    // SpectralEngineShimmer.cpp). shapeSpectrum runs the five in a frame's
    // order: tone law, shimmer, envelope limit, prism tilt, harmony.
    void shapeSpectrum (int channel);
    void applyToneLaw (int channel);
    void runShimmer (int channel);
    void limitEnvelope (int channel);
    void applyPrismTilt (int channel);
    void addHarmony (int channel);

    // Per channel and after the channels: output stage (SpectralEngineOutput.cpp).
    void computeOwnerWeights (int channel);
    void measureOutputEnergy (int channel);
    void outputStage (int numChannelsInFrame);   // level match, mix, inverse transform, output gain

    // After both channels.
    void spreadStereo();          // SpectralEngineToneLaws.cpp
    void updateTracker();         // SpectralEngineKeyFit.cpp
};

} // namespace lumeth::dsp
