// Tone laws on the synthesis spectrum: prism's dispersion and tilt, pool's
// travelling swell and ripples, haze's noise-phased gap fill; the envelope
// limit that holds everything near the input's recent local level; the
// harmony voices; and the frequency-dependent stereo pan.

#include "SpectralEngine.h"
#include "VectorClones.h"

#include "BinHelpers.h"
#include "FastMath.h"
#include "Tone.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    using Complex = SpectralEngine::Complex;



    inline std::uint32_t nextNoise (std::uint32_t& x) noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    // Prism: a quadratic phase across the bins bends the spectrum's group
    // delay with frequency; the small linear term has opposite signs in the
    // two channels. The low band's bins are a quarter of the full band's, so
    // its bin index is scaled to give the same phase at the same frequency.
    LUMETH_VECTOR_FUNCTION (void, disperse, (SpectralEngine& e, int c), (e, c))
    {
        auto& S = e.synthesis.outSpectrum[(size_t) c];
        const auto& f = e.frame;
        const float curvature = (1.0f + 0.8f * f.L) * 2.6e-4f * f.H;
        const float side = c == 0 ? 0.15f : -0.15f;
        const float binScale = e.isLowBand ? 0.25f : 1.0f;

        Complex* __restrict bins = S.data();
        for (int k = 1; k < e.binLimit; ++k)
        {
            const float x = (float) k * binScale;
            bins[k] = times (bins[k], unitRotation (curvature * (x * x + side * x)));
        }
    }

    // Pool: a slow wave travelling up the log-frequency axis over a tilt
    // that darkens the top, and the ripples raising their bins against the
    // rest (their mean is taken off, so they redistribute rather than add).
    LUMETH_VECTOR_FUNCTION (void, poolSwellGains, (SpectralEngine& e, float* __restrict gain), (e, gain))
    {
        const auto& f = e.frame;
        const int N = e.binLimit;

        float rippleMean = 0.0f;
        for (int k = 1; k < N; ++k)
            rippleMean += e.modulation.rippleSum[(size_t) k];
        rippleMean /= (float) std::max (N - 1, 1);

        const float waveDepth = 0.35f * (f.L + f.H) * f.poolDip;
        const float tilt = 0.85f * f.H;
        const float rippleDepth = (0.45f * f.L + 0.55f * f.H) * f.poolSwell;
        const float wavePhase = e.modulation.lfoPhase1;

        for (int k = 1; k < N; ++k)
        {
            const float lambda = e.tables.logPosition[(size_t) k];
            const float wave = waveDepth * fast::sin (twoPi * (1.3f * lambda - wavePhase)) * (0.7f * lambda + 0.3f)
                             - tilt * lambda;
            const float ripple = rippleDepth * (e.modulation.rippleSum[(size_t) k] - rippleMean);
            gain[k] = fast::exp (e.tables.lowFade[(size_t) k] * (wave + ripple));
        }
    }

    LUMETH_VECTOR_FUNCTION (void, swellAndRipple, (SpectralEngine& e, int c), (e, c))
    {
        auto& S = e.synthesis.outSpectrum[(size_t) c];
        const int N = e.binLimit;
        float* __restrict gain = e.scratch.poolSwellGain.data();

        // The gain is the same in both channels.
        if (c == 0)
            poolSwellGains (e, gain);
        for (int k = 1; k < N; ++k)
            S[(size_t) k] *= gain[k];
    }

    // Haze: every bin below the mean of its neighbourhood is filled up
    // towards it with energy whose phase turns at the frequency of the bin's
    // content plus a random walk, a soft noise bed under the partials.
    LUMETH_VECTOR_FUNCTION (void, fillGaps, (SpectralEngine& e, int c), (e, c))
    {
        auto& ch = e.channels[(size_t) c];
        auto& S = e.synthesis.outSpectrum[(size_t) c];
        auto& sum = e.scratch.cumulativeScratch;
        const auto& f = e.frame;
        const int N = e.binLimit;
        const int numBins = e.numBins;

        // Half width 1 to 4 full-band bins; the same width in Hz in the low band.
        const int width = ((int) std::round (3.0f * clamp01 (f.H)) + 1) * (e.isLowBand ? 4 : 1);

        // Window sums of the magnitudes before any bin is filled, so a fill
        // never feeds the next bin's mean.
        const int count = std::min (N + width + 2, numBins);
        float* __restrict magnitude = e.scratch.binScratch[1].data();
        for (int i = 0; i < count; ++i)
            magnitude[i] = magnitudeOf (S[(size_t) i]);
        sum[0] = 0.0f;
        for (int i = 0; i < count; ++i)
            sum[(size_t) i + 1] = sum[(size_t) i] + magnitude[i];

        const float gain = 0.4f * f.H + 0.3f * f.L;
        const float jitter = f.fillJitter + 0.03f;
        const bool keyOn = f.keyOn;

        // The phase walks every frame, whether or not the bin is filled: the
        // noise draws first (one generator, bin by bin), then the walk.
        float* __restrict draw = e.scratch.binScratch[0].data();
        for (int k = 1; k < N; ++k)
            draw[k] = (float) (nextNoise (ch.shaping.noiseState) >> 8) * 5.9604645e-8f;   // [0, 1)

        float* __restrict fillPhase = ch.shaping.fillPhase.data();
        const float* __restrict trueFrequency = ch.analysis.trueFrequency.data();
        const float* __restrict keyMagnitude = e.synthesis.keyMagnitude.data();
        const float* __restrict keyFrequency = e.synthesis.keyFrequency.data();
        // The rotation of each new phase goes to the frame scratch (the
        // placement is done with it).
        Complex* __restrict turn = e.scratch.rotation[0].data();
        for (int k = 1; k < N; ++k)
        {
            const float frequency = keyOn && keyMagnitude[k] > 0.0f ? keyFrequency[k] : trueFrequency[k];
            const float walked = wrapPhase (fillPhase[k] + frequency * halfPi + (2.0f * draw[k] - 1.0f) * jitter);
            const float phase = std::isfinite (walked) ? walked : 0.0f;
            fillPhase[k] = phase;
            turn[k] = unitRotation (phase);
        }

        // Every bin below the mean of its neighbourhood is filled up towards
        // it: the fill level of each bin (0 where there is no gap), then the
        // fill. The window is held to the spectrum at both ends; in between
        // it is the same width everywhere.
        const float* __restrict windowSum = sum.data();
        const float* __restrict lambda = e.tables.logPosition.data();
        float* __restrict level = e.scratch.binScratch[0].data();
        const auto levelAt = [&] (int k, int lo, int hi)
        {
            const float gap = (windowSum[hi + 1] - windowSum[lo]) / (float) (hi - lo + 1) - magnitude[k];
            return gap > 0.0f ? gap * gain * (0.6f * lambda[k] + 0.4f) : 0.0f;
        };

        const int inner = std::max (1, width);
        const int outer = std::max (inner, std::min (N, numBins - width));
        for (int k = 1; k < inner && k < N; ++k)
            level[k] = levelAt (k, std::max (0, k - width), std::min (numBins - 1, k + width));
        for (int k = inner; k < outer; ++k)
            level[k] = levelAt (k, k - width, k + width);
        for (int k = outer; k < N; ++k)
            level[k] = levelAt (k, std::max (0, k - width), std::min (numBins - 1, k + width));

        Complex* __restrict bins = S.data();
        for (int k = 1; k < N; ++k)
            bins[k] += turn[k] * level[k];
    }
}

