// The shimmer of the three tones: decaying octave and twelfth partials above
// the strong partials of the input, one buffer per channel shared by the
// tones. The tones differ in the buffer's decay, its gains, how far it climbs
// and where along the spectrum it may be seeded.

#include "SpectralEngine.h"

#include "BinHelpers.h"
#include "KeyMapping.h"
#include "ShimmerBuffer.h"
#include "Tone.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{


    inline float squared (float x) noexcept { return x * x; }

    struct ShimmerSettings
    {
        float tau;          // decay time constant, s
        float octaveGain;
        float twelfthGain;
        float feedback;     // share that climbs a further octave per frame
    };

    ShimmerSettings settingsFor (Tone tone, float H, float L) noexcept
    {
        switch (tone)
        {
            case Tone::prism: return { 0.08f + 0.04f * L, 0.22f * H + 0.15f * L, 0.1f * H + 0.1f * L, 0.3f + 0.2f * L };
            case Tone::pool:  return { 0.08f + 0.04f * L, 0.55f, 0.3f, 0.25f * L };
            case Tone::haze:  break;
        }
        return { 0.06f, 0.35f + 0.25f * L, 0.18f + 0.12f * L, 0.0f };
    }

    // Seeds the buffer from the channel's local maxima between bin 2 and the
    // seeding limit, each weighted by the tone's seed weight at its bin.
    template <typename SeedWeight>
    void seedFromPeaks (SpectralEngine& e, int c, ShimmerBuffer& buffer, const ShimmerSettings& s,
                        SeedWeight&& weightAt)
    {
        const auto& ch = e.channels[(size_t) c];
        const auto& magnitude = ch.analysis.magnitude;
        const bool keyOn = e.frame.keyOn;
        const KeyMask mask = e.current.mask;
        const int end = std::min (e.binLimit, e.isLowBand ? 2048 : 512);

        for (int i = 2; i < end; ++i)
        {
            const float w = weightAt (i);
            if (! (w >= 1e-4f))
                continue;

            const float m = magnitude[(size_t) i];
            if (m < magnitude[(size_t) i - 1] || m < magnitude[(size_t) i + 1])
                continue;

            float u = ch.analysis.trueFrequency[(size_t) i];
            float twelfthGain = s.twelfthGain;

            if (keyOn)
            {
                // The fitted frequency; and no twelfth that would fall out of key.
                u += e.keyFit.shiftBins[(size_t) i];
                const int p = e.keyFit.owner[(size_t) i];
                if (p >= 0 && p < e.numBins)
                {
                    const float note = e.keyFit.targetNote[(size_t) p];
                    if (note > -999.0f && std::isfinite (note)
                        && ! maskHasClass (mask, (int) std::trunc (note) + 7))
                        twelfthGain = 0.0f;
                }
            }

            buffer.seed (u, m * w, s.octaveGain, twelfthGain);
        }
    }
}

void SpectralEngine::runShimmer (int c)
{
    auto& ch = channels[(size_t) c];
    const Tone tone = toneFromIndex (frame.tone);
    const float H = frame.H, L = frame.L, D = frame.D;
    const ShimmerSettings s = settingsFor (tone, H, L);

    ShimmerBuffer buffer (ch.shaping.shimmerMagnitude, ch.shaping.shimmerFrequency, ch.shaping.shimmerPhase, binLimit);
    buffer.decay (frame.dt, s.tau);

    if (s.feedback > 0.001f)
        buffer.climbOctaves (s.feedback);

    const auto& seedField = modulation.seedFieldBins[(size_t) c];

    switch (tone)
    {
        case Tone::haze:
        {
            // Seeds only where the seed field runs high, more at the top.
            seedFromPeaks (*this, c, buffer, s, [&] (int i)
            {
                return squared (clamp01 ((seedField[(size_t) i] - 0.45f) / 0.4f)) * H
                     * (0.7f * tables.logPosition[(size_t) i] + 0.3f) * tables.lowFade[(size_t) i];
            });
            break;
        }

        case Tone::prism:
        {
            // Seeds everywhere, more where the seed field runs high.
            const float heatScale = 0.5f * H + 0.5f;
            seedFromPeaks (*this, c, buffer, s, [&] (int i)
            {
                return (0.6f * squared (clamp01 (2.0f * (seedField[(size_t) i] - 0.1f))) + 0.4f)
                     * heatScale * tables.lowFade[(size_t) i];
            });
            break;
        }

        case Tone::pool:
        {
            // Seeds where the ripples crest or where the texture field is steep
            // along the log-frequency axis.
            const float slopeScale = 1.0f / (14.0f * std::pow (2.65f, 3.0f * D));
            const float depth = H * (0.75f * D + 0.25f);
            const auto& texture = ch.synthesis.texture;
            seedFromPeaks (*this, c, buffer, s, [&] (int i)
            {
                const float span = std::max (tables.logPosition[(size_t) i + 1] - tables.logPosition[(size_t) i - 1], 1e-6f);
                const float slope = slopeScale * std::abs (texture[(size_t) i + 1] - texture[(size_t) i - 1]) / span;
                const float v = clamp01 (2.0f * (slope - 0.5f));
                const float crest = clamp01 ((modulation.rippleSum[(size_t) i] - 1.25f) / 0.6f);
                return std::max (crest, v * v) * depth * tables.lowFade[(size_t) i];
            });
            break;
        }
    }

    // Key mode holds the shimmer to the fitted notes and to the moved
    // spectrum's reference; otherwise it follows the bin's texture detune.
    if (frame.keyOn)
        buffer.addTo (synthesis.outSpectrum[(size_t) c], synthesis.keyReference, nullptr, halfPi);
    else
        buffer.addTo (synthesis.outSpectrum[(size_t) c], ch.analysis.meanMagnitude, &ch.keyFit.shiftRatio, halfPi);
}

} // namespace lumeth::dsp
