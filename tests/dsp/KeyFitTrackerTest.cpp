// What the key fitting exchanges with the key tracker, and what it does with
// the key mode off.

#include "KeyFitBench.h"
#include "KeyFitNotes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumeth::dsp;
using namespace lumeth::dsp::keyfittest;

namespace
{
// The total lets a test demand that one pitch class holds everything that was fed in.
float chromaSum (const KeyTracker& t)
{
    float s = 0.0f;
    for (float c : t.chroma)
        s += c;
    return s;
}
} // namespace

TEST (KeyFitTracker, TheFullBandFeedsTheChromaWithOrWithoutKeyMode)
{
    for (bool key : { false, true })
        for (int c : { 0, 1 })
        {
            KeyFitBench b (11, 48000.0, haze, key);
            b.addPartial (c, 440.0, 1.0f);
            b.fit (c);
            // 440 Hz is note 69, and 69 modulo 12 is 9. The check after this one compares with the
            // sum, so energy leaking into another class fails too.
            EXPECT_GT (b.tracker.chroma[9], 0.0f) << "key " << key << ", channel " << c;
            EXPECT_FLOAT_EQ (b.tracker.chroma[9], chromaSum (b.tracker));
        }
}

TEST (KeyFitTracker, TheLowBandPublishesItsPeaksAndHandsOverItsLowNotes)
{
    KeyFitBench b (13, 48000.0);
    auto& e = b.engine;
    b.setMask (0x56B);   // A out of the key: the hand-over carries the snap
    b.addPartial (1, 110.0, 1.0f);
    b.addPartial (1, 800.0, 0.8f);   // above the hand-over limit
    b.fit (1);

    // Both partials are in channel 1, but just the one at 110 Hz is fed. The empty count of
    // channel 0 shows that the lists are kept per channel.
    EXPECT_EQ (b.tracker.lowPeakCount[1], 1) << "the feed stops above 610 Hz";
    EXPECT_EQ (b.tracker.lowPeakCount[0], 0);
    ASSERT_EQ (b.tracker.lowFundamentalCount[1], 1);
    const auto& note = b.tracker.lowFundamentals[1][0];
    const int k = b.peakBin (110.0);
    EXPECT_NEAR (note.frequency, 110.0f, 1e-3f);
    // A2 is note 45 and is not in the mask, so it moves up one semitone to 46.
    EXPECT_EQ (note.snapSemitones, 1);
    EXPECT_EQ (note.snapCents, e.keyFit.snapCents[(size_t) k]);
    EXPECT_EQ (note.glideCents, e.keyFit.glideCents[(size_t) k]);
    EXPECT_EQ (note.keyDetune, e.keyFit.keyDetune[(size_t) k]);
    // The magnitude is handed over divided by 2048, not as it stands in the spectrum.
    EXPECT_FLOAT_EQ (note.magnitude, e.channels[1].analysis.magnitude[(size_t) k] / 2048.0f);

    // The list describes the latest frame only.
    b.clear (1);
    // An empty frame must still set the counts to zero, or the full band would go on matching
    // harmonics to a note that has ended.
    b.fit (1);
    EXPECT_EQ (b.tracker.lowFundamentalCount[1], 0);
    EXPECT_EQ (b.tracker.lowPeakCount[1], 0);
}

