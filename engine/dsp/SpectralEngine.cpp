#include "SpectralEngine.h"

#include "BinHelpers.h"
#include "DspConstants.h"
#include "KeyTracker.h"
#include "Refill.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // Truncates a double to int after holding it to lo..hi; a value that is
    // not a number gives lo (a broken sample rate never reaches an int cast).
    int heldToInt (double v, int lo, int hi) noexcept
    {
        if (! (v >= (double) lo))
            return lo;
        if (v > (double) hi)
            return hi;
        return (int) v;
    }
}

//==============================================================================
std::uint32_t SpectralEngine::noiseSeed (int channel) noexcept
{
    const std::uint32_t s = 77u * (std::uint32_t) channel + 19088743u;
    return s != 0 ? s : 1u;
}

std::uint32_t SpectralEngine::channelFieldSeed (int channel) noexcept
{
    const std::uint32_t s = ((std::uint32_t) channel + 1u) * 0x9E3779B9u;
    return s != 0 ? s : 1u;
}

std::uint32_t SpectralEngine::seedFieldSeed (int channel) noexcept
{
    const std::uint32_t s = 0x91C35F41u + (std::uint32_t) channel * 0x85EBCA6Bu;
    return s != 0 ? s : 1u;
}

//==============================================================================
SpectralEngine::SpectralEngine (int order)
    : fftOrder (order),
      fftSize (1 << order),
      hopSize ((1 << order) / 4),
      numBins ((1 << order) / 2 + 1),
      isLowBand (order > fullBandOrder),
      // Four full-band steps of 0.25 in one low-band hop: 1 - 0.75^4.
      frameSmoothing (order > fullBandOrder ? 0.68359375f : 0.25f),
      binLimit (order > fullBandOrder ? (1 << order) / 2 : 1024),
      magnitudeBins (order > fullBandOrder ? (1 << order) / 2 + 1 : 1025),
      outputBins ((1 << order) / 2 + 1),
      fft (order)
{
    for (auto& b : bandLevels)
        b.store (unmeasuredDb);
    for (auto& v : fieldCurve)
        v.store (unmeasuredField);

    scratch.fftBuffer.assign ((size_t) (2 * fftSize), 0.0f);
    for (auto& r : scratch.rotation)
        r.assign ((size_t) numBins, Complex {});
    scratch.voiceSpectrum.assign ((size_t) numBins, Complex {});
    for (auto& f : scratch.chorusFactor)
        f.assign ((size_t) numBins, 0.0f);
    scratch.poolRippleCents.assign ((size_t) numBins, 0.0f);
    scratch.poolSwellGain.assign ((size_t) numBins, 0.0f);
    for (auto& b : scratch.binScratch)
        b.assign ((size_t) numBins, 0.0f);
    scratch.peakScratch.assign ((size_t) numBins, 0);

    if (isLowBand)
    {
        scratch.pairBuffer.assign ((size_t) fftSize, Complex {});
        scratch.pairSpectrum.assign ((size_t) fftSize, Complex {});
    }
}

