// Framing of the spectral engine: samples in and out, the frame sequence,
// the low-band gate, the forward and inverse transforms and the overlap-add.

#include "SpectralEngine.h"

#include "KeyTracker.h"

#include <algorithm>
#include <cstring>

namespace lumeth::dsp
{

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

    const int m = std::max (0, std::min (numChannels, callChannels));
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
                in[i] = samples[i];
                samples[i] = out[i] * outputGain;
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

    // Forward transforms; each channel's input frame moves on by one hop
    // once it has been analysed.
    analyseChannels (m);

    // The per-channel resynthesis runs channel 0 to completion before
    // channel 1: the per-peak working buffers are shared.
    for (int c = 0; c < m; ++c)
        synthesiseChannel (c);

    outputStage (m);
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

        outputGain = 1.0f;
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
    // The key fade, snapped at both ends so that the low band can reach
    // exactly 0 and go idle.
    const float goal = target.key ? 1.0f : 0.0f;
    keyFade += (goal - keyFade) * frameSmoothing;
    if (keyFade < 0.0001f)
        keyFade = 0.0f;
    else if (keyFade > 0.9999f)
        keyFade = 1.0f;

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

void SpectralEngine::resetChannels()
{
    for (auto& ch : channels)
    {
        for (auto* v : { &ch.phaseAccumulator, &ch.previousPhase, &ch.trueFrequency,
                         &ch.shimmerMagnitude, &ch.shimmerPhase, &ch.shimmerFrequency,
                         &ch.fillPhase, &ch.envelope, &ch.glide, &ch.glideVel,
                         &ch.chorusPhase[0], &ch.chorusPhase[1], &ch.harmonyPhase[0], &ch.harmonyPhase[1],
                         &ch.outputAccumulator })
            std::fill (v->begin(), v->end(), 0.0f);

        for (auto* v : { &ch.previousTarget, &ch.previousNote, &ch.previousPitch })
            std::fill (v->begin(), v->end(), -1000.0f);
    }

    std::fill (previousMagnitudeSum.begin(), previousMagnitudeSum.end(), 0.0f);
    onsetHold = 0.0f;

    wetGain = 1.0f;
    outputGain = 1.0f;
    inputEnergySmooth = 0.0f;
    outputEnergySmooth = 0.0f;
    inputEnergyRing.fill (0.0f);

    keyFade = 0.0f;
    current = target;
}

//==============================================================================
void SpectralEngine::analyseChannels (int m)
{
    if (isLowBand && m == 2)
    {
        analysePackedPair();
        shiftInputFrame (0);
        shiftInputFrame (1);
        return;
    }

    for (int c = 0; c < m; ++c)
    {
        analyseChannelReal (c);
        shiftInputFrame (c);
    }
}

void SpectralEngine::analyseChannelReal (int c)
{
    const auto& frame = channels[(size_t) c].inputFrame;
    auto& X = spectrum[(size_t) c];

    if (allBitsZero (frame))
    {
        std::fill (X.begin(), X.end(), Complex {});
        return;
    }

    float* buffer = fftBuffer.data();
    for (int j = 0; j < fftSize; ++j)
        buffer[j] = window[(size_t) j] * frame[(size_t) j];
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
        const float w = window[(size_t) j];
        pairBuffer[(size_t) j] = { w * x0[(size_t) j], w * x1[(size_t) j] };
    }

    fft.forwardComplex (pairBuffer.data(), pairSpectrum.data());

    auto& X0 = spectrum[0];
    auto& X1 = spectrum[1];
    const int mask = fftSize - 1;

    for (int k = 0; k < numBins; ++k)
    {
        const Complex z = pairSpectrum[(size_t) k];
        const Complex mirrored = std::conj (pairSpectrum[(size_t) ((fftSize - k) & mask)]);
        const Complex sum = z + mirrored;
        const Complex difference = z - mirrored;
        X0[(size_t) k] = { 0.5f * sum.real(), 0.5f * sum.imag() };
        // difference × (-i/2)
        X1[(size_t) k] = { 0.5f * difference.imag(), -0.5f * difference.real() };
    }
}

