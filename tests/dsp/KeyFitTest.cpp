// Peak picking, owner regions and the fitting of single peaks.

#include "KeyFitBench.h"
#include "KeyFitNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lumeth::dsp;
using namespace lumeth::dsp::keyfittest;

namespace
{
// Bit 0 is C and bit 11 is B, so these bits are C, D, E, F, G, A and B.
constexpr KeyMask cMajor = 0xAB5;
constexpr KeyMask cSharpMajor = 0x56B;   // C# D# F F# G# A# C

// Pitch in semitones with 440 Hz at 69, so 880 Hz gives 81. The frequency must be above zero;
// hzOfPitch is the inverse.
float pitchOfHz (double hz) { return (float) (12.0 * std::log2 (hz / 440.0) + 69.0); }
double hzOfPitch (double p) { return 440.0 * std::exp2 ((p - 69.0) / 12.0); }

// A broad hump: a local maximum that does not stand out of its neighbourhood.
void addHump (KeyFitBench& b, int c, int k, float amplitude)
{
    // The values are written over the spectrum, not added, and k must be at least 3 to keep the
    // first index from going negative. Neighbours at 95 % still leave k the sole local maximum.
    auto& ch = b.engine.channels[(size_t) c];
    const float shape[] = { 0.8f, 0.9f, 0.95f, 1.0f, 0.95f, 0.9f, 0.8f };
    for (int j = 0; j < 7; ++j)
        ch.analysis.magnitude[(size_t) (k - 3 + j)] = amplitude * shape[j];
}
} // namespace

TEST (KeyFitPeaks, AFrameWithoutPeaksMovesEveryBinByItsOwnTexture)
{
    struct Case { const char* name; float level; float bump; };
    const Case cases[] = {
        { "silence", 0.0f, 0.0f },
        { "flat spectrum", 0.5f, 0.0f },
        { "bumps below the absolute floor", 0.0f, 5e-7f },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b;
        auto& e = b.engine;
        auto& ch = e.channels[0];
        for (int k = 0; k < e.numBins; ++k)
        {
            // The bump falls on bins 2, 7, 12 and so on. In the third case these are true local
            // maxima, so the absolute floor is what rejects them.
            ch.analysis.magnitude[(size_t) k] = cs.level + ((k % 5) == 2 ? cs.bump : 0.0f);
            // The texture differs from bin to bin, so a bin that took its neighbour's value would
            // be noticed.
            e.synthesis.textureCents[(size_t) k] = 10.0f * std::sin (0.1f * (float) k);
            // Stale tracking from an earlier frame.
            ch.keyFit.previousPitch[(size_t) k] = ch.keyFit.previousNote[(size_t) k] = ch.keyFit.previousTarget[(size_t) k] = 60.0f;
            ch.keyFit.glide[(size_t) k] = ch.keyFit.glideVel[(size_t) k] = 5.0f;
        }
        b.fit (0);

        EXPECT_TRUE (e.keyFit.peaks.empty()) << cs.name;
        for (int k = 0; k < e.numBins; ++k)
            ASSERT_EQ (e.keyFit.owner[(size_t) k], -1) << cs.name << " bin " << k;
        for (int k = 1; k < e.binLimit; ++k)
        {
            // The pitch factor to float accuracy; the shift is that factor
            // minus 1 at the bin's own frequency.
            const float factor = std::exp2 (e.synthesis.textureCents[(size_t) k] / 1200.0f);
            // The 1 is added back because the ratio is a small difference of nearly equal numbers:
            // 10 cents is a factor of 1.0058, and a relative comparison of 0.0058 would magnify
            // the rounding.
            ASSERT_FLOAT_EQ (ch.keyFit.shiftRatio[(size_t) k] + 1.0f, factor) << cs.name << " bin " << k;
            // Without an owner the bin number serves as the frequency, not the measured true
            // frequency that a peak uses.
            ASSERT_FLOAT_EQ (e.keyFit.shiftBins[(size_t) k], ch.keyFit.shiftRatio[(size_t) k] * (float) k) << cs.name << " bin " << k;
            // The stale values of 5 and 60 must be gone after one frame, so that a peak appearing
            // later does not resume an old glide or note.
            ASSERT_EQ (ch.keyFit.glide[(size_t) k], 0.0f);
            ASSERT_EQ (ch.keyFit.glideVel[(size_t) k], 0.0f);
            ASSERT_EQ (ch.keyFit.previousPitch[(size_t) k], noNote);
            ASSERT_EQ (ch.keyFit.previousNote[(size_t) k], noNote);
            ASSERT_EQ (ch.keyFit.previousTarget[(size_t) k], noNote);
            ASSERT_EQ (e.keyFit.ownerProminent[0][(size_t) k], 0.0f);
        }
    }
}

