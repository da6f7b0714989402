// Key fitting of a channel: the spectral peaks and the bins each one owns,
// the key tracker's feed, the fitting of every peak (KeyPeakFitter), and the
// one frequency shift per bin that the resynthesis applies, with the harmony
// voices. Runs between the texture and the resynthesis of each channel.

#include "SpectralEngine.h"
#include "VectorClones.h"

#include "FastMath.h"
#include "KeyFitNotes.h"
#include "KeyFitPeakFitter.h"
#include "KeyTracker.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // Third and fifth above the target note of a strong peak: the second and
    // the fourth scale step of the mask above it, each only if it is no wider
    // than a major sixth or an octave.
    void chooseHarmony (SpectralEngine& e, int c, int S, float A)
    {
        const auto& ch = e.channels[(size_t) c];
        const float target = e.keyFit.targetNote[(size_t) S];
        const float hz = (float) e.frame.binHz * ch.analysis.trueFrequency[(size_t) S];

        if (! hasNote (target) || ! (target < 1.0e6f) || ! (ch.analysis.magnitude[(size_t) S] >= 0.2f * A)
            || ! (hz > 120.0f && hz < 3000.0f))
            return;

        const KeyMask mask = (e.current.mask & 0x0FFFu) != 0 ? e.current.mask : (KeyMask) 1;
        const int z = (int) std::trunc (target);
        const int m1 = nextInKeyNote (z, mask);
        const int m2 = nextInKeyNote (m1, mask);
        const int m3 = nextInKeyNote (m2, mask);
        const int m4 = nextInKeyNote (m3, mask);

        if (e.frame.thirdLevel > 0.0f && m2 - z <= 9)
        {
            e.keyFit.thirdLevel[(size_t) S] = e.frame.thirdLevel * e.range.inRange[(size_t) S];
            e.keyFit.thirdInterval[(size_t) S] = (float) (m2 - z);
        }
        if (e.frame.fifthLevel > 0.0f && m4 - z <= 12)
        {
            e.keyFit.fifthLevel[(size_t) S] = e.frame.fifthLevel * e.range.inRange[(size_t) S];
            e.keyFit.fifthInterval[(size_t) S] = (float) (m4 - z);
        }
    }

    // The shift of bin R: ratio minus 1, applied at the given frequency in
    // bins. The resynthesis accumulates phase from the shift every frame, so a
    // value that is not finite would poison the bin for good: such a bin
    // stays where it is instead.
    void setShift (SpectralEngine& e, ChannelState& ch, int R, float ratio, float frequency)
    {
        const float shift = ratio * frequency;
        const bool finite = std::isfinite (shift) && std::isfinite (ratio);
        e.keyFit.shiftBins[(size_t) R] = finite ? shift : 0.0f;
        ch.keyFit.shiftRatio[(size_t) R] = finite ? ratio : 0.0f;
    }

    // 2^(cents / 1200) of the detune a bin passes on as an owner peak (the
    // key detune in key mode, else the texture, plus snap and glide).
    inline float ownerPitchFactor (const SpectralEngine& e, bool keyOn, int S) noexcept
    {
        const float detune = keyOn ? e.keyFit.keyDetune[(size_t) S] : e.synthesis.textureCents[(size_t) S];
        return fast::exp2 ((detune + e.keyFit.snapCents[(size_t) S] + e.keyFit.glideCents[(size_t) S]) / 1200.0f);
    }

    // The pitch factors of the bins below binLimit: as their own movers (by
    // their texture) and as owners, in one pass.
    LUMETH_VECTOR_FUNCTION (void, computePitchFactors, (const SpectralEngine& e, bool keyOn,
                                                        float* __restrict own, float* __restrict asOwner),
                            (e, keyOn, own, asOwner))
    {
        const float* __restrict texture = e.synthesis.textureCents.data();
        const float* __restrict detune = keyOn ? e.keyFit.keyDetune.data() : e.synthesis.textureCents.data();
        const float* __restrict snap = e.keyFit.snapCents.data();
        const float* __restrict glide = e.keyFit.glideCents.data();
        for (int k = 0; k < e.binLimit; ++k)
        {
            own[k] = fast::exp2 (texture[k] / 1200.0f);
            asOwner[k] = fast::exp2 ((detune[k] + snap[k] + glide[k]) / 1200.0f);
        }
    }

    // Every bin moves with its owner peak, by the owner's frequency, so a
    // peak region moves as one; a bin without owner moves by its own texture.
    // The peak's state reaches the next frame through the bins it owned.
    void distribute (SpectralEngine& e, int c, float A)
    {
        auto& ch = e.channels[(size_t) c];
        auto& prominence = e.keyFit.ownerProminent[(size_t) c];
        const bool keyOn = e.keyFade > 0.0f;
        const bool harmonyOn = e.frame.harmonyOn;

        // The pitch factors of every bin as its own mover and as an owner,
        // in whole-spectrum passes.
        float* __restrict ownFactor = e.scratch.binScratch[0].data();
        float* __restrict ownerFactor = e.scratch.binScratch[1].data();
        computePitchFactors (e, keyOn, ownFactor, ownerFactor);

        for (int R = 1; R < e.binLimit; ++R)
        {
            const int S = e.keyFit.owner[(size_t) R];
            if (S < 0)
            {
                const float U = ownFactor[R];
                setShift (e, ch, R, U - 1.0f, ch.analysis.trueFrequency[(size_t) R]);
                ch.keyFit.glide[(size_t) R] = 0.0f;
                ch.keyFit.glideVel[(size_t) R] = 0.0f;
                ch.keyFit.previousTarget[(size_t) R] = noNote;
                ch.keyFit.previousNote[(size_t) R] = noNote;
                ch.keyFit.previousPitch[(size_t) R] = noNote;
                prominence[(size_t) R] = 0.0f;
                continue;
            }

            const float Y = S < e.binLimit ? ownerFactor[S] : ownerPitchFactor (e, keyOn, S);
            setShift (e, ch, R, Y - 1.0f, ch.analysis.trueFrequency[(size_t) S]);
            ch.keyFit.glide[(size_t) R] = e.keyFit.glideCents[(size_t) S];
            ch.keyFit.glideVel[(size_t) R] = e.keyFit.glideVelocity[(size_t) S];
            ch.keyFit.previousTarget[(size_t) R] = e.keyFit.targetNote[(size_t) S];
            ch.keyFit.previousNote[(size_t) R] = e.keyFit.nominalNote[(size_t) S];
            ch.keyFit.previousPitch[(size_t) R] = e.keyFit.smoothedPitch[(size_t) S];
            prominence[(size_t) R] = e.keyFit.prominentFlag[(size_t) S];

            if (R == S && harmonyOn)
                chooseHarmony (e, c, S, A);
        }

        if (! harmonyOn)
            return;

        // The voices move with their owner's fitted ratio, a whole interval up.
        for (int R = 1; R < e.binLimit; ++R)
        {
            const int S = e.keyFit.owner[(size_t) R];
            if (S < 0 || ! (e.keyFit.thirdLevel[(size_t) S] > 0.0f || e.keyFit.fifthLevel[(size_t) S] > 0.0f))
                continue;

            const float r = ch.keyFit.shiftRatio[(size_t) S] + 1.0f;
            const float ownerBin = ch.analysis.trueFrequency[(size_t) S];
            e.keyFit.thirdShift[(size_t) R] = (fast::exp2 (e.keyFit.thirdInterval[(size_t) S] / 12.0f) * r - 1.0f) * ownerBin;
            e.keyFit.fifthShift[(size_t) R] = (fast::exp2 (e.keyFit.fifthInterval[(size_t) S] / 12.0f) * r - 1.0f) * ownerBin;
        }
    }
}

