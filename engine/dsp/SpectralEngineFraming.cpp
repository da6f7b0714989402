// Framing of the spectral engine: samples in and out, the frame sequence,
// the low-band gate, the parameter smoothing, the forward and inverse
// transforms and the overlap-add.

#include "SpectralEngine.h"

#include "KeyTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumeth::dsp
{

static constexpr float maxInputLevel = 1.0e6f;

namespace
{
    // Synthesis gain: the periodic Hann window applied twice at a hop of a
    // quarter frame overlaps to 1.5 at every sample.
    constexpr float overlapGain = 0.6666667f;

    // True when every sample is +0.0 (a -0.0 or a denormal counts as signal).
    bool allBitsZero (const std::vector<float>& x) noexcept
    {
        std::uint32_t bits = 0;
        for (float v : x)
        {
            std::uint32_t b;
            std::memcpy (&b, &v, sizeof b);
            bits |= b;
        }
        return bits == 0;
    }
}

//==============================================================================
void SpectralEngine::pushSamples (float* const* io, int callChannels, int numSamples)
{
    // Not prepared yet: nothing to run on, the input passes untouched.
    if (channels[0].inputFrame.size() != (size_t) fftSize)
        return;

    // A call without channels has nothing to analyse: a frame over no
    // channels would divide by zero in its levels.
    const int m = std::min (numChannels, callChannels);
    if (m <= 0)
        return;
    int done = 0;

    while (done < numSamples)
    {
        const int run = std::min (numSamples - done, hopSize - hopCounter);
        const int writeAt = fftSize - hopSize + hopCounter;

        for (int c = 0; c < m; ++c)
        {
            auto& ch = channels[(size_t) c];
            float* samples = io[c] + done;
            float* in = ch.inputFrame.data() + writeAt;
            const float* out = ch.outputAccumulator.data() + hopCounter;

            for (int i = 0; i < run; ++i)
            {
                // A non-finite sample would poison every bin of four frames
                // and, through the level matches and the running phases, the
                // engine's state for good: it enters the frame as silence.
                // Finite values are held to +-1e6 (120 dB over full scale),
                // so the energy sums and decaying ceilings cannot overflow.
                const float x = samples[i];
                in[i] = std::isfinite (x) ? std::clamp (x, -maxInputLevel, maxInputLevel) : 0.0f;
                samples[i] = out[i] * levelMatch.outputGain;
            }
        }

        done += run;
        hopCounter += run;

        if (hopCounter == hopSize)
        {
            hopCounter = 0;
            processFrame (m);
        }
    }
}

//==============================================================================
void SpectralEngine::processFrame (int m)
{
    if (isLowBand && ! runLowBandGate (m))
        return;

    smoothFades();
    handOverLowBand();
    computeFrameContext (m);

    // Forward transforms and magnitude analysis; each channel's input frame
    // moves on by one hop once it has been analysed.
    analyseChannels (m);

    detectOnset (m);
    advanceFields (m);
    updateRipples();
    advanceTimeBases();

    // Channel 0 runs to completion before channel 1: the per-peak working
    // buffers are shared.
    for (int c = 0; c < m; ++c)
        synthesiseChannel (c);

    if (m == 2)
        spreadStereo();

    // The key tracker is updated once per full-band frame; the low band only
    // feeds it.
    if (! isLowBand)
        updateTracker();

    outputStage (m);
}

void SpectralEngine::synthesiseChannel (int c)
{
    phaseVocoder (c);
    computeTexture (c);
    fitKeys (c);
    computeOwnerWeights (c);
    computeChorusShifts (c);
    if (c == 0)
        publishFieldCurve();
    advanceSynthesisPhases (c);
    placeBins (c);
    computeKeyReference (c);
    shapeSpectrum (c);
    measureOutputEnergy (c);
}

bool SpectralEngine::runLowBandGate (int m)
{
    if (! target.key && (! active || keyFade == 0.0f))
    {
        // Idle: keep the input frame current for the next activation and
        // drain the accumulator; the output is silent after four idle frames.
        active = false;
        if (tracker != nullptr)
            tracker->lowKeyFade = 0.0f;

        for (int c = 0; c < m; ++c)
        {
            shiftInputFrame (c);
            shiftOutputAccumulator (c);
        }

        levelMatch.outputGain = 1.0f;
        return false;
    }

    if (! active)
    {
        resetChannels();
        active = true;
        activeFrames = 0;
    }

    return true;
}

void SpectralEngine::smoothFades()
{
    const float a = frameSmoothing;

    // The continuous parameters glide; the discrete ones switch at once.
    current.heat += (target.heat - current.heat) * a;
    current.density += (target.density - current.density) * a;
    current.mix += (target.mix - current.mix) * a;
    current.tone = target.tone;
    current.key = target.key;
    current.root = target.root;
    // An empty pitch-class set would leave the key fitting nothing to aim at.
    current.mask = target.mask != 0 ? target.mask : (KeyMask) 1;

    // The key fade, snapped at both ends so that the low band can reach
    // exactly 0 and go idle. The mute fades only scale the panes and nothing
    // waits for them to arrive, so they are not snapped.
    keyFade += ((target.key ? 1.0f : 0.0f) - keyFade) * a;
    if (keyFade < 0.0001f)
        keyFade = 0.0f;
    else if (keyFade > 0.9999f)
        keyFade = 1.0f;

    muteLowFade += ((target.mutelo ? 1.0f : 0.0f) - muteLowFade) * a;
    muteHighFade += ((target.mutehi ? 1.0f : 0.0f) - muteHighFade) * a;

    range.logLow += (std::log2 (std::clamp (target.lo, 10.0f, 22000.0f)) - range.logLow) * a;
    range.logHigh += (std::log2 (std::clamp (target.hi, 10.0f, 22000.0f)) - range.logHigh) * a;

    if (keyFade > 0.0f)
        updateRangeCurves();

    if (isLowBand)
    {
        // The full band takes over the crossover region only from the third
        // frame after an activation, when this engine's output has built up.
        if (tracker != nullptr)
            tracker->lowKeyFade = activeFrames > 1 ? keyFade : 0.0f;
        if (activeFrames < 2)
            ++activeFrames;
    }
}

void SpectralEngine::handOverLowBand()
{
    // The full band reads the fade the low band published in its latest
    // frame; the low band reads the fade it has just published itself.
    const float kL = tracker != nullptr ? tracker->lowKeyFade : 0.0f;
    frame.kL = kL;
    frame.lowBandInForce = kL > 0.0f;
    frame.weightedByCrossover = isLowBand || frame.lowBandInForce;

    if (isLowBand)
    {
        // The share of every bin that the low band keeps.
        for (int k = 0; k < numBins; ++k)
            share.upperWeight[(size_t) k] = kL * tables.crossover[(size_t) k];
    }
    else if (frame.lowBandInForce)
    {
        // The rest; otherwise upperWeight keeps its old values and is not read.
        for (int k = 0; k < numBins; ++k)
            share.upperWeight[(size_t) k] = 1.0f - kL * tables.crossover[(size_t) k];
    }
}

void SpectralEngine::resetChannels()
{
    for (auto& ch : channels)
        ch.restart();
    analysis.restart();

    levelMatch.reset();   // keeps inputEnergyIndex

    keyFade = 0.0f;
    current = target;
}

//==============================================================================
void SpectralEngine::analyseChannelReal (int c)
{
    const auto& input = channels[(size_t) c].inputFrame;
    auto& X = analysis.spectrum[(size_t) c];

    if (allBitsZero (input))
    {
        std::fill (X.begin(), X.end(), Complex {});
        return;
    }

    float* buffer = scratch.fftBuffer.data();
    for (int j = 0; j < fftSize; ++j)
        buffer[j] = tables.window[(size_t) j] * input[(size_t) j];
    std::fill (buffer + fftSize, buffer + 2 * fftSize, 0.0f);

    fft.forwardReal (buffer);

    for (int k = 0; k < numBins; ++k)
        X[(size_t) k] = { buffer[2 * k], buffer[2 * k + 1] };
}

void SpectralEngine::analysePackedPair()
{
    // Two real signals in one complex transform: z = x0 + i x1. The spectrum
    // of each is recovered from the conjugate symmetry of a real signal's
    // transform.
    const auto& x0 = channels[0].inputFrame;
    const auto& x1 = channels[1].inputFrame;

    for (int j = 0; j < fftSize; ++j)
    {
        const float w = tables.window[(size_t) j];
        scratch.pairBuffer[(size_t) j] = { w * x0[(size_t) j], w * x1[(size_t) j] };
    }

    fft.forwardComplex (scratch.pairBuffer.data(), scratch.pairSpectrum.data());

    auto& X0 = analysis.spectrum[0];
    auto& X1 = analysis.spectrum[1];
    const int mask = fftSize - 1;

    for (int k = 0; k < numBins; ++k)
    {
        const Complex z = scratch.pairSpectrum[(size_t) k];
        const Complex mirrored = std::conj (scratch.pairSpectrum[(size_t) ((fftSize - k) & mask)]);
        const Complex sum = z + mirrored;
        const Complex difference = z - mirrored;
        X0[(size_t) k] = { 0.5f * sum.real(), 0.5f * sum.imag() };
        // difference × (-i/2)
        X1[(size_t) k] = { 0.5f * difference.imag(), -0.5f * difference.real() };
    }
}

//==============================================================================
void SpectralEngine::resynthesiseChannelReal (int c)
{
    // fftBuffer holds the channel's mixed bins 0..numBins-1 as (re, im) pairs.
    float* buffer = scratch.fftBuffer.data();
    fft.inverseReal (buffer);

    float* acc = channels[(size_t) c].outputAccumulator.data();
    for (int j = 0; j < fftSize; ++j)
        acc[j] += buffer[j] * tables.window[(size_t) j] * overlapGain;
}

void SpectralEngine::resynthesisePackedPair()
{
    // One complex inverse for both channels: y = y0 + i y1, where both are
    // real, so each channel comes back as the real or imaginary part. The
    // spectrum is extended to the negative frequencies by conjugate symmetry.
    auto& S0 = synthesis.outSpectrum[0];
    auto& S1 = synthesis.outSpectrum[1];
    const int half = fftSize / 2;

    for (auto* s : { &S0, &S1 })
    {
        (*s)[0].imag (0.0f);
        (*s)[(size_t) half].imag (0.0f);
    }

    for (int k = 0; k <= half; ++k)
    {
        const Complex a = S0[(size_t) k], b = S1[(size_t) k];
        scratch.pairBuffer[(size_t) k] = { a.real() - b.imag(), a.imag() + b.real() };
    }
    for (int k = half + 1; k < fftSize; ++k)
    {
        const Complex a = std::conj (S0[(size_t) (fftSize - k)]);
        const Complex b = std::conj (S1[(size_t) (fftSize - k)]);
        scratch.pairBuffer[(size_t) k] = { a.real() - b.imag(), a.imag() + b.real() };
    }

    fft.inverseComplex (scratch.pairBuffer.data(), scratch.pairSpectrum.data());

    float* acc0 = channels[0].outputAccumulator.data();
    float* acc1 = channels[1].outputAccumulator.data();
    for (int j = 0; j < fftSize; ++j)
    {
        const float w = tables.window[(size_t) j];
        acc0[j] += scratch.pairSpectrum[(size_t) j].real() * w * overlapGain;
        acc1[j] += scratch.pairSpectrum[(size_t) j].imag() * w * overlapGain;
    }
}

//==============================================================================
void SpectralEngine::shiftInputFrame (int c) noexcept
{
    // The oldest hop falls out; the freed tail is overwritten by the next hop.
    auto& input = channels[(size_t) c].inputFrame;
    std::copy (input.begin() + hopSize, input.end(), input.begin());
}

void SpectralEngine::shiftOutputAccumulator (int c) noexcept
{
    auto& acc = channels[(size_t) c].outputAccumulator;
    std::copy (acc.begin() + hopSize, acc.end(), acc.begin());
    std::fill (acc.end() - hopSize, acc.end(), 0.0f);
}

} // namespace lumeth::dsp