TEST (KeyFitPeaks, EveryBinBelongsToThePeakOnItsSideOfTheLowestValleyBin)
{
    struct Case
    {
        const char* name;
        std::vector<float> magnitude;   // bins 0, 1, 2, ...; zero beyond
        std::vector<int> peaks;
        std::vector<int> owner;         // bins 0, 1, 2, ...; the last peak beyond
    };
    // In the first case bins 3, 4 and 5 tie at 0.2: bin 3 goes to peak 2, while 4 and 5 go to peak
    // 6. In the third the valleys are bins 4 and 7, and each goes to the peak below it. Bin 0 has
    // no owner.
    const std::vector<Case> cases = {
        { "equal peaks, flat valley: the first low bin goes down",
          { 0, 0.1f, 1, 0.2f, 0.2f, 0.2f, 1, 0.1f },
          { 2, 6 },
          { -1, 2, 2, 2, 6, 6, 6, 6 } },
        { "a plateau is a peak at its left end",
          { 0, 0.1f, 1, 1, 0.1f },
          { 2 },
          { -1, 2, 2, 2, 2 } },
        { "deepest valley bins split three peaks",
          { 0, 0.1f, 1, 0.5f, 0.2f, 0.4f, 0.8f, 0.3f, 0.6f, 0.1f },
          { 2, 6, 8 },
          { -1, 2, 2, 2, 2, 6, 6, 6, 8, 8 } },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b;
        auto& e = b.engine;
        auto& ch = e.channels[0];
        for (size_t k = 0; k < cs.magnitude.size(); ++k)
            ch.analysis.magnitude[k] = cs.magnitude[k];
        b.fit (0);

        EXPECT_EQ (e.keyFit.peaks, cs.peaks) << cs.name;
        for (int k = 0; k < e.numBins; ++k)
        {
            // Past the listed bins the last peak owns everything below binLimit, and from binLimit
            // on there is no owner. Each case therefore needs at least one peak.
            const int expected = k < (int) cs.owner.size() ? cs.owner[(size_t) k]
                                 : k < e.binLimit ? cs.peaks.back() : -1;
            ASSERT_EQ (e.keyFit.owner[(size_t) k], expected) << cs.name << " bin " << k;
        }
    }
}