TEST (KeyFitTracker, OnlyTheFullBandUpdatesTheTrackerOncePerFrame)
{
    struct Case { int order; bool move; int sourceKey; };
    for (const Case cs : { Case { 11, false, -1 }, Case { 11, true, 7 }, Case { 13, true, 7 } })
    {
        KeyFitBench b (cs.order, 44100.0);
        auto& e = b.engine;
        e.current.mask = 0x0A5;
        e.current.root = 2;
        e.target.move = cs.move;
        e.target.sourceKey = cs.sourceKey;
        // The reset puts the tracker in the unmapped state, which the low-band case then expects
        // to find unchanged.
        b.tracker.reset();

        e.updateTracker();

        if (cs.order == 13)
        {
            EXPECT_EQ (b.tracker.mappedFor, KeyTracker::mappedNothing) << "the low band leaves it alone";
            EXPECT_EQ (b.tracker.key, noKey);
            continue;
        }
        EXPECT_EQ (b.tracker.mappedMask, 0x0A5);
        EXPECT_EQ (b.tracker.mappedRoot, 2);
        EXPECT_EQ (b.tracker.moveMode, cs.move);
        // When moving, mappedFor holds the source key itself; when fitting, it holds the marker
        // mappedFit and the source key of -1 plays no part.
        EXPECT_EQ (b.tracker.mappedFor, cs.move ? cs.sourceKey : KeyTracker::mappedFit);
        if (cs.move)
        {
            EXPECT_EQ (b.tracker.key, cs.sourceKey) << "the forced key";
        }

        // The tracker counts time in frames of 512 samples.
        b.tracker.accumulate (69.0f, 1.0f);
        e.updateTracker();
        // The value is one frame, about 11.6 ms, although updateTracker has run twice; nothing had
        // been accumulated before the first call.
        EXPECT_FLOAT_EQ (b.tracker.elapsed, 512.0f / 44100.0f);
    }
}

TEST (KeyFitTracker, WithTheKeyModeOffPeaksGlideHomeAndRegionsFollowTheirOwnersTexture)
{
    for (int tone : { haze, prism, pool })
    {
        KeyFitBench b (11, 48000.0, tone, false);
        auto& e = b.engine;
        auto& ch = e.channels[0];
        b.addPartial (0, 1000.0, 1.0f);
        const int k = b.peakBin (1000.0);
        // The slope gives neighbouring bins different textures, so the region check below can tell
        // the owner's value from a bin's own.
        for (int i = 0; i < e.numBins; ++i)
            e.synthesis.textureCents[(size_t) i] = 0.05f * (float) i;
        ch.keyFit.glide[(size_t) k] = 40.0f;
        // The initial velocity is given for the pool tone alone, since the one-pole glide of the
        // others keeps none.
        ch.keyFit.glideVel[(size_t) k] = tone == pool ? -100.0f : 0.0f;
        ch.keyFit.previousNote[(size_t) k] = 83.0f;

        b.fit (0);

        ASSERT_EQ (e.keyFit.owner[(size_t) k], k);
        float x = 40.0f, v = tone == pool ? -100.0f : 0.0f;
        if (tone == pool)
        {
            // The spring with a goal of 0. With 40 cents, a velocity of -100 and a dt of 512 /
            // 48000, v becomes about -246.9 and x about 37.4. The position uses the velocity just
            // computed.
            v += (-385.53143f * x - 16.49336f * v) * e.frame.dt;
            x += v * e.frame.dt;
        }
        else
        {
            x += e.frame.glideCoefficient * (0.0f - x);
            v = 0.0f;
        }
        EXPECT_FLOAT_EQ (e.keyFit.glideCents[(size_t) k], x) << "tone " << tone;
        EXPECT_FLOAT_EQ (e.keyFit.glideVelocity[(size_t) k], v) << "tone " << tone;
        EXPECT_EQ (e.keyFit.snapCents[(size_t) k], 0.0f);
        EXPECT_EQ (e.keyFit.nominalNote[(size_t) k], noNote);
        EXPECT_EQ (e.keyFit.targetNote[(size_t) k], noNote);

        // The region moves as one, by its owner's texture and glide.
        const float ratio = std::exp2 ((e.synthesis.textureCents[(size_t) k] + x) / 1200.0f) - 1.0f;
        // With the key mode off the ratio takes the texture at the owner's own bin and without the
        // tanh limit that applies to the key detune.
        for (int R = k - 5; R <= k + 5; ++R)
        {
            ASSERT_EQ (e.keyFit.owner[(size_t) R], k);
            EXPECT_FLOAT_EQ (ch.keyFit.shiftRatio[(size_t) R], ratio) << "bin " << R;
            EXPECT_FLOAT_EQ (e.keyFit.shiftBins[(size_t) R], ratio * ch.analysis.trueFrequency[(size_t) k]) << "bin " << R;
            // The note 83 planted before the fit must not survive in the region, or switching the
            // key mode on later would start from an old note.
            EXPECT_EQ (ch.keyFit.previousNote[(size_t) R], noNote);
        }
    }
}