//==============================================================================
void SpectralEngine::prepare (double newSampleRate, int newNumChannels, KeyTracker* keyTracker)
{
    // Rate, tracker, gate.
    sampleRate = newSampleRate;
    tracker = keyTracker;
    active = false;
    activeFrames = 0;

    // Limits of the per-bin work, channel count.
    computeBinLimits();
    numChannels = std::clamp (newNumChannels, 1, 2);

    // Window, bin positions.
    computeWindow();
    tables.logPosition.resize ((size_t) numBins);

    // Analysis bands; nothing measured yet.
    computeBands();
    for (auto& b : bandLevels)
        b.store (unmeasuredDb);

    // Low fade, per-bin tables.
    tables.lowFade.resize ((size_t) numBins);
    computeBinTables();

    // Interpolation tables of the four field layers.
    for (int i = 0; i < ModField::numLayers; ++i)
        tables.fieldTables[(size_t) i].build (tables.logPosition, ModField::fieldPoints[(size_t) i]);

    tables.logPositionPow.resize ((size_t) numBins);
    for (int k = 0; k < numBins; ++k)
        tables.logPositionPow[(size_t) k] = std::pow (tables.logPosition[(size_t) k], 1.2f);

    // Crossover between the two engines: 1 up to 599 Hz, 0 from 610 Hz.
    tables.crossover.resize ((size_t) numBins);
    for (int k = 0; k < numBins; ++k)
    {
        const float f = (float) sampleRate * (float) k / (float) fftSize;
        tables.crossover[(size_t) k] = 1.0f - smoothstep ((f - crossoverLowHz) / crossoverWidthHz);
    }

    // The low band's output is 0 in every bin at or above binLimit (where
    // nothing is moved) whose crossover share is 0.
    outputBins = numBins;
    if (isLowBand)
        while (outputBins > binLimit && tables.crossover[(size_t) outputBins - 1] == 0.0f)
            --outputBins;

    // Both channel records, whatever the channel count, with their fixed
    // seeds, and the per-bin records of the stages; peak bookkeeping has room
    // for a peak at every bin, so frames never allocate.
    for (int c = 0; c < 2; ++c)
        channels[(size_t) c].prepare (fftSize, numBins, noiseSeed (c));
    analysis.prepare (numBins);
    share.prepare (numBins);
    keyFit.prepare (numBins);
    synthesis.prepare (numBins);
    refill (scratch.cumulativeScratch, numBins + 1, 0.0f);

    // The fields with their fixed seeds, the ripples and the slow time bases.
    modulation.prepare (numBins);
    modulation.sharedField.build (sharedFieldSeed, 1.0f);
    modulation.spreadField.build (spreadFieldSeed, 1.0f);
    for (int c = 0; c < 2; ++c)
    {
        modulation.channelField[(size_t) c].build (channelFieldSeed (c), 1.0f);
        modulation.seedField[(size_t) c].build (seedFieldSeed (c), seedFieldRateScale);
    }

    // A key-mode run starts fully faded in (the low band restarts its fade
    // from 0 when it activates); the first key-mode frame computes the range curves.
    keyFade = target.key ? 1.0f : 0.0f;
    range.prepare (numBins, target.lo, target.hi);

    // Parameter copy, framing.
    current = target;
    hopCounter = 0;

    levelMatch.reset();
    levelMatch.inputEnergyIndex = 0;
}

void SpectralEngine::computeBinLimits()
{
    if (! isLowBand)
    {
        binLimit = 1024;
        magnitudeBins = 1025;
        return;
    }

    // The bin of 1 kHz, rounded up. The margin of measured bins above it
    // covers the local-mean window of the bins just below the limit.
    const double bin1k = std::ceil (1000.0 * (double) fftSize / sampleRate);
    binLimit = heldToInt (bin1k, 8, numBins - 1);
    magnitudeBins = std::min (binLimit + binLimit / 12 + 4, numBins);
}

void SpectralEngine::computeWindow()
{
    // Periodic Hann: w[0] = 0, w[n/2] = 1, not symmetric, so that four frames
    // one hop apart overlap to a constant.
    tables.window.resize ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
        tables.window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * twoPi / (float) fftSize);
}

void SpectralEngine::computeBands()
{
    // 64 log-spaced bands from 30 Hz to 19 kHz; the tilt of 3 dB per octave
    // around 1 kHz makes a spectrum falling at that slope read flat.
    const double binHz = sampleRate / (double) fftSize;
    const double ratio = axisHighHz / axisLowHz;

    for (int b = 0; b < numBands; ++b)
    {
        const double fLo = axisLowHz * std::pow (ratio, (double) b / 64.0);
        const double fHi = axisLowHz * std::pow (ratio, (double) (b + 1) / 64.0);
        const int low = heldToInt (std::floor (fLo / binHz), 1, numBins - 2);
        const int high = heldToInt (std::ceil (fHi / binHz), low + 1, numBins - 1);
        tables.bandLow[(size_t) b] = low;
        tables.bandHigh[(size_t) b] = high;
        tables.bandTilt[(size_t) b] = (float) (3.0 * std::log2 (std::sqrt (fLo * fHi) / 1000.0));
    }
}

void SpectralEngine::computeBinTables()
{
    const float denominator = std::log (axisRatio);

    for (int k = 0; k < numBins; ++k)
    {
        const float f = (float) sampleRate * (float) k / (float) fftSize;
        // Effects fade out below about 90 to 220 Hz.
        tables.lowFade[(size_t) k] = smoothstep ((std::max (f, 1.0f) - 90.0f) / 130.0f);
        // 0 up to 30 Hz, 1 at 19 kHz.
        tables.logPosition[(size_t) k] = std::log (std::max ((float) axisLowHz, f) / (float) axisLowHz) / denominator;
    }
}

//==============================================================================
void SpectralEngine::updateRangeCurves()
{
    if (std::abs (range.logLow - range.curveLogLow) < 0.001f && std::abs (range.logHigh - range.curveLogHigh) < 0.001f)
        return;

    range.curveLogLow = range.logLow;
    range.curveLogHigh = range.logHigh;
    computeRangeCurves (sampleRate, fftSize, range.logLow, range.logHigh, range.inRange, range.lowPane, range.highPane);
}

} // namespace lumeth::dsp