TEST (KeyFitPeaks, ASinglePeakSnapsByTheMappingAndGlidesTheRest)
{
    struct Case
    {
        const char* name;
        KeyMask mask;
        float tuningOffset;
        float keyFade;
        int semitones;          // target minus nominal note
        float correction;       // cents the glide heads for
    };
    // A tuning offset of 0.2 puts the tuned A at 69.2, so a 440 Hz peak heads 20 cents up. In the
    // last case the snap is 100 cents times a fade of 0.5, which is 50, and nothing is left to
    // glide.
    const Case cases[] = {
        { "A in C major stays", cMajor, 0.0f, 1.0f, 0, 0.0f },
        { "a sharp tuning is corrected to the tuned note", cMajor, 0.2f, 1.0f, 0, 20.0f },
        { "A in C# major snaps up, scaled by the key fade", cSharpMajor, 0.0f, 0.5f, 1, 0.0f },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b;
        auto& e = b.engine;
        auto& ch = e.channels[0];
        e.keyFade = cs.keyFade;
        b.tracker.tuningOffset = cs.tuningOffset;
        b.setMask (cs.mask);
        b.addPartial (0, 440.0, 1.0f);
        b.fit (0);

        const int k = b.peakBin (440.0);
        ASSERT_EQ (e.keyFit.peaks, std::vector<int> { k }) << cs.name;

        const float p = pitchOfHz ((double) ch.analysis.trueFrequency[(size_t) k] * e.frame.binHz);
        // The pitch is taken from the measured frequency, so the glide can be compared closely.
        // The next check ties that value back to the table within a hundredth of a cent.
        const float e0 = (69.0f + cs.tuningOffset - p) * 100.0f * cs.keyFade;
        EXPECT_NEAR (e0, cs.correction * cs.keyFade, 1e-2f) << cs.name;

        EXPECT_EQ (e.keyFit.nominalNote[(size_t) k], 69.0f) << cs.name;
        EXPECT_EQ (e.keyFit.targetNote[(size_t) k], (float) (69 + cs.semitones)) << cs.name;
        EXPECT_EQ (e.keyFit.snapSemitones[(size_t) k], cs.semitones) << cs.name;
        EXPECT_FLOAT_EQ (e.keyFit.snapCents[(size_t) k], 100.0f * (float) cs.semitones * cs.keyFade) << cs.name;
        // The glide starts from 0, so after one frame it has covered just the coefficient's share
        // of the way.
        EXPECT_NEAR (e.keyFit.glideCents[(size_t) k], e.frame.glideCoefficient * e0, 1e-4f) << cs.name;
        EXPECT_EQ (e.keyFit.glideVelocity[(size_t) k], 0.0f) << cs.name;
        EXPECT_EQ (e.keyFit.prominentFlag[(size_t) k], 1.0f) << cs.name;

        // The whole region moves by the peak's ratio, at the peak's frequency.
        const float ratio = std::exp2 ((e.keyFit.snapCents[(size_t) k] + e.keyFit.glideCents[(size_t) k]) / 1200.0f) - 1.0f;
        for (int R = 1; R < e.binLimit; ++R)
        {
            ASSERT_EQ (e.keyFit.owner[(size_t) R], k);
            ASSERT_FLOAT_EQ (ch.keyFit.shiftRatio[(size_t) R], ratio) << cs.name << " bin " << R;
            // The shift is the ratio times the peak's frequency, not the bin's own, so the bins of
            // a region move by the same distance and keep their spacing.
            ASSERT_FLOAT_EQ (e.keyFit.shiftBins[(size_t) R], ratio * ch.analysis.trueFrequency[(size_t) k]);
            // Note and glide are stored in the whole region, not just at the peak, so a peak that
            // lands on a neighbouring bin in the next frame finds them there.
            ASSERT_EQ (ch.keyFit.previousNote[(size_t) R], 69.0f);
            ASSERT_EQ (ch.keyFit.glide[(size_t) R], e.keyFit.glideCents[(size_t) k]);
            ASSERT_EQ (e.keyFit.ownerProminent[0][(size_t) R], 1.0f);
        }
    }
}

