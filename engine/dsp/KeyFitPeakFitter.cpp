#include "KeyFitPeakFitter.h"

#include "DspConstants.h"
#include "FastMath.h"
#include "KeyFitNotes.h"
#include "Tone.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // While the low band runs it fits the notes below the crossover; the
    // full band leaves them to it.

    // The low band hands its notes up to here to the full band.
    constexpr float handOverBelowHz = 701.5f;

    float pitchOf (float hz) noexcept
    {
        return 12.0f * std::log2 (hz / 440.0f) + 69.0f;
    }

    // For the peaks at bin[0..count-1]: the texture detune (textureCents,
    // linearly interpolated) where each lands after its glide and snap, with
    // the position held to 1 .. binLimit - 2 (a position that is not a
    // number reads as bin 1), and kept within +-16 cents. The lookups by bin
    // run in plain loops, the arithmetic in whole passes over the peaks;
    // `position` is count floats of working space.
    LUMETH_VECTOR_FUNCTION (void, landedTextureDetunes, (const int* __restrict bin, int count, const float* __restrict glideCents,
                                                         const float* __restrict snapCents, const float* __restrict trueFrequency,
                                                         const float* __restrict textureCents, int binLimit,
                                                         float* __restrict position, float* __restrict out),
                            (bin, count, glideCents, snapCents, trueFrequency, textureCents, binLimit, position, out), noexcept)
    {
        for (int n = 0; n < count; ++n)
        {
            const int k = bin[n];
            position[n] = (glideCents[k] + snapCents[k]) / 1200.0f;
            out[n] = trueFrequency[k];
        }
        for (int n = 0; n < count; ++n)
            position[n] = fast::exp2 (position[n]) * out[n];

        const float top = (float) (binLimit - 2);
        for (int n = 0; n < count; ++n)
        {
            const float held = position[n] > 1.0f ? std::min (position[n], top) : 1.0f;
            const int i = (int) held;
            const float frac = held - (float) i;
            out[n] = (1.0f - frac) * textureCents[i] + frac * textureCents[i + 1];
        }
        for (int n = 0; n < count; ++n)
            out[n] = 16.0f * fast::tanh (out[n] / 16.0f);
    }
}

KeyPeakFitter::KeyPeakFitter (SpectralEngine& engineToUse, int channelIndex, float maxPeak, float lowKeyFade)
    : e (engineToUse),
      ch (engineToUse.channels[(size_t) channelIndex]),
      c (channelIndex),
      A (maxPeak),
      binHz ((float) engineToUse.frame.binHz),
      keyFade (engineToUse.keyFade),
      tuning (engineToUse.tracker != nullptr ? engineToUse.tracker->tuningOffset : 0.0f),
      mask ((engineToUse.current.mask & 0x0FFFu) != 0 ? engineToUse.current.mask : (KeyMask) 1),
      glide (engineToUse.frame.tone == (int) Tone::pool, engineToUse.frame.dt, engineToUse.frame.glideCoefficient),
      lowBandActive (! engineToUse.isLowBand && lowKeyFade > 0.0f && engineToUse.tracker != nullptr),
      harmonicLimit (engineToUse.isLowBand ? 12.0f : 8.0f)
{
    if (lowBandActive)
        buildLowReferences();
}

void KeyPeakFitter::fit (int k)
{
    e.keyFit.thirdLevel[(size_t) k] = 0.0f;
    e.keyFit.fifthLevel[(size_t) k] = 0.0f;

    if (keyFade <= 0.0f)
        returnToRest (k);
    else
        fitToKey (k);
}

// Key off: the correction runs back to zero by the tone's own law.
void KeyPeakFitter::returnToRest (int k)
{
    float x = ch.keyFit.glide[(size_t) k];
    float v = ch.keyFit.glideVel[(size_t) k];
    glide.step (x, v, 0.0f);

    e.keyFit.glideCents[(size_t) k] = x;
    e.keyFit.glideVelocity[(size_t) k] = v;
    e.keyFit.targetNote[(size_t) k] = noNote;
    e.keyFit.nominalNote[(size_t) k] = noNote;
    e.keyFit.smoothedPitch[(size_t) k] = noNote;
    e.keyFit.snapCents[(size_t) k] = 0.0f;
    e.keyFit.snapSemitones[(size_t) k] = 0;
}

