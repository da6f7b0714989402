// Framing of the spectral engine: samples in and out, the frame sequence,
// the low-band gate, the parameter smoothing, the forward and inverse
// transforms and the overlap-add.

#include "SpectralEngine.h"

#include "KeyTracker.h"
#include "VectorClones.h"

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

    // The bins come back as (re, im) pairs, the layout of std::complex.
    std::copy (buffer, buffer + 2 * numBins, reinterpret_cast<float*> (X.data()));
}

// The loops of the packed pair run on the floats of the complex values, so
// that they vectorise (element-wise complex stores go through the stack).
LUMETH_VECTOR_LOOP (void, SpectralEngine::analysePackedPair, (), ())
{
    // Two real signals in one complex transform: z = x0 + i x1. The spectrum
    // of each is recovered from the conjugate symmetry of a real signal's
    // transform.
    const float* __restrict x0 = channels[0].inputFrame.data();
    const float* __restrict x1 = channels[1].inputFrame.data();
    const float* __restrict window = tables.window.data();
    float* __restrict packed = reinterpret_cast<float*> (scratch.pairBuffer.data());

    for (int j = 0; j < fftSize; ++j)
    {
        packed[2 * j] = window[j] * x0[j];
        packed[2 * j + 1] = window[j] * x1[j];
    }

    fft.forwardComplex (scratch.pairBuffer.data(), scratch.pairSpectrum.data());

    const float* __restrict z = reinterpret_cast<const float*> (scratch.pairSpectrum.data());
    float* __restrict X0 = reinterpret_cast<float*> (analysis.spectrum[0].data());
    float* __restrict X1 = reinterpret_cast<float*> (analysis.spectrum[1].data());
    const int mask = fftSize - 1;

    for (int k = 0; k < numBins; ++k)
    {
        // z and the conjugate of its mirror image.
        const int m = (fftSize - k) & mask;
        const float re = z[2 * k], im = z[2 * k + 1];
        const float mirroredRe = z[2 * m], mirroredIm = -z[2 * m + 1];
        X0[2 * k] = 0.5f * (re + mirroredRe);
        X0[2 * k + 1] = 0.5f * (im + mirroredIm);
        // (z - mirrored) × (-i/2)
        X1[2 * k] = 0.5f * (im - mirroredIm);
        X1[2 * k + 1] = -0.5f * (re - mirroredRe);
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

LUMETH_VECTOR_LOOP (void, SpectralEngine::resynthesisePackedPair, (), ())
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

    const float* __restrict a = reinterpret_cast<const float*> (S0.data());
    const float* __restrict b = reinterpret_cast<const float*> (S1.data());
    float* __restrict packed = reinterpret_cast<float*> (scratch.pairBuffer.data());
    for (int k = 0; k <= half; ++k)
    {
        packed[2 * k] = a[2 * k] - b[2 * k + 1];
        packed[2 * k + 1] = a[2 * k + 1] + b[2 * k];
    }
    for (int k = half + 1; k < fftSize; ++k)
    {
        // The same with the conjugates of bin fftSize - k.
        const int m = fftSize - k;
        packed[2 * k] = a[2 * m] + b[2 * m + 1];
        packed[2 * k + 1] = -a[2 * m + 1] + b[2 * m];
    }

    fft.inverseComplex (scratch.pairBuffer.data(), scratch.pairSpectrum.data());

    const float* __restrict y = reinterpret_cast<const float*> (scratch.pairSpectrum.data());
    const float* __restrict window = tables.window.data();
    float* __restrict acc0 = channels[0].outputAccumulator.data();
    float* __restrict acc1 = channels[1].outputAccumulator.data();
    for (int j = 0; j < fftSize; ++j)
    {
        acc0[j] += y[2 * j] * window[j] * overlapGain;
        acc1[j] += y[2 * j + 1] * window[j] * overlapGain;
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
