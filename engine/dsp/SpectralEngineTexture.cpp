// Texture and resynthesis: the phase vocoder, the moving detune of every bin,
// the haze chorus shifts, the running synthesis phases and the placement of
// every bin at its new frequency (with the chorus and harmony voices and the
// key-mode max-hold), and the key-mode envelope reference.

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

    // The phase a bin's centre frequency advances per hop is 2 pi hop /
    // fftSize: a quarter turn (halfPi) in both engines.

    // A running phase moved on by a shift of `bins` bins over one hop. A
    // broken shift restarts the phase rather than poisoning it for good.
    inline float advancePhase (float phase, float bins) noexcept
    {
        const float next = wrapPhase (phase + bins * halfPi);
        return std::isfinite (next) ? next : 0.0f;
    }

    // out[k] = e^(i phase[k]) for bins 1..n-1.
    LUMETH_VECTOR_FUNCTION (void, unitRotations, (const float* __restrict phase, SpectralEngine::Complex* __restrict out, int n),
                            (phase, out, n), noexcept)
    {
        for (int k = 1; k < n; ++k)
            out[k] = unitRotation (phase[k]);
    }

    struct VoiceGains
    {
        float a;   // chorus voice A and the third
        float b;   // chorus voice B and the fifth
    };

    // Mono gets both voices at equal level; in stereo the louder voice
    // alternates between the channels, which widens the chorus and harmony.
    inline VoiceGains voiceGains (int numChannelsInFrame, int channel) noexcept
    {
        if (numChannelsInFrame < 2)
            return { 0.9f, 0.9f };
        return channel == 0 ? VoiceGains { 1.2f, 0.6f } : VoiceGains { 0.6f, 1.2f };
    }
}