TEST (KeyFitPeaks, PitchIsSmoothedWithinHalfASemitoneAndTheNoteHasHysteresis)
{
    KeyFitBench b;
    auto& e = b.engine;
    auto& ch = e.channels[0];
    const int k = b.peakBin (440.0);
    const float smoothing = e.frame.pitchSmoothing;

    // The peak stays on its bin while its measured pitch moves: runs of
    // frames at one measured pitch each.
    const struct { float pitch; int frames; } runs[] = {
        { 69.0f, 1 }, { 69.3f, 1 }, { 69.45f, 1 }, { 69.9f, 1 }, { 69.5f, 1 }, { 69.45f, 1 },
        // Down to 69.45 smoothed, inside the window around 70 (0.55 from it)
        // while its nearest note is 69; then out of the window below 69.35.
        { 69.42f, 60 }, { 69.3f, 60 },
    };
    // These two variables follow the engine's smoothing and note choice independently, starting
    // like it with no note.
    float expectedPs = noNote;
    float expectedNote = noNote;
    bool heldAgainstRounding = false;

    for (const auto& r : runs)
    for (int frameIndex = 0; frameIndex < r.frames; ++frameIndex)
    {
        const float p = r.pitch;
        b.clear (0);
        b.addPartial (0, 440.0, 1.0f);
        // The partial stays at 440 Hz to hold the peak on bin k; just its measured frequency is
        // replaced. This has to come after addPartial, so that fit reads this value.
        for (int j = k - 1; j <= k + 1; ++j)
            ch.analysis.trueFrequency[(size_t) j] = (float) (hzOfPitch (p) / e.frame.binHz);
        b.fit (0);

        const float measured = pitchOfHz ((double) ch.analysis.trueFrequency[(size_t) k] * e.frame.binHz);
        // A step of less than half a semitone is smoothed, while a larger one is taken over at
        // once. Without a previous pitch the measured one is used as it is.
        expectedPs = hasNote (expectedPs) && std::abs (measured - expectedPs) < 0.5f
                         ? expectedPs + smoothing * (measured - expectedPs) : measured;
        // The note is held while the smoothed pitch is within 0.65 of it. Note 70 survives 69.42,
        // at a distance of 0.58, but not 69.3, at 0.7. A jump from 69 to 69.9 leaves the window
        // and rounds to 70.
        expectedNote = hasNote (expectedNote) && std::abs (expectedPs - expectedNote) < 0.65f
                           ? expectedNote : std::round (expectedPs);

        ASSERT_NEAR (e.keyFit.smoothedPitch[(size_t) k], expectedPs, 1e-4f) << "pitch " << p << " frame " << frameIndex;
        ASSERT_EQ (e.keyFit.nominalNote[(size_t) k], expectedNote) << "pitch " << p << " frame " << frameIndex;
        // Records that the runs really reached the zone where holding and rounding disagree;
        // without it the test could pass with plain rounding.
        heldAgainstRounding = heldAgainstRounding || (expectedNote == 70.0f && expectedPs < 69.5f);

        // 69.9 was a jump (taken at once, a new note); 69.5 and 69.45 drift
        // back without leaving the new note's window.
        if (&r == &runs[5])
        {
            // The condition compares addresses, so r must be a reference, and a run inserted
            // earlier would shift the index 5. That run has one frame, so this is checked once.
            EXPECT_EQ (e.keyFit.nominalNote[(size_t) k], 70.0f);
            EXPECT_GT (e.keyFit.smoothedPitch[(size_t) k], 69.8f);
        }
    }

    EXPECT_TRUE (heldAgainstRounding) << "the note stayed 70 where rounding gives 69";
    EXPECT_EQ (e.keyFit.nominalNote[(size_t) k], 69.0f) << "and moved once the pitch left the window";
}