//==============================================================================
// The limit comes after everything that adds energy from the input (tone law,
// shimmer) and before what may stand above the input's envelope (the prism
// tilt's brightening, the harmony voices).
void SpectralEngine::shapeSpectrum (int c)
{
    applyToneLaw (c);
    runShimmer (c);
    limitEnvelope (c);
    applyPrismTilt (c);
    addHarmony (c);
}

void SpectralEngine::applyToneLaw (int c)
{
    switch (toneFromIndex (frame.tone))
    {
        case Tone::prism: disperse (*this, c); break;
        case Tone::pool:  swellAndRipple (*this, c); break;
        case Tone::haze:  fillGaps (*this, c); break;
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::limitEnvelope, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    const float* __restrict reference = frame.keyOn ? synthesis.keyReference.data() : ch.analysis.meanMagnitude.data();
    float* __restrict envelope = ch.shaping.envelope.data();
    float* __restrict bins = reinterpret_cast<float*> (synthesis.outSpectrum[(size_t) c].data());
    const float decay = std::exp (-frame.dt / 0.08f);
    const float factor = frame.ceilingFactor;

    // A decaying ceiling over the input's local level: nothing the laws,
    // fills and shimmer add may stand more than 6.5 dB above it. The 1e-7
    // keeps the scaling finite and clears what was added over silence.
    for (int k = 1; k < binLimit; ++k)
    {
        const float level = std::max (decay * envelope[k], reference[k]);
        envelope[k] = level;
        const float ceiling = level * factor + 1e-7f;
        const float re = bins[2 * k], im = bins[2 * k + 1];
        const float magnitude = std::sqrt (re * re + im * im);
        const float scale = magnitude > ceiling ? ceiling / magnitude : 1.0f;
        bins[2 * k] = re * scale;
        bins[2 * k + 1] = im * scale;
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::applyPrismTilt, (int c), (c))
{
    if (toneFromIndex (frame.tone) != Tone::prism)
        return;

    // Brightens the upper half of the log axis, above about 750 Hz.
    auto& S = synthesis.outSpectrum[(size_t) c];
    const float depth = (0.3f * frame.H + 0.2f * frame.L) * 2.8f;
    for (int k = 1; k < binLimit; ++k)
        S[(size_t) k] *= fast::exp (depth * std::max (tables.logPosition[(size_t) k] - 0.5f, 0.0f));
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::addHarmony, (int c), (c))
{
    if (! frame.harmonyOn)
        return;

    // After the limit: the added third and fifth are not held to the
    // input's envelope.
    auto& S = synthesis.outSpectrum[(size_t) c];
    const auto& harmony = channels[(size_t) c].synthesis.harmonySpectrum;
    for (int k = 1; k < binLimit; ++k)
        S[(size_t) k] += harmony[(size_t) k];
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::spreadStereo, (), ())
{
    if (frame.numChannels != 2)
        return;

    const Tone tone = toneFromIndex (frame.tone);
    const float H = frame.H, L = frame.L;
    float* __restrict left = reinterpret_cast<float*> (synthesis.outSpectrum[0].data());
    float* __restrict right = reinterpret_cast<float*> (synthesis.outSpectrum[1].data());
    const float* __restrict lambda = tables.logPosition.data();
    const float* __restrict field = modulation.spreadFieldBins.data();
    const float* __restrict fade = tables.lowFade.data();
    const float* __restrict lambdaPow = tables.logPositionPow.data();

    // An equal-power pan, never harder than about 0.28 in the weaker
    // channel: sqrt 2 (cos, sin) of (1 + g) pi / 4, written as
    // cos(g pi/4) -+ sin(g pi/4) so that a centred bin keeps gain 1 exactly.
    const auto pan = [&] (int k, float g)
    {
        g *= fade[k];
        float sn, cs;
        fast::sinCos (std::clamp (g, -0.75f, 0.75f) * 0.78539819f, sn, cs);
        const float gl = cs - sn, gr = cs + sn;
        left[2 * k] *= gl;
        left[2 * k + 1] *= gl;
        right[2 * k] *= gr;
        right[2 * k + 1] *= gr;
    };

    switch (tone)
    {
        case Tone::haze:
        {
            const float depth = 0.3f * (H + L);
            for (int k = 1; k < binLimit; ++k)
                pan (k, depth * field[k] * (0.7f * lambda[k] + 0.3f));
            break;
        }
        case Tone::prism:
        {
            const float depth = 0.35f * (L + H);
            for (int k = 1; k < binLimit; ++k)
                pan (k, depth * lambdaPow[k] * fast::sin (twoPi * (2.0f * lambda[k] + modulation.lfoPhase2)));
            break;
        }
        case Tone::pool:
        {
            const float depth = 0.12f * H + 0.08f * L;
            for (int k = 1; k < binLimit; ++k)
                pan (k, depth * field[k]);
            break;
        }
    }
}

} // namespace lumeth::dsp