//==============================================================================
void SpectralEngine::fitKeys (int c)
{
    const float lowKeyFade = tracker != nullptr ? tracker->lowKeyFade : 0.0f;

    // The low band's hand-over list always describes its latest frame.
    if (isLowBand && tracker != nullptr)
        tracker->clearLowFundamentals (c);

    pickPeaks (c);

    const auto& magnitude = channels[(size_t) c].analysis.magnitude;
    float A = 0.0f;
    for (int k : keyFit.peaks)
        A = std::max (A, magnitude[(size_t) k]);

    feedTracker (c, A, (float) frame.binHz, lowKeyFade);

    // Harmony levels are per peak; clearing every bin keeps stale levels of
    // former peaks out of reach.
    std::fill (keyFit.thirdLevel.begin(), keyFit.thirdLevel.end(), 0.0f);
    std::fill (keyFit.fifthLevel.begin(), keyFit.fifthLevel.end(), 0.0f);

    KeyPeakFitter fitter (*this, c, A, lowKeyFade);
    for (int k : keyFit.peaks)
        fitter.fit (k);
    fitter.finish();

    distribute (*this, c, A);
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::pickPeaks, (int c), (c))
{
    const float* __restrict mag = channels[(size_t) c].analysis.magnitude.data();
    const int N = binLimit;

    std::fill (keyFit.owner.begin(), keyFit.owner.end(), -1);

    // The largest magnitude, in eight lanes (a maximum does not depend on
    // the order it is taken in).
    constexpr int lanes = 8;
    float laneMax[lanes] {};
    int k = 1;
    for (; k + lanes <= N; k += lanes)
        for (int j = 0; j < lanes; ++j)
            laneMax[j] = mag[k + j] > laneMax[j] ? mag[k + j] : laneMax[j];
    float G = 0.0f;
    for (; k < N; ++k)
        G = mag[k] > G ? mag[k] : G;
    for (float m : laneMax)
        G = m > G ? m : G;
    const float threshold = std::max (1e-4f * G, 1e-6f);

    // A plateau counts at its left end. Every bin is written as a candidate
    // and only the peaks advance the count: no branch on the spectrum.
    int* __restrict found = scratch.peakScratch.data();
    int count = 0;
    for (int k = 2; k <= N - 2; ++k)
    {
        found[count] = k;
        count += (mag[k] > threshold) & (mag[k] > mag[k - 1]) & (mag[k] >= mag[k + 1]);
    }
    keyFit.peaks.assign (found, found + count);   // capacity numBins, reserved in prepare

    // Each peak owns the bins up to the lowest point of the valley before the
    // next peak (the first of equally low bins, so the valley goes to the
    // lower peak); the first region starts at bin 1, the last ends at N - 1.
    // The regions are marked where they start, then filled in one pass: the
    // peaks ascend, so a bin's owner is the largest mark at or below it.
    int* __restrict owner = keyFit.owner.data();
    int start = 1;
    for (int i = 0; i < count; ++i)
    {
        owner[start] = found[i];
        if (i + 1 == count)
            break;

        const int next = found[i + 1];
        int end = found[i] + 1;
        float lowest = mag[end];
        for (int x = end + 1; x < next; ++x)
        {
            const bool lower = mag[x] < lowest;
            lowest = lower ? mag[x] : lowest;
            end = lower ? x : end;
        }
        start = end + 1;
    }

    int current = -1;
    for (int x = 1; x < N; ++x)
    {
        current = std::max (current, owner[x]);
        owner[x] = current;
    }
}