void KeyPeakFitter::fitToKey (int k)
{
    anyFitted = true;
    const float trueBin = ch.analysis.trueFrequency[(size_t) k];
    const float f = binHz * trueBin;
    const float s = ch.analysis.magnitude[(size_t) k];
    const bool eligible = e.range.inRange[(size_t) k] >= 0.5f && f > 15.0f && std::isfinite (f);
    const bool prominent = e.isProminent (c, k);

    // The note: a prominent peak is tracked (smoothed pitch, nominal
    // note with hysteresis) and mapped into the key; any other
    // eligible peak goes to the nearest in-key note.
    float p = noNote, ps = noNote, n = noNote, Z = noNote;
    int semis = 0;

    if (eligible)
    {
        p = pitchOf (f);

        if (prominent)
        {
            // Small drifts are smoothed; a jump of half a semitone or
            // more is a new note and is taken at once.
            const float previousPitch = ch.keyFit.previousPitch[(size_t) k];
            ps = hasNote (previousPitch) && std::abs (p - previousPitch) < 0.5f
                     ? previousPitch + e.frame.pitchSmoothing * (p - previousPitch)
                     : p;

            const float previousNote = ch.keyFit.previousNote[(size_t) k];
            if (hasNote (previousNote) && std::abs (ps - tuning - previousNote) < 0.65f)
                n = std::trunc (previousNote);
            else
                n = (float) std::lround (ps - tuning);

            const int note = (int) n;
            const int mapped = e.tracker != nullptr ? e.tracker->mapNote (note) : note;
            Z = (float) mapped;
            semis = mapped - note;
        }
        else
        {
            Z = nearestInKeyNote (p - tuning, mask, ch.keyFit.previousTarget[(size_t) k]);
        }
    }

    // A harmonic of a note already fitted moves with that note.
    if (s > 0.01f * A)
    {
        if (takeOverFundamental (k, trueBin, s))
            return;
        if (lowBandActive && takeOverLowNote (k, f, s))
            return;
        if (numFundamentals < maxFundamentals && eligible && s > 0.08f * A
            && (! lowBandActive || f >= crossoverHighHz))
            fundamentals[(size_t) numFundamentals++] = k;
    }

    // The fine part corrects the pitch to the tempered note (or, for a
    // peak that is not tracked, to its target); the snap is the whole
    // semitones of the mapping and takes effect at once.
    float correction = 0.0f, snap = 0.0f;
    if (eligible && hasNote (n))
    {
        correction = (n + tuning - ps) * 100.0f * keyFade;
        snap = (float) semis * 100.0f * keyFade;
    }
    else if (eligible)
    {
        correction = (Z + tuning - p) * 100.0f * keyFade;
    }
    if (! std::isfinite (correction))
        correction = 0.0f;

    float x = ch.keyFit.glide[(size_t) k];
    float v = ch.keyFit.glideVel[(size_t) k];
    if (prominent)
    {
        glide.step (x, v, correction);
    }
    else
    {
        x = correction;
        v = 0.0f;
    }

    // The texture detune where the peak lands follows in finish.
    e.keyFit.snapCents[(size_t) k] = snap;
    e.keyFit.snapSemitones[(size_t) k] = semis;
    e.keyFit.glideCents[(size_t) k] = x;
    e.keyFit.glideVelocity[(size_t) k] = v;
    e.keyFit.detuneFrom[(size_t) k] = KeyFitting::detuneOwn;
    e.keyFit.targetNote[(size_t) k] = eligible ? Z : noNote;
    e.keyFit.nominalNote[(size_t) k] = n;
    e.keyFit.smoothedPitch[(size_t) k] = ps;
    e.keyFit.prominentFlag[(size_t) k] = prominent ? 1.0f : 0.0f;

    // The low band hands its prominent low notes to the full band,
    // whose harmonics of them will follow.
    if (e.isLowBand && e.tracker != nullptr && eligible && prominent
        && s > 0.08f * A && f < handOverBelowHz && numHandOvers < (int) handOvers.size())
        handOvers[(size_t) numHandOvers++] = k;
}

void KeyPeakFitter::finish()
{
    if (! anyFitted)
        return;

    // The texture detune of a fitted peak is taken where it lands and kept
    // within +-16 cents: first for every peak, in one branch-free pass.
    const auto& peaks = e.keyFit.peaks;
    const int count = (int) peaks.size();
    const int* __restrict bin = peaks.data();
    float* __restrict landed = e.scratch.binScratch[0].data();
    landedDetunes (bin, count, landed);

    // Then in ascending order, so that a harmonic finds its fundamental's
    // (always a lower peak fitted on its own) already in place.
    auto& detune = e.keyFit.keyDetune;
    for (int i = 0; i < count; ++i)
    {
        const int k = bin[i];
        const int from = e.keyFit.detuneFrom[(size_t) k];
        if (from == KeyFitting::detuneOwn)
            detune[(size_t) k] = landed[i];
        else if (from >= 0)
            detune[(size_t) k] = detune[(size_t) from];
    }

    for (int i = 0; i < numHandOvers; ++i)
    {
        const int k = handOvers[(size_t) i];
        e.tracker->addLowFundamental (c, { binHz * ch.analysis.trueFrequency[(size_t) k], e.keyFit.snapCents[(size_t) k],
                                           e.keyFit.glideCents[(size_t) k], ch.analysis.magnitude[(size_t) k] / 2048.0f,
                                           e.keyFit.snapSemitones[(size_t) k], detune[(size_t) k] });
    }
}

