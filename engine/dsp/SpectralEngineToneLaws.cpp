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

    constexpr float twoPi = 6.2831855f;
    constexpr float halfPi = 1.5707964f;

    inline float clamp01 (float x) noexcept
    {
        return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
    }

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
    LUMETH_VECTOR_CLONES void disperse (SpectralEngine& e, int c)
    {
        auto& S = e.outSpectrum[(size_t) c];
        const auto& f = e.frame;
        const float curvature = (1.0f + 0.8f * f.L) * 2.6e-4f * f.H;
        const float side = c == 0 ? 0.15f : -0.15f;
        const float binScale = e.isLowBand ? 0.25f : 1.0f;

        for (int k = 1; k < e.binLimit; ++k)
        {
            const float x = (float) k * binScale;
            float sn, cs;
            fast::sinCos (curvature * (x * x + side * x), sn, cs);
            S[(size_t) k] *= Complex (cs, sn);
        }
    }

    // Pool: a slow wave travelling up the log-frequency axis over a tilt
    // that darkens the top, and the ripples raising their bins against the
    // rest (their mean is taken off, so they redistribute rather than add).
    LUMETH_VECTOR_CLONES void swellAndRipple (SpectralEngine& e, int c)
    {
        auto& S = e.outSpectrum[(size_t) c];
        const auto& f = e.frame;
        const int N = e.binLimit;

        float rippleMean = 0.0f;
        for (int k = 1; k < N; ++k)
            rippleMean += e.rippleSum[(size_t) k];
        rippleMean /= (float) std::max (N - 1, 1);

        const float waveDepth = 0.35f * (f.L + f.H) * f.poolDip;
        const float tilt = 0.85f * f.H;
        const float rippleDepth = (0.45f * f.L + 0.55f * f.H) * f.poolSwell;
        const float wavePhase = e.lfoPhase1;

        for (int k = 1; k < N; ++k)
        {
            const float lambda = e.logPosition[(size_t) k];
            const float wave = waveDepth * fast::sin (twoPi * (1.3f * lambda - wavePhase)) * (0.7f * lambda + 0.3f)
                             - tilt * lambda;
            const float ripple = rippleDepth * (e.rippleSum[(size_t) k] - rippleMean);
            S[(size_t) k] *= fast::exp (e.lowFade[(size_t) k] * (wave + ripple));
        }
    }

    // Haze: every bin below the mean of its neighbourhood is filled up
    // towards it with energy whose phase turns at the frequency of the bin's
    // content plus a random walk, a soft noise bed under the partials.
    LUMETH_VECTOR_CLONES void fillGaps (SpectralEngine& e, int c)
    {
        auto& ch = e.channels[(size_t) c];
        auto& S = e.outSpectrum[(size_t) c];
        auto& sum = ch.scratchSum;
        const auto& f = e.frame;
        const int N = e.binLimit;
        const int numBins = e.numBins;

        // Half width 1 to 4 full-band bins; the same width in Hz in the low band.
        const int width = ((int) std::round (3.0f * clamp01 (f.H)) + 1) * (e.isLowBand ? 4 : 1);

        // Window sums of the magnitudes before any bin is filled, so a fill
        // never feeds the next bin's mean.
        const int count = std::min (N + width + 2, numBins);
        sum[0] = 0.0f;
        for (int i = 0; i < count; ++i)
            sum[(size_t) i + 1] = sum[(size_t) i] + magnitudeOf (S[(size_t) i]);

        const float gain = 0.4f * f.H + 0.3f * f.L;
        const float jitter = f.fillJitter + 0.03f;
        const bool keyOn = f.keyOn;

        for (int k = 1; k < N; ++k)
        {
            const int lo = std::max (0, k - width);
            const int hi = std::min (numBins - 1, k + width);
            const float gap = (sum[(size_t) hi + 1] - sum[(size_t) lo]) / (float) (hi - lo + 1)
                            - magnitudeOf (S[(size_t) k]);

            // The phase walks every frame, whether or not the bin is filled.
            const float frequency = keyOn && e.keyMagnitude[(size_t) k] > 0.0f ? e.keyFrequency[(size_t) k]
                                                                              : ch.trueFrequency[(size_t) k];
            const float u = (float) (nextNoise (ch.noiseState) >> 8) * 5.9604645e-8f;   // [0, 1)
            const float phase = wrapPhase (ch.fillPhase[(size_t) k] + frequency * halfPi + (2.0f * u - 1.0f) * jitter);
            ch.fillPhase[(size_t) k] = std::isfinite (phase) ? phase : 0.0f;

            if (gap > 0.0f)
            {
                const float level = gap * gain * (0.6f * e.logPosition[(size_t) k] + 0.4f);
                float sn, cs;
                fast::sinCos (ch.fillPhase[(size_t) k], sn, cs);
                S[(size_t) k] += Complex (level * cs, level * sn);
            }
        }
    }
}

