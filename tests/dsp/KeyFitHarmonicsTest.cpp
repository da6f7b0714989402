// Harmonics that move with their fundamental, the low band's notes owning the
// full band's harmonics, and the third and fifth voices.

#include "KeyFitBench.h"
#include "KeyFitNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lumeth::dsp;
using namespace lumeth::dsp::keyfittest;

namespace
{
constexpr KeyMask cMajor = 0xAB5;
constexpr KeyMask cSharpMajor = 0x56B;   // A (110 Hz) is out: it goes up to A#

void addSawtooth (KeyFitBench& b, double f0, int partials)
{
    for (int h = 1; h <= partials; ++h)
        b.addPartial (0, f0 * h, 1.0f / (float) h);
}

// What a peak inherited from the note it is a harmonic of.
void expectFollows (const SpectralEngine& e, int k, float snap, float glide, float velocity,
                    float detune, const char* what)
{
    EXPECT_EQ (e.keyFit.snapCents[(size_t) k], snap) << what;
    EXPECT_EQ (e.keyFit.glideCents[(size_t) k], glide) << what;
    EXPECT_EQ (e.keyFit.glideVelocity[(size_t) k], velocity) << what;
    EXPECT_EQ (e.keyFit.keyDetune[(size_t) k], detune) << what;
    EXPECT_EQ (e.keyFit.targetNote[(size_t) k], noNote) << what;
    EXPECT_EQ (e.keyFit.nominalNote[(size_t) k], noNote) << what;
    EXPECT_EQ (e.keyFit.prominentFlag[(size_t) k], 1.0f) << what;
}
} // namespace

TEST (KeyFitHarmonics, PartialsTwoToEightMoveWithTheirFundamental)
{
    KeyFitBench b;
    auto& e = b.engine;
    auto& ch = e.channels[0];
    b.setMask (cSharpMajor);
    addSawtooth (b, 110.0, 12);
    b.fit (0);

    const int k1 = b.peakBin (110.0);
    ASSERT_EQ (e.keyFit.targetNote[(size_t) k1], 46.0f) << "A2 goes up to A#2";
    ASSERT_EQ (e.keyFit.snapCents[(size_t) k1], 100.0f);

    for (int h = 2; h <= 12; ++h)
    {
        const int k = b.peakBin (110.0 * h);
        const std::string what = "partial " + std::to_string (h);
        if (h <= 8)
        {
            expectFollows (e, k, e.keyFit.snapCents[(size_t) k1], e.keyFit.glideCents[(size_t) k1], 0.0f,
                           e.keyFit.keyDetune[(size_t) k1], what.c_str());
            // The whole tone moves by the same number of cents.
            EXPECT_FLOAT_EQ (ch.keyFit.shiftRatio[(size_t) k], ch.keyFit.shiftRatio[(size_t) k1]) << what;
        }
        else
        {
            EXPECT_TRUE (hasNote (e.keyFit.targetNote[(size_t) k])) << what << " is fitted on its own";
        }
    }
}

TEST (KeyFitHarmonics, TheLowBandsNotesOwnTheFullBandsHarmonicsUpToThe16th)
{
    struct Case
    {
        const char* name;
        double fundamentalInFullBand;   // 0: none
        double lowNoteHz;
        double partialHz;
        bool owned;
    };
    // The full band refines a low note (it has its own peaks near 150 Hz,
    // above bin 5) but not one at 110 Hz, too close to its lowest bins.
    const Case cases[] = {
        { "16th harmonic", 150.0, 150.0, 150.0 * 16, true },
        { "17th harmonic is fitted on its own", 150.0, 150.0, 150.0 * 17, false },
        { "16th harmonic of an unrefined note", 110.0, 110.0, 110.0 * 16, true },
        { "a coarse low note matches within 1.2 %", 0.0, 150.0, 1200.0 * 1.009, true },
        { "confirmed by the full band, the match narrows to 0.4 %", 150.8, 150.0, 1200.0, false },
        { "unconfirmed, the same partial matches", 0.0, 150.0, 1200.0, true },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b;
        auto& e = b.engine;
        b.tracker.lowKeyFade = 1.0f;
        b.tracker.lowFundamentalCount[0] = 1;
        b.tracker.lowFundamentals[0][0] = { (float) cs.lowNoteHz, 100.0f, 7.0f, 1.0f, 1, 3.0f };

        if (cs.fundamentalInFullBand > 0.0)
            b.addPartial (0, cs.fundamentalInFullBand, 1.0f);
        b.addPartial (0, cs.partialHz, 0.5f);
        b.fit (0);

        const int k = b.peakBin (cs.partialHz);
        if (cs.owned)
            expectFollows (e, k, 100.0f, 7.0f, 0.0f, 3.0f, cs.name);
        else
            EXPECT_TRUE (hasNote (e.keyFit.targetNote[(size_t) k])) << cs.name;
    }
}