//==============================================================================
void SpectralEngine::synthesiseChannel (int c)
{
    // The synthesis spectrum starts as the analysis spectrum; texture,
    // key fitting, tone laws, shimmer and the envelope limit reshape it here.
    std::copy (spectrum[(size_t) c].begin(), spectrum[(size_t) c].end(), outSpectrum[(size_t) c].begin());
}

void SpectralEngine::outputStage (int m)
{
    if (isLowBand && m == 2)
    {
        shiftOutputAccumulator (0);
        shiftOutputAccumulator (1);
        resynthesisePackedPair();
        return;
    }

    for (int c = 0; c < m; ++c)
    {
        shiftOutputAccumulator (c);
        resynthesiseChannelReal (c);
    }
}

void SpectralEngine::resynthesiseChannelReal (int c)
{
    const auto& Y = outSpectrum[(size_t) c];
    float* buffer = fftBuffer.data();
    bool anyNonZero = false;

    for (int k = 0; k < numBins; ++k)
    {
        const float re = Y[(size_t) k].real();
        const float im = Y[(size_t) k].imag();
        buffer[2 * k] = re;
        buffer[2 * k + 1] = im;
        anyNonZero = anyNonZero || re != 0.0f || im != 0.0f;
    }

    // A silent spectrum adds nothing: skip the transform.
    if (! anyNonZero)
        return;

    fft.inverseReal (buffer);

    float* acc = channels[(size_t) c].outputAccumulator.data();
    for (int j = 0; j < fftSize; ++j)
        acc[j] += buffer[j] * window[(size_t) j] * overlapGain;
}

void SpectralEngine::resynthesisePackedPair()
{
    // One complex inverse for both channels: y = y0 + i y1, where both are
    // real, so each channel comes back as the real or imaginary part. The
    // spectrum is extended to the negative frequencies by conjugate symmetry.
    auto& S0 = outSpectrum[0];
    auto& S1 = outSpectrum[1];
    const int half = fftSize / 2;

    for (auto* s : { &S0, &S1 })
    {
        (*s)[0].imag (0.0f);
        (*s)[(size_t) half].imag (0.0f);
    }

    for (int k = 0; k <= half; ++k)
    {
        const Complex a = S0[(size_t) k], b = S1[(size_t) k];
        pairBuffer[(size_t) k] = { a.real() - b.imag(), a.imag() + b.real() };
    }
    for (int k = half + 1; k < fftSize; ++k)
    {
        const Complex a = std::conj (S0[(size_t) (fftSize - k)]);
        const Complex b = std::conj (S1[(size_t) (fftSize - k)]);
        pairBuffer[(size_t) k] = { a.real() - b.imag(), a.imag() + b.real() };
    }

    fft.inverseComplex (pairBuffer.data(), pairSpectrum.data());

    float* acc0 = channels[0].outputAccumulator.data();
    float* acc1 = channels[1].outputAccumulator.data();
    for (int j = 0; j < fftSize; ++j)
    {
        const float w = window[(size_t) j];
        acc0[j] += pairSpectrum[(size_t) j].real() * w * overlapGain;
        acc1[j] += pairSpectrum[(size_t) j].imag() * w * overlapGain;
    }
}

//==============================================================================
void SpectralEngine::shiftInputFrame (int c) noexcept
{
    // The oldest hop falls out; the freed tail is overwritten by the next hop.
    auto& frame = channels[(size_t) c].inputFrame;
    std::copy (frame.begin() + hopSize, frame.end(), frame.begin());
}

void SpectralEngine::shiftOutputAccumulator (int c) noexcept
{
    auto& acc = channels[(size_t) c].outputAccumulator;
    std::copy (acc.begin() + hopSize, acc.end(), acc.begin());
    std::fill (acc.end() - hopSize, acc.end(), 0.0f);
}

} // namespace lumeth::dsp