//==============================================================================
void SpectralEngine::applyToneLaw (int c)
{
    switch (toneFromIndex (frame.tone))
    {
        case Tone::prism: disperse (*this, c); break;
        case Tone::pool:  swellAndRipple (*this, c); break;
        case Tone::haze:  fillGaps (*this, c); break;
    }
}

LUMETH_VECTOR_CLONES void SpectralEngine::limitEnvelope (int c)
{
    auto& ch = channels[(size_t) c];
    auto& S = outSpectrum[(size_t) c];
    const auto& reference = frame.keyOn ? keyReference : ch.meanMagnitude;
    const float decay = std::exp (-frame.dt / 0.08f);
    const float factor = frame.ceilingFactor;

    // A decaying ceiling over the input's local level: nothing the laws,
    // fills and shimmer add may stand more than 6.5 dB above it. The 1e-7
    // keeps the scaling finite and clears what was added over silence.
    for (int k = 1; k < binLimit; ++k)
    {
        float& envelope = ch.envelope[(size_t) k];
        envelope = std::max (decay * envelope, reference[(size_t) k]);
        const float ceiling = envelope * factor + 1e-7f;
        const float magnitude = magnitudeOf (S[(size_t) k]);
        if (magnitude > ceiling)
            S[(size_t) k] *= ceiling / magnitude;
    }
}

LUMETH_VECTOR_CLONES void SpectralEngine::applyPrismTilt (int c)
{
    if (toneFromIndex (frame.tone) != Tone::prism)
        return;

    // Brightens the upper half of the log axis, above about 750 Hz.
    auto& S = outSpectrum[(size_t) c];
    const float depth = (0.3f * frame.H + 0.2f * frame.L) * 2.8f;
    for (int k = 1; k < binLimit; ++k)
        S[(size_t) k] *= fast::exp (depth * std::max (logPosition[(size_t) k] - 0.5f, 0.0f));
}

LUMETH_VECTOR_CLONES void SpectralEngine::addHarmony (int c)
{
    if (! frame.harmonyOn)
        return;

    // After the limit: the added third and fifth are not held to the
    // input's envelope.
    auto& S = outSpectrum[(size_t) c];
    const auto& harmony = channels[(size_t) c].harmonySpectrum;
    for (int k = 1; k < binLimit; ++k)
        S[(size_t) k] += harmony[(size_t) k];
}

LUMETH_VECTOR_CLONES void SpectralEngine::spreadStereo()
{
    if (frame.numChannels != 2)
        return;

    const Tone tone = toneFromIndex (frame.tone);
    const float H = frame.H, L = frame.L;
    const float hazeDepth = 0.3f * (H + L);
    const float prismDepth = 0.35f * (L + H);
    const float poolDepth = 0.12f * H + 0.08f * L;
    auto& left = outSpectrum[0];
    auto& right = outSpectrum[1];

    for (int k = 1; k < binLimit; ++k)
    {
        const float lambda = logPosition[(size_t) k];
        float g = 0.0f;

        switch (tone)
        {
            case Tone::haze:  g = hazeDepth * spreadFieldBins[(size_t) k] * (0.7f * lambda + 0.3f); break;
            case Tone::prism: g = prismDepth * logPositionPow[(size_t) k] * fast::sin (twoPi * (2.0f * lambda + lfoPhase2)); break;
            case Tone::pool:  g = poolDepth * spreadFieldBins[(size_t) k]; break;
        }

        // An equal-power pan, never harder than about 0.28 in the weaker
        // channel: sqrt 2 (cos, sin) of (1 + g) pi / 4, written as
        // cos(g pi/4) -+ sin(g pi/4) so that a centred bin keeps gain 1 exactly.
        g *= lowFade[(size_t) k];
        float sn, cs;
        fast::sinCos (std::clamp (g, -0.75f, 0.75f) * 0.78539819f, sn, cs);
        left[(size_t) k] *= cs - sn;
        right[(size_t) k] *= cs + sn;
    }
}

} // namespace lumeth::dsp