bool SpectralEngine::isProminent (int c, int bin) const noexcept
{
    const auto& ch = channels[(size_t) c];
    if (bin < 0 || bin >= (int) ch.analysis.magnitude.size())
        return false;

    // The local mean is not meaningful at the lowest bins.
    if (bin < (isLowBand ? 4 : 12))
        return true;

    return ch.analysis.magnitude[(size_t) bin] > 2.0f * ch.analysis.meanMagnitude[(size_t) bin];
}

void SpectralEngine::feedTracker (int c, float maxPeakMagnitude, float binHz, float lowKeyFade)
{
    if (tracker == nullptr)
        return;

    const auto& ch = channels[(size_t) c];
    if (isLowBand)
        tracker->feedLowBand (keyFit.peaks.data(), (int) keyFit.peaks.size(), ch.analysis.magnitude.data(), ch.analysis.meanMagnitude.data(),
                              ch.analysis.trueFrequency.data(), numBins, maxPeakMagnitude, binHz, c);
    else
        tracker->feedFullBand (keyFit.peaks.data(), (int) keyFit.peaks.size(), ch.analysis.magnitude.data(), ch.analysis.meanMagnitude.data(),
                               ch.analysis.trueFrequency.data(), numBins, maxPeakMagnitude, binHz, c, lowKeyFade);
}

// Once per full-band frame, after both channels were fed. The low band only
// feeds: the tracker counts time in full-band frames.
void SpectralEngine::updateTracker()
{
    if (isLowBand || tracker == nullptr)
        return;

    const KeyMask mask = (current.mask & 0x0FFFu) != 0 ? current.mask : (KeyMask) 1;
    tracker->update (frame.dt, mask, current.root, target.sourceKey, target.move);
}

} // namespace lumeth::dsp