void KeyPeakFitter::landedDetunes (const int* bin, int count, float* out) const noexcept
{
    landedTextureDetunes (bin, count, e.keyFit.glideCents.data(), e.keyFit.snapCents.data(),
                          ch.analysis.trueFrequency.data(), e.synthesis.textureCents.data(), e.binLimit,
                          e.scratch.binScratch[1].data(), out);
}

bool KeyPeakFitter::takeOverFundamental (int k, float trueBin, float s)
{
    for (int i = 0; i < numFundamentals; ++i)
    {
        const int V = fundamentals[(size_t) i];
        const float ratio = trueBin / std::max (ch.analysis.trueFrequency[(size_t) V], 0.5f);
        const float X = std::round (ratio);
        if (X >= 2.0f && X <= harmonicLimit && ch.analysis.magnitude[(size_t) V] >= 0.3f * s
            && std::abs (ratio / X - 1.0f) < 0.004f)
        {
            e.keyFit.snapCents[(size_t) k] = e.keyFit.snapCents[(size_t) V];
            e.keyFit.glideCents[(size_t) k] = e.keyFit.glideCents[(size_t) V];
            e.keyFit.glideVelocity[(size_t) k] = e.keyFit.glideVelocity[(size_t) V];
            e.keyFit.snapSemitones[(size_t) k] = e.keyFit.snapSemitones[(size_t) V];
            e.keyFit.detuneFrom[(size_t) k] = V;
            markHarmonic (k);
            return true;
        }
    }
    return false;
}

bool KeyPeakFitter::takeOverLowNote (int k, float f, float s)
{
    for (int j = 0; j < numLows; ++j)
    {
        const auto& low = lows[(size_t) j];
        if (low.frequency >= f)
            break;

        const float ratio = f / low.frequency;
        const float X = std::round (ratio);
        if (X >= 2.0f && X <= 16.0f && low.note->magnitude >= s * 0.15f / 512.0f
            && std::abs (ratio / X - 1.0f) < low.tolerance)
        {
            e.keyFit.snapCents[(size_t) k] = low.note->snapCents;
            e.keyFit.glideCents[(size_t) k] = low.note->glideCents;
            e.keyFit.glideVelocity[(size_t) k] = 0.0f;
            e.keyFit.snapSemitones[(size_t) k] = low.note->snapSemitones;
            e.keyFit.keyDetune[(size_t) k] = low.note->keyDetune;
            e.keyFit.detuneFrom[(size_t) k] = KeyFitting::detuneGiven;
            markHarmonic (k);
            return true;
        }
    }
    return false;
}

void KeyPeakFitter::markHarmonic (int k)
{
    e.keyFit.targetNote[(size_t) k] = noNote;
    e.keyFit.nominalNote[(size_t) k] = noNote;
    e.keyFit.smoothedPitch[(size_t) k] = noNote;
    e.keyFit.prominentFlag[(size_t) k] = 1.0f;
}

// The low band's notes of its latest frame. Each is looked for among
// the full band's own peaks near it: a confirmed note takes the full
// band's (finer at the harmonics) frequency and a tighter tolerance.
void KeyPeakFitter::buildLowReferences()
{
    const auto& tracker = *e.tracker;
    const int count = std::clamp (tracker.lowFundamentalCount[(size_t) c], 0, KeyTracker::maxLowFundamentals);
    const auto& mag = ch.analysis.magnitude;
    const int top = e.binLimit - 2;

    for (int j = 0; j < count; ++j)
    {
        const auto& note = tracker.lowFundamentals[(size_t) c][(size_t) j];
        LowReference ref { note.frequency, 0.012f, &note };

        const float centre = note.frequency / binHz;
        if (centre >= 5.5f && centre < 1.0e6f)   // nearest bin above 5
        {
            const int b = (int) std::lround (centre);
            int best = -1;
            for (int x = std::max (b - 2, 2); x <= std::min (b + 2, top); ++x)
                if (mag[(size_t) x] > mag[(size_t) x - 1] && mag[(size_t) x] >= mag[(size_t) x + 1]
                    && (best < 0 || mag[(size_t) x] > mag[(size_t) best]))
                    best = x;

            if (best >= 0)
            {
                const float refined = binHz * ch.analysis.trueFrequency[(size_t) best];
                if (std::abs (std::log2 (refined / note.frequency)) < 0.05f)
                {
                    ref.frequency = refined;
                    ref.tolerance = 0.004f;
                }
            }
        }

        lows[(size_t) numLows++] = ref;
    }
}

} // namespace lumeth::dsp