TEST (KeyFitHarmonics, WhileTheLowBandRunsLowPeaksAreNotListedAsFundamentals)
{
    // 347 Hz is not a harmonic of any low-band note; its octave must not
    // follow it, since the low band, not the full band, fits the notes there.
    for (bool lowBandActive : { false, true })
    {
        KeyFitBench b;
        auto& e = b.engine;
        b.tracker.lowKeyFade = lowBandActive ? 1.0f : 0.0f;
        b.addPartial (0, 347.0, 1.0f);
        b.addPartial (0, 694.0, 0.5f);
        b.fit (0);

        const int octave = b.peakBin (694.0);
        EXPECT_EQ (hasNote (e.keyFit.targetNote[(size_t) octave]), lowBandActive)
            << (lowBandActive ? "low band active" : "low band idle");
    }
}

TEST (KeyFitHarmonics, StrongPeaksGetTheSecondAndFourthScaleStepAsThirdAndFifth)
{
    struct Case
    {
        const char* name;
        KeyMask mask;
        double hz;
        float third, fifth;   // intervals in semitones, 0 = no voice
    };
    const Case cases[] = {
        { "C in C major", cMajor, 523.25, 4, 7 },
        { "D in C major", cMajor, 587.33, 3, 7 },
        { "B in C major", cMajor, 493.88, 3, 6 },
        { "C in C pentatonic", 0x295, 523.25, 4, 9 },
        { "C with only C and F#: both too wide", 0x041, 523.25, 0, 0 },
        { "C with only C and G: both too wide", 0x081, 523.25, 0, 0 },
        { "below 120 Hz", cMajor, 98.0, 0, 0 },
        { "above 3 kHz", cMajor, 3520.0, 0, 0 },
    };

    for (const auto& cs : cases)
    {
        KeyFitBench b;
        auto& e = b.engine;
        auto& ch = e.channels[0];
        b.setMask (cs.mask);
        b.setFrame (0.24f, 0.3f);
        std::fill (e.range.inRange.begin(), e.range.inRange.end(), 0.8f);
        b.addPartial (0, cs.hz, 1.0f);
        b.fit (0);

        const int S = b.peakBin (cs.hz);
        ASSERT_TRUE (hasNote (e.keyFit.targetNote[(size_t) S])) << cs.name;
        EXPECT_FLOAT_EQ (e.keyFit.thirdLevel[(size_t) S], cs.third > 0 ? 0.24f * 0.8f : 0.0f) << cs.name;
        EXPECT_FLOAT_EQ (e.keyFit.fifthLevel[(size_t) S], cs.fifth > 0 ? 0.3f * 0.8f : 0.0f) << cs.name;
        if (cs.third > 0)
        {
            EXPECT_EQ (e.keyFit.thirdInterval[(size_t) S], cs.third) << cs.name;
        }
        if (cs.fifth > 0)
        {
            EXPECT_EQ (e.keyFit.fifthInterval[(size_t) S], cs.fifth) << cs.name;
        }

        // Every bin of the region carries the voices at the owner's ratio.
        const float r = ch.keyFit.shiftRatio[(size_t) S] + 1.0f;
        const float f = ch.analysis.trueFrequency[(size_t) S];
        for (int R = 1; R < e.binLimit && cs.third > 0 && cs.fifth > 0; ++R)
        {
            ASSERT_FLOAT_EQ (e.keyFit.thirdShift[(size_t) R], (std::exp2 (cs.third / 12.0f) * r - 1.0f) * f);
            ASSERT_FLOAT_EQ (e.keyFit.fifthShift[(size_t) R], (std::exp2 (cs.fifth / 12.0f) * r - 1.0f) * f);
        }
    }
}

TEST (KeyFitHarmonics, WeakPeaksAndHarmonicsGetNoHarmony)
{
    KeyFitBench b;
    auto& e = b.engine;
    b.setFrame (0.24f, 0.3f);
    b.addPartial (0, 261.63, 1.0f);     // C4, strong
    b.addPartial (0, 523.25, 0.5f);     // its octave: a harmonic
    b.addPartial (0, 1760.0, 0.15f);    // A6, below a fifth of the strongest
    b.fit (0);

    EXPECT_GT (e.keyFit.thirdLevel[(size_t) b.peakBin (261.63)], 0.0f);
    for (double hz : { 523.25, 1760.0 })
    {
        EXPECT_EQ (e.keyFit.thirdLevel[(size_t) b.peakBin (hz)], 0.0f) << hz;
        EXPECT_EQ (e.keyFit.fifthLevel[(size_t) b.peakBin (hz)], 0.0f) << hz;
    }
}