//==============================================================================
LUMETH_VECTOR_LOOP (void, SpectralEngine::phaseVocoder, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    const Complex* __restrict X = analysis.spectrum[(size_t) c].data();
    float* __restrict previousPhase = ch.analysis.previousPhase.data();
    float* __restrict trueFrequency = ch.analysis.trueFrequency.data();

    for (int k = 1; k < binLimit; ++k)
    {
        const float re = X[k].real(), im = X[k].imag();
        const float phi = (re == 0.0f && im == 0.0f) ? 0.0f : fast::atan2 (im, re);

        // Bin k's centre turns by k quarter turns per hop; only k mod 4 of
        // them matter after the wrap, and taking just those keeps the
        // subtraction exact at high bins.
        const float centreAdvance = (float) (k & 3) * halfPi;
        const float delta = wrapPhase (phi - previousPhase[k] - centreAdvance);
        previousPhase[k] = phi;

        // Held to one bin either side: a noisy phase difference cannot move
        // a bin far.
        const float kf = (float) k;
        const float f = kf + delta / halfPi;
        trueFrequency[k] = f < kf - 1.0f ? kf - 1.0f : (kf + 1.0f < f ? kf + 1.0f : f);
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::computeTexture, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    std::fill (keyFit.shiftBins.begin(), keyFit.shiftBins.end(), 0.0f);
    std::fill (synthesis.textureCents.begin(), synthesis.textureCents.end(), 0.0f);

    const Tone tone = toneFromIndex (frame.tone);
    const float H = frame.H, L = frame.L, D = frame.D, Sd = frame.Sd;

    // The channel's own field is blended into the shared one with a weight
    // that keeps the blend's variance that of one field.
    const float a = tone == Tone::haze ? 0.15f : (tone == Tone::prism ? 0.1f : 0.0f);
    const float b = std::sqrt (1.0f - a * a);

    const auto& own = modulation.channelFieldBins[(size_t) c];
    const auto& shared = modulation.sharedFieldBins;

    // Per-frame factors of the three tone laws.
    const float side = c == 0 ? 1.0f : -1.0f;
    const float hazeDepth = 35.0f * Sd;
    const float prismSplit = side * Sd;
    const float prismDepth = 12.0f * Sd;
    const float poolRippleDepth = (16.0f * L + 14.0f * H) * modulation.transientEnvelope;
    const float poolRipplePhase = 7.0f * modulation.transientTime;
    const float poolDepth = (65.0f - 25.0f * D) * Sd;

    // Pool's ripple is the same in both channels.
    float* __restrict rippleCents = scratch.poolRippleCents.data();
    const bool ripple = tone == Tone::pool && poolRippleDepth != 0.0f;
    if (ripple && c == 0)
        for (int k = 1; k < binLimit; ++k)
            rippleCents[k] = fast::sin (twoPi * (poolRipplePhase - 2.5f * tables.logPosition[(size_t) k])) * poolRippleDepth;

    for (int k = 1; k < binLimit; ++k)
    {
        const float q = a * own[(size_t) k] + b * shared[(size_t) k];
        ch.synthesis.texture[(size_t) k] = q;
        if (c == 0)
            synthesis.channel0Texture[(size_t) k] = q;

        const float lambda = tables.logPosition[(size_t) k];
        float cents = 0.0f;

        switch (tone)
        {
            case Tone::haze:
                // Every partial drifts with the field.
                cents = hazeDepth * q;
                break;

            case Tone::prism:
                // The channels pull apart in pitch, more at the top, over a drift.
                cents = prismSplit * (7.5f * lambda + 2.5f) + prismDepth * q;
                break;

            case Tone::pool:
                // A pitch ripple running up the log axis after each transient.
                cents = poolDepth * q;
                if (ripple)
                    cents += rippleCents[k];
                break;
        }

        // No texture below 90 Hz, all of it above 220 Hz.
        synthesis.textureCents[(size_t) k] = cents * tables.lowFade[(size_t) k];
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::computeChorusShifts, (int c), (c))
{
    const auto& ch = channels[(size_t) c];
    auto& shiftA = synthesis.chorusShift[0];
    auto& shiftB = synthesis.chorusShift[1];
    const bool chorus = frame.chorusAmount > 0.0f;

    // The two voices sit 0.5 to 1 depth below and above the moved partial
    // and wander at their own rates along the spectrum: their pitch factors
    // at every bin position below binLimit (where the peaks are), for the
    // owners to look up.
    const float depthOctaves = frame.chorusDepth / 1200.0f;
    const float timeA = 0.13f * modulation.chorusTime;
    const float timeB = 0.17f * modulation.chorusTime + 0.4f;
    const auto factorsAt = [&] (float lambda, float& a, float& b)
    {
        const float sA = fast::sin (twoPi * (timeA + 1.7f * lambda));
        const float sB = fast::sin (twoPi * (2.3f * lambda + timeB));
        a = fast::exp2 (-(0.75f + 0.25f * sA) * depthOctaves);
        b = fast::exp2 ((0.75f + 0.25f * sB) * depthOctaves);
    };

    if (chorus && c == 0)
    {
        const float* __restrict lambda = tables.logPosition.data();
        float* __restrict factorA = scratch.chorusFactor[0].data();
        float* __restrict factorB = scratch.chorusFactor[1].data();
        for (int k = 0; k < binLimit; ++k)
            factorsAt (lambda[k], factorA[k], factorB[k]);
    }

    for (int k = 1; k < binLimit; ++k)
    {
        const int p = keyFit.owner[(size_t) k];

        // An unowned bin has no voices of its own; it moves as it is.
        if (p < 0 || p >= numBins)
        {
            shiftA[(size_t) k] = keyFit.shiftBins[(size_t) k];
            shiftB[(size_t) k] = keyFit.shiftBins[(size_t) k];
            continue;
        }

        if (! chorus)
            continue;

        float factorA, factorB;
        if (p < binLimit)
        {
            factorA = scratch.chorusFactor[0][(size_t) p];
            factorB = scratch.chorusFactor[1][(size_t) p];
        }
        else
        {
            factorsAt (tables.logPosition[(size_t) p], factorA, factorB);
        }

        const float moved = 1.0f + ch.keyFit.shiftRatio[(size_t) k];
        const float ownerFrequency = ch.analysis.trueFrequency[(size_t) p];
        shiftA[(size_t) k] = (factorA * moved - 1.0f) * ownerFrequency;
        shiftB[(size_t) k] = (factorB * moved - 1.0f) * ownerFrequency;
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::advanceSynthesisPhases, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    auto& phase = ch.synthesis.phaseAccumulator;
    const bool chorus = frame.chorusAmount > 0.0f;
    const bool harmony = frame.harmonyOn;

    // Every bin's phase moved on by its own shift, in one pass; the peaks and
    // the bins without owner take it.
    float* __restrict advanced = scratch.binScratch[0].data();
    {
        const float* __restrict current = phase.data();
        const float* __restrict shift = keyFit.shiftBins.data();
        for (int k = 1; k < binLimit; ++k)
            advanced[k] = advancePhase (current[k], shift[k]);
    }

    // Likewise the chorus phases, which only the peaks take.
    std::array<float*, 2> advancedChorus { scratch.binScratch[1].data(), scratch.binScratch[2].data() };
    if (chorus)
        for (size_t v = 0; v < 2; ++v)
        {
            float* __restrict moved = advancedChorus[v];
            const float* __restrict current = ch.synthesis.chorusPhase[v].data();
            const float* __restrict shift = synthesis.chorusShift[v].data();
            for (int k = 1; k < binLimit; ++k)
                moved[k] = advancePhase (current[k], shift[k]);
        }

    // Peaks first: each keeps its own accumulated phase for as long as it
    // stays at its bin.
    for (const int p : keyFit.peaks)
    {
        if (p < 0 || p >= numBins)
            continue;

        phase[(size_t) p] = p >= 1 && p < binLimit ? advanced[p]
                                                    : advancePhase (phase[(size_t) p], keyFit.shiftBins[(size_t) p]);

        if (chorus)
            for (size_t v = 0; v < 2; ++v)
                ch.synthesis.chorusPhase[v][(size_t) p] = p >= 1 && p < binLimit
                                                    ? advancedChorus[v][p]
                                                    : advancePhase (ch.synthesis.chorusPhase[v][(size_t) p], synthesis.chorusShift[v][(size_t) p]);

        if (harmony && (keyFit.thirdLevel[(size_t) p] > 0.0f || keyFit.fifthLevel[(size_t) p] > 0.0f))
        {
            ch.synthesis.harmonyPhase[0][(size_t) p] = advancePhase (ch.synthesis.harmonyPhase[0][(size_t) p], keyFit.thirdShift[(size_t) p]);
            ch.synthesis.harmonyPhase[1][(size_t) p] = advancePhase (ch.synthesis.harmonyPhase[1][(size_t) p], keyFit.fifthShift[(size_t) p]);
        }
    }

    // Then every bin: the bins of a peak region take the peak's phases, so
    // the region keeps the phase relations of the input as it moves (the
    // peak's own bin copies itself, which saves a branch per bin).
    for (int k = 1; k < binLimit; ++k)
    {
        const int p = keyFit.owner[(size_t) k];

        if (p < 0 || p >= numBins)
        {
            phase[(size_t) k] = advanced[k];
            continue;
        }

        phase[(size_t) k] = phase[(size_t) p];

        if (chorus)
            for (size_t v = 0; v < 2; ++v)
                ch.synthesis.chorusPhase[v][(size_t) k] = ch.synthesis.chorusPhase[v][(size_t) p];

        if (harmony)
            for (size_t v = 0; v < 2; ++v)
                ch.synthesis.harmonyPhase[v][(size_t) k] = ch.synthesis.harmonyPhase[v][(size_t) p];
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::placeBins, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    const auto& X = analysis.spectrum[(size_t) c];
    auto& out = synthesis.outSpectrum[(size_t) c];

    std::fill (out.begin(), out.end(), Complex {});
    out[0] = X[0];

    const bool keyOn = frame.keyOn;
    const bool harmony = frame.harmonyOn;
    if (keyOn)
        std::fill (synthesis.keyMagnitude.begin(), synthesis.keyMagnitude.end(), 0.0f);
    if (harmony)
        std::fill (ch.synthesis.harmonySpectrum.begin(), ch.synthesis.harmonySpectrum.end(), Complex {});

    // Per-channel factors.
    const float exponent = frame.ownedBinExponent;
    const float chorusAmount = frame.chorusAmount;
    const bool chorus = chorusAmount > 0.0f;
    const VoiceGains gains = voiceGains (frame.numChannels, c);
    const float chorusGainA = gains.a * chorusAmount;
    const float chorusGainB = gains.b * chorusAmount;
    const int B = binLimit;

    // The unit rotations of the running phases, for every bin at once.
    unitRotations (ch.synthesis.phaseAccumulator.data(), scratch.rotation[0].data(), B);
    if (chorus)
        for (size_t v = 0; v < 2; ++v)
            unitRotations (ch.synthesis.chorusPhase[v].data(), scratch.rotation[v + 1].data(), B);

    // Key-mode max-hold: the strongest single contribution landing on a bin,
    // and the frequency it brings there.
    const auto hold = [this] (int i, float m, float frequency)
    {
        if (m > synthesis.keyMagnitude[(size_t) i])
        {
            synthesis.keyMagnitude[(size_t) i] = m;
            synthesis.keyFrequency[(size_t) i] = frequency;
        }
    };

    const Complex* __restrict rot = scratch.rotation[0].data();
    const Complex* __restrict rotA = scratch.rotation[1].data();
    const Complex* __restrict rotB = scratch.rotation[2].data();
    const float* __restrict shiftOf = keyFit.shiftBins.data();
    const float* __restrict magnitude = ch.analysis.magnitude.data();
    const int* __restrict ownerOf = keyFit.owner.data();

    // The chorus voices gather in a spectrum of their own, added at the end:
    // two accumulations that do not wait on each other.
    auto& voices = scratch.voiceSpectrum;
    if (chorus)
        std::fill (voices.begin(), voices.end(), Complex {});

    // Steeper skirts: a bin weaker than its peak is lowered further, so a
    // moved peak carries less of its neighbourhood's smear. Never a boost.
    // The level ratio to the owner bin by bin, then its power in one pass.
    const bool skirts = exponent > 0.0f;
    float* __restrict skirt = scratch.binScratch[0].data();
    if (skirts)
    {
        for (int k = 1; k < B; ++k)
        {
            const int p = ownerOf[k];
            skirt[k] = p >= 0 && p < numBins && p != k && magnitude[p] > 0.0f
                           ? std::min (1.0f, magnitude[k] / magnitude[p]) : 1.0f;
        }
        for (int k = 1; k < B; ++k)
            skirt[k] = fast::pow (skirt[k], exponent);
    }

    for (int k = 1; k < B; ++k)
    {
        Complex x = X[(size_t) k];
        if (x.real() == 0.0f && x.imag() == 0.0f)
            continue;

        int p = ownerOf[k];
        if (p >= numBins)
            p = -1;
        const bool owned = p >= 0;

        if (skirts)
            x *= skirt[k];   // exactly 1 where the bin has no stronger owner

        const float shift = shiftOf[k];
        const float position = (float) k + shift;
        const Complex v = times (x, rot[k]);

        if (keyOn && owned)
            splatNearest (out, position, v, B);
        else
            splatLinear (out, position, v, B);

        if (keyOn)
        {
            const float z = owned ? std::round (position) : position;
            if (z >= 1.0f && z < (float) (B - 1))
            {
                const int i = (int) z;
                const float f = z - (float) i;
                const float m = magnitudeOf (x);
                const float frequency = ch.analysis.trueFrequency[(size_t) (owned ? p : k)] + shift;
                hold (i, (1.0f - f) * m, frequency);
                hold (i + 1, f * m, frequency);
            }
        }

        if (! owned)
            continue;

        if (chorus)
        {
            const float fade = tables.lowFade[(size_t) p];
            splatLinear (voices, (float) k + synthesis.chorusShift[0][(size_t) k], times (x * (chorusGainA * fade), rotA[k]), B);
            splatLinear (voices, (float) k + synthesis.chorusShift[1][(size_t) k], times (x * (chorusGainB * fade), rotB[k]), B);
        }

        if (harmony)
        {
            const float third = keyFit.thirdLevel[(size_t) p];
            const float fifth = keyFit.fifthLevel[(size_t) p];
            if (third > 0.0f)
                splat (ch.synthesis.harmonySpectrum, (float) k + keyFit.thirdShift[(size_t) k],
                       times (x * (gains.a * third), unitRotation (ch.synthesis.harmonyPhase[0][(size_t) k])), true, B, keyOn);
            if (fifth > 0.0f)
                splat (ch.synthesis.harmonySpectrum, (float) k + keyFit.fifthShift[(size_t) k],
                       times (x * (gains.b * fifth), unitRotation (ch.synthesis.harmonyPhase[1][(size_t) k])), true, B, keyOn);
        }
    }

    if (chorus)
    {
        float* __restrict o = reinterpret_cast<float*> (out.data());
        const float* __restrict vo = reinterpret_cast<const float*> (voices.data());
        for (int i = 0; i < 2 * B; ++i)
            o[i] += vo[i];
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::computeKeyReference, (int c), (c))
{
    if (! frame.keyOn)
        return;

    const auto& ch = channels[(size_t) c];
    auto& sum = scratch.cumulativeScratch;
    sum[0] = 0.0f;
    for (int i = 0; i < numBins; ++i)
        sum[(size_t) i + 1] = sum[(size_t) i] + synthesis.keyMagnitude[(size_t) i];

    // The level the moved spectrum may reach around a bin: the local mean of
    // the input or of what landed nearby, whichever is higher.
    for (int k = 1; k < binLimit; ++k)
    {
        const int half = k / 12 + 2;
        const int lo = std::max (0, k - half);
        const int hi = std::min (numBins - 1, k + half);
        const float landed = (sum[(size_t) hi + 1] - sum[(size_t) lo]) / (float) (hi - lo + 1);
        synthesis.keyReference[(size_t) k] = std::max (ch.analysis.meanMagnitude[(size_t) k], landed);
    }
}

} // namespace lumeth::dsp