TEST (KeyFitPeaks, PeaksOutsideTheRangeOrBelow15HzAreNotFitted)
{
    struct Case
    {
        const char* name;
        int order;
        bool outOfRange;     // else: below 15 Hz
        bool prominent;
    };
    const Case cases[] = {
        { "prominent, out of range: glides back", 11, true, true },
        { "not prominent, out of range: no correction at once", 11, true, false },
        { "low band, 11.7 Hz", 13, false, true },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b (cs.order);
        auto& e = b.engine;
        auto& ch = e.channels[0];
        // A is not in this key, so a fitted 440 Hz peak would snap by 100 cents. The zero snap
        // expected below shows that it was left alone.
        b.setMask (cSharpMajor);
        // Both voices are asked for, which gives meaning to the zero levels expected at the end.
        b.setFrame (0.24f, 0.3f);

        int k = 0;
        if (! cs.outOfRange)
        {
            k = 2;   // 11.7 Hz at 48 kHz in the 8192-point frame
            // Bin 2 is the lowest bin that can be a peak. Its neighbours at 0.2 make it stand out,
            // so it is prominent and the frequency alone keeps it from being fitted.
            ch.analysis.magnitude[1] = 0.2f;
            ch.analysis.magnitude[2] = 1.0f;
            ch.analysis.magnitude[3] = 0.2f;
        }
        else if (cs.prominent)
        {
            b.addPartial (0, 440.0, 1.0f);
            k = b.peakBin (440.0);
        }
        else
        {
            k = 40;
            addHump (b, 0, k, 1.0f);
        }
        // A value of 0.3 counts as out of range although it is not zero.
        if (cs.outOfRange)
            std::fill (e.range.inRange.begin(), e.range.inRange.end(), 0.3f);
        ch.keyFit.glide[(size_t) k] = 50.0f;

        b.fit (0);

        ASSERT_EQ (e.keyFit.peaks, std::vector<int> { k }) << cs.name;
        EXPECT_EQ (e.isProminent (0, k), cs.prominent) << cs.name;
        EXPECT_EQ (e.keyFit.targetNote[(size_t) k], noNote) << cs.name;
        EXPECT_EQ (e.keyFit.snapCents[(size_t) k], 0.0f) << cs.name;
        // A prominent peak takes one step from 50 towards 0, which leaves 50 * (1 - coefficient).
        // One that is not prominent loses its glide in a single frame.
        const float expected = cs.prominent ? 50.0f * (1.0f - e.frame.glideCoefficient) : 0.0f;
        EXPECT_FLOAT_EQ (e.keyFit.glideCents[(size_t) k], expected) << cs.name;
        EXPECT_EQ (e.keyFit.thirdLevel[(size_t) k], 0.0f) << cs.name;
        EXPECT_EQ (e.keyFit.fifthLevel[(size_t) k], 0.0f) << cs.name;
    }
}

TEST (KeyFitPeaks, TheTextureIsReadAtTheDestinationHeldToBin1ButTheShiftIsNot)
{
    KeyFitBench b;
    auto& e = b.engine;
    auto& ch = e.channels[0];
    const int k = 3;
    ch.analysis.magnitude[2] = 0.2f;
    ch.analysis.magnitude[3] = 1.0f;
    ch.analysis.magnitude[4] = 0.2f;
    // A correction arriving from far below (two octaves down, gliding back).
    ch.keyFit.glide[(size_t) k] = -2400.0f;
    // Bin 1 has a texture of its own, so the detune reveals where it was read: 8 cents is limited
    // to about 7.4, while 30 would give about 15.3.
    for (int i = 0; i < e.numBins; ++i)
        e.synthesis.textureCents[(size_t) i] = i == 1 ? 8.0f : 30.0f;

    b.fit (0);

    const float moved = e.keyFit.glideCents[(size_t) k] + e.keyFit.snapCents[(size_t) k];
    // At -2400 cents bin 3 would land on 0.75. The fit has already glided one step back, so this
    // makes sure the destination is still below bin 1, which needs less than about -1902 cents.
    ASSERT_LT (std::exp2 (moved / 1200.0f) * 3.0f, 1.0f) << "the destination lies below bin 1";
    EXPECT_FLOAT_EQ (e.keyFit.keyDetune[(size_t) k], 16.0f * std::tanh (8.0f / 16.0f));
    const float ratio = std::exp2 ((e.keyFit.keyDetune[(size_t) k] + moved) / 1200.0f) - 1.0f;
    EXPECT_FLOAT_EQ (e.keyFit.shiftBins[(size_t) k], ratio * 3.0f);
    // The bound of bin 1 holds for the texture lookup alone; the shift itself still carries the
    // peak below it.
    EXPECT_LT ((float) k + e.keyFit.shiftBins[(size_t) k], 1.0f);
}
